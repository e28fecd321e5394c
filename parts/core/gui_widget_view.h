#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "parts/core/events.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_model.h"

namespace partsengine {

class CGUIModel;

// A widget view of types 0-9: keeps its model's values and saves them.
class CGUIWidgetView : public CGUIView {
public:
    // The model is the type's own.
    CGUIWidgetView(CGUIComponent* component, int type);
    ~CGUIWidgetView() override;
    bool Save(fileimage::CFileImageMaker& image) const override;
    // While locked, model changes only note that a rebuild is due; unlocking rebuilds once.
    void OnModelUpdate() override;
    void LockUpdate() { locked_ = true, rebuildDue_ = false; }
    void UnlockUpdate();
    void BeginUpdate() { LockUpdate(); }
    void EndUpdate() { UnlockUpdate(); }

    // Brings the inner parts up to the outer part, updates them and, at
    // the first frame, tells the observers (event 0).
    void Update(int elapsed, bool fast, bool messageWindow) override;
    void AssignZ(int& counter) override;
    void ClearChanges() override;
    void CollectInputControllers(std::vector<CPartsController*>& out) override;
    void CollectAllInputControllers(std::vector<CPartsController*>& out) override;
    // The focus inner part's.
    CPartsController* GetFocusController() override;
    // Whatever the state asked, the sprites of states 1-3 of every inner
    // part (an inner widget's own inner parts once), in inner part order:
    // a widget shows only through them.
    void CollectSpriteNumbers(int state, std::vector<int>& out) override;
    void ForgetEngineSprites() override;
    void DropHeldSounds() override;
    // The outer part's total position moved by its origin mode for the size of state 1.
    float GetLeft(int state);
    float GetTop(int state);
    // Events the view swallows; the others go on to the outer part.
    int OnEvent(IEventSender* sender, const GUIEvent& event) override;
    const std::vector<CGUIComponent*>& InnerParts() const { return inner_; }
    bool IsUpdateLocked() const { return locked_; }
    bool Load(fileimage::CFileImageAnalyser& image, bool dropLinks) override;

