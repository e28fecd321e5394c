#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/core/events.h"
#include "parts/core/parts_controller.h"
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
    // The part's marks raised when the view changes and when its sprites'
    // draw orders must be written again; null for none.
    virtual void SetChangeSinks(bool* changed, bool*) { dirty.SetSink(changed); }
    // The sprite engine has dropped every sprite: the view's sprites forget
    // their numbers, which may soon name other sprites.
    virtual void ForgetEngineSprites() {}
    // Lets go of the sounds the view holds.
    virtual void DropHeldSounds() {}

    CChangeFlag dirty = true;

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
    void SetChangeSinks(bool* changed, bool* layoutChanged) override
    {
        CGUIView::SetChangeSinks(changed, layoutChanged);
        parts_.SetChangeSinks(changed, layoutChanged);
    }
    void CollectInputControllers(std::vector<CPartsController*>& out) override { out.push_back(&controller_); }
    void CollectSpriteNumbers(int slot, std::vector<int>& out) override;
    // The state shown: the one selected, after the holder's fallback, which
    // the part's state lock turns off.
    int GetDisplayState() const override;
    void SetDisplayState(int state) override;
    bool HitTest(int x, int y, bool useState) override;
    int GetStateWidth(int slot) const override;
    int GetStateHeight(int slot) const override;
    bool CanRotate(int slot) const override;
    bool CanScale(int slot) const override;
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image, bool dropLinks) override;

    void ForgetEngineSprites() override { parts_.ForgetEngineSprites(); }
    // The view, or the sprites it holds.
    void PrefetchForLoad(bool sprites) const
    {
        if (sprites) {
            parts_.PrefetchSprites();
            return;
        }
        for (std::size_t offset = 0; offset < sizeof(*this); offset += 64)
            __builtin_prefetch(reinterpret_cast<const char*>(this) + offset, 1);
    }
    void DropHeldSounds() override { parts_.DropHeldSounds(); }

    CLLParts& Parts() { return parts_; }
    CPartsController& Controller() { return controller_; }
    // Back to a new view's state, its objects kept: every engine sprite and
    // held sound let go before the view is read again (the sprites' numbers
    // only forgotten when the sprite engine has dropped them).
    void Reset(bool spritesDropped = false);

    // The state whose sprite shows when this one is selected.
    int ShownState(int state) const;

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

    // State-slot helpers: each first makes the slot's sprite the kind it
    // names. A slot outside 0-3 changes nothing and answers false or empty.
    std::string GetCGName(int state);
    // The CG's clip rectangle; a negative value leaves that one as it was.
    bool SetCGRect(int state, int x, int y, int width, int height);
    void AddTextHighlight(int state, int first, int count, int r, int g, int b);
    // Unchanged: true; a CG that does not load: false.
    bool SetHGaugeCGName(int state, const std::string& name);
    bool SetVGaugeCGName(int state, const std::string& name);
    std::string GetHGaugeCGName(int state);
    std::string GetVGaugeCGName(int state);
    // A CG per glyph, named by the format; rebuilt unless nothing changed.
    bool SetNumeralCGName(int state, const std::string& format);
    std::string GetNumeralCGName(int state);
    // The numeral's clip rectangle, all four as given.
    bool SetNumeralRect(int state, int x, int y, int width, int height);
    std::array<int, 8> GetRectangleDetectionPoints(int state);
    std::string GetCGDetectionName(int state);
    std::string GetFlatName(int state);
    // An animation without data stands on its end; without one, it does not.
    bool IsFlatAtEnd(int state);
    // False without an animation; with one, there is no frame to seek in until its data is read.
    bool SetFlatFrame(int state, int frame);
    std::string GetFlatInfoText(int state);
    // Construction steps 7 (text blended) and 8 (text copied) with a copy of the style.
    bool AddBlendTextProcess(int state, const CCharSpriteProperty& style, int x, int y, const std::string& text,
                             int charSpace, int lineSpace);
    bool AddCopyTextProcess(int state, const CCharSpriteProperty& style, int x, int y, const std::string& text,
                            int charSpace, int lineSpace);

