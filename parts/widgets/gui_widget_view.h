#pragma once
#include <memory>
#include <string>

#include "parts/core/events.h"
#include "parts/widgets/gui_view.h"
#include "parts/widgets/gui_widget_model.h"

namespace partsengine {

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

} // namespace partsengine
