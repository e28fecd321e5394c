// A drawn dialog worked by a real pointer and keyboard on an X server: a
// click into its edit, a digit typed, then either Return key.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/ui/dialog_provider.h"
#include "platform/ui/dialog_window.h"
#include "tests/support/test_window.h"

namespace ui = platform::ui;
namespace win = platform::window;

namespace {

std::string g_acceptedText;

std::intptr_t AcceptsTheEditsText(ui::CDialogWindow* dialog, unsigned message, std::uintptr_t wparam, std::intptr_t)
{
    if (message == ui::WM_INITDIALOG) {
        dialog->SetItemText(40142, "4");
        return 0;
    }
    if (message != ui::WM_COMMAND)
        return 0;
    if ((wparam & 0xFFFF) == ui::kOkCommand) {
        g_acceptedText = dialog->GetItemText(40142);
        dialog->EndDialog(0);
    } else if ((wparam & 0xFFFF) == ui::kCancelCommand) {
        dialog->EndDialog(-1);
    }
    return 0;
}

} // namespace

TEST(DrawnDialogSmoke, EitherReturnKeyInAnEditIsTheDefaultCommandWithWhatWasTyped)
{
    if (const std::string why = testsupport::WhyNoXDisplay(true); !why.empty())
        GTEST_SKIP() << why;

    ui::DialogTemplate dialog;
    dialog.caption = "enter smoke";
    dialog.width = 160;
    dialog.height = 24;
    dialog.controls = {
        {ui::ControlKind::Edit, 40142, "", 5, 5, 100, 14},
        {ui::ControlKind::Button, 40144, "x", 120, 5, 20, 14},
    };
    for (const char* key : {"Return", "KP_Enter"}) {
        g_acceptedText.clear();
        // The user, once the dialog shows (is mapped: a window not yet viewable
        // cannot take the focus): a click into the edit, "7", the key;
        // Escape ends a dialog that took none of it.
        std::atomic<bool> ended{false};
        std::thread person([&] {
            const std::string id = testsupport::ShownWindow("enter smoke");
            const std::string focus = "timeout 10 xdotool windowfocus --sync " + id;
            if (!id.empty())
                std::system(("(" + focus + " mousemove --window " + id + " 40 15 click 1 sleep 0.4 type 7 && " +
                             "sleep 0.3 && xdotool key " + key + ") >/dev/null 2>&1")
                                .c_str());
            for (int i = 0; i < 50 && !ended; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!ended)
                std::system(((id.empty() ? "xdotool" : focus) + " key Escape >/dev/null 2>&1").c_str());
        });
        const std::intptr_t result = ui::DrawnDialogProvider().RunModal(dialog, nullptr, AcceptsTheEditsText, 0, -2);
        ended = true;
        person.join();
        EXPECT_EQ(result, 0) << key;
        EXPECT_EQ(g_acceptedText, "47") << key;
    }
}
