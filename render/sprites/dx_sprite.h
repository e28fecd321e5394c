#pragma once
#include <cstdint>

#include "render/sprites/sprite.h"

class IGraphEngine;
class ITexture;

namespace chipmunk {

// An empty marker that the sprite lists of one renderer share; a list without
// it builds no sprite.
class CTextureFactory {};

// A texture of the graphics engine's cache with the sizes the vertices need:
// the picture's own texture, or its place in a texture it shares.
class CSpriteTexture {
public:
    // Takes over the caller's reference to the texture.
    CSpriteTexture(ITexture* texture, int pictureWidth, int pictureHeight, bool mipmaps);
    // A shared texture: the picture's corner there and what tells shared textures apart.
    CSpriteTexture(ITexture* texture, int pictureWidth, int pictureHeight, int originX, int originY, const void* page);
    CSpriteTexture(const CSpriteTexture&) = delete;
    CSpriteTexture& operator=(const CSpriteTexture&) = delete;

    int AddRef() { return ++refs_; }
    int Release();

    ITexture* Get() const { return texture_.Get(); }
    int GetTextureWidth() const { return textureWidth_; }
    int GetTextureHeight() const { return textureHeight_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    bool HasMipmaps() const { return mipmaps_; }
    int OriginX() const { return originX_; }
    int OriginY() const { return originY_; }
    // Sprites whose textures bind alike may share a draw call.
    const void* Binding() const { return binding_; }

private:
    ~CSpriteTexture();

    int refs_ = 1;
    RefPtr<ITexture> texture_;
    int textureWidth_, textureHeight_; // the picture's size rounded up to powers of two, or the shared texture's
    int width_, height_;
    int originX_ = 0, originY_ = 0;
    bool mipmaps_;
    const void* binding_;
};

// One vertex of a sprite quad: clip-space position times w, texel (0..1 of
// the power-of-two texture), and w and the texture stage the sprite samples
// (in a draw over several stages) in the second coordinates.
struct CSpriteVertex {
    float x, y, z;
    float u, v;
    float w, stage;
};
static_assert(sizeof(CSpriteVertex) == 28);

// Where a list's sprites land on the screen.
struct CViewParams {
    int offsetX = 0;
    int offsetY = 0;
    int width = 0;
    int height = 0;
};

// The Direct3D mirror of one sprite: the settings copied at the last build,
// the sprite's texture and its place in the list's vertex buffer.
class CDXSprite {
public:
    explicit CDXSprite(CTextureFactory* factory) : factory_(factory) {}
    CDXSprite(const CDXSprite&) = delete;
    CDXSprite& operator=(const CDXSprite&) = delete;
    ~CDXSprite();

    // Copies the sprite's settings; makes the texture again only when the
    // picture or the mipmap flag changed. A picture whose texture cannot be
    // made leaves the sprite without texture. False without a sprite.
    bool Update(IGraphEngine* engine, CSprite* sprite);
    // Whether the sprite writes vertices: shown, alpha above 0, a picture and a texture.
    bool HasVertices() const;
    // Writes the six vertices of its two triangles (left-top, right-top,
    // left-bottom; left-bottom, right-top, right-bottom).
    void WriteVertices(CSpriteVertex* out, const CViewParams& view, int stage = 0) const;
    // Whether one state and one draw call serve both.
    bool DrawsAlike(const CDXSprite& other) const;
    // Whether one draw over several texture stages can hold it: unmasked and not mipmapped.
    bool TakesStages() const;
    // Whether such a draw serves both, each with its texture and filter, turned or not.
    bool SharesStagedDraw(const CDXSprite& other) const;

