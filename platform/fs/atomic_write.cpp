#include "platform/fs/atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "platform/fs/plain_file.h"

namespace platform::fs {
namespace {

struct TargetParts {
    std::string folder; // for opendir, O_TMPFILE and the final fsync
    std::string prefix; // the folder with its '/', or empty
    std::string name;
};

bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string TemporaryName(const TargetParts& t)
{
    static std::atomic<unsigned> counter{0};
    return t.prefix + "." + t.name + "." + std::to_string(getpid()) + "." + std::to_string(counter++) + ".tmp";
}

bool ParseNumber(std::string_view text, unsigned long long& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

// The process that made `entry` as a temporary of `name`; 0 when it is not one.
pid_t TemporaryOwner(std::string_view entry, std::string_view name)
{
    constexpr std::string_view kSuffix = ".tmp";
    if (entry.size() < name.size() + 2 + kSuffix.size() || entry[0] != '.' || entry.substr(1, name.size()) != name ||
        entry[name.size() + 1] != '.' || !entry.ends_with(kSuffix))
        return 0;
    const std::string_view numbers = entry.substr(name.size() + 2, entry.size() - name.size() - 2 - kSuffix.size());
    const std::size_t dot = numbers.find('.');
    unsigned long long pid = 0, serial = 0;
    if (dot == std::string_view::npos || !ParseNumber(numbers.substr(0, dot), pid) ||
        !ParseNumber(numbers.substr(dot + 1), serial) || pid > INT_MAX)
        return 0;
    return static_cast<pid_t>(pid);
}

// A process killed while writing leaves its named temporary behind; nobody
// else would remove it. Once per target and process, before it names one of
// its own, is enough: only one instance of a game runs and saves at a time,
// and a save folder may be large.
void RemoveStaleTemporaries(const std::string& nativePath, const TargetParts& t)
{
    static std::mutex lock;
    static auto* cleaned = new std::unordered_set<std::string>;
    {
        std::lock_guard guard(lock);
        if (!cleaned->insert(nativePath).second)
            return;
    }
    DIR* dir = opendir(t.folder.c_str());
    if (!dir)
        return;
    const pid_t self = getpid();
    while (const dirent* entry = readdir(dir)) {
        const pid_t owner = TemporaryOwner(entry->d_name, t.name);
        // This process's own (another thread's) and those of running processes are still being written.
        if (owner <= 0 || owner == self || kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

int OpenUnnamed(const TargetParts& t, unsigned mode)
{
#ifdef O_TMPFILE
    return open(t.folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
    (void)t;
    (void)mode;
    return -1;
#endif
}

int OpenNamed(const TargetParts& t, unsigned mode, std::string& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = TemporaryName(t);
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Links the unnamed file at path; fails with EEXIST when path exists.
bool LinkUnnamed(int fd, const std::string& path)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // Without /proc; needs a privilege most processes lack.
    return linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

// Gives the unnamed file a fresh name beside the target: rename can then put
// it in place atomically, which linking cannot do over an existing file.
bool NameUnnamed(int fd, const TargetParts& t, std::string& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = TemporaryName(t);
        if (LinkUnnamed(fd, temp))
            return true;
        if (errno != EEXIST)
            break;
    }
    temp.clear();
    return false;
}

bool HoldsExactly(const std::string& path, const unsigned char* data, std::size_t size)
{
    struct stat st {};
    const int fd = OpenPlainFile(path.c_str(), st, O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool same = static_cast<std::size_t>(st.st_size) == size;
    unsigned char buffer[4096];
    for (std::size_t done = 0; same && done < size;) {
        const ssize_t n = read(fd, buffer, std::min(sizeof(buffer), size - done));
        if (n < 0 && errno == EINTR)
            continue;
        same = n > 0 && std::memcmp(buffer, data + done, static_cast<std::size_t>(n)) == 0;
        done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    close(fd);
    return same;
}

} // namespace

bool StillHolds(const std::string& nativePath, const void* data, std::size_t size, const FileSnapshot& lastRead)
{
    const FileStamp& stamp = lastRead.stamp;
    if (!stamp.known || lastRead.bytes.size() != size ||
        (size > 0 && std::memcmp(lastRead.bytes.data(), data, size) != 0))
        return false;
    struct stat st {};
    return lstat(nativePath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == stamp.device &&
        st.st_ino == stamp.inode && st.st_size == stamp.size && st.st_ctim.tv_sec == stamp.changedSeconds &&
        st.st_ctim.tv_nsec == stamp.changedNanoseconds;
}

bool WriteNativeFileAtomically(const std::string& nativePath, const void* data, std::size_t size,
                               const AtomicWriteOptions& options)
{
    if (nativePath.empty() || nativePath.back() == '/')
        return false;
    TargetParts t;
    const std::size_t slash = nativePath.rfind('/');
    t.folder = slash == std::string::npos ? std::string(".") : nativePath.substr(0, slash == 0 ? 1 : slash);
    t.prefix = slash == std::string::npos ? std::string() : nativePath.substr(0, slash + 1);
    t.name = slash == std::string::npos ? nativePath : nativePath.substr(slash + 1);
    if (options.keepIfSame && options.lastRead && StillHolds(nativePath, data, size, *options.lastRead))
        return true;
    if (options.keepIfSame && HoldsExactly(nativePath, static_cast<const unsigned char*>(data), size))
        return true;

    std::string temp;
    int fd = options.unnamedTemporary ? OpenUnnamed(t, options.mode) : -1;
    const bool unnamed = fd >= 0;
    if (!unnamed) {
        RemoveStaleTemporaries(nativePath, t);
        fd = OpenNamed(t, options.mode, temp);
        if (fd < 0)
            return false;
    }
    if (!WriteAll(fd, static_cast<const unsigned char*>(data), size) || (options.flush && fsync(fd) != 0)) {
        close(fd);
        if (!temp.empty())
            unlink(temp.c_str());
        return false;
    }
    if (unnamed) {
        // An absent target (a settings file deleted at start) takes the file
        // in one link: no name of its own, nothing to rename or leave behind.
        const bool placed = LinkUnnamed(fd, nativePath);
        const bool exists = !placed && errno == EEXIST;
        if (exists)
            RemoveStaleTemporaries(nativePath, t);
        if (!placed && (!exists || !NameUnnamed(fd, t, temp))) {
            // The file system made the file but will not link it: write it
            // again under a name.
            close(fd);
            AtomicWriteOptions named = options;
            named.unnamedTemporary = false;
            return WriteNativeFileAtomically(nativePath, data, size, named);
        }
    }
    // Flushed, the data is on disk and a late close error loses nothing;
    // unflushed, a close error is the last word on the write.
    const bool closed = close(fd) == 0 || options.flush;
    if (!temp.empty() && (!closed || rename(temp.c_str(), nativePath.c_str()) != 0)) {
        unlink(temp.c_str());
        return false;
    }
    if (!options.flush) {
        if (!closed)
            unlink(nativePath.c_str()); // linked in place before the close failed
        return closed;
    }
    // Make the link or rename itself durable; a failure here does not undo the write.
    const int dirFd = open(t.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

} // namespace platform::fs
