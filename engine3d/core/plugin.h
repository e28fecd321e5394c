#pragma once
#include "base/component/ref_counted.h"
#include "base/interfaces/draw_d3d_plugin.h"
#include "engine3d/core/seal_engine.h"

namespace sealengine {

// One 3D scene as the sprite engine sees it: a draw plug-in bound to one
// sprite number, built before the frame and drawn in the sprite's place.
// Reference counted; deleted at 0.
class CPlugin final : public CRefCounted<IDrawD3DPlugin> {
public:
    CPlugin(CSoundManager* sounds, thread::CWorkerThreadManager* worker) : engine_(sounds, worker) {}
    CPlugin(const CPlugin&) = delete;
    CPlugin& operator=(const CPlugin&) = delete;

    // Builds the scene's view while the draw mode is above 0.
    bool Build() override;
    bool Draw() override;
    void SetScreenOffset(int x, int y) override { engine_.SetScreenOffset(x, y); }

    CSealEngine& Engine() { return engine_; }
    // The sprite number it was bound to last, -1 for none.
    int spriteNumber = -1;

private:
    ~CPlugin() override { engine_.Reset(); }

    CSealEngine engine_;
};

} // namespace sealengine
