/*
 * Keeps a pane's scroll bar in step with a range, a page and a position, and runs the modal dialog
 * that edits a list's switches. A bar holds range and page itself but reads the position back from
 * the pane, so there is no second copy to go stale. The dialog fills its check boxes from the
 * switches when it opens and writes them back on OK.
 */
#include "devtools/monitors/kit/params.h"

#include "devtools/kit/dev_messages.h"
#include "platform/text/sjis.h"

namespace inspectorkit {

namespace ui = platform::ui;
namespace win = platform::window;
using platform::text::Sjis;

int CParamScrollBar::GetPosition() const
{
    ui::ScrollInfo info;
    return ui::GetPaneScrollInfo(owner_, bar_, info) ? info.pos : 0;
}

void CParamScrollBar::UpdateInfo()
{
    // The range counts units while the bar's maximum is inclusive: 100 units give 0 to 99, and 0
    // units give 0 to 0. The mask holds SIF_POS, so the current position must be passed along.
    const ui::ScrollInfo info{0, range > 0 ? range - 1 : 0, page, GetPosition(), 0};
    std::uint32_t mask = win::SIF_RANGE | win::SIF_PAGE | win::SIF_POS;
    if (disableNoScroll)
        mask |= win::SIF_DISABLENOSCROLL;
    ui::SetPaneScrollInfo(owner_, bar_, info, mask);
}

void CParamScrollBar::OnScroll(std::uint32_t request)
{
    ui::ScrollInfo info;
    if (!ui::GetPaneScrollInfo(owner_, bar_, info))
        return;
    // The inspectors' bars take SB_TOP and SB_BOTTOM as a line's step.
    if (request == win::SB_TOP)
        request = win::SB_LINEUP;
    else if (request == win::SB_BOTTOM)
        request = win::SB_LINEDOWN;
    // Just the position is written back, so range and page stay as UpdateInfo set them.
    info.pos = devkit::ScrollTarget(info, request);
    ui::SetPaneScrollInfo(owner_, bar_, info, win::SIF_POS);
    ui::InvalidatePane(owner_);
}

// Members are initialised in the order of their declaration: item takes its size from controlIds
// before ids_ moves it away, and boxes_ takes its own from ids_.
CDialogSelectViewItem::CDialogSelectViewItem(ui::DialogTemplate dialogTemplate, std::vector<int> controlIds)
    : item(controlIds.size()),
      template_(std::move(dialogTemplate)),
      ids_(std::move(controlIds)),
      boxes_(ids_.size())
{}

ui::DialogTemplate CDialogSelectViewItem::MakeTemplate(int resourceId,
                                                       const std::vector<std::pair<int, std::string>>& boxes)
{
    ui::DialogTemplate t;
    t.resourceId = resourceId;
    t.caption = Sjis("リスト表示項目選択");
    t.font = Sjis("ＭＳ Ｐゴシック");
    const int rows = int(boxes.size());
    t.width = 160;
    // Three boxes give 40 + 36 + 24 = 100: their tops are at 24, 36 and 48, and the buttons at 79.
    t.height = 40 + rows * 12 + 24;
    t.controls.push_back({ui::ControlKind::Static, -1, Sjis("表示する項目をチェックしてください"), 7, 7, 146, 10});
    for (int i = 0; i < rows; ++i)
        t.controls.push_back({ui::ControlKind::CheckBox, boxes[std::size_t(i)].first, boxes[std::size_t(i)].second, 14,
                              24 + i * 12, 120, 10});
    t.controls.push_back({ui::ControlKind::DefaultButton, ui::kOkCommand, "OK", 40, t.height - 21, 50, 14});
    t.controls.push_back({ui::ControlKind::Button, ui::kCancelCommand, Sjis("キャンセル"), 96, t.height - 21, 50, 14});
    return t;
}

std::intptr_t CDialogSelectViewItem::Run(void* owner) { return DoModal(template_, owner, 0); }

std::intptr_t CDialogSelectViewItem::OnInitDialog(ui::CDialogWindow* dialog, std::uintptr_t, std::intptr_t)
{
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i].Attach(dialog, ids_[i]);
        boxes_[i].SetChecked(i < item.switches.size() && item.switches[i]);
    }
    initialised = true;
    return 1;
}

std::intptr_t CDialogSelectViewItem::OnCommand(ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t)
{
    const int id = int(wparam & 0xFFFF);
    if (id == ui::kOkCommand) {
        for (std::size_t i = 0; i < boxes_.size() && i < item.switches.size(); ++i)
            item.switches[i] = boxes_[i].IsChecked();
        // OK and Cancel both end with 0, so the end code does not tell them apart.
        dialog->EndDialog(0);
    } else if (id == ui::kCancelCommand) {
        dialog->EndDialog(0);
    }
    return 1;
}

} // namespace inspectorkit
