/*
 * Feeds hand-built SDL events to the translator and checks the Win32-style messages that come out.
 * Key mapping and wheel packing are also checked through direct calls, without a context. The
 * other tests go through the fixture's Translate, which passes its context along and returns the
 * messages made from one event. That context supplies what an event lacks, such as the strip
 * height and the client size. It also points to the composing flag, which carries state from one
 * call to the next, so the order of calls matters in the text test.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/window/sdl_event_translator.h"

namespace pw = platform::window;

namespace {

TEST(SdlEventTranslatorTest, KeysMapToVirtualKeys)
{
    // The expected code follows from both SDL values: the keycode gives the layout's letter, and
    // the scancode gives the position when the keycode is of no use.
    struct Case {
        SDL_Keycode key;
        SDL_Scancode scancode;
        std::uint32_t vk;
    };
    // Letters map to upper-case codes, so SDLK_a (0x61) becomes 'A' (0x41). F13 has to follow F12
    // directly although SDL's own values leave a gap between the two. Left and right modifiers
    // share one code, as do Return and keypad Enter. A key unknown in both values gives 0.
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, 'Z'},
        {SDLK_0, SDL_SCANCODE_0, '0'},
        {SDLK_9, SDL_SCANCODE_9, '9'},
        {SDLK_F1, SDL_SCANCODE_F1, pw::VK_F1},
        {SDLK_F11, SDL_SCANCODE_F11, pw::VK_F11},
        {SDLK_F12, SDL_SCANCODE_F12, pw::VK_F12},
        {SDLK_F13, SDL_SCANCODE_F13, pw::VK_F12 + 1},
        {SDLK_F24, SDL_SCANCODE_F24, pw::VK_F24},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, pw::VK_LEFT},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, pw::VK_DOWN},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, pw::VK_RETURN},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, pw::VK_RETURN},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, pw::VK_ESCAPE},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, pw::VK_SPACE},
        {SDLK_TAB, SDL_SCANCODE_TAB, pw::VK_TAB},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, pw::VK_BACK},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, pw::VK_INSERT},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, pw::VK_DELETE},
        {SDLK_HOME, SDL_SCANCODE_HOME, pw::VK_HOME},
        {SDLK_END, SDL_SCANCODE_END, pw::VK_END},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, pw::VK_PRIOR},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, pw::VK_NEXT},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, pw::VK_SHIFT},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, pw::VK_SHIFT},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, pw::VK_CONTROL},
        {SDLK_LALT, SDL_SCANCODE_LALT, pw::VK_MENU},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, pw::VK_NUMPAD0},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, pw::VK_NUMPAD0 + 7},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, pw::VK_ADD},
        {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, pw::VK_DIVIDE},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0xBA},
        {SDLK_COMMA, SDL_SCANCODE_COMMA, 0xBC},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, 0xBF},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0xDE},
        // A layout whose keycode for the A position is not a letter still yields the position's key.
        {SDLK_UNKNOWN, SDL_SCANCODE_Q, 'Q'},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    // The scancode's name marks the failing row, because two rows share SDLK_UNKNOWN as their
    // keycode.
    for (const Case& c : cases)
        EXPECT_EQ(pw::VirtualKeyFromSdl(c.key, c.scancode), c.vk) << SDL_GetScancodeName(c.scancode);
}

// Builds a key event; by default no modifier is held and it is a first press, not a repeat.
SDL_Event Key(Uint32 type, SDL_Keycode key, SDL_Scancode sc, Uint16 mod = 0, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.repeat = repeat;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    return e;
}

// Each test gets a new fixture from gtest, so a composition left open by one test cannot reach the
// next.
class TranslateTest : public ::testing::Test {
protected:
    TranslateTest()
    {
        // The address of an int serves as a non-null handle, so no real window has to be created.
        context.window = reinterpret_cast<pw::Handle>(&dummy);
        context.stripHeight = 22;
        context.clientWidth = 640;
        context.clientHeight = 480;
        // The translator writes through this pointer, which lets a test read the composition state
        // after a call.
        context.composing = &composing;
    }
    // The vector is new for each call, so its size is the number of messages that this one event
    // produced.
    std::vector<pw::Message> Translate(const SDL_Event& e)
    {
        std::vector<pw::Message> out;
        pw::TranslateEvent(e, context, out);
        return out;
    }
    int dummy = 0;
    bool composing = false;
    pw::TranslateContext context;
};

// The low word holds a repeat count of 1. Bit 29 marks Alt, bit 30 a key that was already down and
// bit 31 a release. Releasing R with Alt held sets all three: 0x20000000 + 0x40000000 + 0x80000000
// + 1 = 0xE0000001. Pressing Alt itself counts as Alt held, even though the event's modifier field
// is 0.
TEST_F(TranslateTest, KeyMessagesCarryRepeatReleaseAndAltBits)
{
    struct Case {
        SDL_Event event;
        std::uint32_t message;
        std::uint32_t lparam;
    };
    const Case cases[] = {
        {Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), pw::WM_KEYDOWN, 0x00000001u},
        {Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 0, 1), pw::WM_KEYDOWN, 0x40000001u},
        {Key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A), pw::WM_KEYUP, 0xC0000001u},
        {Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), pw::WM_SYSKEYDOWN, 0x20000001u},
        {Key(SDL_KEYUP, SDLK_r, SDL_SCANCODE_R, KMOD_RALT), pw::WM_SYSKEYUP, 0xE0000001u},
        {Key(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT), pw::WM_SYSKEYDOWN, 0x20000001u},
    };
    for (const Case& c : cases) {
        auto out = Translate(c.event);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, c.message);
        EXPECT_EQ(std::uint32_t(out[0].lparam), c.lparam);
        EXPECT_GE(out[0].lparam, 0); // a 32-bit value, not sign-extended
    }
    EXPECT_EQ(Translate(Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT))[0].wparam, pw::VK_RETURN);
    // A key whose virtual key is 0 makes no message at all, rather than one with an empty wparam.
    EXPECT_TRUE(Translate(Key(SDL_KEYDOWN, SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN)).empty());
}

TEST_F(TranslateTest, WheelPacksSignedNotchesInTheHighWord)
{
    EXPECT_EQ(pw::HighWord(pw::WheelWParam(1, 0)), 120u);
    // HighWord returns an unsigned value, so a scroll towards the user has to be read back as a
    // signed 16-bit number.
    EXPECT_EQ(std::int16_t(pw::HighWord(pw::WheelWParam(-2, 0))), -240);
    EXPECT_EQ(pw::LowWord(pw::WheelWParam(1, 0x10)), 0x10u);
    // 1000 notches would be 120000, which does not fit 16 signed bits and would wrap to -11072.
    // The limit is 273 notches, or 32760, since one more would exceed 32767.
    EXPECT_EQ(std::int16_t(pw::HighWord(pw::WheelWParam(1000, 0))), 273 * 120); // cut, not wrapped

    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -1;
    // A flipped direction reverses the sign, so y = -1 counts as one notch up, or +120.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    // The wheel message carries screen coordinates, and these come from the context rather than
    // from the event.
    context.screenX = 300;
    context.screenY = 400;
    auto out = Translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, pw::WM_MOUSEWHEEL);
    EXPECT_EQ(std::int16_t(pw::HighWord(out[0].wparam)), 120);
    EXPECT_EQ(out[0].lparam, pw::MakeLong(300, 400));
}

TEST_F(TranslateTest, MouseCoordinatesAreBelowTheMenuStrip)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 15;
    e.motion.y = 10; // inside the strip
    auto out = Translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, pw::WM_MOUSEMOVE);
    EXPECT_EQ(pw::LowWord(out[0].lparam), 15u);
    // SDL counts y from the top of the window and the message counts from below the strip: 10 - 22
    // = -12. The cast is needed because the packed word reads as 65524.
    EXPECT_EQ(std::int16_t(pw::HighWord(out[0].lparam)), -12);

    struct Case {
        Uint32 type;
        Uint8 button;
        std::uint32_t message;
    };
    const Case cases[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, pw::WM_LBUTTONDOWN},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, pw::WM_LBUTTONUP},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, pw::WM_RBUTTONDOWN},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, pw::WM_RBUTTONUP},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, pw::WM_MBUTTONDOWN},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, pw::WM_MBUTTONUP},
    };
    for (const Case& c : cases) {
        SDL_Event b{};
        b.type = c.type;
        b.button.button = c.button;
        b.button.clicks = 2; // double clicks still come as presses
        b.button.x = 100;
        // Below the strip this is 122 - 22 = 100, while x stays as it is.
        b.button.y = 122;
        out = Translate(b);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, c.message);
        EXPECT_EQ(out[0].lparam, pw::MakeLong(100, 100));
    }
}

TEST_F(TranslateTest, TextBecomesShiftJisCharactersAndCompositionIsBracketed)
{
    // The first non-empty editing text opens the composition and reports it. Later text gives just
    // the composition message, because the flag is already set.
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    std::strcpy(edit.edit.text, "k");
    auto out = Translate(edit);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].message, pw::WM_IME_STARTCOMPOSITION);
    EXPECT_EQ(out[1].message, pw::WM_IME_COMPOSITION);
    std::strcpy(edit.edit.text, "か");
    out = Translate(edit);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, pw::WM_IME_COMPOSITION);

    // Committing ends the composition, then each Shift-JIS byte comes as WM_CHAR.
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // か is two bytes in Shift-JIS, 0x82 0xA9, and A is one. With the end of the composition that
    // makes four messages.
    std::strcpy(text.text.text, "かA");
    out = Translate(text);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].message, pw::WM_IME_ENDCOMPOSITION);
    EXPECT_EQ(out[1].message, pw::WM_CHAR);
    EXPECT_EQ(out[1].wparam, 0x82u);
    EXPECT_EQ(out[2].wparam, 0xA9u);
    EXPECT_EQ(out[3].wparam, std::uintptr_t('A'));
    EXPECT_FALSE(composing);

    edit.edit.text[0] = '\0';
    EXPECT_TRUE(Translate(edit).empty()); // no composition open: nothing to end
}

TEST_F(TranslateTest, WindowEventsBecomeWindowMessages)
{
    auto windowEvent = [](Uint8 id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        return e;
    };
    auto out = Translate(windowEvent(SDL_WINDOWEVENT_CLOSE));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, pw::WM_CLOSE);

    // The event carries no size here; the 640 by 480 in the message comes from the context.
    out = Translate(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, pw::WM_SIZE);
    EXPECT_EQ(out[0].wparam, 0u);
    EXPECT_EQ(out[0].lparam, pw::MakeLong(640, 480));

    out = Translate(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].message, pw::WM_SIZE);
    EXPECT_EQ(pw::LowWord(out[0].lparam), 0u);
    EXPECT_EQ(out[1].message, pw::WM_ACTIVATE);
    // The low word is the activation state and the high word is the minimised flag, so losing
    // activity by minimising differs from a plain loss of focus.
    EXPECT_EQ(out[1].wparam, std::uintptr_t(pw::MakeLong(pw::WA_INACTIVE, 1)));

    out = Translate(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].wparam, std::uintptr_t(pw::WA_ACTIVE));

    out = Translate(windowEvent(SDL_WINDOWEVENT_EXPOSED));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, pw::WM_PAINT);

    // SDL_QUIT makes no message; a request to close arrives as the window's own close event.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(Translate(quit).empty());
}

} // namespace
