#pragma once
#include <cstdint>

#include "render/sprites/sprite_list.h"

class IGraph;
class ISurface;
class ISurfaceFactory;

namespace chipmunk {

// The sprite engine's model: the current scene, which every operation works
// on, the old scene that transitions draw as the outgoing picture, and the
// screen offset added to every sprite position when a frame is built.
class CSactModel {
public:
    // Not reference counted here: the engine holds them.
    void SetSurfaceFactory(ISurfaceFactory* factory) { factory_ = factory; }
    void SetGraph(IGraph* graph) { graph_ = graph; }
    ISurfaceFactory* GetSurfaceFactory() const { return factory_; }
    IGraph* GetGraph() const { return graph_; }

    // The sprite of that number in the current scene, created with the
    // defaults when absent; null only when creation fails. No reference is added.
    CSprite* GetSprite(std::int32_t number);
    // The sprite's picture made unshared (copied when someone else holds it
    // too), for drawing into; null for an unknown number, a sprite without
    // picture or a copy that cannot be made. No reference is added.
    ISurface* GetUniqueSurface(std::int32_t number);
    // The picture of sprite n, fetched or made; false when it cannot be made.
    bool SetSpriteSurface(std::int32_t number, ISurface* surface);
    // Drops the current scene's sprite of that number; false when absent.
    bool DeleteSprite(std::int32_t number) { return current_.sprites.Delete(number); }
    // The old scene becomes a copy of the current one.
    bool SaveOldScene() { return old_.sprites.CopyFrom(current_.sprites); }
    void ClearOldScene() { old_.sprites.Clear(); }
    void Clear()
    {
        current_.sprites.Clear();
        old_.sprites.Clear();
    }

    // Plug-ins: binding works on the current scene; releasing on both.
    bool BindPlugin(std::int32_t number, IDrawD3DPlugin* plugin) { return current_.sprites.BindPlugin(number, plugin); }
    void ReleasePlugins()
    {
        current_.sprites.ReleasePlugins();
        old_.sprites.ReleasePlugins();
    }
    void ReleasePlugin(IDrawD3DPlugin* plugin)
    {
        current_.sprites.ReleasePlugin(plugin);
        old_.sprites.ReleasePlugin(plugin);
    }

    void SetScreenOffset(std::int32_t x, std::int32_t y)
    {
        offsetX_ = x;
        offsetY_ = y;
    }
    std::int32_t GetScreenOffsetX() const { return offsetX_; }
    std::int32_t GetScreenOffsetY() const { return offsetY_; }

    CSactScene& GetCurrentScene() { return current_; }
    CSactScene& GetOldScene() { return old_; }

private:
    ISurfaceFactory* factory_ = nullptr;
    IGraph* graph_ = nullptr;
    std::int32_t offsetX_ = 0;
    std::int32_t offsetY_ = 0;
    CSactScene current_;
    CSactScene old_;
};

} // namespace chipmunk
