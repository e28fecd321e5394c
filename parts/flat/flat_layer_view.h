#pragma once
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_graphic_layer.h"
#include "parts/flat/flat_ref_counted.h"
#include "parts/sprites/sounds.h"

namespace partsengine {

class CFlatKeyDataGraphicMatrix;
class CFlatLayerGraphicView;
class CSound;

// A sound layer: plays its sound when a new sound key comes up.
class CFlatLayerSoundView final : public CFlatRefCounted {
public:
    explicit CFlatLayerSoundView(const CFlatViewContext& context) : context_(context) {}
    void Bind(CFlatData* data, CFlatLayerData* layer);
    void UpdateFrame(int frame, bool mayPlay);
    // Its sound anew: the replacement for the layer's sound, else the library's.
    void Reload();
    CFlatLayerData* GetLayer() const { return layer_.Get(); }
    CSound* GetSound() const { return sound_.Get(); }

private:
    ~CFlatLayerSoundView() override;
    void Clear();

    CFlatViewContext context_;
    RefPtr<CFlatData> data_;
    RefPtr<CFlatLayerData> layer_;
    RefPtr<CSound> sound_;
    RefPtr<CFlatKeyDataSound> lastKey_;
};

// A script layer: reports the jump or stop of a key that comes up.
class CFlatLayerScriptView final : public CFlatRefCounted {
public:
    CFlatLayerScriptView(CFlatData* data, CFlatLayerData* layer);
    void ApplyFrame(int frame, bool& jump, int& jumpFrame, bool& stop);

private:
    ~CFlatLayerScriptView() override = default;

    RefPtr<CFlatData> data_;
    RefPtr<CFlatLayerData> layer_;
    RefPtr<CFlatKeyDataScript> lastKey_;
};

// Plays one timeline: its current frame, its jumps and stops, and a view
// per layer.
class CFlatLayerView final : public CFlatRefCounted {
public:
    explicit CFlatLayerView(const CFlatViewContext& context);

    void SetData(CFlatData* data, CFlatTimeLineData* timeLine);
    void Reset();
    void BuildLayers();
    // One step (a null matrix places no picture) and a redraw of the frame.
    void Advance(IFlatGraphicLayer* owner, bool soundsOn, bool shown, int alphaClipper,
                 const CFlatKeyDataGraphicMatrix* matrix);
    void Refresh(bool shown, int alphaClipper, IFlatGraphicLayer* owner, const CFlatKeyDataGraphicMatrix* matrix);
    void AdvanceFrame(std::vector<int>& visited, bool shown, int alphaClipper, bool soundsOn, IFlatGraphicLayer* owner,
                      const CFlatKeyDataGraphicMatrix* matrix);
    void RefreshFrame(std::vector<int>& visited, bool shown, int alphaClipper, IFlatGraphicLayer* owner,
                      const CFlatKeyDataGraphicMatrix* matrix);
    void UpdateGraphicLayers(int frame, bool shown, int alphaClipper, bool soundsOn, bool advance,
                             IFlatGraphicLayer* owner, const CFlatKeyDataGraphicMatrix* matrix);
    // Frames are held to 0..the main timeline's end frame.
    void Seek(int frame);
    bool SeekToEnd();
    // One draw order per graphic layer that shows pictures, last layer first.
    void AssignZ(int& z);
    void CollectSpriteNumbers(std::vector<int>& out) const;
    bool HasSprites() const;
    bool HitTest(int x, int y, bool alphaTest) const;
    void ReloadTexture(const std::string& name);
    void ForgetEngineSprites();
    void ReloadSound(const std::string& name);

    int GetCurrentFrame() const { return currentFrame_; }
    bool IsStopped() const { return stopped_; }
    bool IsHeld() const { return hold_; }
    CFlatData* GetData() const { return data_.Get(); }
    CFlatTimeLineData* GetTimeLine() const { return timeLine_.Get(); }
    const std::vector<RefPtr<CFlatLayerGraphicView>>& GraphicLayers() const { return graphicViews_; }

private:
    ~CFlatLayerView() override;
    void RunScriptKeys(int frame);
    void PlaySoundKeys(int frame, bool mayPlay);

    CFlatViewContext context_;
    RefPtr<CFlatData> data_;
    RefPtr<CFlatTimeLineData> timeLine_;
    std::vector<RefPtr<CFlatLayerGraphicView>> graphicViews_;
    std::vector<RefPtr<CFlatLayerScriptView>> scriptViews_;
    std::vector<RefPtr<CFlatLayerSoundView>> soundViews_;
    bool hold_ = true;
    int currentFrame_ = 0;
    bool stopped_ = false;
    int pendingJump_ = -1;
};

} // namespace partsengine
