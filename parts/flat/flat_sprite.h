#pragma once
#include <string>
#include "parts/flat/flat.h"
#include "parts/sprites/sprite.h"

namespace partsengine {

class CFlatSprite final : public CSprite {
public:
    int GetType() const override { return kFlatSprite; }
    // Drawn by several engine sprites, none of which stands for the whole.
    int GetSpriteNumber() const override { return -1; }
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    // The same name: true; empty: released; else attached when the engine has the animation.
    bool SetFlatName(const std::string& flatName, const CFlatEngine& engine);
    // Whether an animation is attached.
    bool HasView() const { return !name.empty(); }
    // Back to the start; false without an animation.
    bool Rewind();
    // The shown area; nothing when a value is negative.
    void SetRect(int x, int y, int width, int height) { SetClipUnlessNegative({x, y, width, height}); }
    // The view's clock grows by the elapsed time times the speed factor, cut to whole milliseconds.
    void AdvanceTime(int elapsed) override;
    void ResetTime() override { view.time = 0; }
    // The replacements go and the layers take their library textures or sounds again.
    void RemoveTextureProxy(const std::string& textureName);
    void ClearTextureProxies();
    void ClearSoundProxies();

    std::string name;
    CFlatProxyData proxies;
    CFlatLayerView view{&proxies};
};

} // namespace partsengine
