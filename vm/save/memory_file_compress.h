#pragma once
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/zlib.h"

namespace kelp3vm {

class CReadFile;

// Stores a buffer on disk as a "GD" container: "GD", two version bytes,
// the unpacked size (uint32) and a zlib stream at level 1.
class CMemoryFileCompress {
public:
    static constexpr int kHeaderSize = 8;

    CMemoryFileCompress() = default;
    CMemoryFileCompress(const CMemoryFileCompress&) = delete;
    CMemoryFileCompress& operator=(const CMemoryFileCompress&) = delete;
    virtual ~CMemoryFileCompress() = default;

    // False when no compressor or decompressor could be made.
    bool Init();
    bool IsReady() const { return compressor_ && decompressor_; }

    // Compresses the bytes into a container written over the path (temporary file, then rename).
    bool Write(const std::string& path, const void* bytes, int length);
    // Loads the container at the path and unpacks it into the reader, position 0.
    bool Read(const std::string& path, CReadFile& destination);
    // The same for a container already in memory; false for anything but a sound container.
    bool Unpack(const unsigned char* container, int size, CReadFile& destination);
    // The container bytes for a payload.
    bool Pack(const void* bytes, int length, std::vector<unsigned char>& container);

private:
    unsigned char version_[2] = {1, 1};
    RefPtr<IDecompressor> decompressor_;
    RefPtr<ICompressor> compressor_;
};

} // namespace kelp3vm