    std::int32_t GetNumber() const { return sprite_ ? sprite_->GetNumber() : 0; }
    CSprite* GetSprite() const { return sprite_.Get(); }
    ISurface* GetPicture() const { return picture_.Get(); }
    CSpriteTexture* GetTexture() const { return texture_; }
    // The picture's texture of its own, which a mask needs; made on demand.
    CSpriteTexture* OwnTexture(IGraphEngine* engine);
    IDrawD3DPlugin* GetDrawPlugin() const { return plugin_.Get(); }
    void ReleaseDrawPlugin(IDrawD3DPlugin* plugin);
    int GetFirstVertex() const { return firstVertex_; }
    void SetFirstVertex(int index) { firstVertex_ = index; }
    bool IsWholePixel() const { return wholePixel_; }
    bool PictureHasAlpha() const { return pictureAlpha_; }
    // The sampling kind of texture stage 0: 1 linear, 0 point.
    int FilterKind() const;
    bool Mipmaps() const { return (textureOption2_ & 0xFF) != 0; }
    std::uint32_t MultiplyColor() const;
    std::uint32_t AddColor() const;

    float x = 0.0f, y = 0.0f;
    std::int32_t z = 0;
    std::int32_t width = 0, height = 0;
    std::int32_t alpha = 0;
    std::int32_t drawType = 0;
    std::int32_t alphaClipper = -1;
    std::int32_t show = 0;
    std::int32_t transformed = 0;

private:
    friend class CDXSpriteList;

    // What the vertices and the runs read comes first, after the public
    // settings: two cache lines of a sprite met out of number order.

    // The texture drawn with: the shared one while the sprite sits on whole
    // pixels unturned without mipmaps and its picture is shared, else its own.
    // Both are kept while the picture stays, so a sprite that moves on and off
    // the pixel grid does not make them again.
    CSpriteTexture* texture_ = nullptr;
    RefPtr<ISurface> picture_;
    RefPtr<IDrawD3DPlugin> plugin_;
    int firstVertex_ = -1;
    // Its place in the list's draw order at the list's build rankedBuild_:
    // where the next sort starts it.
    int drawRank_ = -1;
    std::uint64_t rankedBuild_ = 0;
    std::int32_t textureOption1_ = 1, textureOption2_ = 0;
    bool wholePixel_ = true;
    bool pictureAlpha_ = false; // the picture's, read at the build rather than per comparison
    std::int32_t multiplyColor_[4] = {255, 255, 255, 255};
    std::int32_t addColor_[4] = {0, 0, 0, 0};
    CRect clipRect_;
    RefPtr<CSprite> sprite_;
    RefPtr<CSpriteTexture> own_, shared_;
    bool sharedTried_ = false, wantMipmaps_ = false;
    CTextureFactory* factory_;
    CVertex4 corners_[4];
    CTexel cornerTexels_[4];
    std::int32_t projectionWidth_ = 0, projectionHeight_ = 0;
};

// The textures of the run of sprites one draw call holds: the first sprite's
// alone (the sprites drawing alike), or, where the engine selects among
// texture stages, up to that many textures, each with its filter. Point
// sampled textures take the stages from the first up, filtered ones from the
// last down, and a stage left between them samples a run's texture by point:
// the stages' filters then follow one pattern per count of filtered
// textures, which keeps the shaders a driver builds for sampler states few.
class CSpriteRun {
public:
    struct Stage {
        CSpriteTexture* texture;
        int filter;
    };
    // A run from this sprite over at most `stages` stages (rounded down to a power of two);
    // the sprite's stage.
    int Start(const CDXSprite& first, int stages);
    // The stage the sprite samples in the run, or -1 when it starts a run of its own.
    int Join(const CDXSprite& sprite);
    const CDXSprite& First() const { return *first_; }
    // The textures of the run, 1 for sprites that draw alike.
    int Count() const { return points_ + filtered_; }
    // The stages of the shader the run draws with (2, 4, 8 or 16) and what each samples.
    int ShaderStages() const;
    Stage At(int stage) const;
    bool AnyTurned() const { return turned_; }

private:
    static constexpr int kMostStages = 16;
    const CDXSprite* first_ = nullptr;
    Stage stages_[kMostStages] = {};
    int points_ = 0, filtered_ = 0, limit_ = 1;
    bool turned_ = false;
};

} // namespace chipmunk
