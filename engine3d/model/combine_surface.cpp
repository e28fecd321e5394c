/*
 * Packs 32-bit images into shared atlas surfaces and tells where each one landed in texture
 * coordinates. An atlas starts as one free rectangle, which is cut into quadrants as images
 * arrive, and the first image accepted fixes whether it holds pixels, alpha or both. The list
 * tries its atlases in turn and opens another when none accepts the image. Register all images
 * first, then call Finish, and only then create surfaces and read placements, because shrinking
 * changes the size that placements are divided by.
 */
#include "engine3d/model/combine_surface.h"

#include <algorithm>
#include <cstdint>

#include "base/interfaces/i_graph.h"
#include "base/interfaces/surface.h"

namespace sealengine {

CCombineSurface::CRegistedSurface::CRegistedSurface(ISurface* image_, const CRect& rect_)
    : image(RefPtr<ISurface>::Share(image_)),
      rect(rect_)
{}

CCombineSurface::CCombineSurface(int width, int height) : width_(width), height_(height)
{
    free_.push_back({0, 0, width, height});
}

CCombineSurface::~CCombineSurface() = default;

bool CCombineSurface::Contains(ISurface* image) const
{
    return std::any_of(registered_.begin(), registered_.end(), [&](const auto& r) { return r->image.Get() == image; });
}

bool CCombineSurface::Register(ISurface* image)
{
    // The atlas is copied four bytes a pixel; other depths would be misread.
    if (!image || image->GetBitsPerPixel() != 32)
        return false;
    const bool hasPixel = image->HasPixel();
    const bool hasAlpha = image->HasAlpha();
    if (!registered_.empty() && (hasPixel != hasPixel_ || hasAlpha != hasAlpha_))
        return false;
    if (Contains(image))
        return false;
    // The search comes last because it takes space from the free list; an image refused by the
    // checks above costs none.
    CRect rect;
    if (!FindPlace(image->GetWidth(), image->GetHeight(), rect))
        return false;
    if (registered_.empty()) {
        hasPixel_ = hasPixel;
        hasAlpha_ = hasAlpha;
    }
    registered_.push_back(std::make_unique<CRegistedSurface>(image, rect));
    return true;
}

// Takes the smallest free rectangle that fits and quarters it while a quadrant still holds the
// image, returning the other three to the free list each time. A 100 x 60 image in a fresh 1024 x
// 1024 atlas gets a 128 x 128 tile, since halving again would leave a width of 64. Images over
// half the atlas in either direction are refused.
bool CCombineSurface::FindPlace(int w, int h, CRect& out)
{
    // An empty side would halve quadrants down to nothing and never stop.
    if (w < 1 || h < 1 || w > width_ / 2 || h > height_ / 2)
        return false;
    std::size_t chosen = free_.size();
    for (std::size_t i = 0; i < free_.size(); ++i) {
        const CRect& r = free_[i];
        if (r.width < w || r.height < h)
            continue;
        // Quartering halves both sides together, so a rectangle smaller in one direction is not
        // larger in the other. Equal sizes keep the earliest.
        if (chosen == free_.size() || r.width < free_[chosen].width || r.height < free_[chosen].height)
            chosen = i;
    }
    if (chosen == free_.size())
        return false;
    CRect r = free_[chosen];
    free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(chosen));
    while (r.width / 2 >= w && r.height / 2 >= h) {
        const int f = r.width / 2;
        const int g = r.height / 2;
        free_.push_back({r.x + f, r.y, f, g});
        free_.push_back({r.x, r.y + g, f, g});
        free_.push_back({r.x + f, r.y + g, f, g});
        r.width = f;
        r.height = g;
    }
    out = r;
    return true;
}

namespace {
int PowerOfTwoAtLeast(int value)
{
    // Counting in 64 bits lets the doubling pass the int range without overflow; 300 gives 512,
    // and 0 gives 1.
    std::int64_t p = 1;
    while (p < value)
        p *= 2;
    return static_cast<int>(std::min<std::int64_t>(p, INT32_MAX));
}
} // namespace

// Cuts the atlas down to the powers of two that hold the used tiles: two 128 x 128 tiles side by
// side leave 256 x 128. Tiles keep their positions, and the minimum stops a size that is not a
// power of two from growing.
void CCombineSurface::Shrink()
{
    int right = 0;
    int bottom = 0;
    for (const auto& r : registered_) {
        right = std::max(right, r->rect.x + r->rect.width);
        bottom = std::max(bottom, r->rect.y + r->rect.height);
    }
    width_ = std::min(width_, PowerOfTwoAtLeast(right));
    height_ = std::min(height_, PowerOfTwoAtLeast(bottom));
    // Free rectangles may now lie outside the atlas. With none left, later registrations fail.
    free_.clear();
}

