#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/memory/fast_memory.h"

namespace kelp3vm {

// A byte buffer stored to and loaded from a whole file.
class CMemoryFile {
public:
    CMemoryFile() = default;
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;
    virtual ~CMemoryFile() = default;

    // The used bytes, written to a temporary file and renamed over the path.
    bool SaveToFile(const std::string& path);
    bool LoadFile(const std::string& path);
    bool SetData(const void* bytes, int length);

    memory::CFastMemory& Buffer() { return buffer_; }
    const unsigned char* GetData() { return buffer_.GetData(); }
    int GetSize() const { return buffer_.GetSize(); }

private:
    memory::CFastMemory buffer_;
};

// Appends little-endian words, byte blocks and NUL-terminated strings to a
// growing buffer; the content is the first GetPosition() bytes.
class CWriteFile {
public:
    static constexpr int kSlack = 262144;

    CWriteFile() = default;
    CWriteFile(const CWriteFile&) = delete;
    CWriteFile& operator=(const CWriteFile&) = delete;
    virtual ~CWriteFile() = default;

    // Every write returns false when the buffer cannot grow.
    bool Write(const void* bytes, int length);
    bool WriteInt(std::int32_t value);
    bool WriteString(const std::string& text);               // the text and its NUL
    bool WriteInts(const std::vector<std::int32_t>& values); // no count
    // Overwrites bytes already written (a header filled in at the end).
    bool Overwrite(int position, const void* bytes, int length);
    bool SaveToFile(const std::string& path);

    int GetPosition() const { return position_; }
    const unsigned char* GetData() { return buffer_.GetData(); }

private:
    CMemoryFile buffer_;
    std::int32_t position_ = 0;
};

// Walks a loaded buffer with a cursor; a read that would pass the end fails
// and leaves the cursor where it was.
class CReadFile {
public:
    CReadFile() = default;
    CReadFile(const CReadFile&) = delete;
    CReadFile& operator=(const CReadFile&) = delete;
    virtual ~CReadFile() = default;

    bool LoadFile(const std::string& path);
    // A length <= 0 gives an empty buffer.
    bool SetData(const void* bytes, int length);

    bool Read(void* destination, int length);
    bool ReadInt(std::int32_t& value);
    bool ReadString(std::string& text); // the text without its NUL

    int GetPosition() const { return position_; }
    bool SetPosition(int position); // 0..size
    int GetSize() const { return buffer_.GetSize(); }
    int GetRemaining() const { return GetSize() - position_; }
    const unsigned char* GetData() { return buffer_.GetData(); }
    memory::CFastMemory& Buffer() { return buffer_; }

private:
    // Runs one read of the engine's byte reader at the cursor; the cursor moves only when it succeeds.
    template <class F>
    bool Walk(F read);

    memory::CFastMemory buffer_;
    std::int32_t position_ = 0;
};

} // namespace kelp3vm
