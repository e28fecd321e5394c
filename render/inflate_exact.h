#pragma once
#include <cstddef>

namespace decodecg {

// Deflate packs at most about 1032 bytes into one: a stream of n bytes that
// claims more output is refused before anything is allocated for it.
inline constexpr std::size_t kMaxInflateRatio = 1032;
inline bool InflateSizePlausible(std::size_t packed, std::size_t unpacked)
{
    return unpacked / kMaxInflateRatio <= packed;
}

// Inflates one zlib stream into exactly size bytes: false when the stream is
// damaged or produces fewer bytes.
bool InflateExact(void* destination, std::size_t size, const void* source, std::size_t sourceSize);

} // namespace decodecg