private:
    void SetFlag(bool& flag, bool on)
    {
        if (flag != on)
            flag = on, dirty = true;
    }
    // The flags and numbers after the holder's record.
    template <class Reader>
    bool ReadTail(Reader& image);

    CLLParts parts_;
    CPartsController controller_;
    int state_ = 1;
    bool button_ = false;
    bool reportClick_ = true;
    bool passThrough_ = false;
    bool draggable_ = false;
    bool alphaHitTest_ = false;
    int stateSounds_[4] = {0, 0, 0, 0};
    int restartFlags_[4] = {0, 0, 0, 0};
};

// The values a widget's model keeps until the widgets are built: one layout
// for every widget type, so that every widget's record has the same form,
// each type reading the fields it has. The models of the types below add the
// operations in which they differ.
struct CGUIWidgetModel {
    CGUIWidgetModel() = default;
    CGUIWidgetModel(const CGUIWidgetModel&) = default;
    CGUIWidgetModel& operator=(const CGUIWidgetModel&) = default;
    virtual ~CGUIWidgetModel() = default;

    // Defaults of a fresh widget of the type.
    static CGUIWidgetModel ForType(int type);

    // Stores a changed value and tells the observer (notify) or only stores it.
    template <class T>
    void Set(T& field, const T& value, bool notify = true)
    {
        if (field == value)
            return;
        field = value;
        if (notify)
            Notify();
    }
    void Notify() const
    {
        if (observer)
            observer->OnModelUpdate();
    }
    // Both together; the inner height (height less the margin) follows.
    void SetSize(int width, int height);
    void SetText(const std::string& text) { Set(this->text, text); }
    // Text boxes: the text and its limit in Shift-JIS characters.
    void SetLimitedText(const std::string& text);
    void SetMaxLength(int length);
    // Scroll bars and the list box's own bar: the position is held to
    // 0..max(total - visible, 0); the ratio follows (1 for a zero range).
    void SetRange(int total, int visible);
    void SetPosition(int position);
    void SetPositionRatio(float ratio);

    int width = 0;
    int height = 0;
    bool draggable = false;
    bool enabled = true; // buttons: the script calls it the spare flag
    bool pixelDetection = false;
    std::array<int, 3> color{200, 200, 200};
    CCharSpriteProperty style;
    int cursorSound = 0;
    int clickSound = 0;
    std::string cgName;                 // combo boxes: the first name
    std::vector<std::string> partNames; // derived from cgName
    std::string text;                   // combo boxes: the second name
    int textAlign = 5;
    int charSpacing = 0;
    int lineSpacing = 0;
    bool showLabel = false;
    bool checked = false;
    // Scroll bars, and the list box's own bar.
    int x = 0;
    int y = 0;
    int buttonLength1 = 24;
    int buttonLength2 = 24;
    int total = 100;
    int visible = 1;
    int position = 0;
    float ratio = 0.0f;
    int step = 1;
    // Text boxes.
    int margin = 6;
    int innerHeight = 0;
    int maxLength = 2000;
    bool readOnly = false;
    int scriptValue = 0;
    int scriptValue2 = 0;
    // List and combo boxes.
    int itemHeight = 16;
    int listValueA = 8;
    int listValueB = 2;
    int scrollPos = 0;
    std::vector<std::string> items;
    int selection = -1;
    int cursorIndex = -1;
    // Layout boxes.
    int layoutMode = 1;
    bool wrap = false;
    int lengthLimit = 200;
    int layoutOrigin = 1;
    std::array<int, 4> margins{};
    // Radio-button boxes.
    std::vector<int> members;

    // The view; not saved.
    IUpdateEvent* observer = nullptr;

protected:
    // Stores the base name and derives the part names by appending each suffix.
    void SetCGNameWithSuffixes(const std::string& name, std::initializer_list<const char*> suffixes);
};

