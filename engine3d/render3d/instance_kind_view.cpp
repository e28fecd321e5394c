/*
 * Steps shared by the kinds' builds: reporting a failed job, waiting for a pending one, and
 * reaching the managers and the shadow target, either of which may be absent.
 */
#include "engine3d/render3d/instance_kind_view.h"

#include "engine3d/model/game_texture.h"
#include "engine3d/render3d/renderer.h"
#include "engine3d/scene/instance.h"

namespace sealengine {

bool CInstanceKindView::EdgeFlag(const CInstance& object)
{
    return object.lineFlags.size() > 2 && object.lineFlags[2] != 0;
}

bool CInstanceKindView::FailJob(std::atomic<bool>& failed, std::atomic<std::uint8_t>& building)
{
    // Relaxed is enough: the release store in EndBuild publishes the flag to a thread that sees
    // the byte cleared.
    failed.store(true, std::memory_order_relaxed);
    EndBuild(building);
    return false;
}

void CInstanceKindView::WaitWhileBuilding(std::atomic<std::uint8_t>& building)
{
    if (!IsSet(building))
        return;
    // Waiting comes before the clearing, since a cleared byte tells readers that the job is over.
    if (context_.managers.worker)
        context_.managers.worker->WaitIdle();
    building.store(0, std::memory_order_release);
}

void CInstanceKindView::ReleaseUnusedTextures()
{
    if (context_.managers.gameTextures)
        context_.managers.gameTextures->ReleaseUnused();
}

IShadowCasterTarget* CInstanceKindView::ShadowCaster(CRenderer* renderer)
{
    return renderer ? renderer->params.shadowCaster : nullptr;
}

} // namespace sealengine
