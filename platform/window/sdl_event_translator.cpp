/*
 * Turns one SDL event at a time into zero or more window messages, appended to the caller's vector
 * in the order a procedure should see them. TranslateEvent switches on the event type and hands
 * keys, mouse buttons and window events to helpers, which pack wparam and lparam through the small
 * encoders. What an event does not carry comes from TranslateContext or, for held buttons and
 * modifiers, from SDL's current state. The composing flag behind the context is the one thing kept
 * from call to call, so text events must arrive in order.
 */
#include "platform/window/sdl_event_translator.h"

#include <cstring>
#include <string>

#include "platform/text/sjis.h"

namespace platform::window {

namespace {

// wparam of WM_SIZE. A maximised window is reported as restored too, with its client size in
// lparam.
constexpr std::uint32_t kSizeRestored = 0, kSizeMinimized = 1;

// Several keys may share one vk (both Shift keys give VK_SHIFT), so the table cannot be searched
// backwards for a unique key.
struct KeyPair {
    SDL_Keycode key;
    std::uint32_t vk;
};

// Keys named by their keycode; the layout's punctuation follows the US naming of the OEM keys.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_RETURN, VK_RETURN},
    {SDLK_RETURN2, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, 0x14},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_PRINTSCREEN, 0x2C},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_SEMICOLON, 0xBA},
    {SDLK_COLON, 0xBA},
    {SDLK_EQUALS, 0xBB},
    {SDLK_PLUS, 0xBB},
    {SDLK_COMMA, 0xBC},
    {SDLK_MINUS, 0xBD},
    {SDLK_PERIOD, 0xBE},
    {SDLK_SLASH, 0xBF},
    {SDLK_BACKQUOTE, 0xC0},
    {SDLK_AT, 0xC0},
    {SDLK_LEFTBRACKET, 0xDB},
    {SDLK_BACKSLASH, 0xDC},
    {SDLK_RIGHTBRACKET, 0xDD},
    {SDLK_QUOTE, 0xDE},
    {SDLK_CARET, 0xDE},
};

// Keys whose keycode depends on the layout but whose position does not.
std::uint32_t VirtualKeyFromScancode(SDL_Scancode sc)
{
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return 'A' + (sc - SDL_SCANCODE_A);
    // SDL's digit row runs 1 to 9 and then 0, while the characters begin at '0', so 0 needs its
    // own test. The keypad below has the same order.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return '1' + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0)
        return '0';
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
    if (sc == SDL_SCANCODE_KP_0)
        return VK_NUMPAD0;
    if (sc == SDL_SCANCODE_INTERNATIONAL1)
        return 0xE2; // the Japanese "ro" key
    return 0;
}

} // namespace

// The keycode goes first, so a Latin letter follows the layout: the key that types A gives 'A'
// wherever it sits. Position is the last resort for keys whose keycode is not known here, such as
// a Cyrillic letter, which gets the code of the US key in its place.
std::uint32_t VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    // Function and keypad keys by position: their keycodes are not contiguous.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VK_F1 + (scancode - SDL_SCANCODE_F1);
    // F13 gives 0x70 + 12 = 0x7C and F24 gives 0x7C + 11 = 0x87, which is VK_F24.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return VK_F1 + 12 + (scancode - SDL_SCANCODE_F13);
    if ((scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) || scancode == SDL_SCANCODE_KP_0)
        return VirtualKeyFromScancode(scancode);
    for (const KeyPair& pair : kKeys)
        if (pair.key == key)
            return pair.vk;
    return VirtualKeyFromScancode(scancode);
}

// The queue folds repeats by bit 30 and the count, and DefaultProcedure reads bits 29 and 30 for
// Alt+F4. A plain repeat gives 0x40000001, a release with Alt 0xE0000001.
std::intptr_t KeyLParam(bool repeat, bool released, bool alt)
{
    std::uint32_t v = 1;
    if (alt)
        v |= 1u << 29;
    // A release counts as previously down, since the key was held until then.
    if (repeat || released)
        v |= 1u << 30;
    if (released)
        v |= 1u << 31;
    // Widened from unsigned, so where intptr_t has 64 bits a release stays positive instead of
    // filling the upper half with ones.
    return std::intptr_t(v);
}

