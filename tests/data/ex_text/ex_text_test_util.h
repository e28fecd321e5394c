#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/debug/debug_print.h"
#include "data/ex/define_data_list.h"
#include "data/ex_text/ex_compiler.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "tests/support/test_support.h"

// Sources are written here in UTF-8 and handed to the compiler as Shift-JIS,
// as game files are; logs come back converted for comparison.
namespace extexttest {

inline std::string Sjis(const std::string& utf8) { return platform::text::UTF8ToCP932(utf8); }
inline std::string Utf8(const std::string& cp932) { return platform::text::CP932ToUTF8(cp932); }

// Collects the debug output while it lives (UTF-8).
class DebugCapture {
public:
    DebugCapture()
    {
        Text().clear();
        SetDebugLogSink([](const char* text) { Text() += platform::text::CP932ToUTF8(text); });
    }
    ~DebugCapture() { SetDebugLogSink(nullptr); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    static std::string& Text()
    {
        static std::string text;
        return text;
    }
};

struct Compiled {
    bool ok = false;
    std::string log; // UTF-8
    std::unique_ptr<exfile::CDefineDataList> list = std::make_unique<exfile::CDefineDataList>();

    const exfile::CDefineData* Get(const std::string& utf8Name) const
    {
        return list->Get(list->FindHandle(Sjis(utf8Name)));
    }
};

inline Compiled CompileText(const std::string& utf8Source)
{
    Compiled result;
    exfile::CEXCompiler compiler;
    result.ok = compiler.CompileMemory(*result.list, Sjis(utf8Source));
    result.log = Utf8(compiler.GetLog());
    return result;
}

// A temporary folder whose files are written as Shift-JIS and named by game paths.
class SourceFolder {
public:
    void Write(const std::string& relative, const std::string& utf8Source) const
    {
        folder_.Write(relative, Sjis(utf8Source));
    }
    void WriteBytes(const std::string& relative, const std::vector<unsigned char>& bytes) const
    {
        folder_.Write(relative, std::string(bytes.begin(), bytes.end()));
    }
    void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(folder_.Join(relative)); }
    // The game path ('\' separators) of a file or folder inside.
    std::string GamePath(const std::string& relative = "") const
    {
        return platform::fs::FromNativePath(relative.empty() ? folder_.Path() : folder_.Join(relative));
    }

private:
    testsupport::TempFolder folder_;
};

} // namespace extexttest
