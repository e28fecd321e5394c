#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/math/vector_math.h"
#include "parts/flat/bezier_table.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_emitter_data.h"
#include "parts/flat/flat_graphic_layer.h"
#include "parts/flat/flat_key_matrix.h"
#include "parts/sprites/sprite_plane.h"

namespace chipmunk {
class CSprite;
}

namespace partsengine {

class CFlatSpriteView;

// The particles of one emitter layer. Every random draw of a particle is
// made once, when its birth frame is first shown, from a generator seeded by
// that frame, and kept with the particle; each frame then places the live
// particles from what they keep and their age, so a frame always shows the
// same particles and costs in proportion to them. Going back before the kept
// births makes them anew. The recent keys of the layer and its parents are
// kept for the particles that stay where they were born.
class CFlatEmitterView final : public IFlatGraphicLayer {
public:
    // Particles drawn at once at most; an emitter asking for more shows the first ones.
    static constexpr int kMaxParticles = 4096;

    explicit CFlatEmitterView(const CFlatViewContext& context);

    int AddRef() override { return ++refs_; }
    int Release() override;
    CFlatKeyDataGraphic* GetKey(int frame) override { return followed_ ? followed_->GetKey(frame) : nullptr; }
    IFlatGraphicLayer* GetParent() override { return followed_; }
    int GetCurrentFrame() override { return lastFrame_; }
    int GetStartFrame() override { return followed_ ? followed_->GetStartFrame() : 0; }
    int GetFrameCount() override { return followed_ ? followed_->GetFrameCount() : 0; }

    void SetData(CFlatData* data, CFlatEmitterData* emitter);
    bool HasData() const { return data_ && emitter_; }
    void Clear();
    void Update(int frame, IFlatGraphicLayer* layer, bool shown, int alphaClipper, bool hasMatrix);
    // Hides the pool views from that one on.
    void Hide(std::size_t from = 0);
    // One draw order for the whole emitter.
    void AssignZ(int& z);
    void CollectSpriteNumbers(std::vector<int>& out) const;
    bool HitTest(int x, int y) const { return Hit(x, y, true); }
    bool HitTestBounds(int x, int y) const { return Hit(x, y, false); }
    bool HasSprites() const;
    void ReloadTexture(const std::string& name);
    void ForgetEngineSprites();

    // Particles born on spawn frame `index` (0 = the layer's first) of `frames`, for a count of `total`.
    static int SpawnCount(std::int64_t index, std::int64_t frames, int total);
    std::size_t GetPoolSize() const { return pool_.size(); }
    CFlatSpriteView* GetPoolView(std::size_t i) const { return pool_.at(i).Get(); }

private:
    using Chain = std::vector<RefPtr<CFlatKeyDataGraphic>>;
    struct Picture {
        int loopMode = 3;
        std::string name;
        int framesPerPicture = 0;
        float originX = 0, originY = 0;
    };

    // What one particle drew at its birth.
    struct Particle {
        float scaleFrom[3], scaleTo[3]; // overall, x, y at birth and at death
        float rotationFrom[3], rotationTo[3];
        math::Vector3 birth; // offset from the emitter, metres
        math::Vector3 direction;
        float speedFactor;
        bool turns; // along its direction of flight
        float turn;
        math::Vector3 flight, target; // curved paths: the whole flight and the end point
        CQuadraticBezierWalk walk;
    };
    // The particles of one birth frame, with the birth key's position.
    struct Birth {
        std::int64_t frame;
        float keyX, keyY;
        std::vector<Particle> particles;
    };
    struct FrameSettings;

    ~CFlatEmitterView() override;
    bool Hit(int x, int y, bool alphaTest) const;
    bool RecordKeys();
    Picture ParticlePicture() const;
    ISurface* SurfaceOf(const std::string& name) const;
    void ForgetBirths();
    void FindPoolSprites();
    // The particles of birth frame `birth`; null for a frame that has none.
    Birth* MakeBirth(std::int64_t birth, IFlatGraphicLayer& layer, std::int64_t spawnFrames);
    void DrawBirth(Birth& birth, const FrameSettings& frame, std::size_t& poolIndex);

    int refs_ = 1;
    CFlatViewContext context_;
    RefPtr<CFlatData> data_;
    RefPtr<CFlatEmitterData> emitter_;
    std::vector<RefPtr<CFlatSpriteView>> pool_;
    // Each pool view's single engine sprite, drawn on straight; null for
    // the others (stop-motion series, no sprite).
    std::vector<chipmunk::CSprite*> poolSprites_;
    int lastFrame_ = 0;
    IFlatGraphicLayer* followed_ = nullptr;
    // Oldest first; one chain joins and the oldest leaves each frame.
    std::deque<Chain> history_;
    // The keys of the chain being recorded, kept for its storage.
    std::vector<CFlatKeyDataGraphic*> chainKeys_;
    // Births made, oldest first; every frame from madeFrom_ to madeTo_ was
    // looked at (those without particles are not kept).
    std::deque<Birth> births_;
    const IFlatGraphicLayer* birthLayer_ = nullptr;
    std::int64_t madeFrom_ = 0, madeTo_ = -1;
    RefPtr<CFlatKeyDataGraphic> particleKey_;
    // The particles' corners back-mapped once a frame.
    sprite_plane::Quad quad_;
    CFlatKeyDataGraphicMatrix::Turn turn_, chainTurn_;
};

} // namespace partsengine
