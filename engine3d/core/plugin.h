#pragma once
#include "base/interfaces/draw_d3d_plugin.h"

namespace sealengine {

// What a 3D layer shows: the 3D engine's renderer of one scene view. The
// plug-in asks it to prepare the coming frame and to draw with the device at
// the moment the sprite engine reaches the layer's sprite.
class ILayerView {
public:
    virtual bool Build() = 0;
    virtual bool Draw() = 0;

protected:
    ~ILayerView() = default;
};

// One 3D layer as the sprite engine sees it: a draw plug-in bound to the
// layer's sprite number. Reference counted; deleted at 0.
class CPlugin final : public IDrawD3DPlugin {
public:
    // The view is not owned: it belongs to the layer and outlives the binding.
    explicit CPlugin(ILayerView* view) : view_(view) {}
    CPlugin(const CPlugin&) = delete;
    CPlugin& operator=(const CPlugin&) = delete;

    int AddRef() override { return ++refs_; }
    int Release() override;
    // Builds the view for the coming frame while the draw mode is above 0.
    bool Build() override;
    bool Draw() override;

    void SetDrawMode(int mode) { drawMode_ = mode; }
    int GetDrawMode() const { return drawMode_; }
    // The layer is gone: the plug-in draws nothing from now on.
    void ForgetView() { view_ = nullptr; }

    // Bound through the sprite engine's manager, which holds its own reference.
    bool Bind(IDrawD3DPluginManager* manager, int spriteNumber) { return manager && manager->Bind(spriteNumber, this); }
    bool UnbindEverywhere(IDrawD3DPluginManager* manager) { return manager && manager->UnbindEverywhere(this); }

private:
    ~CPlugin() override = default;

    int refs_ = 1;
    int drawMode_ = 1;
    ILayerView* view_;
};

} // namespace sealengine
