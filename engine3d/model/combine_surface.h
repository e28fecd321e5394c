#pragma once
#include <memory>
#include <vector>

#include "base/component/ref_ptr.h"

class IGraph;
class ISurface;
class ISurfaceFactory;

namespace sealengine {

struct CRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const CRect&) const = default;
};

// One texture atlas: images placed by halving free quadrants, so every image
// gets a power-of-two share of the atlas and at most a quarter of it.
class CCombineSurface {
public:
    // An image placed in the atlas; holds a reference of the image.
    class CRegistedSurface {
    public:
        CRegistedSurface(ISurface* image, const CRect& rect); // takes a reference of its own
        CRegistedSurface(const CRegistedSurface&) = delete;
        CRegistedSurface& operator=(const CRegistedSurface&) = delete;

        RefPtr<ISurface> image;
        CRect rect; // top-left of the image, size of its quadrant
    };

    CCombineSurface(int width, int height);
    virtual ~CCombineSurface();
    CCombineSurface(const CCombineSurface&) = delete;
    CCombineSurface& operator=(const CCombineSurface&) = delete;

    // False for a null image, one that is not 32-bit, one whose pixel and
    // alpha flags differ from the atlas's, one already here, or no room.
    bool Register(ISurface* image);
    bool FindPlace(int width, int height, CRect& out);
    // Cuts the atlas down to the powers of two that cover the placed
    // quadrants; nothing more can be placed afterwards.
    void Shrink();
    // The atlas image (the caller's), all four bytes of every image copied
    // so that alpha survives; null when the images have neither pixels nor
    // alpha or the factory fails.
    ISurface* CreateSurface(ISurfaceFactory& factory, IGraph& graph) const;
    // Maps the image's texture coordinates into the atlas:
    // (u * uScale + uOffset, v * vScale + vOffset). False when not here.
    bool GetPlacement(ISurface* image, float& uScale, float& uOffset, float& vScale, float& vOffset) const;

    bool Contains(ISurface* image) const;
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    bool HasPixel() const { return hasPixel_; }
    bool HasAlpha() const { return hasAlpha_; }
    const std::vector<CRect>& GetFreeRects() const { return free_; }
    const std::vector<std::unique_ptr<CRegistedSurface>>& GetRegistered() const { return registered_; }

private:
    void ClearUncovered(ISurface* atlas, IGraph& graph) const;

    int width_;
    int height_;
    bool hasPixel_ = false;
    bool hasAlpha_ = false;
    std::vector<CRect> free_;
    std::vector<std::unique_ptr<CRegistedSurface>> registered_;
};

// Packs images into atlases of one size: the first atlas with room takes an
// image, a new one opens when none has.
class CCombineSurfaceList {
public:
    CCombineSurfaceList(int width, int height) : width_(width), height_(height) {}
    virtual ~CCombineSurfaceList() = default;
    CCombineSurfaceList(const CCombineSurfaceList&) = delete;
    CCombineSurfaceList& operator=(const CCombineSurfaceList&) = delete;

    // False when even an empty atlas refuses the image.
    bool Register(ISurface* image);
    bool Contains(ISurface* image) const { return IndexOf(image) >= 0; }
    int IndexOf(ISurface* image) const;
    // Drops atlases holding fewer than two images (theirs stay uncombined)
    // and shrinks the rest.
    void Finish();
    bool GetPlacement(ISurface* image, float& uScale, float& uOffset, float& vScale, float& vOffset) const;

    int GetCount() const { return static_cast<int>(atlases_.size()); }
    CCombineSurface* GetAt(int index) const
    {
        return index >= 0 && index < GetCount() ? atlases_[static_cast<std::size_t>(index)].get() : nullptr;
    }

private:
    int width_;
    int height_;
    std::vector<std::unique_ptr<CCombineSurface>> atlases_;
};

} // namespace sealengine
