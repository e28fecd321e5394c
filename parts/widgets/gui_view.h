#pragma once
#include <memory>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/core/events.h"
#include "parts/sprites/char_sprite_property.h"
#include "parts/sprites/part_sprites.h"

namespace partsengine {

class CGUIComponent;
class CPartsController;
class CSoundManager;

// View types.
enum ViewType {
    kButtonView = 0,
    kCheckBoxView = 1,
    kVScrollbarView = 2,
    kHScrollbarView = 3,
    kTextBoxView = 4,
    kListBoxView = 5,
    kComboBoxView = 6,
    kMultiTextBoxView = 7,
    kLayoutBoxView = 8,
    kRadioButtonBoxView = 9,
    kPartsView = 10,
};

// A part's kind: it observes its parts and relays their events to the part,
// brings its sprites up to date each frame and saves its own record.
class CGUIView : public CEventObserverBase, public IUpdateEvent {
public:
    explicit CGUIView(CGUIComponent* component) : component_(component) {}
    ~CGUIView() override = default;

    void AddRef() { ++references_; }
    void Release()
    {
        if (--references_ == 0)
            delete this;
    }

    virtual int GetType() const = 0;
    CGUIComponent* GetComponent() const { return component_; }
    void OnModelUpdate() override { dirty = true; }

    virtual void Update(int, bool, bool) {}
    virtual void AssignZ(int&) {}
    virtual void ClearChanges() { dirty = false; }
    virtual void CollectInputControllers(std::vector<CPartsController*>&) {}
    virtual void CollectSpriteNumbers(int, std::vector<int>&) {}
    virtual int GetDisplayState() const { return 1; }
    virtual void SetDisplayState(int) {}
    virtual bool HitTest(int, int, bool) { return false; }
    virtual int GetStateWidth(int) const { return 0; }
    virtual int GetStateHeight(int) const { return 0; }
    virtual bool CanRotate(int) const { return false; }
    virtual bool CanScale(int) const { return false; }
    virtual bool Save(fileimage::CFileImageMaker&) const { return true; }
    virtual bool Load(fileimage::CFileImageAnalyser&, bool) { return true; }

    bool dirty = true;

private:
    CGUIComponent* component_;
    int references_ = 1;
};

// The view of a plain part: four state sprites and the part's input controller.
class CGUIPartsView final : public CGUIView {
public:
    CGUIPartsView(CGUIComponent* component, CSoundManager* sounds);
    ~CGUIPartsView() override;

    int GetType() const override { return kPartsView; }
    void Update(int elapsed, bool fast, bool messageWindow) override;
    void AssignZ(int& counter) override { parts_.AssignZ(counter); }
    void ClearChanges() override;
    void CollectInputControllers(std::vector<CPartsController*>& out) override { out.push_back(controller_.get()); }
    void CollectSpriteNumbers(int slot, std::vector<int>& out) override;
    int GetDisplayState() const override { return state_; }
    void SetDisplayState(int state) override;
    bool HitTest(int x, int y, bool useState) override;
    int GetStateWidth(int slot) const override;
    int GetStateHeight(int slot) const override;
    bool CanRotate(int slot) const override;
    bool CanScale(int slot) const override;
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image, bool dropLinks) override;

    CLLParts& Parts() { return parts_; }
    CPartsController& Controller() { return *controller_; }
    // Back to a new view's state: normal look, a fresh input controller.
    void Reset();

    bool IsClickable() const { return button_; }
    bool IsPassCursor() const { return passThrough_; }
    bool IsDraggable() const { return draggable_; }
    bool IsReportClick() const { return reportClick_; }
    void SetClickable(bool on) { SetFlag(button_, on); }
    void SetPassCursor(bool on) { SetFlag(passThrough_, on); }
    void SetDraggable(bool on) { SetFlag(draggable_, on); }
    void SetReportClick(bool on) { SetFlag(reportClick_, on); }
    void SetAlphaHitTest(bool on) { SetFlag(alphaHitTest_, on); }
    bool IsAlphaHitTest() const { return alphaHitTest_; }
    // Slots outside 0-3 are ignored and read as false.
    void SetStateRestart(int state, bool on);
    bool IsStateRestart(int state) const { return state >= 0 && state < 4 && restartFlags_[state] == 1; }
    // Whether the point hits the picture of that state slot.
    bool HitTestState(int x, int y, int state);
    void SetStateSound(int state, int number);
    int GetStateSound(int state) const { return state >= 0 && state < 4 ? stateSounds_[state] : 0; }

