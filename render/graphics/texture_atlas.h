#pragma once
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph_engine.h"
#include "platform/gfx/gfx.h"

namespace graphengine {

class CGraphEngine;
class CTextureManager;
class CTextureAtlas;

// One page of the atlas: a texture whose rows are shelves of pictures of
// about one height; a freed place is taken again by a picture no wider.
class CAtlasPage {
public:
    static constexpr int kSize = 1024;

    // Finds room for a w x h picture and its gutter; false when the page is full.
    bool Allocate(int w, int h, int& x, int& y);
    void Free(int x, int y, int w);
    bool Empty() const { return used_ == 0; }

    RefPtr<platform::gfx::CTexture> texture;

private:
    struct Shelf {
        int y = 0, height = 0, end = 0;
        std::vector<std::pair<int, int>> gaps; // x, width; freed places left of the end
    };
    std::vector<Shelf> shelves_;
    int bottom_ = 0;
    int used_ = 0;
};

// A picture's place in an atlas page, as a texture: it samples the page, and
// its texture sizes are the page's.
class CSharedTexture : public ITexture {
public:
    CSharedTexture(CTextureAtlas* atlas, CAtlasPage* page, int x, int y, ISurface* surface);
    int AddRef() override { return ++refs_; }
    int Release() override;
    bool CreateFromSurface(ISurface*, bool) override { return false; }
    void ReleaseTexture() override {}
    bool UpdateFromSurface() override { return false; }
    bool IsCreated() override { return static_cast<bool>(page_->texture); }
    bool HasColor() override { return hasColor_; }
    bool HasAlpha() override { return hasAlpha_; }
    int GetTextureWidth() override { return CAtlasPage::kSize; }
    int GetTextureHeight() override { return CAtlasPage::kSize; }
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    bool SetToStage(int stage) override;

    CAtlasPage* Page() const { return page_; }
    ISurface* Surface() const { return surface_; }
    int X() const { return x_; }
    int Y() const { return y_; }

private:
    ~CSharedTexture() override = default;
    int refs_ = 1;
    CTextureAtlas* atlas_;
    CAtlasPage* page_;
    ISurface* surface_; // the atlas's key; the atlas holds the reference
    int x_, y_, width_, height_;
    bool hasColor_, hasAlpha_;
};

// Small pictures share the atlas's pages, so that sprites of different
// pictures draw with one texture. A picture is written once, when it is first
// asked for, as a texture of its own would be filled; pages are made again
// from the kept pictures after a lost device.
class CTextureAtlas {
public:
    // Pictures up to this size a side are shared, unless told otherwise.
    static constexpr int kLargestSide = 128;

    explicit CTextureAtlas(CGraphEngine* engine) : engine_(engine) {}
    ~CTextureAtlas();

    // The picture's place (a reference for the caller), or null when the
    // picture is not shared (too large, not 32-bit, neither colour nor alpha)
    // or cannot be placed.
    CSharedTexture* Get(ISurface* surface);
    void AddCandidate(CSharedTexture* texture) { candidates_.insert(texture); }
    // Frees the places nobody holds; a page left empty goes.
    void Collect();
    void ReleaseDeviceObjects();
    bool Restore();
    // What the shared pictures would take as textures of their own, less those
    // whose picture also has its own texture in the cache (counted there).
    long long MemorySize(const CTextureManager& ownTextures) const;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    // Pictures asked for later are shared up to this size a side (0: none);
    // what is shared stays so.
    void SetLargestSide(int side) { largestSide_ = side; }
    CGraphEngine* Engine() const { return engine_; }

private:
    bool MakeTexture(CAtlasPage& page);
    bool Write(CAtlasPage& page, int x, int y, ISurface* surface);

    CGraphEngine* engine_;
    struct Entry {
        RefPtr<CSharedTexture> texture;
        RefPtr<ISurface> surface;
    };
    std::map<ISurface*, Entry> entries_;
    std::set<CSharedTexture*> candidates_;
    std::vector<std::unique_ptr<CAtlasPage>> pages_;
    int largestSide_ = kLargestSide;
};

} // namespace graphengine
