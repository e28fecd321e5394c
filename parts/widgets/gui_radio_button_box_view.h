#pragma once
#include "parts/core/gui_widget_view.h"

namespace partsengine {

// Keeps at most one of its member check boxes checked, as their listener.
class CGUIRadioButtonBoxView final : public CGUIWidgetViewOf<CGUIRadioButtonBoxModel, kRadioButtonBoxView> {
public:
    using CGUIWidgetViewOf::CGUIWidgetViewOf;
    // No member keeps listening to a box that is gone.
    ~CGUIRadioButtonBoxView() override;
    // Only a member's event 22 is taken; the box passes nothing on.
    int OnEvent(IEventSender* sender, const GUIEvent& event) override;
    // The member count, then each member's number.
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image, bool dropLinks) override;

    // A check box part of the same list other than the box itself, moved to
    // the end of the members; unchecked when a member is checked already.
    void AddMember(int number);
    // Every member that exists stops reporting to the box; the list empties.
    void ClearMembers();
    // Also the member's part, which stops reporting to the box.
    void RemoveMember(int number);
    bool AnyMemberChecked();
    // Listens to the members that are check boxes, remaking no part.
    void ListenToCheckBoxMembers();
    // A box read before its members listens to them now.
    void AfterListLoad() override { ListenToCheckBoxMembers(); }

protected:
    // Listens to every member that exists.
    void Rebuild() override;

private:
    void OnMemberChecked(IEventSender* sender);
    // The part of that number in the box's list, not the box's own; null for none.
    CGUIComponent* MemberPart(int number) const;
    // That part's view when it is a check box, remaking nothing.
    CGUICheckBoxView* ExistingCheckBox(int number) const;
    // The member's part made a check box; null for no such part, the box's
    // own part, or a radio-button box at work (which must not be replaced
    // under its own call).
    CGUICheckBoxView* MemberCheckBox(int number);

    bool ready_ = true;
    int working_ = 0;
};

} // namespace partsengine
