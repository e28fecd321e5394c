// Feeds arbitrary bytes to the light-parameter block reader; a block it takes
// must be written back as the same 172 bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine3d/model/light_param_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sealengine::CLightParamList list;
    fileimage::CFileImageAnalyser image(data, size);
    const bool loaded = list.Load(image);
    if (list.Values().size() != sealengine::CLightParamList::kValueCount)
        __builtin_trap();
    if (!loaded)
        return 0;
    fileimage::CFileImageMaker again;
    if (!list.Save(again) || again.GetSize() != sealengine::CLightParamList::kBlockSize ||
        image.GetPosition() != again.GetSize() || std::memcmp(again.GetBuffer().data(), data, again.GetSize()) != 0)
        __builtin_trap();
    return 0;
}
