#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace math {

// Table generator of 521 words: the Math library's random numbers, also used
// on its own by other subsystems, each with instances of their own.
class CMRand {
public:
    CMRand() { Seed(0); }
    virtual ~CMRand() = default;

    void Seed(std::int32_t seed);
    // Produces the next 521 words. Inline, as the draws are, so that loops
    // of draws (particle births) need no call per word.
    void Regenerate()
    {
        for (int i = 0; i < 32; ++i)
            table_[std::size_t(i)] ^= table_[std::size_t(i + 489)];
        for (int i = 32; i < kTableSize; ++i)
            table_[std::size_t(i)] ^= table_[std::size_t(i - 32)];
    }
    std::uint32_t NextUInt()
    {
        if (++index_ >= kTableSize) {
            Regenerate();
            index_ = 0;
        }
        return table_[std::size_t(index_)];
    }
    // The next `count` words as NextUInt gives them, copied a table's run at a time.
    void NextUInts(std::uint32_t* out, int count)
    {
        while (count > 0) {
            if (index_ + 1 >= kTableSize) {
                Regenerate();
                index_ = -1;
            }
            const int n = std::min(count, kTableSize - 1 - index_);
            std::memcpy(out, table_.data() + index_ + 1, std::size_t(n) * sizeof(std::uint32_t));
            index_ += n;
            out += n;
            count -= n;
        }
    }
    // A word over 4294967295: 0 to 1 inclusive.
    static double ToDouble(std::uint32_t word) { return word / 4294967295.0; }
    double NextDouble() { return ToDouble(NextUInt()); }
    // The next word times the particles' scale (about 1 / 4294967295, but a
    // product, not ToDouble's quotient): 0 to 1.
    double NextUnit() { return NextUInt() * 2.3283064370807974e-10; }

private:
    static constexpr int kTableSize = 521;
    std::int32_t index_ = 0;
    // Aligned so that the regeneration's vector loads never straddle cache lines.
    alignas(64) std::array<std::uint32_t, kTableSize> table_{};
};

} // namespace math
