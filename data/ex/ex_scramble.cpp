/*
 * Rewrites a buffer in place, byte by byte: descrambling XORs and then rotates right by three
 * bits, scrambling does the reverse.
 */
#include "data/ex/ex_scramble.h"

namespace exfile {

namespace {
constexpr unsigned char kKey = 0x5D;
}

void DescrambleEXBlock(unsigned char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char x = bytes[i] ^ kKey;
        bytes[i] = static_cast<unsigned char>((x >> 3) | (x << 5));
    }
}

void ScrambleEXBlock(unsigned char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char x = bytes[i];
        // 0x01 rotates to 0x08 and is stored as 0x55.
        bytes[i] = static_cast<unsigned char>(((x << 3) | (x >> 5)) ^ kKey);
    }
}

} // namespace exfile
