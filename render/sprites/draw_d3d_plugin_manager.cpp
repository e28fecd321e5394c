/*
 * Passes bindings on to the sprite model and keeps no list of its own. Dropping a plug-in
 * everywhere clears the model's sprites first, then the renderer's through the callback.
 */
#include "render/sprites/draw_d3d_plugin_manager.h"

#include "render/sprites/sact_model.h"

namespace chipmunk {

int CDrawD3DPluginManager::Release()
{
    // Stops at 0, so the next AddRef gives 1 whatever came before.
    if (--refs_ <= 0) {
        refs_ = 0;
        return 0;
    }
    return refs_;
}

bool CDrawD3DPluginManager::Bind(int spriteNumber, IDrawD3DPlugin* plugin)
{
    return model_.BindPlugin(spriteNumber, plugin);
}

// Nothing to release is a failure, as for a missing sprite.
bool CDrawD3DPluginManager::Unbind(int spriteNumber)
{
    return IsBound(spriteNumber) && model_.BindPlugin(spriteNumber, nullptr);
}

bool CDrawD3DPluginManager::UnbindEverywhere(IDrawD3DPlugin* plugin)
{
    model_.ReleasePlugin(plugin);
    // Calling an empty std::function would throw.
    if (releaseFromRenderer_)
        releaseFromRenderer_(plugin);
    return true;
}

bool CDrawD3DPluginManager::IsBound(int spriteNumber)
{
    const CSprite* sprite = model_.GetCurrentScene().sprites.Find(spriteNumber);
    return sprite && sprite->GetDrawPlugin();
}

} // namespace chipmunk
