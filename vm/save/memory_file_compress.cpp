#include "vm/save/memory_file_compress.h"

#include <cstdint>
#include <cstring>

#include "base/interfaces/memory.h"
#include "render/zlib/zlib_object.h"
#include "vm/save/memory_file.h"

namespace kelp3vm {

namespace {
// Deflate never packs better than about 1032 to 1: a declared size beyond that
// for the stream at hand is a broken container, refused before any allocation.
constexpr std::int64_t kMaxRatio = 1032;
constexpr std::int64_t kRatioSlack = 1024;
} // namespace

void CZlibCompressor::Release()
{
    if (compressor_)
        compressor_->Release();
    compressor_ = nullptr;
}

void CZlibDecompressor::Release()
{
    if (decompressor_)
        decompressor_->Release();
    decompressor_ = nullptr;
}

bool CMemoryFileCompress::Init()
{
    decompressor_.Release();
    compressor_.Release();
    decompressor_.Hold(static_cast<IDecompressor*>(CreateZlibObject(guids::ZlibDecompressor)));
    compressor_.Hold(static_cast<ICompressor*>(CreateZlibObject(guids::ZlibCompressorFast)));
    return IsReady();
}

bool CMemoryFileCompress::Pack(const void* bytes, int length, std::vector<unsigned char>& container)
{
    ICompressor* compressor = compressor_.Get();
    if (!compressor || length < 0)
        return false;
    IMemory* packed = compressor->Compress(bytes, length);
    if (!packed)
        return false;
    const int packedSize = packed->GetSize();
    const auto size = static_cast<std::uint32_t>(length);
    container.assign({'G', 'D', version_[0], version_[1], static_cast<unsigned char>(size),
                      static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size >> 16),
                      static_cast<unsigned char>(size >> 24)});
    if (packedSize > 0)
        container.insert(container.end(), packed->GetData(), packed->GetData() + packedSize);
    packed->Release();
    return true;
}

bool CMemoryFileCompress::Write(const std::string& path, const void* bytes, int length)
{
    std::vector<unsigned char> container;
    if (!Pack(bytes, length, container))
        return false;
    CMemoryFile file;
    return file.SetData(container.data(), static_cast<int>(container.size())) && file.SaveToFile(path);
}

bool CMemoryFileCompress::Unpack(const unsigned char* container, int size, CReadFile& destination)
{
    destination.SetPosition(0);
    IDecompressor* decompressor = decompressor_.Get();
    if (!decompressor || !container || size < kHeaderSize)
        return false;
    if (container[0] != 'G' || container[1] != 'D' || container[2] != version_[0] || container[3] != version_[1])
        return false;
    const std::uint32_t unpacked = std::uint32_t(container[4]) | std::uint32_t(container[5]) << 8 |
        std::uint32_t(container[6]) << 16 | std::uint32_t(container[7]) << 24;
    const int packedSize = size - kHeaderSize;
    if (unpacked > 0x7FFFFFFFu || std::int64_t(unpacked) > std::int64_t(packedSize) * kMaxRatio + kRatioSlack)
        return false;
    memory::CFastMemory& buffer = destination.Buffer();
    if (!buffer.Resize(static_cast<int>(unpacked)))
        return false;
    if (unpacked == 0)
        return true;
    // A stream that ends early leaves zeros rather than stale bytes behind.
    std::memset(buffer.GetData(), 0, unpacked);
    return decompressor->Decompress(buffer.GetData(), static_cast<int>(unpacked), container + kHeaderSize, packedSize);
}

bool CMemoryFileCompress::Read(const std::string& path, CReadFile& destination)
{
    CMemoryFile file;
    if (!file.LoadFile(path) || file.GetSize() <= 0)
        return false;
    return Unpack(file.GetData(), file.GetSize(), destination);
}

} // namespace kelp3vm
