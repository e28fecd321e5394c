#pragma once
#include <cstdint>

#include "base/usernotice/dialog.h"
#include "platform/ui/dialog_window.h"

namespace dpparts {

// The colour chooser: red, green and blue in three boxes, each held to 0 to
// 255; Cancel, or a run without a user (headless), keeps the initial colour.
class CColorDialog final : public usernotice::CDialog {
public:
    static constexpr int kRedBox = 1001, kGreenBox = 1002, kBlueBox = 1003;
    // The chosen colour (COLORREF).
    std::uint32_t Choose(void* owner, std::uint32_t initial);

protected:
    std::intptr_t OnInitDialog(platform::ui::CDialogWindow* dialog, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnCommand(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t) override;

private:
    std::uint32_t colour_ = 0;
    bool chosen_ = false;
};

} // namespace dpparts