    // State-slot helpers.
    std::string GetCGName(int state) { return parts_.GetCGSprite(state)->GetCGName(); }
    std::array<int, 8> GetRectangleDetectionPoints(int state)
    {
        return parts_.GetRectangleDetectionSprite(state)->points;
    }
    std::string GetCGDetectionName(int state) { return parts_.GetCGDetectionSprite(state)->name; }
    std::string GetFlatName(int state) { return parts_.GetFlatSprite(state)->name; }

private:
    void SetFlag(bool& flag, bool on)
    {
        if (flag != on)
            flag = on, dirty = true;
    }

    CLLParts parts_;
    std::unique_ptr<CPartsController> controller_;
    int state_ = 1;
    bool button_ = false;
    bool reportClick_ = true;
    bool passThrough_ = false;
    bool draggable_ = false;
    bool alphaHitTest_ = false;
    int stateSounds_[4] = {0, 0, 0, 0};
    int restartFlags_[4] = {0, 0, 0, 0};
};

// The values a widget's model keeps until the widgets are built.
struct CGUIWidgetModel {
    std::string cgName;
    std::string text;
    CCharSpriteProperty style;
    bool checked = false;
    std::vector<std::string> items;
    int selection = -1;
    int total = 0;
    int visible = 0;
    int position = 0;
    float ratio = 0.0f;
    std::vector<int> members;
};

// A widget view of types 0-9: keeps its model's values and saves them.
class CGUIWidgetView : public CGUIView {
public:
    using CGUIView::CGUIView;
    bool Save(fileimage::CFileImageMaker& image) const override;
    // While locked, model changes only note that a rebuild is due; unlocking rebuilds once.
    void OnModelUpdate() override;
    void LockUpdate() { locked_ = true; }
    void UnlockUpdate();
    bool IsUpdateLocked() const { return locked_; }
    bool Load(fileimage::CFileImageAnalyser& image, bool dropLinks) override;

    void SetTextStyle(const CCharSpriteProperty& style);
    void SetCGName(const std::string& name);
    void SetText(const std::string& text);
    // Check boxes: a change sends event 22.
    void SetChecked(bool checked);
    // Scroll bars: held to 0..max(total - visible, 0); the ratio follows.
    void SetRange(int total, int visible);
    void SetPosition(int position);
    void SetPositionRatio(float ratio);
    int GetValue() const { return model.position; }
    float GetRate() const { return model.ratio; }
    // List boxes: selects and sends event 23 with the requested index.
    void SetSelection(int index);
    void InsertItem(int index, const std::string& text);

    CGUIWidgetModel model;

private:
    void UpdateRatio();

    bool locked_ = false;
    bool rebuildDue_ = false;
};

#define PARTS_WIDGET_VIEW(Name, Type)                                                                                  \
    class Name final : public CGUIWidgetView {                                                                         \
    public:                                                                                                            \
        using CGUIWidgetView::CGUIWidgetView;                                                                          \
        int GetType() const override { return Type; }                                                                  \
    };
PARTS_WIDGET_VIEW(CGUIButtonView, kButtonView)
PARTS_WIDGET_VIEW(CGUICheckBoxView, kCheckBoxView)
PARTS_WIDGET_VIEW(CGUIVScrollbarView, kVScrollbarView)
PARTS_WIDGET_VIEW(CGUIHScrollbarView, kHScrollbarView)
PARTS_WIDGET_VIEW(CGUITextBoxView, kTextBoxView)
PARTS_WIDGET_VIEW(CGUIListBoxView, kListBoxView)
PARTS_WIDGET_VIEW(CGUIComboBoxView, kComboBoxView)
PARTS_WIDGET_VIEW(CGUIMultiTextBoxView, kMultiTextBoxView)
PARTS_WIDGET_VIEW(CGUILayoutBoxView, kLayoutBoxView)
PARTS_WIDGET_VIEW(CGUIRadioButtonBoxView, kRadioButtonBoxView)
#undef PARTS_WIDGET_VIEW

// A new view of a type 0-10 for the part; null for another type.
CGUIView* MakeGUIView(int type, CGUIComponent* component, CSoundManager* sounds);

// Cuts Shift-JIS text to at most n characters; n of 0 or less empties it.
void TruncateSjisString(std::string& text, int n);

} // namespace partsengine
