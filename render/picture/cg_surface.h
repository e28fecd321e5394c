#pragma once
#include "base/component/ref_ptr.h"
#include "base/component/shared_ref_counted.h"
#include "base/interfaces/surface.h"

namespace decodecg {

// A decoded picture: owns the surface that carries its pixels and keeps the
// display offsets of its file (0 for formats that store none).
class CCGSurface final : public CSharedRefCounted<ICGSurface> {
public:
    CCGSurface() = default;

    // Takes over the caller's reference; releases a surface set before.
    void SetSurface(ISurface* surface);
    // The inner surface without a reference added, or null before a decoder set one.
    ISurface* GetSurface() const { return surface_.Get(); }
    void SetOffset(int x, int y)
    {
        offsetX_ = x;
        offsetY_ = y;
    }

    unsigned char* GetPixelAddress(int x, int y) override { return surface_->GetPixelAddress(x, y); }
    unsigned char* GetAlphaAddress(int x, int y) override { return surface_->GetAlphaAddress(x, y); }
    int GetWidth() override { return surface_->GetWidth(); }
    int GetHeight() override { return surface_->GetHeight(); }
    int GetBitsPerPixel() override { return surface_->GetBitsPerPixel(); }
    int GetPitch() override { return surface_->GetPitch(); }
    int GetAlphaPitch() override { return surface_->GetAlphaPitch(); }
    bool HasPixel() override { return surface_->HasPixel(); }
    bool HasAlpha() override { return surface_->HasAlpha(); }
    bool IsShared() override { return GetRefCount() != 1; }
    int Reserved(int) override { return 0; }
    int GetOffsetX() override { return offsetX_; }
    int GetOffsetY() override { return offsetY_; }

private:
    ~CCGSurface() override;

    RefPtr<ISurface> surface_;
    int offsetX_ = 0;
    int offsetY_ = 0;
};

} // namespace decodecg
