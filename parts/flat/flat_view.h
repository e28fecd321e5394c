#pragma once
#include <string>

#include "base/component/ref_ptr.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_graphic_layer.h"
#include "parts/flat/flat_layer_view.h"
#include "parts/sprites/geometry.h"

namespace partsengine {

// One playing flat animation: the stage projection, the tree of timeline
// views, the part's draw settings and the clock that steps the main timeline.
class CFlatView final : public IFlatGraphicLayer {
public:
    // Silent steps one update or a run to the end takes at most: a clock far
    // ahead of a fast animation would otherwise step for minutes.
    static constexpr int kMaxSilentSteps = 1 << 16;

    CFlatView(CSpriteEngineWrapper* sprites, CSurfaceFactory* factory, CGraph* graph, CSoundManager* sounds,
              const CFlatProxyData* proxies);

    int AddRef() override { return ++refs_; }
    int Release() override;
    // The part's placement and settings as a key.
    CFlatKeyDataGraphic* GetKey(int frame) override;
    IFlatGraphicLayer* GetParent() override { return nullptr; }
    int GetCurrentFrame() override { return 0; }
    int GetStartFrame() override { return 0; }
    int GetFrameCount() override { return 0; }

    void SetData(CFlatData* data);
    // Drops the animation and sets every setting and the clock back.
    void ReleaseData();
    void Update();
    // Plays silently to the end or the first stop.
    void RunToEnd();
    bool HitTest(int x, int y, bool alphaTest);
    std::string GetInfoText() const;
    bool HasSprites() const { return root_ && root_->HasSprites(); }

    CFlatLayerView* GetRootView() const { return root_.Get(); }
    CFlatData* GetData() const { return data_.Get(); }
    const CProjection& GetProjection() const { return projection_; }

    float posX = 0, posY = 0;
    bool shown = true;
    float scaleX = 1, scaleY = 1;
    int srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
    float rotX = 0, rotY = 0, rotZ = 0;
    int pivotX = 0, pivotY = 0;
    bool flipH = false, flipV = false;
    int mulColor[3] = {255, 255, 255};
    int addColor[3] = {0, 0, 0};
    int drawType = 0;
    int textureOption = 1;
    int alpha = 255;
    int alphaClipper = -1;
    int clock = 0; // milliseconds of playing time
    int lastTick = 0;
    bool restart = true;
    bool paused = false;
    bool frameRequest = false;
    int requestedFrames = 0;

private:
    ~CFlatView() override;
    void ResetSettings();
    // Steps the main timeline n times without drawing, at most kMaxSilentSteps.
    void StepSilently(std::int64_t n);

    int refs_ = 1;
    CFlatViewContext context_;
    CProjection projection_{1024, 768};
    RefPtr<CFlatData> data_;
    RefPtr<CFlatLayerView> root_;
    RefPtr<CFlatKeyDataGraphic> rootKey_;
};

} // namespace partsengine
