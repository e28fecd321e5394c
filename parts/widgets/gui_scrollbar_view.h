// The widget header includes this one at its end: this one includes it
// first and is guarded only after, so either may be included first.
#include "parts/core/gui_widget_view.h"
#ifndef PARTS_WIDGETS_GUI_SCROLLBAR_VIEW_H
#define PARTS_WIDGETS_GUI_SCROLLBAR_VIEW_H
#include "parts/widgets/gui_plain_cg.h"

namespace partsengine {

// A scroll bar along one axis: two arrow buttons (inner parts 1 and 2), the
// sliding bar (3) and the track under it (4). The arrows step the position,
// the bar drags it, a click into the track centres the bar on the cursor and
// drags from there; every change of the value goes to the script as event 20
// (position, range). The horizontal and the vertical bar differ only in axis.
class CGUIScrollbarView : public CGUIWidgetView {
public:
    // The arrows' plain looks draw the two glyphs (left and right, or up and down).
    CGUIScrollbarView(CGUIComponent* component, int type, bool vertical, CGUIPlainCG::Glyph firstArrow,
                      CGUIPlainCG::Glyph secondArrow);

    void Update(int elapsed, bool fast, bool messageWindow) override;
    // Track, first button, second button, bar: the bar draws above the track and is hit first.
    void AssignZ(int& counter) override;
    void CollectInputControllers(std::vector<CPartsController*>& out) override;
    // Along the axis at least the two buttons and the bar.
    int GetStateWidth(int) const override;
    int GetStateHeight(int) const override;
    // 2 once an inner part was hovered for a millisecond or more, else 1.
    int GetDisplayState() const override;
    // The track, then the buttons; the bar lies on the track.
    bool HitTest(int x, int y, bool useState) override;
    int OnEvent(IEventSender* sender, const GUIEvent& event) override;
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image, bool dropLinks) override;

    // Whether an inner part holds the keyboard focus; focusing the bar focuses its track.
    bool HasFocus() const;
    void SetFocus();
    // max(total - visible, 0).
    int GetRange() const;
    // The bar's length along the track, as the last rebuild made it.
    int GetBarLength() const { return barLength_; }
    bool IsVertical() const { return vertical_; }

    CGUIComponent* FirstButton() const { return InnerParts()[0]; }
    CGUIComponent* SecondButton() const { return InnerParts()[1]; }
    CGUIComponent* Bar() const { return InnerParts()[2]; }
    CGUIComponent* Track() const { return InnerParts()[3]; }

private:
    void Rebuild() override;
    CGUIComponent* FocusInnerPart() const override { return Track(); }
    void Layout(bool messageWindow);
    // Widens (lengthens) the model to hold both buttons and the bar; true when it did.
    bool GuardSize();
    void BuildButton(CGUIComponent* inner, int size, const std::string& cgName, CGUIPlainCG* looks);
    void BuildBar();
    void BuildTrack();
    // Length of the bar along the track from the model, before the size guard.
    int MeasureBar() const;
    // The axis' length less both buttons and, when asked, the bar.
    long long FreeLength(bool lessBar) const;
    int AxisLength() const { return vertical_ ? model.height : model.width; }
    int CursorOnAxis() const;
    // Which inner part sent the event: 0-3, or -1 for none.
    int InnerIndex(IEventSender* sender) const;
    // The press, hold and release of a drag on the bar or the track.
    bool Drags(int inner, int key) const;
    void SetBarLock(bool on);

    bool vertical_;
    int minimumBarLength_ = 16;
    int hover_[4] = {-1, -1, -1, -1};
    int grab_ = 0;
    float grabRatio_ = 0.0f;
    int reportedPosition_ = 0;
    float reportedRatio_ = 0.0f;
    int barLength_ = 0;
    int track_ = 0;
    // Rebuilds inside a rebuild (the size guard's); held few.
    int rebuildDepth_ = 0;
    // Normal, on, down and disabled of the first button, then of the second.
    CGUIPlainCG looks_[8];
};

} // namespace partsengine

#endif