std::uintptr_t WheelWParam(int notches, std::uint32_t buttonState)
{
    // A burst beyond the 16-bit delta is cut rather than wrapped into the other direction.
    const int clamped = notches > 273 ? 273 : notches < -273 ? -273 : notches;
    // 273 * 120 = 32760 still fits in 16 signed bits; 274 would give 32880 and turn negative. One
    // notch back with the left button held is -120, or 0xFF88, so the result is 0xFF880001.
    const std::int16_t delta = std::int16_t(clamped * 120);
    return std::uintptr_t(std::uint32_t(MakeLong(buttonState, std::uint16_t(delta))));
}

// The bits are mapped one by one because the two layouts differ: SDL's right-button mask is 0x04,
// which here means MK_SHIFT.
std::uint32_t MouseKeyFlags(std::uint32_t sdlButtons, SDL_Keymod mods)
{
    std::uint32_t flags = 0;
    if (sdlButtons & SDL_BUTTON_LMASK)
        flags |= MK_LBUTTON;
    if (sdlButtons & SDL_BUTTON_RMASK)
        flags |= MK_RBUTTON;
    if (sdlButtons & SDL_BUTTON_MMASK)
        flags |= MK_MBUTTON;
    if (mods & KMOD_SHIFT)
        flags |= MK_SHIFT;
    if (mods & KMOD_CTRL)
        flags |= MK_CONTROL;
    return flags;
}

