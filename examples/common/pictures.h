#pragma once
// Pictures the examples paint and write: a surface painted pixel by pixel,
// a surface written as a PNG file, and painted pictures packed as a CG
// archive.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/component/ref_ptr.h"
#include "render/surface_factory.h"
#include "tools/cgconv/picture_writers.h"
#include "tools/qvkpack/qvk_writer.h"

namespace examples {

// A painted pixel, opaque unless said.
struct Rgba {
    int r, g, b, a = 255;
};

// A 32-bit surface, with alpha when asked, painted by a function of (x, y)
// giving an Rgba; null when the factory makes none.
template <class Paint>
RefPtr<ISurface> PaintSurface(int width, int height, bool alpha, Paint paint)
{
    ISurfaceFactory* factory = GetSurfaceFactoryComponent();
    auto surface = RefPtr<ISurface>::Adopt(alpha ? factory->CreateSurfaceWithAlpha(width, height, 32)
                                                 : factory->CreateSurface(width, height, 32));
    if (!surface)
        return surface;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba c = paint(x, y);
            unsigned char* p = surface->GetPixelAddress(x, y);
            p[0] = std::uint8_t(c.b), p[1] = std::uint8_t(c.g), p[2] = std::uint8_t(c.r), p[3] = std::uint8_t(c.a);
        }
    return surface;
}

// The surface as a PNG file; false when it cannot be encoded or written whole.
inline bool WritePng(ISurface& surface, const std::string& path)
{
    const std::vector<unsigned char> png = cgconv::EncodePNG(surface);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return !png.empty() && bool(out.flush());
}

// A painted picture as QNT, by the project's encoder.
template <class Paint>
std::vector<unsigned char> PaintQNT(int width, int height, bool alpha, Paint paint)
{
    const RefPtr<ISurface> surface = PaintSurface(width, height, alpha, paint);
    return surface ? cgconv::EncodeQNT(*surface.Get()) : std::vector<unsigned char>{};
}

// The named pictures packed as the CG archive the CG manager opens; false
// after the message when it cannot be written.
inline bool WriteCGArchive(const char* program, const std::string& path,
                           std::initializer_list<std::pair<const char*, std::vector<unsigned char>>> pictures)
{
    qvkpack::CArchiveWriter writer;
    for (const auto& [name, bytes] : pictures)
        writer.AddBytes(name, bytes);
    std::string error;
    if (!writer.Write(path, error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return false;
    }
    return true;
}

} // namespace examples
