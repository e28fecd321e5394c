// Reads arbitrary bytes as a DCF difference picture, then decodes its picture
// chunk as a QNT picture.
#include <cstddef>
#include <cstdint>

#include "base/zlib/zlib_object.h"
#include "fuzz/picture_fuzz.h"
#include "render/cgmanager/dcf_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IDecompressor* decompressor = CreateZlibDecompressor();
    cgmanager::DCFFile file;
    const bool parsed = cgmanager::ParseDCF(data, size, decompressor, file);
    decompressor->Release();
    if (!parsed)
        return 0;
    std::size_t flagged = 0;
    for (std::uint8_t flag : file.blockFlags)
        flagged += flag != 0;
    picturefuzz::g_sink = unsigned(flagged + file.baseName.size());
    // Its picture is a QNT, blank at its header's size without streams (see the QNT target).
    static picturefuzz::CCappedFactory factory(picturefuzz::kMaxBlankPixels);
    return picturefuzz::Run(file.picture, file.pictureSize, decodecg::CDecodeQNT::Decode, factory);
}
