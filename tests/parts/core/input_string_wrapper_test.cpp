// The text boxes' wrapper over the main system's text-input object.
#include <gtest/gtest.h>

#include "base/interfaces/window_input.h"
#include "base/mainsystem/main_system_registry.h"
#include "parts/core/parts_controller.h"
#include "platform/window/window.h"
#include "tests/support/fake_text_input.h"
#include "tests/support/parts_harness.h"

namespace partsengine {
namespace {

namespace pw = platform::window;

// Every call of the wrapper, none of which may change the object's text or flags.
void CallEverything(CInputStringWrapper& w)
{
    // The expectations sit at the end, so they read the state left by the six calls before them:
    // empty text and no composition running.
    w.SetFont(24, "face");
    w.BeginTextInput();
    w.EndInput();
    w.ClearInputText();
    w.OpenIME();
    w.CloseIME();
    EXPECT_EQ(w.GetText(), "");
    EXPECT_FALSE(w.IsIMEComposing());
}

TEST(InputStringWrapper, DoesNothingWithoutTheObject)
{
    CInputStringWrapper wrapper;
    // Guards the first round: with no registry there is nowhere to look for the object, and the
    // calls must still return quietly.
    ASSERT_EQ(GetMainSystemRegistry(), nullptr);
    CallEverything(wrapper);
    // The wrapper is older than this main system, so the second round also covers a registry that
    // appears during the wrapper's life.
    partstest::PartsMainSystem main; // a main system that offers no text input
    CallEverything(wrapper);
}

TEST(InputStringWrapper, CollectsSetsTheFontAndOpensTheWindowsIME)
{
    partstest::PartsMainSystem main;
    testsupport::FakeTextInput input;
    // A real window is needed because the IME checks below ask the platform about this handle, not
    // the fake.
    pw::CreateParams params;
    params.clientWidth = 64;
    params.clientHeight = 48;
    params.procedure = [](pw::Handle h, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
        return pw::DefaultProcedure(h, m, wp, lp);
    };
    input.window = pw::Create(params);
    main.Provide(guids::InputStringService, static_cast<IInputString*>(&input));
    CInputStringWrapper wrapper;

    wrapper.SetFont(20, "Gothic");
    EXPECT_EQ(input.face, "Gothic");
    EXPECT_EQ(input.size, 20);
    // SetFont takes just a size and a face; the weight the object receives is 0.
    EXPECT_EQ(input.weight, 0);

    // Text typed before collection starts must be gone once BeginTextInput has run.
    input.typed = "before";
    wrapper.BeginTextInput();
    EXPECT_TRUE(input.collecting);
    EXPECT_EQ(wrapper.GetText(), "");
    input.typed = "abc";
    wrapper.EndInput();
    EXPECT_FALSE(input.collecting);
    EXPECT_EQ(wrapper.GetText(), "abc"); // ending keeps the text
    wrapper.ClearInputText();
    EXPECT_EQ(wrapper.GetText(), "");

    input.composing = true;
    EXPECT_TRUE(wrapper.IsIMEComposing());
    wrapper.OpenIME();
    EXPECT_TRUE(pw::IsIMEOpen(input.window));
    wrapper.CloseIME();
    EXPECT_FALSE(pw::IsIMEOpen(input.window));
    // The test created the window, so it also destroys it, after the last IME query on the handle.
    pw::Destroy(input.window);
}

} // namespace
} // namespace partsengine
