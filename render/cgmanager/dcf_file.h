#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class IDecompressor;

// The DCF difference picture: the name of its base picture, one flag per
// 16 x 16 block (non-zero: the block comes from the base picture) and a whole
// picture file holding the new pixels.
namespace cgmanager {

inline constexpr int kDCFBlockSize = 16;
inline constexpr char kDCFTag[4] = {'d', 'c', 'f', ' '};
// Version of the "dcf " chunk that the reader knows.
inline constexpr std::int32_t kDCFVersion = 1;

// Each byte of the base picture's name is stored rotated left within its
// 8 bits by (name length mod 7) + 1; the reader and the writer go only
// through these two.
std::string EncodeDCFName(const std::string& name);
std::string DecodeDCFName(const std::string& stored);

struct DCFFile {
    std::string baseName;
    std::vector<std::uint8_t> blockFlags;
    // The "dcgd" picture file, inside the bytes that were parsed.
    const unsigned char* picture = nullptr;
    std::size_t pictureSize = 0;
};

// Whether the bytes start with the DCF tag.
bool IsDCF(const unsigned char* data, std::size_t size);
// Reads the three chunks. Every size is checked before use, the block list's
// declared size is capped before it is allocated and its stream must inflate
// to exactly that size, and the block count must fit what was unpacked.
bool ParseDCF(const unsigned char* data, std::size_t size, IDecompressor* decompressor, DCFFile& file);

} // namespace cgmanager
