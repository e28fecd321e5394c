/*
 * Packs surfaces up to a largest side into shared square texture pages, so that many pictures use
 * one Direct3D texture. Get returns the entry of a known surface, or finds a place with
 * CAtlasPage::Allocate, copies the pixels in with Write and records the result in the map. A
 * texture whose count falls to the map's own reference is queued, and Collect then gives its place
 * back through Free and drops empty pages. Places outlive the device textures:
 * ReleaseDeviceObjects drops only the latter, and Restore makes and fills them again at the same
 * coordinates.
 */
#include "render/graphics/texture_atlas.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "render/graphics/graph_engine.h"
#include "render/graphics/graph_engine_impl.h"
#include "render/graphics/texture.h"

namespace graphengine {

namespace gfx = platform::gfx;

namespace {

// Shelves come in heights of eight rows, so pictures of about one height share them.
constexpr int kShelfStep = 8;

// Adds the gutter row, then rounds up to a multiple of 8: height 7 gives 8, height 8 gives 16.
int CellHeight(int h) { return (h + 1 + kShelfStep - 1) / kShelfStep * kShelfStep; }

} // namespace

// A cell is the picture and a gutter column and row to its right and below.
bool CAtlasPage::Allocate(int w, int h, int& x, int& y)
{
    const int cw = w + 1, ch = CellHeight(h);
    if (cw > kSize || ch > kSize)
        return false;
    for (Shelf& shelf : shelves_) {
        if (shelf.height != ch)
            continue;
        // Takes the first gap wide enough and cuts from its left side, so the list stays sorted by
        // x, as the binary search in Free needs.
        for (auto it = shelf.gaps.begin(); it != shelf.gaps.end(); ++it)
            if (it->second >= cw) {
                x = it->first;
                it->first += cw;
                it->second -= cw;
                if (it->second == 0)
                    shelf.gaps.erase(it);
                y = shelf.y;
                ++used_;
                return true;
            }
        if (shelf.end + cw <= kSize) {
            x = shelf.end;
            shelf.end += cw;
            y = shelf.y;
            ++used_;
            return true;
        }
    }
    // A new shelf opens only if no shelf of this height has room. Free does not lower bottom_, so
    // an emptied shelf keeps its height.
    if (bottom_ + ch > kSize)
        return false;
    Shelf shelf;
    shelf.y = bottom_;
    shelf.height = ch;
    shelf.end = cw;
    shelves_.push_back(shelf);
    bottom_ += ch;
    x = 0;
    y = shelves_.back().y;
    ++used_;
    return true;
}

// Takes the picture's width without the gutter. With cells of 10 at 0, 10 and 20 and the shelf's
// end at 30, freeing 0 leaves a gap, freeing 20 moves the end to 20, and freeing 10 joins the gap
// at 0 and moves the end to 0.
void CAtlasPage::Free(int x, int y, int w)
{
    const auto shelf = std::find_if(shelves_.begin(), shelves_.end(), [y](const Shelf& s) { return s.y == y; });
    if (shelf == shelves_.end())
        return;
    --used_;
    auto& gaps = shelf->gaps;
    auto at = std::lower_bound(gaps.begin(), gaps.end(), std::make_pair(x, 0));
    at = gaps.insert(at, {x, w + 1});
    // Joined with the gap after it and the one before it.
    if (at + 1 != gaps.end() && at->first + at->second == (at + 1)->first) {
        at->second += (at + 1)->second;
        gaps.erase(at + 1);
    }
    if (at != gaps.begin() && (at - 1)->first + (at - 1)->second == at->first) {
        (at - 1)->second += at->second;
        at = gaps.erase(at) - 1;
    }
    // A gap that reaches the shelf's end moves the end back.
    if (!gaps.empty() && gaps.back().first + gaps.back().second == shelf->end) {
        shelf->end = gaps.back().first;
        gaps.pop_back();
    }
}

// ---------------------------------------------------------------------------

CSharedTexture::CSharedTexture(CTextureAtlas* atlas, CAtlasPage* page, int x, int y, ISurface* surface)
    : atlas_(atlas),
      page_(page),
      surface_(surface),
      x_(x),
      y_(y),
      width_(surface->GetWidth()),
      height_(surface->GetHeight()),
      hasColor_(surface->HasPixel()),
      hasAlpha_(surface->HasAlpha())
{}

int CSharedTexture::Release()
{
    const int left = --refs_;
    if (left <= 0) {
        delete this;
        return 0;
    }
    // A count of 1 is the map's reference, so the object is still alive when it is queued.
    if (left == 1)
        atlas_->AddCandidate(this);
    return left;
}

bool CSharedTexture::SetToStage(int stage) { return atlas_->Engine()->Impl().SetTexture(stage, page_->texture.Get()); }

// ---------------------------------------------------------------------------

CTextureAtlas::~CTextureAtlas()
{
    // Resetting a texture still held outside queues it again, hence the second clear; the pages go
    // last because textures point to them.
    auto entries = std::move(entries_);
    candidates_.clear();
    for (auto& [key, entry] : entries) {
        entry.surface.Reset();
        entry.texture.Reset();
    }
    candidates_.clear();
    pages_.clear();
}

bool CTextureAtlas::MakeTexture(CAtlasPage& page)
{
    gfx::CDevice* device = engine_->Device();
    gfx::CTexture* made = nullptr;
    if (!device ||
        !gfx::Succeeded(device->CreateTexture(CAtlasPage::kSize, CAtlasPage::kSize, 1, 0, gfx::Format::A8R8G8B8,
                                              gfx::Pool::Managed, &made)))
        return false;
    page.texture.Reset(made);
    return true;
}

// The picture as its own texture holds it, with the last column and row repeated into the
// gutter (only whole-pixel sampling reads a shared picture, so the gutter is never sampled).
bool CTextureAtlas::Write(CAtlasPage& page, int x, int y, ISurface* surface)
{
    const int w = surface->GetWidth(), h = surface->GetHeight();
    // One more column and row for the gutter. The locked bits start at the rectangle's corner, so
    // the rows below count from 0, not from y.
    const gfx::Rect rect{x, y, x + w + 1, y + h + 1};
    gfx::LockedRect locked;
    if (!page.texture || !gfx::Succeeded(page.texture->LockRect(0, locked, &rect, 0)))
        return false;
    auto* bits = static_cast<unsigned char*>(locked.bits);
    const bool color = surface->HasPixel(), alpha = surface->HasAlpha();
    for (int row = 0; row < h; ++row) {
        auto* out = bits + static_cast<std::size_t>(row) * locked.pitch;
        ConvertRow(surface->GetPixelAddress(0, row), out, w, color, alpha);
        std::memcpy(out + static_cast<std::size_t>(w) * 4, out + static_cast<std::size_t>(w - 1) * 4, 4);
    }
    // The last picture row already has its gutter texel, so copying w + 1 texels fills the corner
    // too.
    std::memcpy(bits + static_cast<std::size_t>(h) * locked.pitch,
                bits + static_cast<std::size_t>(h - 1) * locked.pitch, static_cast<std::size_t>(w + 1) * 4);
    page.texture->UnlockRect(0);
    return true;
}

CSharedTexture* CTextureAtlas::Get(ISurface* surface)
{
    if (!surface)
        return nullptr;
    const auto found = entries_.find(surface);
    if (found != entries_.end()) {
        found->second.texture->AddRef(); // the caller's
        return found->second.texture.Get();
    }
    const int w = surface->GetWidth(), h = surface->GetHeight();
    // Write needs at least one column and row and four bytes a pixel; with neither colour nor
    // alpha, ConvertRow would leave the texels unwritten.
    if (w <= 0 || h <= 0 || w > largestSide_ || h > largestSide_ || surface->GetBitsPerPixel() != 32 ||
        (!surface->HasPixel() && !surface->HasAlpha()) || !engine_->Device())
        return nullptr;
    CAtlasPage* page = nullptr;
    int x = 0, y = 0;
    for (const auto& candidate : pages_)
        if (candidate->Allocate(w, h, x, y)) {
            page = candidate.get();
            break;
        }
    if (!page) {
        auto made = std::make_unique<CAtlasPage>();
        // The page joins pages_ only once it has a texture and a place; otherwise it is freed on
        // return.
        if (!MakeTexture(*made) || !made->Allocate(w, h, x, y))
            return nullptr;
        page = made.get();
        pages_.push_back(std::move(made));
    }
    if (!Write(*page, x, y, surface)) {
        page->Free(x, y, w);
        return nullptr;
    }
    auto* shared = new CSharedTexture(this, page, x, y, surface);
    entries_.emplace(surface, Entry{RefPtr<CSharedTexture>::Adopt(shared), RefPtr<ISurface>::Share(surface)});
    shared->AddRef(); // the caller's
    return shared;
}

void CTextureAtlas::Collect()
{
    if (candidates_.empty())
        return;
    const std::vector<CSharedTexture*> candidates(candidates_.begin(), candidates_.end());
    bool freed = false;
    for (CSharedTexture* candidate : candidates) {
        // Release returns the count without this extra reference: 1 means that only the map holds
        // the texture. Since it also queues the candidate again, the loop walks a copy.
        candidate->AddRef();
        if (candidate->Release() != 1)
            continue;
        const auto found = entries_.find(candidate->Surface());
        if (found == entries_.end() || found->second.texture.Get() != candidate)
            continue;
        // Out of the map first; the place is freed while the texture still tells where it was.
        Entry entry = std::move(found->second);
        entries_.erase(found);
        candidate->Page()->Free(candidate->X(), candidate->Y(), candidate->GetWidth());
        freed = true;
    }
    candidates_.clear();
    // Pages go after the loop, since several candidates may lie on one page and Free still needs
    // it.
    if (freed)
        std::erase_if(pages_, [](const std::unique_ptr<CAtlasPage>& page) { return page->Empty(); });
}

void CTextureAtlas::ReleaseDeviceObjects()
{
    for (const auto& page : pages_)
        page->texture.Reset();
}

bool CTextureAtlas::Restore()
{
    bool ok = true;
    // The call stands before ok, so one failure does not stop the remaining pages; the same holds
    // for the entries below.
    for (const auto& page : pages_)
        ok = MakeTexture(*page) && ok;
    for (auto& [surface, entry] : entries_)
        ok = Write(*entry.texture->Page(), entry.texture->X(), entry.texture->Y(), entry.surface.Get()) && ok;
    return ok;
}

long long CTextureAtlas::MemorySize(const CTextureManager& ownTextures) const
{
    long long total = 0;
    // Counts a picture as if it had a texture of its own, 20 by 10 as 32 * 16 * 4 = 2048 bytes,
    // and skips surfaces that ownTextures already holds.
    for (const auto& [surface, entry] : entries_)
        if (!ownTextures.Holds(surface))
            total += static_cast<long long>(PowerOfTwo(entry.texture->GetWidth())) *
                PowerOfTwo(entry.texture->GetHeight()) * 4;
    return total;
}

} // namespace graphengine
