/*
 * Keeps one created surface alive for the wrapper's lifetime and exposes its pixel memory as one
 * flat run of bytes.
 */
#pragma once
// A factory surface for the benchmarks, filled with a pattern.
#include <cstddef>

#include "render/surface_factory.h"

namespace benchbits {

class Surface {
public:
    Surface(int width, int height, bool alpha) : surface_(surfacefactory::CSurface::Create(width, height, true, alpha))
    {}
    // Gives back the reference from Create; a copy would release it twice, so copying is deleted.
    ~Surface() { surface_->Release(); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    ISurface* Get() { return surface_; }
    unsigned char* Bytes() { return surface_->GetPixelAddress(0, 0); }
    std::size_t Size() { return std::size_t(surface_->GetPitch()) * std::size_t(surface_->GetHeight()); }
    // The same seed repeats the same bytes: with seed 1, byte 0 is 40503 >> 13 = 4.
    void Pattern(unsigned seed)
    {
        unsigned char* bytes = Bytes();
        for (std::size_t i = 0; i < Size(); ++i)
            bytes[i] = static_cast<unsigned char>((i * 2654435761u + seed * 40503u) >> 13);
    }

private:
    surfacefactory::CSurface* surface_;
};

} // namespace benchbits
