/*
 * Runs a modal search box over the globals pane. Run builds the template in code and hands it to
 * DoModal; opening reloads the history from the registry, the two search buttons call Search with
 * a direction, and cancelling writes the history back. The dialog stays open between searches: a
 * hit moves the pane's marked row, which is where the next search starts.
 */
#include "devtools/debugger/variable/search_dlg.h"

#include "devtools/debugger/kit/kit_window.h"
#include "devtools/debugger/variable/var_window.h"
#include "platform/text/sjis.h"

namespace dpvariable {

namespace ui = platform::ui;
using platform::text::Sjis;

void CSearchDlg::Run(void* owner)
{
    ui::DialogTemplate t;
    t.resourceId = kResource;
    t.caption = Sjis("検索");
    t.width = 186;
    t.height = 62;
    t.controls.push_back({ui::ControlKind::Static, -1, Sjis("検索文字列(&N):"), 7, 7, 60, 10});
    t.controls.push_back({ui::ControlKind::Edit, kCombo, std::string(), 7, 19, 172, 14});
    t.controls.push_back({ui::ControlKind::Button, kUp, Sjis("上検索"), 7, 41, 50, 14});
    t.controls.push_back({ui::ControlKind::DefaultButton, kDown, Sjis("下検索"), 68, 41, 50, 14});
    t.controls.push_back({ui::ControlKind::Button, kCancel, Sjis("ｷｬﾝｾﾙ"), 129, 41, 50, 14});
    DoModal(t, owner, -1);
}

void CSearchDlg::ShowHistory(ui::CDialogWindow* dialog)
{
    for (const std::string& item : history_.Items())
        dialog->AddListString(kCombo, item);
}

std::intptr_t CSearchDlg::OnInitDialog(ui::CDialogWindow* dialog, std::uintptr_t, std::intptr_t)
{
    history_.Load();
    ShowHistory(dialog);
    // Items are newest first, so the box opens with the text found last.
    if (!history_.Items().empty())
        dialog->SetItemText(kCombo, history_.Items().front());
    dialog->SetFocus(kCombo);
    return 0;
}

void CSearchDlg::Search(ui::CDialogWindow* dialog, bool upward)
{
    const std::string text = dialog->GetItemText(kCombo).substr(0, 16383);
    if (text.empty())
        return;
    const int row = FindGlobalRow(document_, text, globals_.GetMarkedRow(), upward);
    if (row < 0) {
        // A box asked while this dialog runs is this dialog's.
        debuggerkit::ShowMessage(nullptr, Sjis("検索"), Sjis("検索終了しました"));
        return;
    }
    // Reached only on a hit, so a text that matches nothing never enters the history.
    history_.Add(text);
    dialog->SetItemText(kCombo, text);
    globals_.SetMarkedRow(row);
    globals_.ShowRow(row, true);
    globals_.Refresh();
}

std::intptr_t CSearchDlg::OnCommand(ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t)
{
    switch (int(wparam & 0xFFFF)) {
    case ui::kCancelCommand:
    case kCancel:
        // Search changes the history in memory alone; this branch is what stores it for the next
        // opening.
        history_.Save();
        dialog->EndDialog(-1);
        return 1;
    case kUp: Search(dialog, true); return 1;
    case kDown: Search(dialog, false); return 1;
    default: return 0;
    }
}

} // namespace dpvariable
