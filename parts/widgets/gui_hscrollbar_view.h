#pragma once
#include "parts/widgets/gui_scrollbar_view.h"

namespace partsengine {

// The horizontal scroll bar: left and right buttons, the bar sliding along x.
// It passes on the cursor moves over its inner parts (event 2).
class CGUIHScrollbarView final : public CGUIScrollbarView {
public:
    static constexpr int kType = kHScrollbarView;

    explicit CGUIHScrollbarView(CGUIComponent* component);
    int GetType() const override { return kHScrollbarView; }
    CGUIHScrollbarModel& Model() { return static_cast<CGUIHScrollbarModel&>(model); }
    const CGUIHScrollbarModel& Model() const { return static_cast<const CGUIHScrollbarModel&>(model); }
};

} // namespace partsengine