class CGUIButtonModel final : public CGUIWidgetModel {
public:
    void SetTextStyle(const CCharSpriteProperty& s) { Set(style, s); }
    // Normal, on, down and disabled pictures.
    void SetCGName(const std::string& name);
};

class CGUICheckBoxModel final : public CGUIWidgetModel {
public:
    void SetTextStyle(const CCharSpriteProperty& s) { Set(style, s); }
    // Normal, on and down pictures, unchecked and checked.
    void SetCGName(const std::string& name);
};

class CGUIVScrollbarModel final : public CGUIWidgetModel {
public:
    // Up and down buttons, bar and background.
    void SetCGName(const std::string& name);
};

class CGUIHScrollbarModel final : public CGUIWidgetModel {
public:
    // Left and right buttons, bar and background.
    void SetCGName(const std::string& name);
};

class CGUITextBoxModel final : public CGUIWidgetModel {
public:
    // The inner height, which the text is drawn in, follows.
    void SetTextStyle(const CCharSpriteProperty& s);
};

class CGUIListBoxModel final : public CGUIWidgetModel {
public:
    void SetTextStyle(const CCharSpriteProperty& s) { Set(style, s); }
    // Before the index held to 0..count; the selection stays.
    void InsertItem(int index, const std::string& text);
    // Out of range: nothing.
    void SetItemText(int index, const std::string& text);
    // Out of range: nothing; else the item before it is selected.
    void RemoveItem(int index);
    // min(index, count - 1), -1 when negative.
    void Select(int index);
};

class CGUIComboBoxModel final : public CGUIWidgetModel {
public:
    void SetTextStyle(const CCharSpriteProperty& s) { Set(style, s); }
};

class CGUIMultiTextBoxModel final : public CGUIWidgetModel {
public:
    void SetTextStyle(const CCharSpriteProperty& s) { Set(style, s); }
    // The horizontal and vertical scroll bars' base names and the background.
    void SetCGName(const std::string& name);
};

class CGUILayoutBoxModel final : public CGUIWidgetModel {};

class CGUIRadioButtonBoxModel final : public CGUIWidgetModel {
public:
    // The first occurrence; the observer is told only when one went.
    void RemoveMember(int number);
};

// A widget view of types 0-9: keeps its model's values and saves them.
class CGUIWidgetView : public CGUIView {
public:
    // The model is the type's own.
    CGUIWidgetView(CGUIComponent* component, int type);
    ~CGUIWidgetView() override;
    bool Save(fileimage::CFileImageMaker& image) const override;
    // While locked, model changes only note that a rebuild is due; unlocking rebuilds once.
    void OnModelUpdate() override;
    void LockUpdate() { locked_ = true; }
    void UnlockUpdate();
    bool IsUpdateLocked() const { return locked_; }
    bool Load(fileimage::CFileImageAnalyser& image, bool dropLinks) override;

    int GetValue() const { return model.position; }
    float GetRate() const { return model.ratio; }
    // Check boxes: CGUICheckBoxView::SetChecked; a widget without a checked state ignores it.
    virtual void SetChecked(bool) {}
    // List boxes: CGUIListBoxModel::InsertItem; a widget without items ignores it.
    virtual void InsertItem(int, const std::string&) {}

private:
    // Before the reference to it, which is bound after it.
    std::unique_ptr<CGUIWidgetModel> model_;

public:
    // The values every type shares; each type's view reaches its own model's operations through Model().
    CGUIWidgetModel& model;

protected:
    // Brings the view up to its model.
    virtual void Rebuild() { dirty = true; }

private:
    bool locked_ = false;
    bool rebuildDue_ = false;
};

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

#define PARTS_WIDGET_VIEW(Name, ModelName, Type)                                                                       \
    class Name final : public CGUIWidgetViewOf<ModelName, Type> {                                                      \
    public:                                                                                                            \
        using CGUIWidgetViewOf::CGUIWidgetViewOf;                                                                      \
    };
