/*
 * Feeds hand-made key messages to an accelerator table and watches which WM_COMMAND messages reach
 * a window's procedure. Each row states the command expected, or 0 when the key must pass
 * untranslated, and both Translate's return value and the recorded commands must agree with it.
 * The table has to be loaded first, since an empty one translates nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/win32only/accelerator.h"
#include "platform/window/messages.h"

namespace pw = platform::window;

namespace {

struct Case {
    std::uint32_t message;
    std::uint32_t key;
    std::intptr_t lparam;
    int command; // 0: not translated
};

// Bit 29 of lParam is the context code, set in a key message while Alt is held down.
constexpr std::intptr_t kAltBit = std::intptr_t(1) << 29;

TEST(AcceleratorTest, Table103TurnsKeysIntoCommands)
{
    std::vector<std::uintptr_t> commands;
    pw::CreateParams params;
    // Captures the vector by reference, so it has to outlive the window.
    params.procedure = [&](pw::Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
        if (message == pw::WM_COMMAND)
            commands.push_back(wparam);
        return pw::DefaultProcedure(window, message, wparam, lparam);
    };
    pw::Handle window = pw::Create(params);
    ASSERT_NE(window, nullptr);

    win32only::CAccelerator accelerator;
    EXPECT_FALSE(accelerator.Translate({window, pw::WM_SYSKEYDOWN, pw::VK_RETURN, kAltBit}, window)); // empty table
    ASSERT_TRUE(accelerator.LoadTable103());

    const Case cases[] = {
        {pw::WM_SYSKEYDOWN, pw::VK_RETURN, kAltBit, 40020},
        {pw::WM_SYSKEYDOWN, 'R', 0, 40021},    // the message kind alone means Alt
        {pw::WM_KEYDOWN, 'S', kAltBit, 40022}, // the context bit alone means Alt
        {pw::WM_KEYDOWN, pw::VK_F11, 0, 40212},
        {pw::WM_KEYDOWN, pw::VK_RETURN, 0, 0}, // Enter without Alt
        {pw::WM_KEYDOWN, 'R', 0, 0},
        {pw::WM_SYSKEYDOWN, pw::VK_F11, kAltBit, 0}, // Alt+F11 is not F11
        {pw::WM_KEYUP, pw::VK_F11, 0, 0},
        {pw::WM_SYSKEYUP, 'S', kAltBit, 0},
        {pw::WM_CHAR, 'S', kAltBit, 0},
    };
    for (const Case& c : cases) {
        // Emptied per row, so a command from the row before cannot count for this one.
        commands.clear();
        const bool translated = accelerator.Translate({window, c.message, c.key, c.lparam}, window);
        SCOPED_TRACE(testing::Message() << "message " << c.message << " key " << c.key);
        EXPECT_EQ(translated, c.command != 0);
        if (c.command) {
            // No message loop runs in between, so the command has to arrive before Translate
            // returns.
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(pw::LowWord(commands[0]), std::uint32_t(c.command));
            // The high word is 1 for a command from an accelerator and 0 for one from a menu.
            EXPECT_EQ(pw::HighWord(commands[0]), 1u);
        } else {
            EXPECT_TRUE(commands.empty());
        }
    }
    pw::Destroy(window);
}

} // namespace
