/*
 * Copies 16, 32 and 64-bit values between memory and variables with memcpy and puts them in host
 * order through one helper, detail::FromLittle. The signed and float forms go through the unsigned
 * ones, so byte order is dealt with in a single place.
 */
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

// Little-endian loads and stores at unchecked addresses: the callers check the
// bounds (or use CByteReader, which does). Each compiles to one move on x86.
namespace bytes {

namespace detail {
template <class T>
inline T FromLittle(T value)
{
    // Dropped at compile time on a little-endian host. The last branch takes every size other than
    // 2 and 4, so T must be 2, 4 or 8 bytes wide.
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof(T) == 2)
            return static_cast<T>(__builtin_bswap16(value));
        else if constexpr (sizeof(T) == 4)
            return static_cast<T>(__builtin_bswap32(value));
        else
            return static_cast<T>(__builtin_bswap64(value));
    }
    return value;
}
} // namespace detail

inline std::uint16_t LoadU16(const void* p)
{
    std::uint16_t v;
    // memcpy because p may have any alignment; reading through a cast pointer would be undefined
    // there.
    std::memcpy(&v, p, sizeof v);
    return detail::FromLittle(v);
}

inline std::uint32_t LoadU32(const void* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return detail::FromLittle(v);
}

inline std::uint64_t LoadU64(const void* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return detail::FromLittle(v);
}

inline std::int16_t LoadI16(const void* p) { return static_cast<std::int16_t>(LoadU16(p)); }
inline std::int32_t LoadI32(const void* p) { return static_cast<std::int32_t>(LoadU32(p)); }
inline float LoadF32(const void* p) { return std::bit_cast<float>(LoadU32(p)); }

inline void StoreU16(void* p, std::uint16_t v)
{
    // Swapping bytes is its own inverse, so the load helper also serves the stores.
    v = detail::FromLittle(v);
    std::memcpy(p, &v, sizeof v);
}

inline void StoreU32(void* p, std::uint32_t v)
{
    v = detail::FromLittle(v);
    std::memcpy(p, &v, sizeof v);
}

inline void StoreU64(void* p, std::uint64_t v)
{
    v = detail::FromLittle(v);
    std::memcpy(p, &v, sizeof v);
}

inline void StoreI32(void* p, std::int32_t v) { StoreU32(p, static_cast<std::uint32_t>(v)); }
inline void StoreF32(void* p, float v) { StoreU32(p, std::bit_cast<std::uint32_t>(v)); }

} // namespace bytes
