#pragma once
#include <string>

#include "parts/core/gui_widget_view.h"
#include "parts/widgets/gui_text_edit_core.h"

namespace partsengine {

class CGUIPartsView;

// A single-line text entry field: a background (inner part 1, the only one
// that takes the focus), a blinking caret (2) and the text (3), scrolled
// sideways so that the caret stays in view.
class CGUITextBoxView final : public CGUIWidgetViewOf<CGUITextBoxModel, kTextBoxView>, private ITextEditHost {
public:
    explicit CGUITextBoxView(CGUIComponent* component);

    void Update(int elapsed, bool fast, bool messageWindow) override;
    void AssignZ(int& counter) override;
    void CollectInputControllers(std::vector<CPartsController*>& out) override;
    int GetStateWidth(int) const override { return model.width; }
    int GetStateHeight(int) const override { return model.height; }
    // Once hovered, for good.
    int GetDisplayState() const override { return hovered_ ? 2 : 1; }
    bool HitTest(int x, int y, bool useState) override;
    int OnEvent(IEventSender* sender, const GUIEvent& event) override;
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image, bool dropLinks) override;

    bool HasFocus() const;
    void SetFocus();
    const CTextEditCore& Editor() const { return core_; }
    int GetScrollOffset() const { return scroll_; }

private:
    void Rebuild() override;
    CGUIComponent* Background() const { return InnerParts()[0]; }
    CGUIComponent* Caret() const { return InnerParts()[1]; }
    CGUIComponent* TextPart() const { return InnerParts()[2]; }
    // Puts the caret before the first character whose left edge is within a
    // quarter cell left of the cursor.
    void PlaceCaretAtX();
    void ClampScroll(int caretX);
    void ReportEdit() { Subject().Notify(MakeEvent(kEditFinish)); }

    CGUIWidgetModel& EditModel() override { return model; }
    bool IsMultiLine() const override { return false; }
    bool IsEditLocked() const override { return model.readOnly; }
    bool HasEditFocus() override { return HasFocus(); }
    CTextSprite* EditTextSprite() override;
    void OnCharsDeleted(const std::string& removed) override;

    CTextEditCore core_{*this};
    int scroll_ = 0;
    bool hovered_ = false;
};

} // namespace partsengine
