/*
 * Lets the user set a colour by typing its red, green and blue as numbers in a modal dialog.
 * Choose stores the starting colour, OnInitDialog spreads it over three boxes, and OnCommand puts
 * it together again on OK.
 */
#include "devtools/monitors/parts/color_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/text/sjis.h"

namespace dpparts {

namespace ui = platform::ui;
using platform::text::Sjis;

std::uint32_t CColorDialog::Choose(void* owner, std::uint32_t initial)
{
    // The top byte is dropped, so the result has just the three colour bytes even after Cancel.
    colour_ = initial & 0xFFFFFF;
    ui::DialogTemplate t;
    t.caption = Sjis("色の設定");
    t.font = Sjis("ＭＳ Ｐゴシック");
    t.width = 150;
    t.height = 90;
    const char* const labels[3] = {"赤", "緑", "青"};
    for (int i = 0; i < 3; ++i) {
        t.controls.push_back({ui::ControlKind::Static, -1, Sjis(labels[i]), 10, 10 + i * 16, 30, 10});
        // The three boxes have consecutive ids from kRedBox, which the handlers below count
        // through in the same order.
        t.controls.push_back({ui::ControlKind::Edit, kRedBox + i, "", 44, 8 + i * 16, 40, 12});
    }
    t.controls.push_back({ui::ControlKind::DefaultButton, ui::kOkCommand, "OK", 20, t.height - 21, 50, 14});
    t.controls.push_back({ui::ControlKind::Button, ui::kCancelCommand, Sjis("キャンセル"), 80, t.height - 21, 50, 14});
    const std::uint32_t start = colour_;
    DoModal(t, owner, 0);
    // Only OK takes the boxes; it wrote colour_.
    return chosen_ ? colour_ : start;
}

std::intptr_t CColorDialog::OnInitDialog(ui::CDialogWindow* dialog, std::uintptr_t, std::intptr_t)
{
    // Cleared at every opening, so an earlier OK does not make a later Cancel count as a choice.
    chosen_ = false;
    // Red is the lowest byte: 0x0080FF shows 255, 128 and 0.
    for (int i = 0; i < 3; ++i)
        dialog->SetItemText(kRedBox + i, std::to_string((colour_ >> (8 * i)) & 0xFF));
    return 1;
}

std::intptr_t CColorDialog::OnCommand(ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t)
{
    const int id = int(wparam & 0xFFFF);
    if (id == ui::kOkCommand) {
        std::uint32_t colour = 0;
        for (int i = 0; i < 3; ++i) {
            // A box that holds no number reads 0; numbers are held to a byte.
            long long v = std::atoll(dialog->GetItemText(kRedBox + i).c_str());
            // Without the clamp a value such as 300 would spill into the next colour's byte; it
            // becomes 255, and -5 becomes 0.
            v = std::clamp<long long>(v, 0, 255);
            colour |= std::uint32_t(v) << (8 * i);
        }
        colour_ = colour;
        chosen_ = true;
        dialog->EndDialog(1);
    } else if (id == ui::kCancelCommand) {
        dialog->EndDialog(0);
    }
    return 1;
}

} // namespace dpparts
