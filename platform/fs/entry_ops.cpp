#include "platform/fs/entry_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "platform/fs/file_system.h"
#include "platform/fs/native_path.h"

namespace platform::fs {
namespace {

// Without its trailing '/', which would make lstat and rmdir follow a link.
std::string NativeEntry(std::string_view gamePath)
{
    std::string native = ToNativePath(gamePath);
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    return native;
}

} // namespace

bool GetFileTime(std::string_view gamePath, FileTimeKind kind, LocalTime& time)
{
    const int fd = OpenForRead(gamePath);
    if (fd < 0)
        return false;
    struct statx sx {};
    const bool known = statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_ATIME | STATX_MTIME, &sx) == 0;
    const bool closed = CloseFile(fd);
    if (!known || !closed)
        return false;
    struct statx_timestamp stamp = sx.stx_mtime;
    if (kind == FileTimeKind::LastAccess)
        stamp = sx.stx_atime;
    else if (kind == FileTimeKind::Creation && (sx.stx_mask & STATX_BTIME))
        stamp = sx.stx_btime;
    const time_t seconds = static_cast<time_t>(stamp.tv_sec);
    struct tm local {};
    if (!localtime_r(&seconds, &local))
        return false;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.dayOfWeek = local.tm_wday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    // A leap second shows as 59, as the system's date fields have no 60.
    time.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return true;
}

bool IsSymbolicLink(std::string_view gamePath)
{
    const std::string native = NativeEntry(gamePath);
    struct stat st;
    return !native.empty() && lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool RemoveFile(std::string_view gamePath)
{
    // The name as written first; unlink refuses a folder by itself (EISDIR),
    // and only a name that is not there needs the letter-case search.
    std::string written = WrittenNativePath(gamePath);
    if (!written.empty() && written.back() != '/') {
        if (unlink(written.c_str()) == 0)
            return true;
        if (errno != ENOENT)
            return false;
    }
    bool missing = false;
    struct stat st;
    std::string native = ResolveNativePath(gamePath, missing, &st);
    if (missing)
        return false;
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    // The look-up's own lstat serves when it found the entry as written.
    if (native.empty() || (st.st_mode == 0 && lstat(native.c_str(), &st) != 0) || S_ISDIR(st.st_mode))
        return false;
    return unlink(native.c_str()) == 0;
}

bool RemoveEmptyFolder(std::string_view gamePath)
{
    const std::string native = NativeEntry(gamePath);
    struct stat st;
    if (native.empty() || lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return rmdir(native.c_str()) == 0;
}

} // namespace platform::fs