    int GetValue() const { return model.position; }
    float GetRate() const { return model.ratio; }
    // Check boxes: CGUICheckBoxView::SetChecked; a widget without a checked state ignores it.
    virtual void SetChecked(bool) {}
    // List boxes: CGUIListBoxModel::InsertItem; a widget without items ignores it.
    virtual void InsertItem(int, const std::string&) {}
    // The layer's list has read every part of a load: a widget that listens
    // to other parts of the list (a radio-button box's members) finds them now.
    virtual void AfterListLoad() {}

private:
    // Before the reference to it, which is bound after it.
    std::unique_ptr<CGUIWidgetModel> model_;

public:
    // The values every type shares; each type's view reaches its own model's operations through Model().
    CGUIWidgetModel& model;

protected:
    // Brings the view up to its model.
    virtual void Rebuild() { dirty = true; }
    // A new inner part, numbered after the others, owned by the outer part
    // and heard by this view.
    CGUIComponent* AddInnerPart();
    // The inner part takes the outer part's place and look (shown, position,
    // alpha, colours, draw settings).
    void SyncInnerPart(CGUIComponent* inner, bool messageWindow, bool takeFastMultiplier = true);
    // What the inner parts take of the outer part in a frame, worked out
    // once for all of them: each walk up the outer part's chain costs.
    struct OuterLook {
        bool shown = false;
        float x = 0.0f, y = 0.0f; // total position, before the origin mode
        int alphaClipper = 0;
        int alpha = 255; // held to 0..255
        int addColor[3] = {0, 0, 0};
        int multiplyColor[3] = {255, 255, 255};
    };
    OuterLook LookOfOuter(bool messageWindow);
    // The inner part shown as the look says, at (x, y); each value it takes
    // marks it changed only when it differs.
    void TakeLook(CGUIComponent* inner, const OuterLook& look, float x, float y, bool takeFastMultiplier = true);
    // The outer part's totals into the look, and the look onto an inner part's model.
    void FillLook(OuterLook& look);
    void ApplyLook(CGUIModel& m, const OuterLook& look, bool takeMultiplyColor, bool takeFastMultiplier);
    // The look alone: draw settings, alpha and colours (the multiplicative
    // ones unless told not to); show flag and place are the caller's.
    void TakeOuterLook(CGUIComponent* inner, bool takeMultiplyColor = true, bool takeFastMultiplier = true);
    // Each marks the inner part changed only when the value does.
    static void ShowInnerPart(CGUIComponent* inner, bool shown);
    static void PlaceInnerPart(CGUIComponent* inner, float x, float y);
    // Shows or hides the inner part; shown, it stands at (x, y) with the outer part's look.
    void SyncInnerPartAt(CGUIComponent* inner, bool shown, float x, float y);
    // The inner part the widget's keyboard focus goes to: the first, unless the kind says otherwise.
    virtual CGUIComponent* FocusInnerPart() const { return inner_.empty() ? nullptr : inner_.front(); }
    // A widget's own additions after each inner part is brought up.
    virtual void AfterSync(CGUIComponent*) {}
    // Event 0 at the first frame only.
    void SendFirstUpdateEvent();
    // Whether the view passes the event of an inner part on.
    virtual bool Passes(int slot) const { return slot >= kCursorEnter && slot <= kFocusLose; }
    // The whole widget's cursor events from its inner parts': enter (1) when
    // the cursor comes over any (over), hover (6) with their summed hover
    // time while it stays, leave (3) once it has left them all.
    void ReportHover(bool over, long long innerTime);
    // An inner part's hover time (event 6) kept, or on its leaving (3) added to the sum.
    void NoteInnerHover(int& time, const GUIEvent& event);
    // An inner part the cursor is no longer over: its time joins the sum.
    void ForgetInnerHover(int& time);
    // Adds the hover times of the inner parts the cursor is over (-1: not over).
    static void SumHover(std::span<const int> times, bool& over, long long& time);
    // Focus gain (18) or loss (19); answers whether the focus changed.
    bool ReportFocus(bool focused);

    // The time summed over inner parts that no longer hover; -1 when the
    // cursor is over none.
    int hoverSum_ = -1;
    bool focused_ = false;

private:
    bool locked_ = false;
    bool rebuildDue_ = false;
    bool firstUpdateDone_ = false;
    std::vector<CGUIComponent*> inner_;
};

// Where a widget dragged by one of its inner parts goes: its own position
// at the drag's start moved as far as the cursor, since the inner part may
// sit apart from it (beside it, or shifted by the origin mode or a parent).
struct CDragOrigin {
    void Begin(const CGUIModel& outer);
    // Event 8's start and current cursor; the outer part is marked dirty on a change.
    void Step(CGUIModel& outer, const GUIEvent& step);
    float x = 0, y = 0;
    bool begun = false;
};

// A wide sum held to int: sizes and times from scripts and records may be any int.
inline int Held(long long v) { return int(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }

// The x (y) offset an origin mode 1-9 gives a picture of that width (height).
int OriginOffsetX(int mode, int width);
int OriginOffsetY(int mode, int height);
// Whether an input controller of the part's view holds the keyboard focus.
bool PartHasFocus(const CGUIComponent* part);

// The view of one widget type with that type's model.
template <class ModelType, int Type>
class CGUIWidgetViewOf : public CGUIWidgetView {
public:
    static constexpr int kType = Type;

    explicit CGUIWidgetViewOf(CGUIComponent* component) : CGUIWidgetView(component, Type) {}
    int GetType() const override { return Type; }
    ModelType& Model() { return static_cast<ModelType&>(model); }
    const ModelType& Model() const { return static_cast<const ModelType&>(model); }
};

} // namespace partsengine
