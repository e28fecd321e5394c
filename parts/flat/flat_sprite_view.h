#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/math/vector_math.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_ref_counted.h"
#include "parts/sprites/ll_sprite.h"

class ISurface;
namespace chipmunk {
class CSprite;
}

namespace partsengine {

namespace sprite_plane {
struct Quad;
}
class CFlatKeyDataGraphicMatrix;
class CFlatProxyData;
class CProjection;
class CSpriteEngineWrapper;
class CSurfaceFactory;
class CGraph;

// The engine sprites of one picture or stop-motion series of a flat
// animation: one per picture, made at set-up; a frame hides them all and
// draws the one it picks.
class CFlatSpriteView final : public CFlatRefCounted {
public:
    CFlatSpriteView(CSpriteEngineWrapper* sprites, CSurfaceFactory* factory, CGraph* graph,
                    const CProjection* projection, const CFlatProxyData* proxies);

    // Loop mode 3 is the one picture of that name; other modes look for the
    // series name_01.ext, name_02.ext ... after it.
    void SetUp(int loopMode, CFlatData* data, const std::string& name, int framesPerPicture);
    void Clear();
    // The picture shown on a layer frame, or null.
    CLLSprite* SelectPicture(int frame) const;
    // A quad given is the corners back-mapped for many views drawn in a row
    // (the particles of an emitter): it is prepared anew when the corners differ.
    void SetFrame(int frame, bool shown, int alphaClipper, const CFlatKeyDataGraphicMatrix& key,
                  sprite_plane::Quad* quad = nullptr);
    void HideAll();
    // Pictures of exactly that name take the replacement now set, or the library texture again.
    void ReloadTexture(const std::string& name);
    // -1 for a picture without an engine sprite.
    void CollectSpriteNumbers(std::vector<int>& out) const;
    // Every picture's engine sprite takes that draw order.
    void SetZ(int z);
    // The engine dropped every sprite: the pictures let their numbers go unasked.
    void ForgetEngineSprites();

    // The one engine sprite of a view of a single picture, else null.
    chipmunk::CSprite* GetSingleSprite() const;
    // What SetFrame draws on a view of a single picture, straight onto its
    // engine sprite, with the corners back-mapped in `quad`.
    static void DrawSingle(chipmunk::CSprite& sprite, const CProjection& projection, bool shown, int alphaClipper,
                           const CFlatKeyDataGraphicMatrix& key, sprite_plane::Quad& quad);
    // What DrawSingle writes besides the corners, worked out once for many
    // sprites of one size drawn with the same attributes (a birth's particles).
    struct SingleLook {
        void Prepare(int width, int height, bool shown, int alphaClipper, const CFlatKeyDataGraphicMatrix& key);

        int width = -1, height = -1;
        bool shown = false;
        std::int32_t alphaClipper = -1;
        std::int32_t alpha = 255;
        std::int32_t multiplyColor[4] = {255, 255, 255, 255};
        std::int32_t addColor[4] = {0, 0, 0, 0};
        std::int32_t drawType = 0;
        std::int32_t textureOption = 1;
        float corners[4][2] = {};
        float source[4][2] = {};
    };
    // DrawSingle with a look made from key's attributes: the matrix alone
    // differs from sprite to sprite (a sprite of another size makes its own).
    static void DrawSingle(chipmunk::CSprite& sprite, const CProjection& projection, const SingleLook& look,
                           const CFlatKeyDataGraphicMatrix& key, sprite_plane::Quad& quad);

    std::size_t GetPictureCount() const { return pictures_.size(); }
    const std::string& GetPictureName(std::size_t i) const { return names_.at(i); }
    CLLSprite* GetPicture(std::size_t i) const { return pictures_.at(i).get(); }
    int GetLastFrame() const { return lastFrame_; }
    int GetLoopMode() const { return loopMode_; }

private:
    ~CFlatSpriteView() override;
    ISurface* SurfaceOf(const std::string& name) const;
    void AddPicture(const std::string& name);
    void Draw(CLLSprite& picture, bool shown, int alphaClipper, const CFlatKeyDataGraphicMatrix& key,
              sprite_plane::Quad* quad);
    static void Paint(chipmunk::CSprite& sprite, const SingleLook& look);
    static void Place(chipmunk::CSprite& sprite, const CProjection& projection, const SingleLook& look,
                      const math::Matrix4& matrix, sprite_plane::Quad& quad);
    // Draw on the sprite; without a quad through the picture's own projection.
    static void DrawOn(chipmunk::CSprite& s, CLLSprite* picture, const CProjection* projection, bool shown,
                       int alphaClipper, const CFlatKeyDataGraphicMatrix& key, sprite_plane::Quad* quad);

    CSpriteEngineWrapper* sprites_;
    CSurfaceFactory* factory_;
    CGraph* graph_;
    const CProjection* projection_;
    RefPtr<CFlatData> data_;
    const CFlatProxyData* proxies_;
    std::vector<std::unique_ptr<CLLSprite>> pictures_;
    std::vector<std::string> names_;
    int framesPerPicture_ = 1;
    int lastFrame_ = 0;
    int loopMode_ = CFlatStopMotionData::kSingle;
};

} // namespace partsengine
