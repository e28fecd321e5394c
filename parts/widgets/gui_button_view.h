#pragma once
#include <string>

#include "parts/core/gui_widget_view.h"

namespace partsengine {

class CGUIPartsView;
class IAddConstructionPartsProcess;

// Text size as the sprite engine measures it in a style: the widest line
// less one character spacing, the lines' height less one line spacing.
void MeasureWidgetText(const std::string& text, const CCharSpriteProperty& style, int charSpace, int lineSpace,
                       int& width, int& height);
// Where a text of that size sits in an area by the alignment 1-9, inside a
// three-pixel margin; (0, 0) for another alignment.
void PlaceWidgetText(int alignment, int areaWidth, int areaHeight, int textWidth, int textHeight, int& x, int& y);

// A button: one inner part that acts as a plain button and shows a CG or a
// plain look per state with the label over it.
class CGUIButtonView final : public CGUIWidgetViewOf<CGUIButtonModel, kButtonView> {
public:
    explicit CGUIButtonView(CGUIComponent* component);

    int GetStateWidth(int) const override { return width_; }
    int GetStateHeight(int) const override { return height_; }
    int GetDisplayState() const override { return hover_ ? 2 : 1; }
    bool HitTest(int x, int y, bool useState) override;
    int OnEvent(IEventSender* sender, const GUIEvent& event) override;
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image, bool dropLinks) override;

    // Looks that replace the plain look of states 1-3 and the disabled one;
    // not owned, null for the plain look. Set by widgets built of buttons.
    IAddConstructionPartsProcess* looks[4] = {nullptr, nullptr, nullptr, nullptr};

private:
    void Rebuild() override;
    void AfterSync(CGUIComponent* inner) override;
    bool Passes(int slot) const override { return slot >= kCursorEnter && slot <= kFocusLose; }
    CGUIPartsView* Inner();
    // The state's picture: its CG when there is one, else the look.
    void BuildState(int state, const std::string& cgName, IAddConstructionPartsProcess* look, bool textShift);
    void BuildCGLook(int state, const std::string& cgName);
    void BuildPlainLook(int state, IAddConstructionPartsProcess* look, int width, int height, bool textShift);
    void AddText(int state, int areaWidth, int areaHeight, int shift);

    int width_ = 0;
    int height_ = 0;
    bool hover_ = false;
    CDragOrigin drag_;
};

} // namespace partsengine
