#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes DCF difference pictures: the base picture's name, one flag per
// 16 x 16 block (non-zero: the block comes from the base picture) and the new
// picture's whole file.
namespace dcfpack {

struct DCFParts {
    std::string baseName;
    std::vector<std::uint8_t> blockFlags;
    std::vector<unsigned char> picture;
    std::int32_t version = 1;
    // The block count written; -1 writes the number of flags.
    std::int32_t blockCount = -1;
    // The unpacked size written; -1 writes the real one.
    std::int32_t unpackedSize = -1;
};

std::vector<unsigned char> EncodeDCF(const DCFParts& parts);

} // namespace dcfpack
