#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_emitter_data.h"
#include "parts/flat/flat_graphic_layer.h"

namespace partsengine {

class CFlatSpriteView;

// The particles of one emitter layer. No particle is kept between frames:
// each frame makes every live particle anew from its birth frame with a
// generator seeded by that frame, so a frame always shows the same
// particles. Only the recent keys of the layer and its parents are kept.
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
    void Hide();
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

    ~CFlatEmitterView() override;
    bool Hit(int x, int y, bool alphaTest) const;
    bool RecordKeys();
    Picture ParticlePicture() const;
    ISurface* SurfaceOf(const std::string& name) const;
    void BirthFrame(int birth, int age, IFlatGraphicLayer& layer, const CFlatKeyDataGraphic* current,
                    const Picture& picture, bool shown, int alphaClipper, std::size_t& poolIndex);

    int refs_ = 1;
    CFlatViewContext context_;
    RefPtr<CFlatData> data_;
    RefPtr<CFlatEmitterData> emitter_;
    std::vector<RefPtr<CFlatSpriteView>> pool_;
    int lastFrame_ = 0;
    IFlatGraphicLayer* followed_ = nullptr;
    std::vector<Chain> history_;
};

} // namespace partsengine
