#pragma once
#include "parts/sprites/sprite.h"

namespace partsengine {

class C3DLayerSprite final : public CSprite {
public:
    int GetType() const override { return k3DLayerSprite; }
    int GetWidth() const override { return 0; }
    int GetHeight() const override { return 0; }
    bool CanRotate() const override { return false; }
    bool CanScale() const override { return false; }
    // Needs the 3D engine's draw plug-ins, which the parts engine cannot reach yet: releases the old layer and fails.
    bool CreateLayer()
    {
        ReleaseLayer();
        return false;
    }
    void ReleaseLayer() { pluginNumber = -1, dirty = true; }
    int pluginNumber = -1;
};

} // namespace partsengine
