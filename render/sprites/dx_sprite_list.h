#pragma once
#include <cstdint>
#include <memory>
#include <utility>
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
    // A device made again since the last Build (the window resized) left the
    // vertex buffer empty: the sprites built are not drawn until built again.
    bool LostVertices() const;
    // Drops this plug-in from every Direct3D sprite that holds it.
    void ReleasePlugin(IDrawD3DPlugin* plugin);

    using Mirror = std::pair<std::int32_t, std::unique_ptr<CDXSprite>>;
    // The Direct3D sprites in ascending number.
    const std::vector<Mirror>& Sprites() const { return sprites_; }
    // The Direct3D sprite of that number, or null.
    CDXSprite* Find(std::int32_t number) const;
    const std::vector<CDXSprite*>& DrawOrder() const { return drawOrder_; }
    // Draw calls of the last Draw (runs drawn), for tests and benchmarks.
    int LastDrawCalls() const { return lastDrawCalls_; }

private:
    // A drawn sprite's place in the draw order, copied out so that sorting
    // reads no sprite, with its place in the last order (-1 without one).
    struct OrderKey {
        std::int32_t z;
        float y, x;
        std::int32_t number;
        std::int32_t lastRank;
        CDXSprite* sprite;
    };
    // Fills drawOrder_ from keys_ (in number order), sorted by z, y, x and number.
    void SortDrawOrder(bool unordered);
    // The first sprite's state; `turned` takes the turned sprites' vertex shader.
    bool SetState(IGraphEngine* engine, const CDXSprite& sprite, bool turned);
    // The run's textures on their stages and the shader that selects among them.
    bool SetStages(IGraphEngine* engine, const CSpriteRun& run);
    bool DrawRun(IGraphEngine* engine, const CSpriteRun& run, int count);

    std::vector<Mirror> sprites_;
    std::vector<CDXSprite*> drawOrder_;
    // Kept from build to build so that a frame allocates nothing: the next
    // mirror list, the masks and plug-ins met in the walk, the sort's keys.
    std::vector<Mirror> walked_;
    std::vector<CDXSprite*> masked_, plugged_;
    std::vector<OrderKey> keys_, placed_, fresh_;
    // The build that last ranked its sprites in the draw order, and how many it ranked.
    std::uint64_t builds_ = 0, rankedBuild_ = 0;
    std::size_t rankedCount_ = 0;
    RefPtr<IVertexBuffer> vertices_;
    CViewParams view_;
    CTextureFactory* factory_ = nullptr;
    int lastDrawCalls_ = 0;
    int stages_ = 1; // the texture stages a draw selects among, at the last Build
};

} // namespace chipmunk
