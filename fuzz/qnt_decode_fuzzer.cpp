// Decodes arbitrary bytes as a QNT picture.
#include "fuzz/picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A header with neither stream is a blank picture of its stated size: a
    // lower cap keeps the time on pictures that carry streams.
    static picturefuzz::CCappedFactory factory(picturefuzz::kMaxBlankPixels);
    return picturefuzz::Run(data, size, decodecg::CDecodeQNT::Decode, factory);
}
