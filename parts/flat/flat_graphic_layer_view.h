/*
 * CFlatLayerView creates this object for a graphic layer, binds it with SetData and then calls
 * Update for each frame with the owner and the matrix of the enclosing keys. Hit tests, z orders
 * and sprite numbers are asked of it through the same timeline view.
 */
#pragma once
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_graphic_layer.h"

namespace partsengine {

class CFlatEmitterView;
class CFlatKeyDataGraphicMatrix;
class CFlatLayerView;
class CFlatSpriteView;

// One graphic layer of a playing timeline: a picture or series, a nested
// timeline or an emitter, placed by the layer's key of the frame.
class CFlatLayerGraphicView final : public IFlatGraphicLayer {
public:
    explicit CFlatLayerGraphicView(const CFlatViewContext& context);

    int AddRef() override { return ++refs_; }
    int Release() override;
    CFlatKeyDataGraphic* GetKey(int frame) override;
    IFlatGraphicLayer* GetParent() override { return owner_; }
    int GetCurrentFrame() override { return lastFrame_; }
    // Without a layer both the start and the count are 0, so an unbound view covers no frames.
    int GetStartFrame() override { return layer_ ? layer_->firstFrame : 0; }
    int GetFrameCount() override { return layer_ ? layer_->frameCount : 0; }

    void SetData(CFlatData* data, CFlatLayerData* layer);
    void Clear();
    void Update(int frame, bool shown, int alphaClipper, bool soundsOn, bool advance, IFlatGraphicLayer* owner,
                const CFlatKeyDataGraphicMatrix* matrix);
    bool HasSprites() const;
    void ReloadTexture(const std::string& name);
    void ForgetEngineSprites();
    void AssignZ(int& z);
    void CollectSpriteNumbers(std::vector<int>& out) const;
    bool HitTest(int x, int y, bool alphaTest) const;

    CFlatSpriteView* GetSpriteView() const { return spriteView_.Get(); }
    CFlatLayerView* GetNestedView() const { return nestedView_.Get(); }
    CFlatEmitterView* GetEmitterView() const { return emitterView_.Get(); }

private:
    // Private, so the view cannot live on the stack or be deleted from outside; holders let go
    // through Release.
    ~CFlatLayerGraphicView() override;
    void MakeNestedView();
    void MakeEmitterView();

    // The first reference belongs to the creator: BuildLayers takes it over with Adopt, and an
    // AddRef there would leave one too many.
    int refs_ = 1;
    CFlatViewContext context_;
    RefPtr<CFlatData> data_;
    RefPtr<CFlatLayerData> layer_;
    RefPtr<CFlatSpriteView> spriteView_;
    RefPtr<CFlatLayerView> nestedView_;
    RefPtr<CFlatEmitterView> emitterView_;
    bool picture_ = false, timeLine_ = false, emitter_ = false;
    int lastFrame_ = -1;
    // Not counted, and GetParent hands it out without adding a reference.
    IFlatGraphicLayer* owner_ = nullptr;
};

} // namespace partsengine
