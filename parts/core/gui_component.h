#pragma once
#include <array>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/core/events.h"
#include "parts/core/gui_model.h"

namespace partsengine {

class CGUIComponent;
class CGUIComponentList;
class CGUIView;
class CGUIPartsView;
class CGUIWidgetView;
class CGUIButtonView;
class CGUICheckBoxView;
class CGUIVScrollbarView;
class CGUIHScrollbarView;
class CGUITextBoxView;
class CGUIListBoxView;
class CGUIComboBoxView;
class CGUIMultiTextBoxView;
class CGUILayoutBoxView;
class CGUIRadioButtonBoxView;
class CPartsController;

// Makes parts with automatic numbers and frees their numbers (a layer).
class IMakeGUIComponent {
public:
    virtual CGUIComponent* CreateComponent() = 0;
    virtual void ReleaseComponentNumber(CGUIComponent* part) = 0;
    virtual ~IMakeGUIComponent() = default;
};

// One numbered part of a layer: its state, its view (its kind), its place in
// the tree of its layer and the totals it takes from its ancestors.
class CGUIComponent final : public CEventObserverBase {
public:
    CGUIComponent(CGUIComponent* owner, int number, CGUIComponentList* list, IMakeGUIComponent* viewMaker);
    ~CGUIComponent() override;

    int AddRef() { return ++references_; }
    int Release();
    int References() const { return references_; }

    int GetNumber() const { return number_; }
    CGUIModel& Model() { return model_; }
    const CGUIModel& Model() const { return model_; }
    CGUIView* GetView() const { return view_.Get(); }
    int GetViewType() const;
    CGUIComponentList* GetList() const { return list_; }
    CGUIComponent* GetOwner() const { return owner_; }
    IMakeGUIComponent* GetViewMaker() const { return viewMaker_; }

    // Tree.
    CGUIComponent* GetParent();
    bool SetParent(int number);
    void DetachChildren();
    bool IsDirtyInTree();
    CGUIComponent* GetOutermostOwner();

    // Totals.
    float GetTotalX();
    float GetTotalY();
    int GetTotalZ();
    // The three draw-order keys in one walk up the tree.
    void GetTotalPosition(int& z, float& y, float& x);
    int GetMaxTotalZInTree();
    // What a drawn part pushes into its sprite each frame, in one walk up
    // the tree: each figure as its own GetTotal function gives it.
    struct DrawTotals {
        float x = 0, y = 0;
        float scaleX = 1, scaleY = 1;
        float rotateX = 0, rotateY = 0, rotateZ = 0;
        int alpha = 255;
        std::array<int, 3> addColor{0, 0, 0};
        std::array<int, 3> multiplyColor{255, 255, 255};
    };
    DrawTotals GetDrawTotals();
    bool IsTotalShow(bool messageWindow);
    int GetTotalAlpha();
    int GetTotalAddColorR() { return GetTotalAddColor(0); }
    int GetTotalAddColorG() { return GetTotalAddColor(1); }
    int GetTotalAddColorB() { return GetTotalAddColor(2); }
    int GetTotalMultiplyColorR() { return GetTotalMultiplyColor(0); }
    int GetTotalMultiplyColorG() { return GetTotalMultiplyColor(1); }
    int GetTotalMultiplyColorB() { return GetTotalMultiplyColor(2); }
    float GetTotalScaleX();
    float GetTotalScaleY();
    float GetTotalRotateX();
    float GetTotalRotateY();
    float GetTotalRotateZ();
    int GetAlphaClipperNumber();
    bool IsAlphaClipperInTree();
    int GetDisplayStateForView();

    // Links.
    int GetLinkedScrollValue(int number);
    float GetLinkedScrollRate(int number);
    bool GetCheckBoxLinkState();
    void SetCursorLinkPart(int number);
    void SetHScrollLink(int number);
    void SetVScrollLink(int number);
    void SetRateScrollLink(int number);
    void SetCheckBoxLink(int number);
    void SetAlpha(int alpha);
    void SetAlphaClipperNumber(int number);
    void SetZ(int z);

    // Kind.
    CGUIPartsView* MakePartsView();
    // These make widget kinds and are defined with them (parts/widgets/
    // gui_component_kind.cpp), for the layers above the core to call.
    // A code from 10 on is a sprite kind of the plain view's slot.
    void SetType(int code, int slot);
    CGUIButtonView* MakeButtonView();
    CGUICheckBoxView* MakeCheckBoxView();
    CGUIVScrollbarView* MakeVScrollbarView();
    CGUIHScrollbarView* MakeHScrollbarView();
    CGUITextBoxView* MakeTextBoxView();
    CGUIListBoxView* MakeListBoxView();
    CGUIComboBoxView* MakeComboBoxView();
    CGUIMultiTextBoxView* MakeMultiTextBoxView();
    CGUILayoutBoxView* MakeLayoutBoxView();
    CGUIRadioButtonBoxView* MakeRadioButtonBoxView();
    // The family by type code 0-9, for callers that hold a code; null for another.
    CGUIWidgetView* MakeWidgetView(int type);
    // Replaces the view by one of the caller's making, whose reference the part takes over.
    void SetView(CGUIView* view);
    CGUIPartsView* GetPartsView() const;
    CGUIWidgetView* GetWidgetView() const;

