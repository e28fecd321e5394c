/*
 * Routes the messages of a modal dialog to the virtual handlers of a C++ object. DoModal starts
 * the dialog with the object's own address as its parameter; DialogProc keeps that address in the
 * dialog and casts it back for every later message. The handlers here are the defaults, 1 for
 * initialisation and 0 for the rest, so a derived dialog overrides just those it needs.
 */
#include "base/usernotice/dialog.h"

namespace usernotice {

using platform::ui::CDialogWindow;

std::intptr_t CDialog::OnInitDialog(CDialogWindow*, std::uintptr_t, std::intptr_t) { return 1; }
std::intptr_t CDialog::OnActivate(CDialogWindow*, std::uintptr_t, std::intptr_t) { return 0; }
std::intptr_t CDialog::OnCommand(CDialogWindow*, std::uintptr_t, std::intptr_t) { return 0; }
std::intptr_t CDialog::OnNotify(CDialogWindow*, std::uintptr_t, std::intptr_t) { return 0; }
std::intptr_t CDialog::OnTimer(CDialogWindow*, std::uintptr_t, std::intptr_t) { return 0; }
std::intptr_t CDialog::OnClose(CDialogWindow*, std::uintptr_t, std::intptr_t) { return 0; }

std::intptr_t CDialog::DialogProc(CDialogWindow* dialog, unsigned message, std::uintptr_t wparam, std::intptr_t lparam)
{
    namespace ui = platform::ui;
    if (!dialog)
        return 0;
    if (message == ui::WM_INITDIALOG) {
        // Stored before the handler runs, so a message raised from inside OnInitDialog already
        // finds its object.
        dialog->SetUserData(lparam);
        auto* object = reinterpret_cast<CDialog*>(lparam);
        return object ? object->OnInitDialog(dialog, wparam, lparam) : 0;
    }
    auto* object = reinterpret_cast<CDialog*>(dialog->UserData());
    // Until an object has been stored there is nothing to dispatch to, and the answer is 0.
    if (!object)
        return 0;
    switch (message) {
    case ui::WM_ACTIVATE: return object->OnActivate(dialog, wparam, lparam);
    case ui::WM_COMMAND: return object->OnCommand(dialog, wparam, lparam);
    case ui::WM_NOTIFY: return object->OnNotify(dialog, wparam, lparam);
    case ui::WM_TIMER: return object->OnTimer(dialog, wparam, lparam);
    case ui::WM_CLOSE: return object->OnClose(dialog, wparam, lparam);
    default: return 0;
    }
}

std::intptr_t CDialog::DoModal(const platform::ui::DialogTemplate& dialogTemplate, void* owner,
                               std::intptr_t defaultResult)
{
    // Here this is a CDialog pointer even for a derived object, which matches the cast back in
    // DialogProc. The object has to outlive the dialog.
    return platform::ui::RunModalDialog(dialogTemplate, owner, &CDialog::DialogProc,
                                        reinterpret_cast<std::intptr_t>(this), defaultResult);
}

} // namespace usernotice
