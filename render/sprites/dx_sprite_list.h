#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/component/ref_ptr.h"
#include "render/sprites/dx_sprite.h"

class IGraphEngine;
class IVertexBuffer;

namespace chipmunk {

struct CSactScene;

// The Direct3D mirror of one scene: one CDXSprite per sprite with a picture,
// the drawable ones in draw order with their vertices in one vertex buffer.
class CDXSpriteList {
public:
    CDXSpriteList() = default;
    CDXSpriteList(const CDXSpriteList&) = delete;
    CDXSpriteList& operator=(const CDXSpriteList&) = delete;
    ~CDXSpriteList();

    void SetTextureFactory(CTextureFactory* factory) { factory_ = factory; }
    void SetView(const CViewParams& view) { view_ = view; }
    const CViewParams& GetView() const { return view_; }

    // Mirrors the scene, writes the vertices and builds the bound plug-ins.
    bool Build(IGraphEngine* engine, const CSactScene& scene);
    // Draws the sprites in order, runs of sprites that draw alike with one call.
    bool Draw(IGraphEngine* engine);
    // Drops every Direct3D sprite and the vertex buffer.
    void Clear();
    // Drops this plug-in from every Direct3D sprite that holds it.
    void ReleasePlugin(IDrawD3DPlugin* plugin);

    const std::map<std::int32_t, std::unique_ptr<CDXSprite>>& Sprites() const { return sprites_; }
    const std::vector<CDXSprite*>& DrawOrder() const { return drawOrder_; }
    // Draw calls of the last Draw (runs drawn), for tests and benchmarks.
    int LastDrawCalls() const { return lastDrawCalls_; }

private:
    // The first sprite's state; `turned` takes the turned sprites' vertex shader.
    bool SetState(IGraphEngine* engine, const CDXSprite& sprite, bool turned);
    // The run's textures on their stages and the shader that selects among them.
    bool SetStages(IGraphEngine* engine, const CSpriteRun& run);
    bool DrawRun(IGraphEngine* engine, const CSpriteRun& run, int count);

    std::map<std::int32_t, std::unique_ptr<CDXSprite>> sprites_;
    std::vector<CDXSprite*> drawOrder_;
    RefPtr<IVertexBuffer> vertices_;
    CViewParams view_;
    CTextureFactory* factory_ = nullptr;
    int lastDrawCalls_ = 0;
    int stages_ = 1; // the texture stages a draw selects among, at the last Build
};

} // namespace chipmunk
