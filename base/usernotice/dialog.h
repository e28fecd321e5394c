#pragma once
#include <cstdint>

#include "platform/ui/dialog_provider.h"

namespace usernotice {

// Base of the modal dialogs: the shared dialog procedure hands each message to
// the object stored in the dialog's user data.
class CDialog {
public:
    virtual std::intptr_t OnInitDialog(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam,
                                       std::intptr_t lparam);
    virtual std::intptr_t OnActivate(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t lparam);
    virtual std::intptr_t OnCommand(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t lparam);
    virtual std::intptr_t OnNotify(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t lparam);
    virtual std::intptr_t OnTimer(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t lparam);
    virtual std::intptr_t OnClose(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t lparam);
    virtual ~CDialog() = default;

    // WM_INITDIALOG carries the CDialog object as lparam.
    static std::intptr_t DialogProc(platform::ui::CDialogWindow* dialog, unsigned message, std::uintptr_t wparam,
                                    std::intptr_t lparam);

protected:
    std::intptr_t DoModal(const platform::ui::DialogTemplate& dialogTemplate, void* owner, std::intptr_t defaultResult);
};

// Small handles on one control of a dialog.
struct CDlgButton {
    platform::ui::CDialogWindow* dialog = nullptr;
    int id = 0;
};

struct CListBox {
    platform::ui::CDialogWindow* dialog = nullptr;
    int id = 0;
};

} // namespace usernotice
