#pragma once
#include "parts/widgets/gui_scrollbar_view.h"

namespace partsengine {

// The vertical scroll bar: up and down buttons, the bar sliding along y.
// It keeps the cursor moves over its inner parts (event 2) to itself.
class CGUIVScrollbarView final : public CGUIScrollbarView {
public:
    static constexpr int kType = kVScrollbarView;

    explicit CGUIVScrollbarView(CGUIComponent* component);
    int GetType() const override { return kVScrollbarView; }
    CGUIVScrollbarModel& Model() { return static_cast<CGUIVScrollbarModel&>(model); }
    const CGUIVScrollbarModel& Model() const { return static_cast<const CGUIVScrollbarModel&>(model); }
};

} // namespace partsengine