namespace {

void Push(std::vector<Message>& out, Handle w, std::uint32_t msg, std::uintptr_t wp, std::intptr_t lp)
{
    out.push_back(Message{w, msg, wp, lp});
}

void TranslateKey(const SDL_KeyboardEvent& key, Handle w, std::vector<Message>& out)
{
    const std::uint32_t vk = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    // A key without a virtual-key code sends no message at all.
    if (vk == 0)
        return;
    const bool released = key.type == SDL_KEYUP;
    // The Alt key itself counts as Alt, since at its release the modifier may already be gone; its
    // press and release thus both become system key messages.
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
    std::uint32_t msg = released ? WM_KEYUP : WM_KEYDOWN;
    if (alt)
        msg = released ? WM_SYSKEYUP : WM_SYSKEYDOWN;
    Push(out, w, msg, vk, KeyLParam(key.repeat != 0, released, alt));
}

void TranslateButton(const SDL_MouseButtonEvent& b, const TranslateContext& c, std::vector<Message>& out)
{
    const bool down = b.type == SDL_MOUSEBUTTONDOWN;
    std::uint32_t msg = 0;
    switch (b.button) {
    case SDL_BUTTON_LEFT: msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default: return;
    }
    // The event names only the button that changed, so the others held are asked from SDL.
    const std::uint32_t flags = MouseKeyFlags(SDL_GetMouseState(nullptr, nullptr), SDL_GetModState());
    // Above the client area y goes negative: 10 under a strip of 20 gives -10, stored as 0xFFF6,
    // which PointY reads back as -10.
    Push(out, c.window, msg, flags, MakeLong(std::uint32_t(b.x), std::uint32_t(b.y - c.stripHeight)));
}

void TranslateWindowEvent(const SDL_WindowEvent& e, const TranslateContext& c, std::vector<Message>& out)
{
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: Push(out, c.window, WM_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: // also follows every SDL_WINDOWEVENT_RESIZED
        // A minimised window gets no restored size from here; the minimise event sends its own
        // WM_SIZE.
        if (!c.minimized)
            Push(out, c.window, WM_SIZE, kSizeRestored,
                 MakeLong(std::uint32_t(c.clientWidth), std::uint32_t(c.clientHeight)));
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        Push(out, c.window, WM_SIZE, kSizeRestored,
             MakeLong(std::uint32_t(c.clientWidth), std::uint32_t(c.clientHeight)));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Push(out, c.window, WM_SIZE, kSizeMinimized, 0);
        // The high word of wparam is 1 for a minimised window, the low word says whether it is
        // active.
        Push(out, c.window, WM_ACTIVATE, std::uintptr_t(MakeLong(WA_INACTIVE, 1)), 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Push(out, c.window, WM_ACTIVATE, std::uintptr_t(MakeLong(WA_ACTIVE, c.minimized ? 1 : 0)), 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        // Null when the keyboard went to none of our windows, or when the context still names this
        // window as the holder.
        const Handle taker = c.keyboardFocus != c.window ? c.keyboardFocus : nullptr;
        Push(out, c.window, WM_ACTIVATE, std::uintptr_t(MakeLong(WA_INACTIVE, c.minimized ? 1 : 0)),
             reinterpret_cast<std::intptr_t>(taker));
        break;
    }
    // TranslateEvents makes this an invalidation and does not queue it, so repeated exposures do
    // not pile up.
    case SDL_WINDOWEVENT_EXPOSED: Push(out, c.window, WM_PAINT, 0, 0); break;
    default: break;
    }
}

} // namespace

void TranslateEvent(const SDL_Event& event, const TranslateContext& c, std::vector<Message>& out)
{
    if (!c.window)
        return;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(event.key, c.window, out); break;
    case SDL_TEXTINPUT: {
        // Committed text ends the composition before its characters arrive. Clearing the flag here
        // also keeps a later empty edit event from sending a second end.
        if (c.composing && *c.composing) {
            *c.composing = false;
            Push(out, c.window, WM_IME_ENDCOMPOSITION, 0, 0);
        }
        const std::string text =
            platform::text::UTF8ToCP932(std::string(event.text.text, strnlen(event.text.text, sizeof event.text.text)));
        // One message per CP932 byte, lead byte first, so a two-byte character takes two. The
        // unsigned type keeps a byte such as 0x82 from being sign-extended in wparam.
        for (unsigned char byte : text)
            Push(out, c.window, WM_CHAR, byte, 1);
        break;
    }
    case SDL_TEXTEDITING: {
        // Without the flag a start cannot be told from a continuation, so nothing is sent.
        if (!c.composing)
            break;
        // Empty edit text means the composition is over; it matters only if one was under way.
        const bool empty = event.edit.text[0] == '\0';
        bool& composing = *c.composing;
        if (!empty && !composing) {
            composing = true;
            Push(out, c.window, WM_IME_STARTCOMPOSITION, 0, 0);
            Push(out, c.window, WM_IME_COMPOSITION, 0, 0);
        } else if (!empty) {
            Push(out, c.window, WM_IME_COMPOSITION, 0, 0);
        } else if (composing) {
            composing = false;
            Push(out, c.window, WM_IME_ENDCOMPOSITION, 0, 0);
        }
        break;
    }
    case SDL_MOUSEMOTION:
        Push(out, c.window, WM_MOUSEMOVE, MouseKeyFlags(event.motion.state, SDL_GetModState()),
             MakeLong(std::uint32_t(event.motion.x), std::uint32_t(event.motion.y - c.stripHeight)));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateButton(event.button, c, out); break;
    case SDL_MOUSEWHEEL: {
        int notches = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        // A purely horizontal scroll has no vertical notches and sends nothing.
        if (notches == 0)
            break;
        const std::uint32_t flags = MouseKeyFlags(SDL_GetMouseState(nullptr, nullptr), SDL_GetModState());
        // Unlike the other mouse messages, the wheel carries screen coordinates, so the strip
        // height is not subtracted.
        Push(out, c.window, WM_MOUSEWHEEL, WheelWParam(notches, flags),
             MakeLong(std::uint32_t(c.screenX), std::uint32_t(c.screenY)));
        break;
    }
    case SDL_WINDOWEVENT: TranslateWindowEvent(event.window, c, out); break;
    default: break;
    }
}

} // namespace platform::window
