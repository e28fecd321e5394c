// A part's kind among the widgets: the view factory and the part's
// operations that make a widget view.
#include "parts/widgets/gui_component_kind.h"

#include "parts/core/component_list.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_check_box_view.h"
#include "parts/widgets/gui_combo_box_view.h"
#include "parts/widgets/gui_hscrollbar_view.h"
#include "parts/widgets/gui_layout_box_view.h"
#include "parts/widgets/gui_list_box_view.h"
#include "parts/widgets/gui_multi_text_box_view.h"
#include "parts/widgets/gui_radio_button_box_view.h"
#include "parts/widgets/gui_text_box_view.h"
#include "parts/widgets/gui_vscrollbar_view.h"

namespace partsengine {

// Creates a new view on every call and hands it to the caller. The services argument reaches only
// the plain parts view; the widget views are built from the part alone.
CGUIView* MakeGUIView(int type, CGUIComponent* component, const PartsServices* services)
{
    switch (type) {
    case kButtonView: return new CGUIButtonView(component);
    case kCheckBoxView: return new CGUICheckBoxView(component);
    case kVScrollbarView: return new CGUIVScrollbarView(component);
    case kHScrollbarView: return new CGUIHScrollbarView(component);
    case kTextBoxView: return new CGUITextBoxView(component);
    case kListBoxView: return new CGUIListBoxView(component);
    case kComboBoxView: return new CGUIComboBoxView(component);
    case kMultiTextBoxView: return new CGUIMultiTextBoxView(component);
    case kLayoutBoxView: return new CGUILayoutBoxView(component);
    case kRadioButtonBoxView: return new CGUIRadioButtonBoxView(component);
    case kPartsView: return new CGUIPartsView(component, services);
    default: return nullptr;
    }
}

// Gives the part a widget view of the wanted type and returns it. A view that already has that
// type is kept with its model, so repeated calls don't reset it; another type is replaced through
// SetView.
CGUIWidgetView* CGUIComponent::MakeWidgetView(int type)
{
    // The plain parts view lies outside this range, so the null services passed below never reach
    // it.
    if (type < kButtonView || type > kRadioButtonBoxView)
        return nullptr;
    if (GetViewType() != type)
        SetView(MakeGUIView(type, this, nullptr));
    // The cast holds because the view is now of the checked widget type.
    return static_cast<CGUIWidgetView*>(GetView());
}

// Each maker's name and type constant must belong together, since the static_cast to the concrete
// view class isn't checked at run time.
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

void CGUIComponent::SetType(int code, int slot)
{
    // A negative code leaves the present view as it is.
    if (code < 0)
        return;
    if (code < kPartsView) {
        MakeWidgetView(code);
        return;
    }
    // The code is passed on unchanged, not counted from kPartsView, and applies to the given slot
    // alone.
    MakePartsView()->Parts().SetSpriteType(code, slot);
}

} // namespace partsengine
