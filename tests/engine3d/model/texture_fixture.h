#pragma once
// Pictures for game-texture tests: PNGs from the picture writer packed into
// the 3D archive by the archive writer, read back through a resource manager.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/interfaces/surface.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/resource_manager.h"
#include "engine3d/model/game_texture.h"
#include "platform/fs/native_path.h"
#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"
#include "tests/support/test_support.h"
#include "tools/cgconv/picture_writers.h"
#include "tools/qarpack/qar_writer.h"

namespace sealengine::testtextures {

struct Size {
    int width, height;
    bool alpha;
};

// Every pixel's blue byte is 10 x + y, green 100 + x, red 3 y, alpha 200 - x.
inline std::vector<unsigned char> Picture(int width, int height, bool alpha)
{
    ISurfaceFactory* factory = GetSurfaceFactoryComponent();
    ISurface* surface =
        alpha ? factory->CreateSurfaceWithAlpha(width, height, 32) : factory->CreateSurface(width, height, 32);
    if (!surface) {
        ADD_FAILURE() << "no surface of " << width << " x " << height;
        return {};
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = surface->GetPixelAddress(x, y);
            p[0] = static_cast<unsigned char>(10 * x + y), p[1] = static_cast<unsigned char>(100 + x),
            p[2] = static_cast<unsigned char>(3 * y), p[3] = static_cast<unsigned char>(200 - x);
        }
    std::vector<unsigned char> png = cgconv::EncodePNG(*surface);
    surface->Release();
    return png;
}

// An archive of the named pictures (name '\'-separated) and other files, a
// resource manager reading it and a game texture manager over that.
class Pictures {
public:
    explicit Pictures(const std::map<std::string, Size>& pictures,
                      const std::map<std::string, std::vector<unsigned char>>& files = {})
    {
        EXPECT_TRUE(kSurfaceFactoryComponent.create(ComponentContext{}));
        decoder_ = new decodecg::CDecodeCG;
        qarpack::CArchiveWriter writer;
        for (const auto& [name, size] : pictures)
            writer.AddBytes(name, Picture(size.width, size.height, size.alpha));
        for (const auto& [name, bytes] : files)
            writer.AddBytes(name, bytes);
        std::vector<unsigned char> image;
        std::string error;
        EXPECT_TRUE(writer.Build(image, error)) << error;
        tmp_.Write("base/Data/3DData.red", image);
        resources = std::make_unique<CResourceManager>(nullptr, decoder_, GetSurfaceFactoryComponent(), nullptr);
        EXPECT_TRUE(resources->Open(platform::fs::FromNativePath(tmp_.Join("base"))));
        manager = CGameTextureManager::Of(*resources);
    }
    ~Pictures()
    {
        resources.reset();
        decoder_->Release();
        kSurfaceFactoryComponent.release();
    }
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    std::unique_ptr<CResourceManager> resources;
    CGameTextureManager* manager = nullptr; // the resource manager's

private:
    testsupport::TempFolder tmp_;
    decodecg::CDecodeCG* decoder_ = nullptr;
};

} // namespace sealengine::testtextures
