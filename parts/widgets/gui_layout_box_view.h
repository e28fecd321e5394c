#pragma once
#include <vector>

#include "parts/core/gui_widget_view.h"

namespace partsengine {

// A layout box: each frame it places its part's children in columns or
// rows and reports the area they take as its size.
class CGUILayoutBoxView final : public CGUIWidgetViewOf<CGUILayoutBoxModel, kLayoutBoxView> {
public:
    using CGUIWidgetViewOf::CGUIWidgetViewOf;

    void Update(int elapsed, bool fast, bool messageWindow) override;
    int GetStateWidth(int) const override;
    int GetStateHeight(int) const override;
    int OnEvent(IEventSender*, const GUIEvent&) override { return 0; }
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image, bool dropLinks) override;

    // Places the children by the mode (columns or rows).
    void Arrange();

private:
    // The model changes nothing at once: the children are placed every frame.
    void Rebuild() override {}
    std::vector<CGUIComponent*> Children() const;
    // The size the children take by the mode, before rounding up.
    void Size(double& width, double& height) const;
};

} // namespace partsengine
