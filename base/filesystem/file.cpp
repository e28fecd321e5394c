/*
 * Wraps a platform file descriptor together with a position and a size of its own. Read and Write
 * pass the position to the platform call and advance it by the bytes really moved; the typed
 * methods are built on these two. The size also sets the mode: OpenWrite stores -1, which makes
 * every Read and Seek fail until the next OpenRead.
 */
#include "base/filesystem/file.h"

#include <limits>

#include "base/bytes/byte_order.h"
#include "platform/fs/file_system.h"

namespace filesystem {

CFile::~CFile() { Close(); }

bool CFile::OpenRead(const std::string& name, platform::fs::FileStamp* stamp, bool* noFile)
{
    if (noFile)
        *noFile = false;
    // A file still open is closed first, and a failure to close it stops the new opening.
    if (!Close())
        return false;
    int64_t size = 0;
    const int fd = platform::fs::OpenForRead(name, &size, stamp, noFile);
    if (fd < 0)
        return false;
    if (size < 0 || size > std::numeric_limits<int32_t>::max()) {
        // The descriptor is not in fd_ yet, so Close would not find it and it has to be closed
        // here.
        platform::fs::CloseFile(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<int32_t>(size);
    position_ = 0;
    return true;
}

bool CFile::OpenWrite(const std::string& name)
{
    if (!Close())
        return false;
    const int fd = platform::fs::OpenForWrite(name);
    if (fd < 0)
        return false;
    fd_ = fd;
    size_ = -1;
    position_ = 0;
    return true;
}

bool CFile::Close()
{
    if (fd_ < 0)
        return true;
    const int fd = fd_;
    // Cleared before the platform call, so a later Close or the destructor does not close the same
    // descriptor again, even after a failure.
    fd_ = -1;
    return platform::fs::CloseFile(fd);
}

bool CFile::Read(void* destination, int32_t n)
{
    // The sum is 64-bit so that it cannot overflow. With size 10 and position 8, n = 2 passes and
    // n = 3 fails without reading a byte.
    if (fd_ < 0 || n < 0 || static_cast<int64_t>(position_) + n > size_)
        return false;
    const auto done = static_cast<int32_t>(platform::fs::ReadAt(fd_, destination, static_cast<size_t>(n), position_));
    position_ += done;
    return done == n;
}

bool CFile::ReadInt(int32_t& value)
{
    unsigned char b[4];
    if (!Read(b, 4))
        return false;
    value = bytes::LoadI32(b);
    return true;
}

bool CFile::ReadStringZ(std::string& text)
{
    text.clear();
    char c;
    // When the file ends before a NUL, the result is false but text keeps the characters read so
    // far.
    while (Read(&c, 1)) {
        if (c == '\0')
            return true;
        text += c;
    }
    return false;
}

bool CFile::ReadFourCC(std::string& tag)
{
    char b[4];
    if (!Read(b, 4))
        return false;
    size_t len = 0;
    while (len < 4 && b[len] != '\0')
        ++len;
    tag.assign(b, len);
    return true;
}

bool CFile::Seek(int32_t position)
{
    // The size itself is refused, so an empty file has no valid position to seek to, not even 0.
    if (fd_ < 0 || position < 0 || position >= size_)
        return false;
    position_ = position;
    return true;
}

bool CFile::Write(const void* data, size_t n)
{
    if (fd_ < 0 || static_cast<int64_t>(position_) + static_cast<int64_t>(n) > std::numeric_limits<int32_t>::max())
        return false;
    const size_t done = platform::fs::WriteAt(fd_, data, n, position_);
    position_ += static_cast<int32_t>(done);
    return done == n;
}

bool CFile::WriteInt(int32_t value)
{
    unsigned char b[4];
    bytes::StoreI32(b, value);
    return Write(b, 4);
}

bool CFile::WriteString(const std::string& text, bool terminator)
{
    if (!text.empty() && !Write(text.data(), text.size()))
        return false;
    // The literal "" is an array of one NUL byte, and that byte is what gets written.
    return !terminator || Write("", 1);
}

} // namespace filesystem
