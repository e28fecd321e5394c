#include "engine3d/render3d/split_shadow_map.h"

#include "base/interfaces/i_graph_engine.h"

namespace sealengine {

namespace {
constexpr int kShadowFormat = 3; // G16R16F
}

bool CShadowMap::Create(int size, IGraphEngine* engine)
{
    return blurred_.Create(0, size, size, kShadowFormat, false, engine);
}

bool CShadowMap::Fit(int, const CSphereVolumeList&, float nearDepth, float farDepth)
{
    nearDepth_ = nearDepth;
    farDepth_ = farDepth;
    return true;
}

bool CSplitShadowMap::Recreate(int sizeLevel, IGraphEngine* engine, CShaderManager*)
{
    Release();
    ++recreated_;
    // A level outside 0-12 would give no map or a shift past the int.
    if (sizeLevel < 0 || sizeLevel > 12)
        return false;
    const int size = 4096 >> sizeLevel;
    for (int i = 0; i < kSplits; ++i) {
        auto map = std::make_unique<CShadowMap>();
        if (!map->Create(size, engine)) {
            Release();
            return false;
        }
        maps_.push_back(std::move(map));
    }
    sizeLevel_ = sizeLevel;
    return true;
}

void CSplitShadowMap::Release()
{
    maps_.clear();
    sizeLevel_ = -1;
}

bool CSplitShadowMap::Refresh()
{
    for (auto& map : maps_)
        if (!map->Refresh())
            return false;
    return true;
}

CShadowMap* CSplitShadowMap::Get(int index) const
{
    return index >= 0 && index < GetCount() ? maps_[static_cast<std::size_t>(index)].get() : nullptr;
}

bool CSplitShadowMap::DrawDebugSprites()
{
    for (auto& map : maps_)
        if (!map->DrawDebugSprite())
            return false;
    return true;
}

} // namespace sealengine
