/*
 * Shows a script error with its call stack and lets the user stop or continue. The message, the
 * stack lines and the permission to continue must be set before Show, because OnInitDialog copies
 * them into the controls once. OnCommand ends the dialog with the result and records the skip
 * check box, which the caller reads through SkipFromNowOn after Show returns. The edit control
 * gets CR LF line ends, while the clipboard text is built with bare LF.
 */
#include "base/usernotice/vm_error_dialog.h"

#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"
#include "platform/ui/clipboard.h"

namespace usernotice {

namespace ui = platform::ui;
using platform::text::Sjis;

const ui::DialogTemplate& CVMErrorDialog::Template()
{
    static const ui::DialogTemplate dialogTemplate = [] {
        ui::DialogTemplate t;
        t.resourceId = kResourceId;
        t.caption = Sjis("Kelp3VMｴﾗｰ");
        t.width = 263;
        t.height = 165;
        t.font = Sjis("ＭＳ Ｐゴシック");
        t.fontPoints = 9;
        // The heading above the list has the id -1, since no code needs to address it.
        t.controls = {
            {ui::ControlKind::ReadOnlyEdit, kMessageEdit, "", 5, 5, 255, 50},
            {ui::ControlKind::Static, -1, Sjis("関数呼び出しｽﾀｯｸ"), 5, 60, 55, 8},
            {ui::ControlKind::ListBox, kCallStackList, "", 5, 70, 155, 50},
            {ui::ControlKind::CheckBox, kSkipCheck, Sjis("次回以降このｴﾗｰはｽｷｯﾌﾟする"), 6, 126, 106, 10},
            {ui::ControlKind::Button, kCopyButton, Sjis("ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ"), 102, 144, 65, 14},
            {ui::ControlKind::Button, kContinueButton, Sjis("続行"), 172, 144, 40, 14},
            {ui::ControlKind::DefaultButton, kStopButton, Sjis("停止"), 217, 144, 40, 14},
        };
        return t;
    }();
    return dialogTemplate;
}

int CVMErrorDialog::Show(void* owner) { return static_cast<int>(DoModal(Template(), owner, 0)); }

std::string CVMErrorDialog::ToCRLF(const std::string& text)
{
    std::string out;
    // An estimate with room for one line break in every eight bytes: 80 bytes of text reserve 90.
    // With more breaks the string just grows.
    out.reserve(text.size() + text.size() / 8);
    for (platform::text::CSjisCursor c(text); !c.AtEnd(); c.Next()) {
        // A single-byte LF gains a CR, so "a\nb" goes from 3 bytes to 4; other characters are
        // copied whole, a lone CR included.
        if (!c.IsDoubleByte() && c.Byte() == '\n')
            out += "\r\n";
        else
            out += c.Char();
    }
    return out;
}

std::string CVMErrorDialog::ClipboardText() const
{
    std::string text = message_;
    // A blank line parts the message from the heading. The heading is written even when the call
    // stack is empty.
    text += Sjis("\n\n関数呼び出しスタック:\n");
    for (const std::string& line : callStack_) {
        text += line;
        text += '\n';
    }
    return text;
}

std::intptr_t CVMErrorDialog::OnInitDialog(ui::CDialogWindow* dialog, std::uintptr_t, std::intptr_t)
{
    listBox_ = {dialog, kCallStackList};
    dialog_ = dialog;
    // continueAllowed_ starts as false, so the button is disabled unless SetContinueAllowed(true)
    // was called before Show.
    if (!continueAllowed_)
        dialog->EnableItem(kContinueButton, false);
    dialog->SetItemText(kMessageEdit, ToCRLF(message_));
    for (const std::string& line : callStack_)
        dialog->AddListString(kCallStackList, line);
    // The focus starts on Stop, which is also the template's default button.
    dialog->SetFocus(kStopButton);
    return 1;
}

std::intptr_t CVMErrorDialog::OnCommand(ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t)
{
    switch (static_cast<int>(wparam & 0xFFFF)) {
    case ui::kCancelCommand:
    // Stopping leaves skipFromNowOn_ as it was, so a ticked check box counts just together with
    // Continue.
    case kStopButton: dialog->EndDialog(0); return 1;
    case kContinueButton:
        // A drawn dialog never sends this while the button is disabled.
        skipFromNowOn_ = dialog->IsChecked(kSkipCheck);
        // Ended after the check box has been read, while the control still exists.
        dialog->EndDialog(1);
        return 1;
    case kCopyButton: ui::SetClipboardText(ClipboardText()); return 1;
    default: return 0;
    }
}

} // namespace usernotice
