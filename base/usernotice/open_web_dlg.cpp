/*
 * Builds and runs the dialog that asks about a web address. Show runs it modally over the shared
 * template, OnInitDialog fills in this object's texts, and OnCommand or OnClose ends it with the
 * number that Show stores and returns. Copying the address leaves the dialog open.
 */
#include "base/usernotice/open_web_dlg.h"

#include "platform/text/sjis.h"
#include "platform/ui/clipboard.h"

namespace usernotice {

namespace ui = platform::ui;
using platform::text::Sjis;

const ui::DialogTemplate& COpenWebDlg::Template()
{
    // Built on the first call and shared by all instances, so the caption, address and message are
    // left out here and set in OnInitDialog.
    static const ui::DialogTemplate dialogTemplate = [] {
        ui::DialogTemplate t;
        t.resourceId = kResourceId;
        t.width = 330;
        t.height = 83;
        t.font = "MS UI Gothic";
        t.fontPoints = 9;
        t.controls = {
            {ui::ControlKind::ReadOnlyEdit, kAddressEdit, "", 6, 6, 318, 30},
            {ui::ControlKind::Static, kMessageStatic, "", 6, 48, 318, 8},
            {ui::ControlKind::DefaultButton, kOkButton, "O  K", 144, 60, 50, 18},
            {ui::ControlKind::Button, kCancelButton, Sjis("ｷｬﾝｾﾙ"), 199, 60, 50, 18},
            {ui::ControlKind::Button, kCopyButton, Sjis("ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ"), 253, 60, 72, 18},
        };
        return t;
    }();
    return dialogTemplate;
}

int COpenWebDlg::Show(void* owner)
{
    result_ = static_cast<int>(DoModal(Template(), owner, 0));
    return result_;
}

std::intptr_t COpenWebDlg::OnInitDialog(ui::CDialogWindow* dialog, std::uintptr_t, std::intptr_t)
{
    dialog->SetCaption(caption_);
    dialog->SetItemText(kAddressEdit, address_);
    dialog->SetItemText(kMessageStatic, message_);
    return 1;
}

std::intptr_t COpenWebDlg::OnActivate(ui::CDialogWindow*, std::uintptr_t, std::intptr_t) { return 1; }

std::intptr_t COpenWebDlg::OnCommand(ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t)
{
    // The low 16 bits of wparam hold the control id and the high 16 bits the notification code.
    // The mask also keeps large ids positive: 0x9CD0 gives 40144, which is kOkButton.
    switch (static_cast<int>(wparam & 0xFFFF)) {
    // The generic OK command ends with 0 like a cancel; kOkButton alone gives 1.
    case ui::kOkCommand:
    case ui::kCancelCommand:
    case kCancelButton: dialog->EndDialog(0); break;
    case kOkButton: dialog->EndDialog(1); break;
    case kCopyButton: ui::SetClipboardText(address_); break;
    default: break;
    }
    return 0;
}

std::intptr_t COpenWebDlg::OnClose(ui::CDialogWindow* dialog, std::uintptr_t, std::intptr_t)
{
    dialog->EndDialog(0);
    return 1;
}

} // namespace usernotice
