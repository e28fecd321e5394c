#pragma once
#include <memory>
#include <string>

namespace filesystem {

// A folder search: a game path whose last component may hold '*' and '?'.
class CFindFile {
public:
    CFindFile();
    ~CFindFile();
    CFindFile(const CFindFile&) = delete;
    CFindFile& operator=(const CFindFile&) = delete;

    // Ends an earlier search; false when nothing matches. name := the first entry.
    bool FindFirst(const std::string& pattern, std::string& name);
    // The next entry of the same search; false when there is none.
    bool FindNext(std::string& name);
    bool Close();

    // Of the last entry found.
    bool IsDirectory() const;

private:
    class CImpl;
    std::unique_ptr<CImpl> impl_;
};

} // namespace filesystem
