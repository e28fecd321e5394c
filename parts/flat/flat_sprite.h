#pragma once
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "parts/flat/flat.h"
#include "parts/flat/flat_view.h"
#include "parts/sprites/part_sprite.h"

namespace partsengine {

struct PartsServices;

// A state slot playing a flat animation through one view, which owns the
// engine sprites of all its pictures.
class CFlatSprite final : public CSprite {
public:
    explicit CFlatSprite(const PartsServices* services = nullptr);
    ~CFlatSprite() override;

    int GetType() const override { return kFlatSprite; }
    // The animation's draw-order count; 0 without one.
    int GetDrawOrderCount() const override;
    // Time passed is a change: a part nothing else changes still steps its animation.
    bool IsDirty() const override { return dirty || timePassed_; }
    // Steps the animation: the holder clears every slot's mark each frame.
    void ClearDirty() override;
    void Update(const CSpritePlacement& p) override;
    void SetZ(int z) override;
    void SetShow(bool shown) override;
    void SetAlpha(int alpha) override;
    void SetDrawType(int type) override;
    void SetAlphaClipper(int spriteNumber) override;
    void SetAddColor(int r, int g, int b) override;
    void SetMultiplyColor(int r, int g, int b) override;
    void SetTextureOptions(int option, bool flag) override;
    bool IsCreated() const override { return view_ && view_->HasSprites(); }
    // Drawn by several engine sprites, none of which stands for the whole.
    int GetSpriteNumber() const override { return -1; }
    void CollectSpriteNumbers(std::vector<int>& out) const override;
    bool HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest) override;
    float GetLeft(const CSpritePlacement& p) override;
    float GetTop(const CSpritePlacement& p) override;
    int GetWidth() const override;
    int GetHeight() const override;
    // The view's clock grows by the elapsed time times the speed factor, cut to whole milliseconds.
    void AdvanceTime(int elapsed) override;
    void ResetTime() override { Rewind(); }
    void ForgetEngineSprites() override;
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    // The same name: true; empty: the view goes; else the engine's animation.
    bool SetFlatName(const std::string& flatName, CFlatEngine* engine);
    // Whether an animation is attached.
    bool HasView() const { return view_ && view_->GetData(); }
    bool Rewind();
    bool SeekToEnd() { return view_ && view_->GetRootView() && view_->GetRootView()->SeekToEnd(); }
    // Whether the main timeline stands on its end frame: false without a view,
    // true while it has no animation.
    bool IsAtEnd() const;
    // A frame before the current one is sought at once and shown from there;
    // a later one is stepped to at the next update. False without an animation.
    bool SetFrame(int frame);
    // The main timeline's end frame: 0 without a view, -1 without an animation.
    int GetEndFrame() const;
    // The shown area; nothing when a value is negative.
    void SetRect(int x, int y, int width, int height);
    void ReloadTexture(const std::string& name);
    void ReloadSound(const std::string& name);
    void RemoveTextureProxy(const std::string& textureName);
    void ClearTextureProxies();
    void ClearSoundProxies();
    std::string GetInfoText() const { return view_ ? view_->GetInfoText() : std::string(); }
    CFlatView* GetView() const { return view_.Get(); }

    // The script's playing flag; a view that is not playing is paused.
    bool playing = false;
    std::string name;
    CFlatProxyData proxies;

private:
    void MakeView();
    // The engine sprites noted for the holder follow the view's pictures.
    void NoteSprites();

    const PartsServices* services_;
    RefPtr<CFlatView> view_;
    bool timePassed_ = false;
    int z_ = 0;
    bool zSet_ = false;
    // The numbers gathered each frame, kept for their storage.
    std::vector<int> noted_;
};

} // namespace partsengine
