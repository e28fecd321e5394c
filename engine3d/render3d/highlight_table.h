#pragma once
// The 256 x 256 lookup texture of specular powers that the material shaders
// sample: row i holds x^(i/256 * maximum power) for x = column/256.
#include "base/component/ref_ptr.h"

class IGraphEngine;
class ISurface;
class ITexture;

namespace sealengine {

class CResourceManager;

class CSpecularTableTexture {
public:
    static constexpr int kSize = 256;

    CSpecularTableTexture() = default;
    virtual ~CSpecularTableTexture();
    CSpecularTableTexture(const CSpecularTableTexture&) = delete;
    CSpecularTableTexture& operator=(const CSpecularTableTexture&) = delete;

    // Lets the old table go, then fills a new 32-bit surface from the
    // resource manager's surface factory and makes the engine's texture of
    // it (on the engine's thread). False, holding nothing, when either step
    // fails.
    bool Create(CResourceManager* resources, float maxPower, IGraphEngine* engine);
    void Release();

    ISurface* GetSurface() const { return surface_.Get(); }
    ITexture* GetTexture() const { return texture_.Get(); }

    // Writes the table into a 32-bit surface of 256 x 256: the byte into
    // blue, green and red, alpha 0. False for any other surface.
    static bool Fill(ISurface* surface, float maxPower);

private:
    RefPtr<ISurface> surface_;
    RefPtr<ITexture> texture_;
};

} // namespace sealengine
