// A drawn dialog worked by a real pointer and keyboard on an X server: a
// click into its edit, a digit typed, then either Return key.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ui/dialog_provider.h"
#include "platform/ui/dialog_window.h"
#include "tests/support/test_window.h"

namespace ui = platform::ui;
namespace win = platform::window;

namespace {

std::string g_acceptedText;
ui::CDialogWindow* g_dialog = nullptr;
// What the edit holds, read by the owner's timer, which runs while the dialog
// is up: the user waits for the digit to show before pressing the key.
std::mutex g_shownMutex;
std::string g_shownText;

std::intptr_t AcceptsTheEditsText(ui::CDialogWindow* dialog, unsigned message, std::uintptr_t wparam, std::intptr_t)
{
    if (message == ui::WM_INITDIALOG) {
        dialog->SetItemText(40142, "4");
        g_dialog = dialog;
        return 0;
    }
    if (message != ui::WM_COMMAND)
        return 0;
    if ((wparam & 0xFFFF) == ui::kOkCommand) {
        g_acceptedText = dialog->GetItemText(40142);
        g_dialog = nullptr;
        dialog->EndDialog(0);
    } else if ((wparam & 0xFFFF) == ui::kCancelCommand) {
        g_dialog = nullptr;
        dialog->EndDialog(-1);
    }
    return 0;
}

std::intptr_t ReadsTheEdit(win::Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    if (message == win::WM_TIMER && g_dialog) {
        std::lock_guard lock(g_shownMutex);
        g_shownText = g_dialog->GetItemText(40142);
    }
    return win::DefaultProcedure(window, message, wparam, lparam);
}

std::string ShownText()
{
    std::lock_guard lock(g_shownMutex);
    return g_shownText;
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
    win::CreateParams params;
    params.title = "enter smoke owner";
    params.clientWidth = 320;
    params.clientHeight = 240;
    params.procedure = ReadsTheEdit;
    const win::Handle owner = win::Create(params);
    ASSERT_NE(owner, nullptr);
    ASSERT_TRUE(win::SetTimer(owner, 1, 20));
    for (const char* key : {"Return", "KP_Enter"}) {
        g_acceptedText.clear();
        // The user, once the dialog shows and holds the keyboard, as it takes it
        // when it shows: a click into the edit, "7", the key; Escape ends a
        // dialog that took none of it.
        std::atomic<bool> ended{false}, hadKeyboard{false};
        {
            std::lock_guard lock(g_shownMutex);
            g_shownText.clear();
        }
        std::thread person([&] {
            const std::string id = testsupport::ShownWindow("enter smoke");
            hadKeyboard = !id.empty() && testsupport::KeyboardComesTo(id);
            if (hadKeyboard &&
                std::system(("xdotool mousemove --window " + id + " 40 15 click 1 type 7 >/dev/null 2>&1").c_str()) ==
                    0) {
                for (int i = 0; i < 500 && ShownText() != "47"; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                std::system(("xdotool key " + std::string(key) + " >/dev/null 2>&1").c_str());
            }
            for (int i = 0; i < 50 && !ended; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // The test has failed by then: the keyboard given here only frees the dialog's loop.
            if (!ended)
                std::system(((id.empty() ? std::string("xdotool") : "timeout 10 xdotool windowfocus --sync " + id) +
                             " key Escape >/dev/null 2>&1")
                                .c_str());
        });
        const std::intptr_t result = ui::DrawnDialogProvider().RunModal(dialog, owner, AcceptsTheEditsText, 0, -2);
        ended = true;
        person.join();
        EXPECT_TRUE(hadKeyboard) << key << ": the dialog did not take the keyboard as it showed";
        EXPECT_EQ(result, 0) << key;
        EXPECT_EQ(g_acceptedText, "47") << key;
    }
    win::Destroy(owner);
}
