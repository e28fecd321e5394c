#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "base/usernotice/dialog.h"

namespace dpvariable {

// The value editor: a small box with the value's text and a close button.
class CInputDlg final : public usernotice::CDialog {
public:
    static constexpr int kWidth = 160, kHeight = 24;
    static constexpr int kEditCommand = 40142, kEditCloseCommand = 40144, kInputDialog = 105;

    // Modal at (x, y) of the screen, kWidth by kHeight pixels; the accepted
    // text, none when cancelled or empty.
    std::optional<std::string> Run(void* owner, const std::string& start, int x, int y);

protected:
    std::intptr_t OnInitDialog(platform::ui::CDialogWindow* dialog, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnCommand(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t) override;

private:
    std::string text_;
    int x_ = 0, y_ = 0;
};

} // namespace dpvariable
