/*
 * Decides which kind of view a part has. The Make functions keep a view that already has the
 * wanted type and otherwise build one and hand it to SetView, which switches the view, its
 * mirrored type and its change sinks together. The Get functions cast only after checking the
 * type, and give null for the wrong kind.
 */
#include "parts/core/gui_component.h"

#include "parts/core/component_list.h"
#include "parts/widgets/gui_parts_view.h"
#include "parts/widgets/gui_radio_button_box_view.h"
#include "parts/widgets/gui_view.h"
#include "parts/widgets/gui_widget_view.h"

namespace partsengine {

void CGUIComponent::SetView(CGUIView* view)
{
    // The old view holds pointers to two flags inside this part, so it is detached before its
    // reference is dropped: another holder could keep it alive and have it write through them.
    if (view_) {
        view_->SetChangeSinks(nullptr, nullptr);
        view_->RemoveObserver(this);
    }
    view_.Reset(view);
    viewType_ = view_ ? view_->GetType() : -1;
    viewChanged_ = drawOrderStale_ = true;
    if (view_) {
        view_->AddObserver(this);
        view_->SetChangeSinks(&viewChanged_, &drawOrderStale_);
    }
}

CGUIPartsView* CGUIComponent::MakePartsView()
{
    if (GetViewType() != kPartsView)
        SetView(MakeGUIView(kPartsView, this, list_ ? list_->GetServices() : nullptr));
    return static_cast<CGUIPartsView*>(view_.Get());
}

CGUIWidgetView* CGUIComponent::MakeWidgetView(int type)
{
    if (type < kButtonView || type > kRadioButtonBoxView)
        return nullptr;
    // Asking again for the current type keeps the view and whatever state it holds.
    if (GetViewType() != type)
        SetView(MakeGUIView(type, this, nullptr));
    return static_cast<CGUIWidgetView*>(view_.Get());
}

#define PARTS_MAKE_VIEW(Name, Type)                                                                                    \
    CGUI##Name* CGUIComponent::Make##Name() { return static_cast<CGUI##Name*>(MakeWidgetView(Type)); }
PARTS_MAKE_VIEW(ButtonView, kButtonView)
PARTS_MAKE_VIEW(CheckBoxView, kCheckBoxView)
PARTS_MAKE_VIEW(VScrollbarView, kVScrollbarView)
PARTS_MAKE_VIEW(HScrollbarView, kHScrollbarView)
PARTS_MAKE_VIEW(TextBoxView, kTextBoxView)
PARTS_MAKE_VIEW(ListBoxView, kListBoxView)
PARTS_MAKE_VIEW(ComboBoxView, kComboBoxView)
PARTS_MAKE_VIEW(MultiTextBoxView, kMultiTextBoxView)
PARTS_MAKE_VIEW(LayoutBoxView, kLayoutBoxView)
PARTS_MAKE_VIEW(RadioButtonBoxView, kRadioButtonBoxView)
#undef PARTS_MAKE_VIEW

CGUIPartsView* CGUIComponent::GetPartsView() const
{
    return GetViewType() == kPartsView ? static_cast<CGUIPartsView*>(view_.Get()) : nullptr;
}

CGUIWidgetView* CGUIComponent::GetWidgetView() const
{
    const int type = GetViewType();
    return type >= kButtonView && type <= kRadioButtonBoxView ? static_cast<CGUIWidgetView*>(view_.Get()) : nullptr;
}

void CGUIComponent::SetType(int code, int slot)
{
    if (code < 0)
        return;
    // Code 3, say, picks a widget kind and ignores the slot; code 12 makes the view plain and sets
    // that sprite type on the slot.
    if (code < kPartsView) {
        MakeWidgetView(code);
        return;
    }
    MakePartsView()->Parts().SetSpriteType(code, slot);
}

} // namespace partsengine
