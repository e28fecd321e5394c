/*
 * Helpers for save tests: a temporary folder, whole-file reading and writing, and a holder that
 * turns script source into a loaded machine. The holder assembles the text, creates the machine,
 * loads the image and releases the machine at the end of its scope.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/qinasm/assembler.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm::savetest {

// A fresh folder under the system's temporary folder, removed at the end of the test.
class CTempFolder {
public:
    CTempFolder()
    {
        // mkdtemp replaces the X's in place, so the pattern must be a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "tobin_save_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "mkdtemp";
        path_ = pattern;
    }
    ~CTempFolder()
    {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A file that cannot be opened gives an empty vector.
inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An initialised machine (globals made, main entered) for an assembled program; released by the holder.
struct SMachine {
    // Stays null if assembling fails, and the destructor allows for that.
    CJaffaVM* vm = nullptr;
    explicit SMachine(const std::string& source)
    {
        qinasm::AssembleOutput assembled;
        std::string error;
        if (!qinasm::Assemble(source, assembled, error)) {
            ADD_FAILURE() << error << "\n" << source;
            return;
        }
        vm = new CJaffaVM(nullptr);
        // The load's messages are held back and shown only if it fails.
        testing::internal::CaptureStderr();
        const bool loaded = vm->InitFromImage(assembled.image.data(), assembled.image.size());
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(loaded) << errors;
    }
    ~SMachine()
    {
        if (vm)
            vm->Release();
    }
    // A copy would release the same machine twice.
    SMachine(const SMachine&) = delete;
    SMachine& operator=(const SMachine&) = delete;
    CJaffaVM& operator*() { return *vm; }
    CJaffaVM* operator->() { return vm; }
};

} // namespace kelp3vm::savetest
