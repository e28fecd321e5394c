#pragma once
#include "parts/sprites/ll_sprite.h"
#include "parts/sprites/part_sprite.h"

class I3DLayerPlugins;

namespace partsengine {

// A state slot that shows a 3D scene: one engine sprite with a 1 x 1
// placeholder picture and one draw plug-in of the 3D engine bound to its
// number, which draws the scene in the sprite's place in the draw order.
class C3DLayerSprite final : public CSprite {
public:
    explicit C3DLayerSprite(const PartsServices* services = nullptr);
    ~C3DLayerSprite() override;
    // The 3D engine's plug-ins every layer binds through; null: none, and no
    // layer can be made.
    static void SetPlugins(I3DLayerPlugins* plugins);
    static I3DLayerPlugins* GetPlugins();
    // How many layers hold a plug-in.
    static int HeldLayers();

    int GetType() const override { return k3DLayerSprite; }
    // The engine sprite goes to (x, y) exactly; nothing else of the placement applies.
    void Update(const CSpritePlacement& p) override;
    bool HitTest(int, int, const CSpritePlacement&, bool) override { return false; }
    float GetLeft(const CSpritePlacement& p) override { return p.x; }
    float GetTop(const CSpritePlacement& p) override { return p.y; }
    bool CanRotate() const override { return false; }
    bool CanScale() const override { return false; }
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;
    // The plug-in goes with the forgotten sprite it was bound to.
    void ForgetEngineSprites() override;

    // Releases the layer held, then makes the engine sprite and a plug-in
    // bound to it; on failure nothing is held.
    bool CreateLayer();
    // Unbinds and removes the plug-in and lets the engine sprite go; false,
    // keeping everything, when the 3D engine refuses.
    bool ReleaseLayer();

    // The plug-in's number, -1 without one.
    int pluginNumber = -1;

private:
    chipmunk::CSprite* GetEngineSprite() const override { return sprite_.GetSprite(); }

    CSpriteEngineWrapper* engine_;
    CLLSprite sprite_;
};

} // namespace partsengine
