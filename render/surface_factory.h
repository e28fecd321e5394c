#pragma once
#include <cstdlib>
#include <memory>

#include "base/component/component_descriptor.h"
#include "base/component/shared_ref_counted.h"
#include "base/interfaces/surface.h"

namespace surfacefactory {

// Frees a surface's bytes.
struct SurfaceBytesFree {
    std::size_t mapped = 0; // bytes of a mapping of its own, else 0: from calloc or malloc
    void operator()(unsigned char* p) const;
};

// The factory's 32-bit surface: alpha in the fourth byte of each pixel, no
// separate alpha plane, every byte zero at creation.
class CSurface final : public CSharedRefCounted<ISurface> {
public:
    // Null for a side below 1 or a picture whose bytes do not fit an int.
    static CSurface* Create(int width, int height, bool hasPixel, bool hasAlpha);
    // For a caller that writes all four bytes of every pixel straight away:
    // only the bytes outside the pixels are zero, the pixels hold anything.
    static CSurface* CreateForOverwrite(int width, int height, bool hasPixel, bool hasAlpha);

    unsigned char* GetPixelAddress(int x, int y) override
    {
        return first_ + static_cast<std::ptrdiff_t>(y) * pitch_ + static_cast<std::ptrdiff_t>(x) * 4;
    }
    unsigned char* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return pitch_; }
    int GetAlphaPitch() override { return 0; }
    bool HasPixel() override { return hasPixel_; }
    bool HasAlpha() override { return hasAlpha_; }
    bool IsShared() override { return GetRefCount() != 1; }

private:
    CSurface() = default;
    ~CSurface() override = default;

    int width_ = 0;
    int height_ = 0;
    int pitch_ = 0;
    bool hasPixel_ = false;
    bool hasAlpha_ = false;
    static CSurface* Make(int width, int height, bool hasPixel, bool hasAlpha, bool zeroed);
    // From calloc (malloc when not zeroed), or for pictures of a few
    // megabytes a mapping that asks for large pages, so that their first
    // writes fault far fewer times. A few such mappings are kept when let go
    // and handed out again, as a new one costs its page faults, the system's
    // zeroing and the unmapping. Zeroed unless `zeroed` is false (a new
    // mapping is zero all the same).
    static std::unique_ptr<unsigned char, SurfaceBytesFree> Allocate(std::size_t bytes, bool zeroed);
    std::unique_ptr<unsigned char, SurfaceBytesFree> buffer_;
    unsigned char* first_ = nullptr;
};

class CSurfaceFactory final : public CSharedRefCounted<ISurfaceFactory> {
public:
    ISurface* CreateSurfaceWithAlpha(int width, int height, int bitsPerPixel) override;
    ISurface* CreateSurface(int width, int height, int bitsPerPixel) override;
    ISurface* CreateAlphaSurface(int width, int height) override;
    ISurface* CreateForOverwrite(int width, int height, int bitsPerPixel, bool hasAlpha) override;

private:
    ~CSurfaceFactory() override = default;
};

} // namespace surfacefactory

// The SurfaceFactory component as the main system lists it.
extern const ComponentDescriptor kSurfaceFactoryComponent;
// The slot's object without a reference added, or null.
surfacefactory::CSurfaceFactory* GetSurfaceFactoryComponent();
// The object with a reference added that the caller releases, or null.
surfacefactory::CSurfaceFactory* GetSurfaceFactory();
