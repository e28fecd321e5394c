#pragma once
#include <array>
#include <string>

#include "parts/core/gui_widget_view.h"
#include "parts/widgets/gui_text_edit_core.h"

namespace partsengine {

class CGUIPartsView;

// A text area whose lines break only at line feeds: a background (inner
// part 1), a blinking caret (2), the text (3) and a vertical (4) and a
// horizontal (5) scroll bar. The model keeps the vertical scroll position in
// `position` and the horizontal one in `scrollPos`.
class CGUIMultiTextBoxView final : public CGUIWidgetViewOf<CGUIMultiTextBoxModel, kMultiTextBoxView>,
                                   private ITextEditHost {
public:
    explicit CGUIMultiTextBoxView(CGUIComponent* component);

    void Update(int elapsed, bool fast, bool messageWindow) override;
    void AssignZ(int& counter) override;
    void CollectInputControllers(std::vector<CPartsController*>& out) override;
    int GetStateWidth(int) const override { return model.width; }
    int GetStateHeight(int) const override { return model.height; }
    int GetDisplayState() const override;
    bool HitTest(int x, int y, bool useState) override;
    int OnEvent(IEventSender* sender, const GUIEvent& event) override;
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image, bool dropLinks) override;

    bool HasFocus() const;
    void SetFocus();
    const CTextEditCore& Editor() const { return core_; }
    // The inner scroll bars' views, made when needed.
    CGUIWidgetView* VerticalBar();
    CGUIWidgetView* HorizontalBar();

private:
    void Rebuild() override;
    CGUIComponent* Background() const { return InnerParts()[0]; }
    CGUIComponent* Caret() const { return InnerParts()[1]; }
    CGUIComponent* TextPart() const { return InnerParts()[2]; }
    CGUIComponent* VBarPart() const { return InnerParts()[3]; }
    CGUIComponent* HBarPart() const { return InnerParts()[4]; }
    bool FromBar(IEventSender* sender) const;
    int InnerIndex(IEventSender* sender) const;
    bool IsComposing() const { return HasFocus() && core_.IsComposing(); }

    // Where the caret stands in the laid-out text.
    void GetCaretTextPosition(int& x, int& y);
    // Width of the widest line and height of all lines; (0, 0) for no text.
    void MeasureMultilineText(const std::string& text, int& width, int& height);
    struct Area {
        float left, top, right, bottom;
    };
    Area TextArea() const;
    bool IsCaretVisible() const;
    void ScrollCaretIntoView();
    void PlaceCaretAtPoint();
    void MoveCaretUp();
    void MoveCaretDown();
    // Moves the caret to a byte position of the text; a two-byte character
    // it would split, counted from lineStart, is stepped over.
    void SetCaretByte(const std::string& full, std::size_t position, std::size_t lineStart);
    void UpdateHover();
    void UpdateFocus();

    CGUIWidgetModel& EditModel() override { return model; }
    bool IsMultiLine() const override { return true; }
    bool IsEditLocked() const override { return false; }
    bool HasEditFocus() override { return HasFocus(); }
    CTextSprite* EditTextSprite() override;
    void OnTextInserted() override { scrollRequest_ = true; }

    std::array<int, 5> hover_{-1, -1, -1, -1, -1};
    int barThickness_ = 16;
    int margin_ = 3;
    bool scrollRequest_ = false;
    CTextEditCore core_{*this};
    // The bars' thickness as the last rebuild found it.
    int barWidth_ = 16;
    int barHeight_ = 16;
};

} // namespace partsengine
