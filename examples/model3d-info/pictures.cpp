// model3d_info_pictures: writes the model3d-info example's textures as PNG
// files into a folder: wood.png (64 x 64, grain), metal.png (32 x 32, rivets
// on a cut-out), floor.png (128 x 128, tiles) and label.png (32 x 32, a red
// cross on yellow).
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "examples/common/pictures.h"
#include "render/surface_factory.h"

namespace {

using Pixel = examples::Rgba;

// A square picture painted by a function of (x, y), as a PNG file.
template <class Paint>
bool Write(const std::filesystem::path& folder, const char* name, int side, bool alpha, Paint paint)
{
    const RefPtr<ISurface> surface = examples::PaintSurface(side, side, alpha, paint);
    return surface && examples::WritePng(*surface.Get(), (folder / name).string());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: model3d_info_pictures <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    kSurfaceFactoryComponent.create(ComponentContext{});
    const bool written = Write(folder, "wood.png", 64, false,
                               [](int x, int y) {
                                   const int grain = (x * 7 + (y * y) / 13) % 23;
                                   return Pixel{150 + grain * 3, 100 + grain * 2, 50 + grain};
                               }) &&
        Write(folder, "metal.png", 32, true,
              [](int x, int y) {
                  const bool rivet = (x % 16 - 8) * (x % 16 - 8) + (y % 16 - 8) * (y % 16 - 8) < 9;
                  const int shade = 140 + (x + y) * 2;
                  return Pixel{rivet ? 230 : shade, rivet ? 230 : shade, rivet ? 240 : shade + 10,
                               y < 4 || y >= 28 ? 0 : 255};
              }) &&
        Write(folder, "floor.png", 128, false,
              [](int x, int y) {
                  const bool dark = (x / 32 + y / 32) % 2 == 1;
                  const bool joint = x % 32 == 0 || y % 32 == 0;
                  const int v = joint ? 60 : dark ? 110 : 170;
                  return Pixel{v, v, v + 5};
              }) &&
        Write(folder, "label.png", 32, false, [](int x, int y) {
                             const bool cross = std::abs(x - y) < 3 || std::abs(x + y - 31) < 3;
                             return cross ? Pixel{200, 30, 30} : Pixel{240, 210, 60};
                         });
    kSurfaceFactoryComponent.release();
    if (!written) {
        std::fprintf(stderr, "model3d_info_pictures: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
