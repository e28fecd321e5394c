#pragma once
#include <cstdint>
#include <string>

namespace platform::fs {
struct FileStamp;
}

namespace filesystem {

// A file opened by game path. Reads never pass the size recorded at opening;
// sizes are 32-bit, so files of 2 GiB or more do not open for reading.
class CFile {
public:
    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // position 0, size = file size; noFile, when given, tells a failure for
    // want of a file (nothing of that name, or a folder) from other ones.
    bool OpenRead(const std::string& name, platform::fs::FileStamp* stamp = nullptr, bool* noFile = nullptr);
    bool OpenWrite(const std::string& name); // creates or empties; size -1
    bool Close();

    bool IsOpen() const { return fd_ >= 0; }
    int32_t GetPosition() const { return position_; }
    int32_t GetSize() const { return size_; }

    bool Read(void* destination, int32_t n);
    bool ReadInt(int32_t& value);        // little-endian
    bool ReadStringZ(std::string& text); // up to and including a NUL
    bool ReadFourCC(std::string& tag);   // 4 bytes, cut at the first NUL
    bool Seek(int32_t position);         // below the size only

    bool WriteInt(int32_t value);                               // little-endian
    bool WriteString(const std::string& text, bool terminator); // NUL after when asked

private:
    bool Write(const void* data, size_t n);

    int fd_ = -1;
    int32_t position_ = 0;
    int32_t size_ = 0;
};

} // namespace filesystem
