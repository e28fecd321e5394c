/*
 * Gives tests temporary folders, whole-file reading and writing, child processes with captured
 * standard error, and scoped changes of the current folder and the environment. The scoped objects
 * change state of the whole process and put it back on destruction, so nested ones must end in
 * reverse order.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testsupport {

TempFolder::TempFolder()
{
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer, and the
    // pattern then holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "tobintest-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempFolder::Write(const std::string& name, const char* bytes, std::size_t size) const
{
    const std::filesystem::path target = std::filesystem::path(path_) / name;
    // Lets a name contain folders, as in "a/b.txt".
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out.write(bytes, static_cast<std::streamsize>(size));
}

std::string ReadWholeFile(const std::string& path)
{
    // A file that can't be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

void CopyFile(const std::string& from, const std::string& to)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                         const std::vector<std::string>& environment)
{
    // Standard error goes to a file, not a pipe, so a child that writes a lot can't block while
    // the parent waits. The folder must last until the file is read.
    TempFolder capture;
    const std::string errPath = capture.Join("stderr.txt");
    const pid_t pid = fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        // The folder changes before execv, so a relative program path is resolved from the new
        // folder. A failure of either ends the child with 127.
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0)
            dup2(err, 2);
        // putenv keeps the pointer instead of copying; the strings stay alive until execv replaces
        // the process.
        for (const std::string& entry : environment)
            putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // _exit skips the destructors and exit handlers copied from the parent, which would
        // otherwise run in the child too.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ProcessResult result;
    // A child ended by a signal has no exit code and reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.standardError = ReadWholeFile(errPath);
    return result;
}

std::vector<std::string> HeadlessEnvironment(const TempFolder& home)
{
    // Keeps the program's user folders inside the test's home; RunProcess adds these entries to
    // the inherited environment.
    return {"HOME=" + home.Path(),
            "XDG_CONFIG_HOME=" + home.Join("config"),
            "XDG_DATA_HOME=" + home.Join("data"),
            "XDG_RUNTIME_DIR=" + home.Path(),
            "TOBIN_HEADLESS=1",
            "SDL_VIDEODRIVER=dummy"};
}

ScopedCurrentFolder::ScopedCurrentFolder(const std::string& folder)
    : previous_(std::filesystem::current_path().string())
{
    // Throws when the folder can't be entered; the current folder is then unchanged.
    std::filesystem::current_path(folder);
}

ScopedCurrentFolder::~ScopedCurrentFolder()
{
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name)
{
    if (const char* old = std::getenv(name)) {
        // Tells a variable that was unset from one set to an empty value, so the destructor can
        // remove the first and restore the second. The value is copied because setenv may
        // invalidate the pointer from getenv.
        had_ = true;
        previous_ = old;
    }
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (had_)
        setenv(name_.c_str(), previous_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

} // namespace testsupport