PARTS_WIDGET_VIEW(CGUIButtonView, CGUIButtonModel, kButtonView)
PARTS_WIDGET_VIEW(CGUIVScrollbarView, CGUIVScrollbarModel, kVScrollbarView)
PARTS_WIDGET_VIEW(CGUIHScrollbarView, CGUIHScrollbarModel, kHScrollbarView)
PARTS_WIDGET_VIEW(CGUITextBoxView, CGUITextBoxModel, kTextBoxView)
PARTS_WIDGET_VIEW(CGUIComboBoxView, CGUIComboBoxModel, kComboBoxView)
PARTS_WIDGET_VIEW(CGUIMultiTextBoxView, CGUIMultiTextBoxModel, kMultiTextBoxView)
PARTS_WIDGET_VIEW(CGUILayoutBoxView, CGUILayoutBoxModel, kLayoutBoxView)
#undef PARTS_WIDGET_VIEW

class CGUICheckBoxView final : public CGUIWidgetViewOf<CGUICheckBoxModel, kCheckBoxView> {
public:
    explicit CGUICheckBoxView(CGUIComponent* component);
    // A change is sent as event 22 to the listeners, then to the observers
    // unless a listener has set the old state back.
    void SetChecked(bool checked) override;
    // Told of every change before the observers; null or a listener already there: nothing.
    void AddListener(IEventObserver* listener) { listeners_.AddObserver(listener); }
    void RemoveListener(IEventObserver* listener) { listeners_.RemoveObserver(listener); }
    bool HasListener(IEventObserver* listener) const;

private:
    CEventSubject listeners_;
    bool telling_ = false;
};

class CGUIListBoxView final : public CGUIWidgetViewOf<CGUIListBoxModel, kListBoxView> {
public:
    using CGUIWidgetViewOf::CGUIWidgetViewOf;
    void InsertItem(int index, const std::string& text) override { Model().InsertItem(index, text); }
    // Selects and sends event 23 with the index as requested.
    void SetSelection(int index);
};

// Keeps at most one of its member check boxes checked, as their listener.
class CGUIRadioButtonBoxView final : public CGUIWidgetViewOf<CGUIRadioButtonBoxModel, kRadioButtonBoxView> {
public:
    using CGUIWidgetViewOf::CGUIWidgetViewOf;
    // No member keeps listening to a box that is gone.
    ~CGUIRadioButtonBoxView() override;
    // Only a member's event 22 is taken; the box passes nothing on.
    int OnEvent(IEventSender* sender, const GUIEvent& event) override;
    bool Load(fileimage::CFileImageAnalyser& image, bool dropLinks) override;

    // A check box part of the same list other than the box itself, moved to
    // the end of the members; unchecked when a member is checked already.
    void AddMember(int number);
    // Every member that exists stops reporting to the box; the list empties.
    void ClearMembers();
    // Also the member's part, which stops reporting to the box.
    void RemoveMember(int number);
    bool AnyMemberChecked();
    // Listens to the members that are check boxes, remaking no part.
    void ListenToCheckBoxMembers();

protected:
    // Listens to every member that exists.
    void Rebuild() override;

private:
    void OnMemberChecked(IEventSender* sender);
    // The part of that number in the box's list, not the box's own; null for none.
    CGUIComponent* MemberPart(int number) const;
    // That part's view when it is a check box, remaking nothing.
    CGUICheckBoxView* ExistingCheckBox(int number) const;
    // The member's part made a check box; null for no such part, the box's
    // own part, or a radio-button box at work (which must not be replaced
    // under its own call).
    CGUICheckBoxView* MemberCheckBox(int number);

    bool ready_ = true;
    int working_ = 0;
};

// A new view of a type 0-10 for the part; null for another type.
CGUIView* MakeGUIView(int type, CGUIComponent* component, CSoundManager* sounds);

// Cuts Shift-JIS text to at most n characters; n of 0 or less empties it.
void TruncateSjisString(std::string& text, int n);

} // namespace partsengine
