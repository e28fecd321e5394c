/*
 * Builds a square grey table of x to a power as a texture, with x growing along a row and the
 * power from row to row. Create empties the object first and stores the new surface and texture
 * only when both are complete, so a failure leaves it empty.
 */
#include "engine3d/render3d/highlight_table.h"

#include <cmath>
#include <utility>

#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/surface.h"
#include "engine3d/foundation/resource_manager.h"

namespace sealengine {

CSpecularTableTexture::~CSpecularTableTexture() { Release(); }

void CSpecularTableTexture::Release()
{
    texture_.Reset();
    surface_.Reset();
}

bool CSpecularTableTexture::Fill(ISurface* surface, float maxPower)
{
    if (!surface || surface->GetWidth() != kSize || surface->GetHeight() != kSize || surface->GetBitsPerPixel() != 32)
        return false;
    for (int i = 0; i < kSize; ++i) {
        unsigned char* row = surface->GetPixelAddress(0, i);
        if (!row)
            return false;
        // With a maximum power of 4, row 64 has power 1, and its column 128 holds 0.5, written as
        // 127. Row 0 has power 0 and is 255 throughout, even at x = 0.
        const double power = static_cast<double>(i) / kSize * static_cast<double>(maxPower);
        for (int j = 0; j < kSize; ++j) {
            double value = std::pow(static_cast<double>(j) / kSize, power);
            // A NaN power (or 0 to a NaN) would make the byte undefined.
            if (std::isnan(value))
                value = 0.0;
            // A negative power gives values above 1, and infinity at x = 0; the clamp keeps the
            // conversion to a byte defined.
            value = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
            const auto byte = static_cast<unsigned char>(value * 255.0);
            unsigned char* pixel = row + j * 4;
            pixel[0] = pixel[1] = pixel[2] = byte;
            pixel[3] = 0;
        }
    }
    return true;
}

bool CSpecularTableTexture::Create(CResourceManager* resources, float maxPower, IGraphEngine* engine)
{
    Release();
    if (!resources || !engine)
        return false;
    auto surface = RefPtr<ISurface>::Adopt(resources->CreateSurface(kSize, kSize));
    if (!Fill(surface.Get(), maxPower))
        return false;
    auto texture = RefPtr<ITexture>::Adopt(engine->CreateTexture());
    // A lookup table: mip levels would blend neighbouring powers.
    if (!texture || !texture->CreateFromSurface(surface.Get(), false))
        return false;
    surface_ = std::move(surface);
    texture_ = std::move(texture);
    return true;
}

} // namespace sealengine