// Zeroes every atlas pixel that no image copy writes. The copies write the
// rest, so the atlas ends as a full clear followed by the copies would leave
// it, without a first write to memory that is written again at once.
void CCombineSurface::ClearUncovered(ISurface* atlas, IGraph& graph) const
{
    struct Span {
        int x0, x1, y0, y1;
    };
    std::vector<Span> spans;
    std::vector<int> cuts{0, height_};
    for (const auto& r : registered_) {
        const int x0 = std::clamp(r->rect.x, 0, width_);
        const int y0 = std::clamp(r->rect.y, 0, height_);
        // Uses the image's size, not the tile's, so the unused rest of a tile is cleared too.
        const int x1 = std::clamp(r->rect.x + r->image->GetWidth(), x0, width_);
        const int y1 = std::clamp(r->rect.y + r->image->GetHeight(), y0, height_);
        if (x0 == x1 || y0 == y1)
            continue;
        spans.push_back({x0, x1, y0, y1});
        cuts.push_back(y0);
        cuts.push_back(y1);
    }
    // The sweep below moves left to right and needs the spans in order of their left edges.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // Between two neighbouring cuts the same images cover every row.
    for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
        const int y0 = cuts[c], rows = cuts[c + 1] - y0;
        int x = 0;
        for (const Span& s : spans) {
            // Cuts lie at each span's top and bottom, so a span covering the band's first row
            // covers all of it.
            if (s.y0 > y0 || s.y1 <= y0)
                continue;
            if (s.x0 > x)
                graph.FillPixel(atlas, x, y0, s.x0 - x, rows, 0, 0, 0, 0);
            x = std::max(x, s.x1);
        }
        // For 100 x 60 images at x = 0 and 128 in a 256 x 128 atlas, rows 0 to 59 are cleared at
        // 100-127 and 228-255, and the 68 rows below in full width.
        if (x < width_)
            graph.FillPixel(atlas, x, y0, width_ - x, rows, 0, 0, 0, 0);
    }
}

ISurface* CCombineSurface::CreateSurface(ISurfaceFactory& factory, IGraph& graph) const
{
    ISurface* atlas = nullptr;
    if (hasPixel_ && hasAlpha_)
        atlas = factory.CreateSurfaceWithAlpha(width_, height_, 32);
    else if (hasPixel_)
        atlas = factory.CreateSurface(width_, height_, 32);
    else if (hasAlpha_)
        atlas = factory.CreateAlphaSurface(width_, height_);
    // Also reached when the images have neither pixels nor alpha, as no surface is then requested.
    if (!atlas)
        return nullptr;
    ClearUncovered(atlas, graph);
    // Alpha lives in each pixel's fourth byte: copying whole pixels keeps it.
    for (const auto& r : registered_)
        graph.CopyPixel(atlas, r->rect.x, r->rect.y, r->image.Get(), 0, 0, r->image->GetWidth(), r->image->GetHeight());
    return atlas;
}

bool CCombineSurface::GetPlacement(ISurface* image, float& uScale, float& uOffset, float& vScale, float& vOffset) const
{
    for (const auto& r : registered_) {
        if (r->image.Get() != image)
            continue;
        const auto w = static_cast<float>(width_);
        const auto h = static_cast<float>(height_);
        // A coordinate u of the image becomes u * uScale + uOffset in the atlas. A 100-wide image
        // at x = 128 in a width of 256 gives 0.390625 and 0.5.
        uScale = static_cast<float>(image->GetWidth()) / w;
        uOffset = static_cast<float>(r->rect.x) / w;
        vScale = static_cast<float>(image->GetHeight()) / h;
        vOffset = static_cast<float>(r->rect.y) / h;
        return true;
    }
    return false;
}

bool CCombineSurfaceList::Register(ISurface* image)
{
    for (const auto& atlas : atlases_)
        if (atlas->Register(image))
            return true;
    // An image that even an empty atlas refuses, such as one too large, leaves the list as it was.
    auto atlas = std::make_unique<CCombineSurface>(width_, height_);
    if (!atlas->Register(image))
        return false;
    atlases_.push_back(std::move(atlas));
    return true;
}

int CCombineSurfaceList::IndexOf(ISurface* image) const
{
    for (std::size_t i = 0; i < atlases_.size(); ++i)
        if (atlases_[i]->Contains(image))
            return static_cast<int>(i);
    return -1;
}

void CCombineSurfaceList::Finish()
{
    // An atlas with a single image saves nothing and is dropped, so that image has no placement
    // afterwards. Indices from IndexOf taken before this may no longer match.
    std::erase_if(atlases_, [](const auto& atlas) { return atlas->GetRegistered().size() <= 1; });
    for (const auto& atlas : atlases_)
        atlas->Shrink();
}

bool CCombineSurfaceList::GetPlacement(ISurface* image, float& uScale, float& uOffset, float& vScale,
                                       float& vOffset) const
{
    const int index = IndexOf(image);
    return index >= 0 &&
        atlases_[static_cast<std::size_t>(index)]->GetPlacement(image, uScale, uOffset, vScale, vOffset);
}

} // namespace sealengine
