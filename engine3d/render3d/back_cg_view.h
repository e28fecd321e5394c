#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/math/vector_math.h"
#include "engine3d/render3d/screen_sprite.h"

class IGraphEngine;
class ITexture;

namespace sealengine {

class CBackCGModel;
class CGameTexture;
class CGameTextureManager;

// The device side of a scene's back CG slots: one game texture, one device
// texture and one screen sprite per record, drawn before the scene's
// geometry. Pictures are reloaded only when a record's name or number
// changed; sprites and draw entries follow the records every build.
// Main thread only.
class CBackCGView {
public:
    struct DrawEntry {
        math::Vector3 position{0, 0, 0};
        float sizeFactor = 1.0f;
        float scrollFactor = 1.0f;
        float alpha = 1.0f;
        bool visible = true;
    };

    CBackCGView() = default;
    virtual ~CBackCGView();
    CBackCGView(const CBackCGView&) = delete;
    CBackCGView& operator=(const CBackCGView&) = delete;

    void SetGameTextures(CGameTextureManager* textures) { gameTextures_ = textures; }
    CGameTextureManager* GetGameTextures() const { return gameTextures_; }
    void SetScrollScale(float scale) { scrollScale_ = scale; }

    // The scene view's build: no scroll, sprites placed from the viewport's
    // top-left corner (viewportX, viewportY).
    bool Build(const CBackCGModel& model, IGraphEngine* engine, int viewportX, int viewportY)
    {
        return Build(math::Vector3{0, 0, 0}, model, viewportX, viewportY, engine);
    }
    // Loads the pictures that changed, remakes the sprites and copies the
    // records' draw settings. A picture that cannot be had is reported and
    // fails the build; the next build tries again.
    bool Build(const math::Vector3& scroll, const CBackCGModel& model, int viewportX, int viewportY,
               IGraphEngine* engine);
    // Draws every visible picture with its alpha; true when all were drawn.
    bool Draw(IGraphEngine* engine);

    // Gives back the pictures' references and forgets their names and numbers.
    void Clear();
    void ReleaseTextures();
    // Sprites, textures and pictures: before a device reset and on destruction.
    void Release();

    int GetDrawCount() const { return draws_; }
    int GetPictureCount() const { return int(pictures_.size()); }
    const CGameTexture* GetPicture(int i) const { return pictures_.at(std::size_t(i)).Get(); }
    const CSprite& GetSprite(int i) const { return *sprites_.at(std::size_t(i)); }

private:
    bool IsUpToDate(const CBackCGModel& model) const;
    bool UpdatePictures(const CBackCGModel& model, IGraphEngine* engine);
    bool CreateTextures(IGraphEngine* engine);
    bool UpdateSprites(const CBackCGModel& model, int viewportX, int viewportY, IGraphEngine* engine);
    bool DrawPicture(IGraphEngine* engine, std::size_t i);

    std::vector<RefPtr<CGameTexture>> pictures_; // null for an empty slot
    std::vector<std::string> names_;
    std::vector<int> numbers_;
    std::vector<RefPtr<ITexture>> textures_; // null for an empty slot
    std::vector<std::unique_ptr<CSprite>> sprites_;
    std::vector<DrawEntry> entries_;
    float scrollScale_ = 8.0f;
    math::Vector3 scroll_{0, 0, 0};
    CGameTextureManager* gameTextures_ = nullptr; // not owned
    int draws_ = 0;
};

} // namespace sealengine
