#include "devtools/debugger/variable/input_dlg.h"

#include "platform/text/sjis.h"

namespace dpvariable {

namespace ui = platform::ui;
using platform::text::Sjis;

std::optional<std::string> CInputDlg::Run(void* owner, const std::string& start, int x, int y)
{
    text_ = start;
    x_ = x;
    y_ = y;
    ui::DialogTemplate t;
    t.resourceId = kInputDialog;
    t.width = kWidth;
    t.height = kHeight;
    t.titleBar = false;
    t.controls.push_back({ui::ControlKind::Edit, kEditCommand, std::string(), 2, 2, 136, 20});
    t.controls.push_back({ui::ControlKind::Button, kEditCloseCommand, Sjis("×"), 138, 2, 20, 20});
    if (DoModal(t, owner, -1) != 0)
        return std::nullopt;
    return text_;
}

std::intptr_t CInputDlg::OnInitDialog(ui::CDialogWindow* dialog, std::uintptr_t, std::intptr_t)
{
    dialog->SetItemText(kEditCommand, text_);
    // In pixels whatever the template's units: the edit fills the box but for
    // a square close button at its right.
    dialog->MoveWindow({x_, y_, kWidth, kHeight});
    dialog->MoveItem(kEditCommand, {2, 2, kWidth - kHeight, kHeight - 4});
    dialog->MoveItem(kEditCloseCommand, {kWidth - kHeight + 2, 2, kHeight - 4, kHeight - 4});
    dialog->SetFocus(kEditCommand);
    return 0;
}

std::intptr_t CInputDlg::OnCommand(ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t)
{
    switch (int(wparam & 0xFFFF)) {
    case ui::kOkCommand:
        text_ = dialog->GetItemText(kEditCommand).substr(0, 2047);
        dialog->EndDialog(text_.empty() ? -1 : 0);
        return 1;
    case ui::kCancelCommand:
    case kEditCloseCommand: dialog->EndDialog(-1); return 1;
    default: return 0;
    }
}

} // namespace dpvariable
