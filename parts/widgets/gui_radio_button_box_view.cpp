/*
 * Makes a set of check boxes exclusive. The model holds only part numbers, which are looked up in
 * the component list each time they are needed, and this view listens to the check boxes found
 * there. A member's change arrives in OnEvent, and OnMemberChecked then either unchecks the others
 * or checks the sender again. Two guards are shared: ready_ drops changes that arrive during such
 * a correction, and working_ marks a box that is going through its members.
 */
#include "parts/widgets/gui_radio_button_box_view.h"

#include <algorithm>
#include <unordered_set>

#include "parts/core/component_list.h"
#include "parts/core/gui_component.h"
#include "parts/widgets/gui_check_box_view.h"

namespace partsengine {

CGUIRadioButtonBoxView::~CGUIRadioButtonBoxView()
{
    // Parts are not remade while one goes: a member that is no check box
    // has no listener to drop.
    for (int number : model.members)
        if (CGUICheckBoxView* box = ExistingCheckBox(number))
            box->RemoveListener(this);
}

int CGUIRadioButtonBoxView::OnEvent(IEventSender* sender, const GUIEvent& event)
{
    if (event.slot == kCheckChange)
        OnMemberChecked(sender);
    return 0;
}

CGUIComponent* CGUIRadioButtonBoxView::MemberPart(int number) const
{
    CGUIComponent* own = GetComponent();
    CGUIComponentList* list = own->GetList();
    // The box's own number gives null, since making that part a check box would replace this very
    // view.
    return list && number != own->GetNumber() ? list->FindComponent(number) : nullptr;
}

CGUICheckBoxView* CGUIRadioButtonBoxView::ExistingCheckBox(int number) const
{
    CGUIComponent* part = MemberPart(number);
    return part && part->GetViewType() == kCheckBoxView ? static_cast<CGUICheckBoxView*>(part->GetWidgetView())
                                                        : nullptr;
}

CGUICheckBoxView* CGUIRadioButtonBoxView::MemberCheckBox(int number)
{
    CGUIComponent* part = MemberPart(number);
    if (!part)
        return nullptr;
    // Two boxes may list each other as members. The count, not a flag, lets guarded calls nest:
    // AddMember stays at work after AnyMemberChecked has finished.
    if (part->GetViewType() == kRadioButtonBoxView &&
        static_cast<CGUIRadioButtonBoxView*>(part->GetWidgetView())->working_ > 0)
        return nullptr;
    return part->MakeCheckBoxView();
}

void CGUIRadioButtonBoxView::OnMemberChecked(IEventSender* sender)
{
    auto* box = dynamic_cast<CGUICheckBoxView*>(sender);
    if (!ready_ || !box)
        return;
    // With members 1 and 2 and 1 checked, checking 2 unchecks 1. If that change were handled too,
    // 1 would look like a member the user cleared and would be checked again.
    ready_ = false;
    ++working_;
    if (!box->model.checked) {
        // A checked member stays checked.
        box->SetChecked(true);
    } else {
        // A copy, because making parts or changing checks may lead to calls that alter the list
        // during the loop.
        const std::vector<int> members = model.members;
        for (int number : members)
            if (CGUICheckBoxView* other = MemberCheckBox(number); other && other != box)
                other->SetChecked(false);
    }
    --working_;
    ready_ = true;
}

// Not a pure query: every existing member it reaches through MemberCheckBox is made a check box,
// and the loop goes on after a checked one is found.
bool CGUIRadioButtonBoxView::AnyMemberChecked()
{
    ++working_;
    bool any = false;
    const std::vector<int> members = model.members;
    for (int number : members)
        if (CGUICheckBoxView* box = MemberCheckBox(number))
            any = any || box->model.checked;
    --working_;
    return any;
}

void CGUIRadioButtonBoxView::AddMember(int number)
{
    CGUICheckBoxView* box = ExistingCheckBox(number);
    if (!box)
        return;
    ++working_;
    // Comes before AddListener, so a newcomer's uncheck does not reach this box, which would check
    // it again.
    if (box->model.checked && AnyMemberChecked())
        box->SetChecked(false);
    box->AddListener(this);
    Model().RemoveMember(number);
    model.members.push_back(number);
    model.Notify();
    --working_;
}

void CGUIRadioButtonBoxView::ClearMembers()
{
    ++working_;
    const std::vector<int> members = model.members;
    for (int number : members)
        if (CGUICheckBoxView* box = MemberCheckBox(number))
            box->RemoveListener(this);
    if (!model.members.empty()) {
        model.members.clear();
        model.Notify();
    }
    --working_;
}

void CGUIRadioButtonBoxView::RemoveMember(int number)
{
    ++working_;
    if (CGUICheckBoxView* box = MemberCheckBox(number))
        box->RemoveListener(this);
    Model().RemoveMember(number);
    --working_;
}

// Numbers without a part yet are passed over here; AfterListLoad picks up the check boxes among
// them later.
void CGUIRadioButtonBoxView::Rebuild()
{
    CGUIWidgetView::Rebuild();
    ++working_;
    const std::vector<int> members = model.members;
    for (int number : members)
        if (CGUICheckBoxView* box = MemberCheckBox(number))
            box->AddListener(this);
    --working_;
}

void CGUIRadioButtonBoxView::ListenToCheckBoxMembers()
{
    for (int number : model.members)
        if (CGUICheckBoxView* box = ExistingCheckBox(number))
            box->AddListener(this);
}

bool CGUIRadioButtonBoxView::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteInt(int(model.members.size()));
    for (int number : model.members)
        image.WriteInt(number);
    return true;
}

bool CGUIRadioButtonBoxView::Load(fileimage::CFileImageAnalyser& image, bool dropLinks)
{
    fileimage::CRecordScope record(image, "view", GetType());
    int count = 0;
    if (!image.ReadInt(count))
        return record.Close(false);
    // The list grows as numbers are read.
    std::vector<int> read;
    for (int i = 0; i < count; ++i) {
        int number = 0;
        if (!image.ReadInt(number))
            return record.Close(false);
        read.push_back(number);
    }
    // A number read twice keeps its last place, in one pass however long the list.
    std::vector<int> members;
    // Reading 4, 7, 4, 9 collects 9, 4, 7 from the back, and the reversal gives 7, 4, 9.
    std::unordered_set<int> seen;
    for (auto it = read.rbegin(); it != read.rend(); ++it)
        if (seen.insert(*it).second)
            members.push_back(*it);
    std::reverse(members.begin(), members.end());
    // Dropped only after reading, so the record is still consumed in full.
    if (dropLinks)
        members.clear();
    model.members = std::move(members);
    Rebuild();
    return record.Close(true);
}

} // namespace partsengine
