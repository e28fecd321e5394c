#pragma once
#include <map>
#include <set>
#include <utility>

#include "base/component/ref_counted.h"
#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph_engine.h"
#include "platform/gfx/gfx.h"
#include "render/graphics/graphics_object.h"

namespace graphengine {

// A texture made from a surface; keeps the surface so that it can be made
// again after a lost device or a change of mipmap colouring.
class CEngineTexture : public CGraphicsObject<ITexture> {
public:
    explicit CEngineTexture(CGraphEngine* engine) : CGraphicsObject(engine) {}

    bool CreateFromSurface(ISurface* surface, bool mipmaps) override;
    void ReleaseTexture() override;
    bool UpdateFromSurface() override;
    bool IsCreated() override { return static_cast<bool>(texture_); }
    bool HasColor() override { return hasColor_; }
    bool HasAlpha() override { return hasAlpha_; }
    int GetTextureWidth() override { return textureWidth_; }
    int GetTextureHeight() override { return textureHeight_; }
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    bool SetToStage(int stage) override;

    // Lost device and mipmap colouring: the Direct3D texture goes, the description stays.
    void ReleaseDeviceObjects();
    bool Restore();
    int MemorySize() const { return memorySize_; }
    bool HasMipmaps() const { return mipmaps_; }

protected:
    ~CEngineTexture() override;
    void OnLastOutsideReference() override;

private:
    bool Fill(bool creation);
    bool ColorMipmaps();

    RefPtr<platform::gfx::CTexture> texture_;
    RefPtr<ISurface> surface_;
    int textureWidth_ = 0, textureHeight_ = 0, width_ = 0, height_ = 0;
    bool hasColor_ = false, hasAlpha_ = false, mipmaps_ = false, created_ = false, borderCleared_ = false;
    int memorySize_ = 0;
};

class CTextureManager;

// The texture cache's proxy of one surface's texture.
class CCachedTexture : public CRefCounted<ITexture> {
public:
    CCachedTexture(CTextureManager* cache, RefPtr<CEngineTexture> inner, bool mipmaps)
        : cache_(cache),
          inner_(std::move(inner)),
          mipmaps_(mipmaps)
    {}
    // At 1 left, the cache's own, it becomes a candidate for the next collection.
    int Release() override;
    bool CreateFromSurface(ISurface*, bool) override { return false; }
    void ReleaseTexture() override {}
    bool UpdateFromSurface() override { return false; }
    bool IsCreated() override { return inner_->IsCreated(); }
    bool HasColor() override { return inner_->HasColor(); }
    bool HasAlpha() override { return inner_->HasAlpha(); }
    int GetTextureWidth() override { return inner_->GetTextureWidth(); }
    int GetTextureHeight() override { return inner_->GetTextureHeight(); }
    int GetWidth() override { return inner_->GetWidth(); }
    int GetHeight() override { return inner_->GetHeight(); }
    bool SetToStage(int stage) override { return inner_->SetToStage(stage); }

    bool Mipmaps() const { return mipmaps_; }
    void Replace(RefPtr<CEngineTexture> inner, bool mipmaps);

private:
    ~CCachedTexture() override;
    CTextureManager* cache_;
    RefPtr<CEngineTexture> inner_;
    bool mipmaps_;
};

// Textures of surfaces, one per surface, shared by every user of the surface.
class CTextureManager {
public:
    explicit CTextureManager(CGraphEngine* engine) : engine_(engine) {}
    virtual ~CTextureManager();

    ITexture* Get(ISurface* surface, bool mipmaps);
    bool Holds(ISurface* surface) const { return entries_.count(surface) != 0; }
    void AddCandidate(CCachedTexture* texture) { candidates_.insert(texture); }
    void Collect();

private:
    CGraphEngine* engine_;
    // One reference to the surface and one to its proxy; the surface goes first.
    struct Entry {
        RefPtr<CCachedTexture> texture;
        RefPtr<ISurface> surface;
    };
    std::map<ISurface*, Entry> entries_;
    std::set<CCachedTexture*> candidates_;
};

int PowerOfTwo(int value);

// One row of a 32-bit surface as texels: colour and alpha copied, colour only
// with alpha 255, alpha only as grey; neither writes nothing.
void ConvertRow(const unsigned char* source, unsigned char* out, int width, bool color, bool alpha);

} // namespace graphengine
