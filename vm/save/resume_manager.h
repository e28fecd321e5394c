#pragma once
#include <map>
#include <string>
#include <vector>

namespace kelp3vm {

class CMemoryFileCompress;
class CReadFile;
class CWriteFile;

// Stores resume saves as compressed files of the save folder, or, for names
// beginning with "<memory>", as plain byte blocks that live as long as the manager.
class CResumeManager {
public:
    explicit CResumeManager(CMemoryFileCompress& compress) : compress_(compress) {}
    CResumeManager(const CResumeManager&) = delete;
    CResumeManager& operator=(const CResumeManager&) = delete;
    virtual ~CResumeManager() = default;

    // The first 8 characters are "<memory>".
    static bool IsMemoryName(const std::string& name);
    // folder, given a trailing '\' when it lacks one, then the name.
    static std::string MakePath(const std::string& folder, const std::string& name);

    // The writer's content into a memory slot or a file (compressed when asked).
    bool Save(const std::string& folder, const std::string& name, CWriteFile& writer, bool compress);
    // Fills the reader, position 0.
    bool Load(const std::string& folder, const std::string& name, CReadFile& reader, bool decompress);
    bool Exists(const std::string& folder, const std::string& name);
    bool Delete(const std::string& folder, const std::string& name);
    bool Copy(const std::string& folder, const std::string& destination, const std::string& source);

private:
    std::string memoryPrefix_ = "<memory>";
    std::map<std::string, std::vector<unsigned char>> slots_;
    CMemoryFileCompress& compress_;
};

} // namespace kelp3vm
