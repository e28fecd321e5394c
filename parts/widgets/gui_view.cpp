/*
 * Creates the view object that matches a view type number, handing the part to its constructor.
 */
#include "parts/widgets/gui_view.h"

#include "parts/widgets/gui_parts_view.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_radio_button_box_view.h"
#include "parts/widgets/gui_widget_view.h"

namespace partsengine {

// The new view starts with one reference, which passes to the caller and is given up through
// Release. The services go to the plain parts view alone. An unknown type gives null, so a type
// number read from data needs a check on the result.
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

} // namespace partsengine
