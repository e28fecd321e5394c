#pragma once
// Shared by the picture decoder targets: each hands the input to one decoder
// with surfaces capped at a million pixels (fewer where a header alone makes
// a picture), so that a header claiming a huge picture costs the fuzzer no
// time (the decoders' own caps are far larger).
#include <cstddef>
#include <cstdint>

#include "render/picture/cg_surface.h"
#include "render/picture/decode_cg.h"
#include "render/picture/picture_decoders.h"
#include "render/surface_factory.h"

namespace picturefuzz {

inline volatile unsigned g_sink;
inline constexpr std::int64_t kMaxFuzzPixels = std::int64_t{1} << 20;
// For formats where a 68-byte header alone makes a whole (blank) picture.
inline constexpr std::int64_t kMaxBlankPixels = std::int64_t{1} << 16;

class CCappedFactory final : public ISurfaceFactory {
public:
    explicit CCappedFactory(std::int64_t maxPixels = kMaxFuzzPixels) : maxPixels_(maxPixels) {}
    int AddRef() override { return 2; }
    int Release() override { return 1; }
    ISurface* CreateSurfaceWithAlpha(int w, int h, int bits) override
    {
        return Fits(w, h) ? Real()->CreateSurfaceWithAlpha(w, h, bits) : nullptr;
    }
    ISurface* CreateSurface(int w, int h, int bits) override
    {
        return Fits(w, h) ? Real()->CreateSurface(w, h, bits) : nullptr;
    }
    ISurface* CreateAlphaSurface(int w, int h) override
    {
        return Fits(w, h) ? Real()->CreateAlphaSurface(w, h) : nullptr;
    }

private:
    bool Fits(int w, int h) const { return std::int64_t{w} * h <= maxPixels_; }
    static ISurfaceFactory* Real()
    {
        if (!GetSurfaceFactoryComponent())
            kSurfaceFactoryComponent.create(ComponentContext{});
        return GetSurfaceFactoryComponent();
    }
    std::int64_t maxPixels_;
};

// Runs one decoder over the input with surfaces from factory; a decoded
// picture has every row readable.
template <class Decode>
int Run(const std::uint8_t* data, std::size_t size, Decode decode, CCappedFactory& factory)
{
    auto* picture = new decodecg::CCGSurface;
    if (decode(data, size, *picture, &factory) && picture->GetSurface()) {
        unsigned sum = 0;
        for (int y = 0; y < picture->GetHeight(); ++y)
            sum += picture->GetPixelAddress(picture->GetWidth() - 1, y)[3];
        g_sink = sum;
    }
    picture->Release();
    return 0;
}

template <class Decode>
int Run(const std::uint8_t* data, std::size_t size, Decode decode)
{
    static CCappedFactory factory;
    return Run(data, size, decode, factory);
}

} // namespace picturefuzz
