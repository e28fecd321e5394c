#pragma once
#include <string>

namespace filesystem {

// A Shift-JIS path with '\' separators.
class CFilePath {
public:
    CFilePath() = default;
    explicit CFilePath(std::string path) : path_(std::move(path)) {}

    const std::string& Get() const { return path_; }
    const char* c_str() const { return path_.c_str(); }
    void Set(std::string path) { path_ = std::move(path); }

    // Each of these replaces the path with a known folder, normalised.
    void SetBaseFolder();
    void SetModuleFile();
    void SetDocumentsFolder(); // created when missing; the base folder when unavailable
    void SetAppDataFolder();   // likewise

    // Drops one trailing '\' except from a root ("X:\" or "\").
    void RemoveTrailingBackslash();
    void AddTrailingBackslash(); // not to an empty path
    void Append(const std::string& name);

    std::string GetFolder() const;   // before the last '\'; empty without one
    std::string GetFileName() const; // after the last '\'; the whole path without one

private:
    std::string path_;
};

} // namespace filesystem
