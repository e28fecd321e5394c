#include "platform/fs/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/fs/atomic_write.h"
#include "platform/fs/native_path.h"
#include "platform/fs/plain_file.h"
#include "platform/text/sjis.h"

namespace platform::fs {
namespace {

EntryInfo InfoFromStat(const struct stat& st, std::string_view name)
{
    EntryInfo info;
    info.directory = S_ISDIR(st.st_mode);
    info.regular = S_ISREG(st.st_mode);
    info.system = !info.directory && !info.regular;
    info.hidden = !name.empty() && name[0] == '.';
    info.size = st.st_size;
    return info;
}

std::string_view LastComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

bool GetEntryInfo(std::string_view gamePath, EntryInfo& info)
{
    bool missing = false;
    struct stat st;
    const std::string native = ResolveNativePath(gamePath, missing, &st);
    if (missing)
        return false;
    // The look-up's own lstat serves unless the entry is a link to follow.
    if (st.st_mode != 0 && !S_ISLNK(st.st_mode)) {
        info = InfoFromStat(st, LastComponent(native));
        return true;
    }
    if (native.empty() || stat(native.c_str(), &st) != 0) {
        // A link whose target is gone still exists as an entry.
        if (native.empty() || lstat(native.c_str(), &st) != 0)
            return false;
    }
    info = InfoFromStat(st, LastComponent(native));
    return true;
}

bool ListDirectory(std::string_view gameFolder, std::vector<DirectoryEntry>& entries)
{
    entries.clear();
    std::string native = ToNativePath(gameFolder);
    if (native.empty())
        native = ".";
    DIR* dir = opendir(native.c_str());
    if (!dir)
        return false;
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view utf8 = entry->d_name;
        std::string name = text::UTF8ToCP932(utf8);
        if (text::CP932ToUTF8(name) != utf8)
            continue;
        struct stat st;
        if (fstatat(dirFd, entry->d_name, &st, 0) != 0 && fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        entries.push_back({std::move(name), InfoFromStat(st, utf8)});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return true;
}

bool MakeDirectory(std::string_view gamePath)
{
    const std::string native = ToNativePath(gamePath);
    return !native.empty() && mkdir(native.c_str(), 0777) == 0;
}

int OpenForRead(std::string_view gamePath, std::int64_t* size, FileStamp* stamp, bool* noFile)
{
    // Read before the open: the file's change time must lie before it.
    struct timespec now {};
    if (stamp) {
        *stamp = {};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
    }
    if (noFile)
        *noFile = false;
    // Nothing of that name (a folder counts as none), told apart from a file
    // that cannot be read, so that a caller needs no look-up of its own.
    const auto fail = [noFile](bool none) {
        if (noFile)
            *noFile = none;
        return -1;
    };
    const auto isNone = [] { return errno == ENOENT || errno == ENOTDIR || errno == EISDIR; };
    // The name as written is opened straight away: a present file, the usual
    // case, then costs no look-up. An exact name wins over other letter cases,
    // so only a missing one needs the search.
    std::string native = WrittenNativePath(gamePath);
    if (native.empty())
        return fail(true);
    struct stat st;
    int fd = OpenPlainFile(native.c_str(), st);
    if (fd < 0 && errno == ENOENT) {
        bool missing = false;
        const std::string resolved = ResolveNativePath(gamePath, missing);
        if (missing || resolved == native)
            return fail(true);
        fd = OpenPlainFile(resolved.c_str(), st);
    }
    if (fd < 0)
        return fail(isNone());
    if (size)
        *size = st.st_size;
    if (stamp)
        *stamp = {.device = st.st_dev,
                  .inode = st.st_ino,
                  .size = st.st_size,
                  .changedSeconds = st.st_ctim.tv_sec,
                  .changedNanoseconds = st.st_ctim.tv_nsec,
                  .known = ChangeTimeIsPast(st.st_ctim, now)};
    return fd;
}

int OpenForWrite(std::string_view gamePath)
{
    const std::string native = ToNativePath(gamePath);
    if (native.empty())
        return -1;
    return open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

bool CloseFile(int fd) { return close(fd) == 0; }

std::size_t ReadAt(int fd, void* destination, std::size_t n, std::int64_t offset)
{
    auto* out = static_cast<unsigned char*>(destination);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::size_t WriteAt(int fd, const void* source, std::size_t n, std::int64_t offset)
{
    const auto* in = static_cast<const unsigned char*>(source);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t put = pwrite(fd, in + done, n - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += static_cast<std::size_t>(put);
    }
    return done;
}

bool WriteFileAtomically(std::string_view gamePath, const void* data, std::size_t size,
                         const AtomicWriteOptions& options)
{
    // A file unchanged since it was read is found under its name as written
    // (the read opened that name first): one lstat, no look-up.
    if (options.keepIfSame && options.lastRead && options.lastRead->stamp.known &&
        StillHolds(WrittenNativePath(gamePath), data, size, *options.lastRead))
        return true;
    return WriteNativeFileAtomically(ToNativePath(gamePath), data, size, options);
}

std::string GetCurrentFolder()
{
    std::string buffer(256, '\0');
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) {
            buffer.resize(buffer.find('\0'));
            return FromNativePath(buffer);
        }
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

bool SetCurrentFolder(std::string_view gamePath)
{
    const std::string native = ToNativePath(gamePath);
    return !native.empty() && chdir(native.c_str()) == 0;
}

std::uint64_t FreeBytes(std::string_view gameFolder)
{
    // The folder as written first (the temporary folder, asked at every
    // start, is a native path already); the letter case only when it is missing.
    std::string native = WrittenNativePath(gameFolder);
    if (native.empty())
        native = ".";
    struct statvfs vfs;
    if (statvfs(native.c_str(), &vfs) != 0) {
        if (errno != ENOENT)
            return 0;
        native = ToNativePath(gameFolder);
        if (native.empty() || statvfs(native.c_str(), &vfs) != 0)
            return 0;
    }
    return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

} // namespace platform::fs
