#pragma once
#include <cstdint>

#include "base/usernotice/dialog.h"
#include "devtools/debugger/variable/var_dialogs.h"

namespace dpvariable {

class CVarDocument;
class CVarWnd;

// The search dialog: a text with its history, searching the globals pane's
// names upward or downward from its marked row.
class CSearchDlg final : public usernotice::CDialog {
public:
    static constexpr int kResource = 111, kCombo = 40172, kUp = 40144, kDown = 40146, kCancel = 40148;

    CSearchDlg(CVarDocument& document, CVarWnd& globals) : document_(document), globals_(globals) {}
    void Run(void* owner);
    const CSearchHistory& History() const { return history_; }

protected:
    std::intptr_t OnInitDialog(platform::ui::CDialogWindow* dialog, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnCommand(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t) override;

private:
    void Search(platform::ui::CDialogWindow* dialog, bool upward);
    void ShowHistory(platform::ui::CDialogWindow* dialog);

    CVarDocument& document_;
    CVarWnd& globals_;
    CSearchHistory history_;
};

} // namespace dpvariable
