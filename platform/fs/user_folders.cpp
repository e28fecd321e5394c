/*
 * Looks up the user's folders and the running program from the environment, user-dirs.dirs and
 * /proc, and gives them back in game form. Paths stay native until the last step, where
 * FromNativePath converts them. An empty string means "not found" throughout, which lets a caller
 * fall through to its next source. The documents and data folders end in Finish, which can also
 * make the folder; the temporary folder and the program's path are converted directly.
 */
#include "platform/fs/user_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/fs/native_path.h"
#include "platform/fs/plain_file.h"

namespace platform::fs {
namespace {

std::string Env(const char* name)
{
    // getenv gives null for an unset variable, which a std::string cannot be built from. Unset and
    // empty look the same to callers.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// XDG variables must hold absolute paths; anything else is ignored.
std::string AbsoluteEnv(const char* name)
{
    std::string value = Env(name);
    return (!value.empty() && value[0] == '/') ? value : std::string();
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes missing parents first by calling itself on the part before the last slash, until it meets
// a folder that exists. For "/home/u/a/b" with only "/home/u" present, it makes "a", then "b".
bool MakeTree(const std::string& path)
{
    if (path.empty() || IsDirectory(path))
        return true;
    const size_t slash = path.find_last_of('/');
    // A slash at position 0 is the root, which needs no making.
    if (slash != std::string::npos && slash > 0 && !MakeTree(path.substr(0, slash)))
        return false;
    // Another process may make the folder after the check above, so EEXIST counts as success if a
    // folder is there; a plain file of that name still fails.
    return mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && IsDirectory(path));
}

std::string Finish(const std::string& native, bool create)
{
    if (native.empty())
        return {};
    if (create && !MakeTree(native))
        return {};
    return FromNativePath(native);
}

// A small text file whole, read plainly: a stream would set up the C++
// locales, which nothing else in a run needs.
std::string ReadSmallFile(const std::string& path)
{
    constexpr size_t kLimit = 1 << 20;
    std::string text;
    struct stat st;
    const int fd = OpenPlainFile(path.c_str(), st);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        // Stops at the end, on an error, or before a chunk that would pass the limit; what was
        // read so far is returned.
        if (n <= 0 || text.size() + static_cast<size_t>(n) > kLimit)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" or ="/absolute/path" in user-dirs.dirs.
std::string DocumentsFromUserDirs(const std::string& home)
{
    std::string config = AbsoluteEnv("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty())
        config = home + "/.config";
    if (config.empty())
        return {};
    const std::string text = ReadSmallFile(config + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=";
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        // Moved on before the checks, so that a skipped line cannot be read again.
        at = end + 1;
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        if (value.size() < 2 || value.front() != '"')
            continue;
        const size_t close = value.find('"', 1);
        if (close == std::string::npos)
            continue;
        value = value.substr(1, close - 1);
        std::string unescaped;
        for (size_t i = 0; i < value.size(); ++i) {
            // A backslash gives way to the character after it: \$ becomes $.
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            unescaped += value[i];
        }
        // The character after $HOME must be a slash or nothing, so "$HOMEX/a" does not match. With
        // home "/home/u", "$HOME/Docs" gives "/home/u/Docs".
        if (unescaped.rfind("$HOME", 0) == 0 && !home.empty() && (unescaped.size() == 5 || unescaped[5] == '/'))
            return home + unescaped.substr(5);
        if (!unescaped.empty() && unescaped[0] == '/')
            return unescaped;
    }
    return {};
}

} // namespace

std::string ExecutablePath()
{
    std::string buffer(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path without an error, so a result that fills the buffer counts as a
    // failure.
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size())
        return {};
    buffer.resize(static_cast<size_t>(n));
    return FromNativePath(buffer);
}

std::string TempFolder()
{
    std::string folder = AbsoluteEnv("TMPDIR");
    if (folder.empty())
        folder = "/tmp";
    return FromNativePath(folder);
}

std::string DocumentsFolder(bool create)
{
    const std::string home = AbsoluteEnv("HOME");
    std::string folder = DocumentsFromUserDirs(home);
    if (folder.empty() && !home.empty())
        folder = home + "/Documents";
    return Finish(folder, create);
}

std::string AppDataFolder(bool create)
{
    std::string folder = AbsoluteEnv("XDG_DATA_HOME");
    if (folder.empty()) {
        const std::string home = AbsoluteEnv("HOME");
        if (!home.empty())
            folder = home + "/.local/share";
    }
    return Finish(folder, create);
}

} // namespace platform::fs