    // Per frame.
    void Update(int elapsed, bool fast, bool messageWindow);
    // The view gives its sprites their draw orders from the counter. A plain
    // part whose sprites and first draw order are unchanged only advances it.
    void AssignZ(int& counter);
    // Clears the model's and the view's change marks.
    void ClearChanges();
    // A plain part whose update would change nothing: no parent, children or
    // links, nothing marked changed. Its draw orders stand while its first
    // one does: GetDrawOrderCache gives the first and how many, or false.
    bool IsQuiet() const;
    // A plain part whose shown sprites move with time.
    bool IsTimed() const;
    bool GetDrawOrderCache(int& first, int& count) const
    {
        first = firstDrawOrder_;
        count = drawOrderCount_;
        return !drawOrderStale_;
    }
    // Starts loading what the per-frame walks read of the part some parts
    // ahead of use: the parts lie far apart in memory.
    void PrefetchModel() const
    {
        for (int line = 0; line < 4; ++line)
            __builtin_prefetch(reinterpret_cast<const char*>(this) + 64 * line);
    }
    // Starts loading the count and links that retiring the part rewrites.
    void PrefetchLinks() const
    {
        __builtin_prefetch(&references_, 1);
        __builtin_prefetch(&viewMaker_, 1);
    }
    // Starts loading what an update reads, in steps some parts apart: the
    // part itself (0), its view (1), the view's sprites (2), their engine
    // sprites (3).
    void PrefetchForUpdate(int step) const;
    // A plain part without parent and children: its update changes no
    // other part, and no other part's update reads it.
    bool IsPlainLeaf() const;
    void UpdateMotion(int step, bool fast);
    // Starts loading what a load rewrites, in steps some parts apart: the
    // part itself (0), its view (1), the view's sprites (2).
    void PrefetchForLoad(int step) const;

    bool AddCGMotion(const std::string& format, int firstIndex, int count, int beginTime, int endTime,
                     const std::string& curve);
    // Top-left, top-right, bottom-left, bottom-right of the slot's picture on the screen.
    void GetScreenCorners(int slot, float corners[4][2]);
    void CollectSpriteNumbers(int slot, std::vector<int>& out);

    bool Save(fileimage::CFileImageMaker& image) const;
    // A recycled part (Recycle) reads its model as a new part would.
    bool Load(fileimage::CFileImageAnalyser& image, bool dropLinks, bool recycled = false);

    // When the parent chain loops back to this part, cuts it as SetParent does.
    bool CutParentLoop();

    // A part of a state that a whole load replaced, after the sprite engine
    // dropped every sprite: made as a new part of that list would be, but for
    // its model and view, which its load (recycled) reads as new, forgetting
    // the view's sprite numbers.
    void Recycle(CGUIComponentList* list, IMakeGUIComponent* viewMaker);
    // Such a part as it is set aside: it forgets its list and the layer that
    // made it, both deleted with the layer, until Recycle gives it new ones.
    void LeaveList();
    // Such a part that no load took, about to be released: it lets go of
    // nothing outside itself (its sprite numbers, links and alpha clipper
    // use belong to the old state).
    void Discard();

    int fadeTime = 100;

private:
    // Calls f on this part and its ancestors from the outermost one down,
    // resolving each parent as GetParent does; a loop, never on the stack.
    template <class F>
    void ForChainFromRoot(F f);
    // A new view of a type 0-10: the plain parts view, or a widget kind
    // through the list's view factory (null without one).
    CGUIView* MakeView(int type);
    // The per-frame work of this part alone, without its children.
    void UpdateSelf(int elapsed, bool fast, bool messageWindow);
    void ShowCycle(const std::vector<int>& chain);
    void CursorLinkFadeStep(int elapsed, bool fast);
    int GetTotalAddColor(int component);
    int GetTotalMultiplyColor(int component);

    int number_;
    int references_ = 1;
    // Mirrors of the view, so that a quiet plain part is passed over each
    // frame without its view being read: its type, whether it changed since
    // its marks were last cleared, whether its sprites' draw orders must be
    // written again, and the draw orders written last.
    int viewType_ = -1;
    bool viewChanged_ = true;
    bool drawOrderStale_ = true;
    int firstDrawOrder_ = -1;
    int drawOrderCount_ = 0;
    // What the last update saw of the links (Recycle resets these to the
    // values here).
    bool messageWindowSeen_ = false;
    int hScrollSeen_ = 0;
    int vScrollSeen_ = 0;
    float rateSeen_ = 0.0f;
    bool checkSeen_ = false;
    CGUIComponent* cachedParent_ = nullptr;
    // Released by SetView, after its sinks and this observer are detached.
    RefPtr<CGUIView> view_;
    CGUIComponentList* list_;
    CGUIComponent* owner_;
    IMakeGUIComponent* viewMaker_;
    CGUIModel model_;
};

} // namespace partsengine
