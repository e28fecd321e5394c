/*
 * Declares a dialog that shows an address with a message and reports whether the user agreed. The
 * caller constructs it with the three texts, calls Show and acts on the answer; nothing in the
 * class opens the address itself. The texts are copied, so the caller's strings need not outlive
 * the constructor.
 */
#pragma once
#include <string>

#include "base/usernotice/dialog.h"

namespace usernotice {

// Asks before a web address is opened. Texts are Shift-JIS.
class COpenWebDlg : public CDialog {
public:
    // The ids must stay distinct: the template creates the controls under them, and OnInitDialog
    // and OnCommand find the controls by the same values.
    static constexpr int kResourceId = 40140;
    static constexpr int kAddressEdit = 40142;
    static constexpr int kMessageStatic = 40150;
    static constexpr int kOkButton = 40144;
    static constexpr int kCancelButton = 40146;
    static constexpr int kCopyButton = 40148;

    COpenWebDlg(const std::string& caption, const std::string& address, const std::string& message)
        : caption_(caption),
          address_(address),
          message_(message)
    {}

    // Shown modally over owner; 1 = OK, 0 otherwise (the headless answer is 0).
    int Show(void* owner);
    // 0 before the first Show; each Show overwrites it.
    int Result() const { return result_; }

    std::intptr_t OnInitDialog(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam,
                               std::intptr_t lparam) override;
    std::intptr_t OnActivate(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t lparam) override;
    std::intptr_t OnCommand(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t lparam) override;
    std::intptr_t OnClose(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t lparam) override;

    static const platform::ui::DialogTemplate& Template();

private:
    std::string caption_;
    std::string address_;
    std::string message_;
    int result_ = 0;
};

} // namespace usernotice
