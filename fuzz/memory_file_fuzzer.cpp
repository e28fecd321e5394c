// Feeds arbitrary bytes to the "GD" container reader and walks the unpacked
// bytes with the cursor reader: no input may crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vm/save/memory_file.h"
#include "vm/save/memory_file_compress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static kelp3vm::CMemoryFileCompress compress;
    static const bool ready = compress.Init();
    if (!ready || size > (1u << 20))
        return 0;
    kelp3vm::CReadFile in;
    if (!compress.Unpack(data, static_cast<int>(size), in))
        in.SetData(data, static_cast<int>(size));
    // Alternate words and strings, as the save readers do.
    std::int32_t word = 0;
    std::string text;
    for (int i = 0; i < 4096; ++i) {
        const bool ok = (i & 1) ? in.ReadString(text) : in.ReadInt(word);
        if (!ok && !in.ReadString(text) && !in.ReadInt(word))
            break;
    }
    return 0;
}
