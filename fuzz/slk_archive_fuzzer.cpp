// Opens arbitrary bytes as an "SLK" shader archive and reads every id that its
// table names, variants (which name a shared source entry) among them. Seeds:
// archives of stored, packed and variant entries written by tools/slkpack.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytes/byte_order.h"
#include "base/shaderarchive/shader_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<unsigned char> image(data, data + size);
    shaderarchive::CShaderArchive archive;
    if (!archive.OpenMemory(image))
        return 0;
    // The table starts at 12 with its count; each entry's id is its fifth word.
    std::vector<unsigned char> out;
    for (std::size_t at = 16; at + 20 <= size && at < 16 + 20 * 256; at += 20) {
        const std::int32_t id = bytes::LoadI32(data + at + 16);
        archive.ReadEntry(id, out);
        archive.ReadEntry(static_cast<std::int32_t>(static_cast<std::uint32_t>(id) - 1), out);
    }
    return 0;
}
