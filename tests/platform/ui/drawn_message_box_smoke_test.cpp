// Message boxes drawn on an X server over an owner window: each kind of box
// answers Return, Escape and its close box as the system's box did, while
// the owner, kept from the user, still paints and hears nothing of a close
// request. The user's keys and close box come as the events the display
// sends, pushed by the owner's timer, which runs while the box is up.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/ui/message_box.h"
#include "platform/ui/ui_layers.h"
#include "platform/window/sdl_hooks.h"
#include "tests/support/test_window.h"

namespace ui = platform::ui;
namespace win = platform::window;

namespace {

enum class UserAction { Return, Escape, CloseBox };

struct Owner {
    UserAction action = UserAction::Return;
    int ticksWithBox = 0;
    int paintsWithBox = 0;
    int closes = 0;
};
Owner g_owner;

void Push(win::Handle window, const SDL_Event& prototype)
{
    SDL_Event event = prototype;
    const Uint32 id = SDL_GetWindowID(win::GetSdlWindow(window));
    if (event.type == SDL_WINDOWEVENT)
        event.window.windowID = id;
    else
        event.key.windowID = id;
    SDL_PushEvent(&event);
}

// The user, seen from the owner's timer: first the owner's own close box and
// a request to paint it, then the box's key or close box.
void ActOnTheBox(win::Handle owner)
{
    const win::Handle box = ui::ModalWindow();
    if (!box || box == owner || !win::IsVisible(box))
        return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    switch (++g_owner.ticksWithBox) {
    case 1:
        Push(owner, event);
        win::Invalidate(owner);
        break;
    case 3:
        if (g_owner.action != UserAction::CloseBox) {
            event = SDL_Event{};
            event.type = SDL_KEYDOWN;
            event.key.state = SDL_PRESSED;
            event.key.keysym.sym = g_owner.action == UserAction::Return ? SDLK_RETURN : SDLK_ESCAPE;
            event.key.keysym.scancode =
                g_owner.action == UserAction::Return ? SDL_SCANCODE_RETURN : SDL_SCANCODE_ESCAPE;
        }
        Push(box, event);
        break;
    default: break;
    }
}

std::intptr_t OwnerProcedure(win::Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    const bool boxUp = ui::ModalWindow() && ui::ModalWindow() != window;
    switch (message) {
    case win::WM_TIMER: ActOnTheBox(window); return 0;
    case win::WM_PAINT: g_owner.paintsWithBox += boxUp ? 1 : 0; return 0;
    case win::WM_CLOSE: ++g_owner.closes; return 0;
    default: return win::DefaultProcedure(window, message, wparam, lparam);
    }
}

} // namespace

TEST(DrawnMessageBoxSmoke, KeysAndTheCloseBoxAnswerAsTheSystemBoxDidWhileTheOwnerPaints)
{
    if (const std::string why = testsupport::WhyNoXDisplay(false); !why.empty())
        GTEST_SKIP() << why;
    win::CreateParams params;
    params.title = "owner";
    params.clientWidth = 320;
    params.clientHeight = 240;
    params.procedure = OwnerProcedure;
    const win::Handle owner = win::Create(params);
    ASSERT_NE(owner, nullptr);
    win::Show(owner, win::ShowCommand::Show);
    ASSERT_TRUE(win::SetTimer(owner, 1, 40));

    using B = ui::MessageButtons;
    using A = ui::MessageAnswer;
    const struct {
        B buttons;
        UserAction action;
        A answer;
    } cases[] = {
        {B::Ok, UserAction::Return, A::Ok},           {B::Ok, UserAction::Escape, A::Ok},
        {B::Ok, UserAction::CloseBox, A::Ok},         {B::OkCancel, UserAction::Return, A::Ok},
        {B::OkCancel, UserAction::Escape, A::Cancel}, {B::OkCancel, UserAction::CloseBox, A::Cancel},
        {B::YesNo, UserAction::Return, A::Yes},       {B::YesNo, UserAction::Escape, A::No},
        {B::YesNo, UserAction::CloseBox, A::No},
    };
    for (const auto& c : cases) {
        g_owner = Owner{c.action};
        const ui::MessageBoxRequest request{owner, "box smoke", "ゲームを終了しますか？\n\n※ a second line", c.buttons};
        const std::string what = std::to_string(int(c.buttons)) + "/" + std::to_string(int(c.action));
        EXPECT_EQ(ui::DrawnMessageBoxBackend().Show(request), c.answer) << what;
        EXPECT_GE(g_owner.ticksWithBox, 3) << what << ": answered before the user acted";
        EXPECT_GE(g_owner.paintsWithBox, 1) << what << ": the owner did not paint while the box was up";
        EXPECT_EQ(g_owner.closes, 0) << what << ": the owner's close box reached it while the box was up";
        EXPECT_EQ(ui::ModalWindow(), nullptr) << what;
    }
    win::Destroy(owner);
}
