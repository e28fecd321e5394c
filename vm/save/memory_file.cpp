/*
 * Holds file contents in memory and gives them a cursor for writing or reading integers, NUL-ended
 * strings and raw bytes. CWriteFile sends its output through Write, which grows the buffer and
 * moves the cursor on; CReadFile sends its reads through Walk, which moves the cursor only on
 * success. For a writer the cursor also marks the end of the data, as the buffer may be larger.
 */
#include "vm/save/memory_file.h"

#include <cstring>
#include <limits>

#include "base/bytes/byte_order.h"
#include "base/bytes/byte_reader.h"
#include "base/filesystem/file.h"
#include "platform/fs/file_system.h"

namespace kelp3vm {

namespace {

// The whole file into the buffer; false when it cannot be opened, sized or read in full.
bool LoadWholeFile(const std::string& path, memory::CFastMemory& buffer)
{
    filesystem::CFile file;
    if (!file.OpenRead(path))
        return false;
    // A failed read can leave the buffer already resized, so callers must not use its contents
    // after false.
    const std::int32_t size = file.GetSize();
    if (size < 0 || !buffer.Resize(size))
        return false;
    return size == 0 || file.Read(buffer.GetData(), size);
}

bool CopyIn(memory::CFastMemory& buffer, const void* bytes, int length)
{
    // Null bytes or a length of 0 or less empty the buffer and count as success if the resize
    // does.
    if (length <= 0 || !bytes)
        return buffer.Resize(0);
    if (!buffer.Resize(length))
        return false;
    std::memcpy(buffer.GetData(), bytes, static_cast<std::size_t>(length));
    return true;
}

} // namespace

// ---------------------------------------------------------------------------

bool CMemoryFile::SaveToFile(const std::string& path)
{
    const int size = buffer_.GetSize();
    return platform::fs::WriteFileAtomically(path, size > 0 ? buffer_.GetData() : nullptr,
                                             static_cast<std::size_t>(size));
}

bool CMemoryFile::LoadFile(const std::string& path) { return LoadWholeFile(path, buffer_); }

bool CMemoryFile::SetData(const void* bytes, int length) { return CopyIn(buffer_, bytes, length); }

// ---------------------------------------------------------------------------

bool CWriteFile::Write(const void* bytes, int length)
{
    if (length < 0 || (length > 0 && !bytes))
        return false;
    if (length == 0)
        return true;
    memory::CFastMemory& buffer = buffer_.Buffer();
    // The sum is taken in 64 bits, because a position near the 32-bit limit plus length would
    // overflow an int.
    const std::int64_t end = std::int64_t(position_) + length;
    if (end > std::numeric_limits<std::int32_t>::max())
        return false;
    if (buffer.GetSize() < end) {
        // Growth starts from the buffer size, which is never below position_, so the result covers
        // end and leaves kSlack or more spare. position_ changes only after the copy, so a refused
        // write leaves the data as it was.
        const std::int64_t grown = std::int64_t(buffer.GetSize()) + length + kSlack;
        if (grown > std::numeric_limits<std::int32_t>::max() || !buffer.Resize(static_cast<int>(grown)))
            return false;
    }
    std::memcpy(buffer.GetData() + position_, bytes, static_cast<std::size_t>(length));
    position_ = static_cast<std::int32_t>(end);
    return true;
}

bool CWriteFile::WriteInt(std::int32_t value)
{
    unsigned char word[4];
    bytes::StoreI32(word, value);
    return Write(word, 4);
}

bool CWriteFile::WriteString(const std::string& text)
{
    // The text ends at its first NUL, as a C string would.
    const std::size_t length = std::strlen(text.c_str());
    // The limit leaves room for the NUL: abc takes 4 bytes, an empty text 1.
    if (length >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    return Write(text.c_str(), static_cast<int>(length + 1));
}

// Writes no count, so callers store the length themselves where the reader needs it. Integers
// written before a failure stay in the buffer.
bool CWriteFile::WriteInts(const std::vector<std::int32_t>& values)
{
    for (std::int32_t v : values) {
        if (!WriteInt(v))
            return false;
    }
    return true;
}

bool CWriteFile::Overwrite(int position, const void* bytes, int length)
{
    // The bound is position_, not the buffer size, so only bytes already written can be replaced.
    // The cursor stays put.
    if (position < 0 || length < 0 || std::int64_t(position) + length > position_ || (length > 0 && !bytes))
        return false;
    if (length > 0)
        std::memcpy(buffer_.Buffer().GetData() + position, bytes, static_cast<std::size_t>(length));
    return true;
}

bool CWriteFile::SaveToFile(const std::string& path)
{
    // Saves position_ bytes, which keeps the spare room out of the file.
    return platform::fs::WriteFileAtomically(path, position_ > 0 ? buffer_.GetData() : nullptr,
                                             static_cast<std::size_t>(position_));
}

// ---------------------------------------------------------------------------

bool CReadFile::LoadFile(const std::string& path)
{
    position_ = 0;
    if (LoadWholeFile(path, buffer_))
        return true;
    // Emptying the buffer keeps a partly read file from being parsed.
    buffer_.Resize(0);
    return false;
}

bool CReadFile::SetData(const void* bytes, int length)
{
    position_ = 0;
    return CopyIn(buffer_, bytes, length);
}

bool CReadFile::SetPosition(int position)
{
    // A position equal to the size is allowed and means the end of the data.
    if (position < 0 || position > GetSize())
        return false;
    position_ = position;
    return true;
}

template <class F>
bool CReadFile::Walk(F read)
{
    // Each read gets a new reader placed at position_. Its position is copied back only on
    // success, so after a failure the next read starts from the same place.
    bytes::CByteReader in(buffer_.GetData(), static_cast<std::size_t>(GetSize()));
    in.Seek(static_cast<std::size_t>(position_));
    if (!read(in))
        return false;
    position_ = static_cast<std::int32_t>(in.GetPosition());
    return true;
}

bool CReadFile::Read(void* destination, int length)
{
    if (length < 0 || (length > 0 && !destination))
        return false;
    return Walk([&](bytes::CByteReader& in) { return in.ReadBytes(destination, static_cast<std::size_t>(length)); });
}

bool CReadFile::ReadInt(std::int32_t& value)
{
    return Walk([&](bytes::CByteReader& in) { return in.ReadInt(value); });
}

bool CReadFile::ReadString(std::string& text)
{
    // A string without its NUL leaves the cursor where it was.
    return Walk([&](bytes::CByteReader& in) { return in.ReadString(text); });
}

} // namespace kelp3vm
