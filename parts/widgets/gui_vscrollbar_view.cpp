/*
 * Supplies only the vertical type and the up and down arrows to the shared scrollbar constructor.
 */
#include "parts/widgets/gui_vscrollbar_view.h"
#include "parts/widgets/gui_scrollbar_view.h"

namespace partsengine {

CGUIVScrollbarView::CGUIVScrollbarView(CGUIComponent* component)
    : CGUIScrollbarView(component, kVScrollbarView, true, CGUIPlainCG::kUpArrow, CGUIPlainCG::kDownArrow)
{}

} // namespace partsengine
