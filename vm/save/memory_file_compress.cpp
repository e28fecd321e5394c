/*
 * Wraps a byte buffer in an eight-byte header plus a zlib stream, and turns such a container back
 * into a readable buffer. Init has to succeed first, since Pack and Unpack return false without
 * their compressor or decompressor. Write runs Pack and stores the result through a CMemoryFile;
 * Read loads a whole file and passes it to Unpack, which fills the caller's CReadFile.
 */
#include "vm/save/memory_file_compress.h"

#include <cstdint>
#include <cstring>

#include "base/bytes/byte_order.h"
#include "base/interfaces/memory.h"
#include "base/zlib/inflate.h"
#include "base/zlib/zlib_object.h"
#include "vm/save/memory_file.h"

namespace kelp3vm {

bool CMemoryFileCompress::Init()
{
    decompressor_.Reset();
    compressor_.Reset();
    decompressor_.Reset(static_cast<IDecompressor*>(CreateZlibObject(guids::ZlibDecompressor)));
    compressor_.Reset(static_cast<ICompressor*>(CreateZlibObject(guids::ZlibCompressorFast)));
    return IsReady();
}

bool CMemoryFileCompress::Pack(const void* bytes, int length, std::vector<unsigned char>& container)
{
    ICompressor* compressor = compressor_.Get();
    if (!compressor || length < 0)
        return false;
    auto packed = RefPtr<IMemory>::Adopt(compressor->Compress(bytes, length));
    if (!packed)
        return false;
    const int packedSize = packed->GetSize();
    // The four zeros hold the place of the unpacked size, which is stored over them at offset 4;
    // the packed bytes follow at offset kHeaderSize.
    container.assign({'G', 'D', version_[0], version_[1], 0, 0, 0, 0});
    bytes::StoreU32(container.data() + 4, static_cast<std::uint32_t>(length));
    if (packedSize > 0)
        container.insert(container.end(), packed->GetData(), packed->GetData() + packedSize);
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
    // The cursor goes back to 0 before the checks, because resizing the buffer directly further
    // down does not touch it. A refused container therefore also leaves the reader at position 0.
    destination.SetPosition(0);
    IDecompressor* decompressor = decompressor_.Get();
    if (!decompressor || !container || size < kHeaderSize)
        return false;
    if (container[0] != 'G' || container[1] != 'D' || container[2] != version_[0] || container[3] != version_[1])
        return false;
    const std::uint32_t unpacked = bytes::LoadU32(container + 4);
    const int packedSize = size - kHeaderSize;
    // A declared size the stream cannot hold is a broken container, refused before any allocation.
    if (!nutria::IsPlausibleInflatedSize(unpacked, static_cast<std::uint64_t>(packedSize), 0x7FFFFFFF))
        return false;
    memory::CFastMemory& buffer = destination.Buffer();
    if (!buffer.Resize(static_cast<int>(unpacked)))
        return false;
    // An empty payload is complete here: the buffer has size 0 and Decompress is not called.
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
