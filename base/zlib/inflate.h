#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class IDecompressor;

// The one place that inflates zlib streams for readers of outside data, and
// the one bound on what a declared unpacked size may claim.
namespace nutria {

// Deflate never packs better than about 1032 to 1.
inline constexpr std::uint64_t kMaxInflateRatio = 1032;

// True when size bytes may come out of a stream of packedSize bytes and do not exceed limit;
// checked before anything of the declared size is allocated.
constexpr bool IsPlausibleInflatedSize(std::uint64_t size, std::uint64_t packedSize, std::uint64_t limit)
{
    // size <= packedSize * ratio, without overflow.
    return size <= limit && size / kMaxInflateRatio + (size % kMaxInflateRatio != 0) <= packedSize;
}

// One inflate pass with finish over the whole source into the destination.
// produced is the number of bytes written; true when the stream ended cleanly.
bool InflateStream(const void* packed, std::size_t packedSize, void* destination, std::size_t size,
                   std::size_t& produced);

// The zlib check value of n bytes, continuing from adler (1 to start).
std::uint32_t Adler32(std::uint32_t adler, const unsigned char* p, std::size_t n);

// True only when the stream is plausible for size, ends, and fills exactly size bytes.
bool InflateExactly(const void* packed, std::size_t packedSize, void* destination, std::size_t size);

// Checks size against the ratio and limit before allocating, then inflates exactly size bytes into out
// (through the decompressor when one is given). out is changed only on success.
bool InflateExactly(const void* packed, std::size_t packedSize, std::size_t size, std::size_t limit,
                    std::vector<unsigned char>& out, IDecompressor* decompressor = nullptr);

} // namespace nutria
