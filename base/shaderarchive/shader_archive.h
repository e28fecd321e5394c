#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/zlib.h"

class IDecompressor;

namespace shaderarchive {

// The "SLK" shader archive: numbered, optionally zlib-packed blobs, read from
// a byte image (the program's own resource) or from a file. Entry kinds: 0
// stored, 1 zlib-packed, and 2 and 3 the same for a variant, which holds its
// stage, the id of a shared source entry and its own header; reading a
// variant gives the whole shader program (header, then source).
class CShaderArchive {
public:
    CShaderArchive() = default;
    virtual ~CShaderArchive();
    CShaderArchive(const CShaderArchive&) = delete;
    CShaderArchive& operator=(const CShaderArchive&) = delete;

    bool OpenFile(const std::string& path);
    bool OpenMemory(const std::vector<unsigned char>& image);
    bool ReadEntry(int id, std::vector<unsigned char>& out);
    void Clear();

private:
    struct Entry {
        std::uint32_t kind = 0, offset = 0, storedSize = 0, unpackedSize = 0;
    };
    bool ReadStored(const Entry& entry, std::vector<unsigned char>& out);
    bool ParseTable(const unsigned char* data, std::size_t size);
    bool Unpack(const Entry& entry, const std::vector<unsigned char>& stored, std::vector<unsigned char>& out);

    int source_ = 0; // 0 none, 1 file, 2 byte image
    std::string path_;
    std::vector<unsigned char> image_;
    std::map<std::int32_t, Entry> entries_;
    RefPtr<IDecompressor> decompressor_;
};

} // namespace shaderarchive
