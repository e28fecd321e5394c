#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder below the system's temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string Join(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const { Write(name, bytes.data(), bytes.size()); }
    void Write(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        Write(name, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

private:
    void Write(const std::string& name, const char* bytes, std::size_t size) const;

    std::string path_;
};

std::string ReadWholeFile(const std::string& path);
// Each line followed by a newline, as a failure's message shows a list.
std::string JoinLines(const std::vector<std::string>& lines);
inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    const std::string bytes = ReadWholeFile(path);
    return {bytes.begin(), bytes.end()};
}
void CopyFile(const std::string& from, const std::string& to);

struct ProcessResult {
    int exitCode = -1;
    std::string standardError;
};

// Runs a program in a folder with extra environment entries ("NAME=value") and waits for it.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                         const std::vector<std::string>& environment);

// Environment entries ("NAME=value") for running the executable headless, with `home` as its home,
// settings, data and run-time folder.
std::vector<std::string> HeadlessEnvironment(const TempFolder& home);

// Runs the body with the current folder changed, restoring it afterwards.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::string& folder);
    ~ScopedCurrentFolder();

private:
    std::string previous_;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();

private:
    std::string name_;
    bool had_ = false;
    std::string previous_;
};

} // namespace testsupport
