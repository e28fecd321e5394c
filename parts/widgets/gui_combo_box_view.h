#pragma once
#include "parts/core/gui_widget_view.h"
#include "parts/widgets/gui_plain_cg.h"

namespace partsengine {

// The closed face of a drop-down choice: a box (inner part 1) showing one
// line of text (inner part 2) and a drop-down button with a down arrow
// (inner part 3, a button) at its right edge. It opens nothing itself: the
// cursor, clicks and presses on the box and the button reach the script
// under the combo box's number. While it has the focus its box is tinted.
//
// Its model's fields: width, height, listValueA and listValueB (the text's
// x and y insets), cgName (the box CG), text, style, scriptValue.
class CGUIComboBoxView final : public CGUIWidgetViewOf<CGUIComboBoxModel, kComboBoxView> {
public:
    explicit CGUIComboBoxView(CGUIComponent* component);

    CGUIComponent* Box() const { return InnerParts()[0]; }
    CGUIComponent* TextPart() const { return InnerParts()[1]; }
    CGUIComponent* DropButton() const { return InnerParts()[2]; }
    bool HasFocus() const;

    void Update(int elapsed, bool fast, bool messageWindow) override;
    int GetStateWidth(int) const override { return model.width; }
    int GetStateHeight(int) const override { return model.height; }
    int GetDisplayState() const override;
    bool HitTest(int x, int y, bool useState) override;
    int OnEvent(IEventSender* sender, const GUIEvent& event) override;
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image, bool dropLinks) override;

private:
    void Rebuild() override;
    void Layout(bool messageWindow);
    int InnerIndex(IEventSender* sender) const;

    int hover_[3] = {-1, -1, -1};
    // The drop-down button's normal, on and down pictures.
    CGUIPlainCG looks_[3] = {{200, 200, 200}, {200, 200, 200}, {200, 200, 200}};
};

} // namespace partsengine
