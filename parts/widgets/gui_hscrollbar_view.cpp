/*
 * Builds the horizontal scroll bar by giving the shared scroll bar class its type and arrows.
 */
#include "parts/widgets/gui_hscrollbar_view.h"
#include "parts/widgets/gui_scrollbar_view.h"

namespace partsengine {

CGUIHScrollbarView::CGUIHScrollbarView(CGUIComponent* component)
    : CGUIScrollbarView(component, kHScrollbarView, false, CGUIPlainCG::kLeftArrow, CGUIPlainCG::kRightArrow)
{}

} // namespace partsengine
