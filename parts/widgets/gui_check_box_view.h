#pragma once
#include <string>

#include "parts/core/gui_widget_view.h"

namespace partsengine {

class CGUIPartsView;

// A check box: a box (inner part 1) that shows a check mark, or presses,
// when checked, and a label (inner part 2) beside it; the pair reports as
// one part and a left click toggles the state.
class CGUICheckBoxView final : public CGUIWidgetViewOf<CGUICheckBoxModel, kCheckBoxView> {
public:
    explicit CGUICheckBoxView(CGUIComponent* component);
    // A change is sent as event 22 to the listeners, then to the observers
    // unless a listener has set the old state back.
    void SetChecked(bool checked) override;
    // Told of every change before the observers; null or a listener already there: nothing.
    void AddListener(IEventObserver* listener) { listeners_.AddObserver(listener); }
    void RemoveListener(IEventObserver* listener) { listeners_.RemoveObserver(listener); }
    bool HasListener(IEventObserver* listener) const;

    void Update(int elapsed, bool fast, bool messageWindow) override;
    int GetStateWidth(int) const override;
    int GetStateHeight(int) const override;
    int GetDisplayState() const override { return std::max(boxHover_, labelHover_) > 0 ? 2 : 1; }
    bool HitTest(int x, int y, bool useState) override;
    int OnEvent(IEventSender* sender, const GUIEvent& event) override;
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image, bool dropLinks) override;

private:
    void Rebuild() override;
    bool LabelInUse() const { return !model.text.empty() && !model.showLabel; }
    bool CursorOver() const { return boxHover_ != -1 || labelHover_ != -1; }
    CGUIComponent* Box() const { return InnerParts()[0]; }
    CGUIComponent* Label() const { return InnerParts()[1]; }
    void SetBothStates(int state);
    void SyncBoth(bool messageWindow);
    void BuildBoxState(int state);
    void BuildLabel();

    CEventSubject listeners_;
    bool telling_ = false;
    int gap_ = 10;
    int hoverTotal_ = -1;
    int boxHover_ = -1;
    int labelHover_ = -1;
    bool pressed_ = false;
    int boxWidth_ = 0;
    int boxHeight_ = 0;
    int labelWidth_ = 0;
    int labelHeight_ = 0;
    CDragOrigin drag_;
};

} // namespace partsengine
