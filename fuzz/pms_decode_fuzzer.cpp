// Decodes arbitrary bytes as a PMS picture.
#include "fuzz/picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return picturefuzz::Run(data, size, decodecg::CDecodePMS::Decode);
}
