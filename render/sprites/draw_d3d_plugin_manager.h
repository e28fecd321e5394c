#pragma once
#include <functional>

#include "base/interfaces/draw_d3d_plugin.h"

namespace chipmunk {

class CSactModel;

// The sprite engine's bindings of draw plug-ins to the sprites of its current
// scene. A member of the engine: counting never deletes it.
class CDrawD3DPluginManager final : public IDrawD3DPluginManager {
public:
    // Drops a plug-in from the scene renderer's sprites, when there is a renderer.
    using RendererRelease = std::function<void(IDrawD3DPlugin*)>;

    CDrawD3DPluginManager(CSactModel& model, RendererRelease releaseFromRenderer)
        : model_(model),
          releaseFromRenderer_(std::move(releaseFromRenderer))
    {}
    ~CDrawD3DPluginManager() override = default;

    int AddRef() override { return ++refs_; }
    int Release() override;
    bool Bind(int spriteNumber, IDrawD3DPlugin* plugin) override;
    bool Unbind(int spriteNumber) override;
    bool UnbindEverywhere(IDrawD3DPlugin* plugin) override;
    bool IsBound(int spriteNumber) override;

private:
    CSactModel& model_;
    RendererRelease releaseFromRenderer_;
    int refs_ = 1;
};

} // namespace chipmunk
