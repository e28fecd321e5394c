/*
 * Serves keyboard, mouse, wheel and controller input to the script and the parts engine. Most
 * calls first run Initialize, which fetches the window's services from the main system and keeps
 * them, then pass the request on to the matching service. Controller reads also share one poll,
 * which stays valid until ClearJoystickPolled is called. The second half ties the engine to its
 * component slot and lists the functions the script can call.
 */
#include "services/input/ibis_input_engine.h"

#include "base/interfaces/i_joystick.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/window_input.h"
#include "base/mainsystem/main_system_registry.h"
#include "platform/window/window.h"
#include "services/input/mouse_cursor.h"

namespace ibis {

namespace {
// Windows virtual key codes of the left, right and middle buttons; 3 is no mouse button but the
// cancel key.
constexpr int kMouseButtons[] = {1, 2, 4};
constexpr int kFirstBlockedKey = 121, kLastBlockedKey = 135; // F10 to F24 belong to the window
} // namespace

CIbisInputEngine::CIbisInputEngine() = default;

// The joystick goes before the cursor.
CIbisInputEngine::~CIbisInputEngine() { joystick_.Reset(); }

// ready_ is set only at the very end, so a failed attempt is repeated by the next call. Only the
// input device and the active state are required; the joystick, wheel, cursor position and hide
// services may stay null, which is why their users test them again.
bool CIbisInputEngine::Initialize()
{
    if (ready_)
        return true;
    IMainSystem* mainSystem = GetMainSystemObject();
    if (!mainSystem)
        return false;
    inputDevice_ = static_cast<IInputDevice*>(mainSystem->QueryInterface(guids::IInputDevice));
    if (!inputDevice_)
        return false;
    // A repeated attempt keeps the joystick it already holds instead of asking for another
    // reference.
    if (!joystick_)
        joystick_.Reset(
            static_cast<IJoystick*>(mainSystem->QueryInterface(guids::IJoystick))); // comes with a reference
    wheel_ = static_cast<IMouseWheel*>(mainSystem->QueryInterface(guids::IMouseWheel));
    cursorPos_ = static_cast<IMouseCursorPos*>(mainSystem->QueryInterface(guids::IMouseCursorPos));
    hideByGame_ = static_cast<IHideMouseCursorByGame*>(mainSystem->QueryInterface(guids::IHideMouseCursorByGame));
    activeState_ = static_cast<IWindowActiveState*>(mainSystem->QueryInterface(guids::IWindowActiveState));
    if (!activeState_)
        return false;
    joystickPolled_ = false;
    ready_ = true;
    return true;
}

// Needs no window services, so the cursor can be requested before Initialize has succeeded. The
// engine owns it, and the reference ends with the engine.
CMouseCursor& CIbisInputEngine::GetMouseCursor()
{
    if (!cursor_)
        cursor_ = std::make_unique<CMouseCursor>();
    return *cursor_;
}

// Reports keys only while the window is active. The blocked range is refused before the key state
// is read.
bool CIbisInputEngine::IsKeyDown(int virtualKey)
{
    if (!Initialize() || !activeState_->IsActive())
        return false;
    if (virtualKey >= kFirstBlockedKey && virtualKey <= kLastBlockedKey)
        return false;
    if (!platform::window::IsKeyDownInQueue(virtualKey))
        return false;
    // A mouse button counts only while the cursor is inside the view: code 1 with the cursor
    // outside gives false, while code 65 (the A key) is true wherever the cursor is.
    for (int button : kMouseButtons)
        if (virtualKey == button) {
            int x = 0, y = 0;
            return inputDevice_->GetCursorPosInView(&x, &y);
        }
    return true;
}

bool CIbisInputEngine::IsWindowActive() { return Initialize() && activeState_->IsActive(); }

// The position is written even when the cursor is outside the view and the result is false; x and
// y stay untouched only when Initialize fails. Either pointer may be null.
bool CIbisInputEngine::GetMousePos(std::int32_t* x, std::int32_t* y)
{
    if (!Initialize())
        return false;
    int vx = 0, vy = 0;
    const bool inView = inputDevice_->GetCursorPosInView(&vx, &vy);
    if (x)
        *x = vx;
    if (y)
        *y = vy;
    return inView;
}

bool CIbisInputEngine::SetMousePos(int x, int y)
{
    return Initialize() && cursorPos_ && cursorPos_->SetCursorPosInView(x, y);
}

bool CIbisInputEngine::SetHideMouseCursorByGame(bool hide)
{
    if (!Initialize() || !hideByGame_)
        return false;
    hideByGame_->SetHidden(hide);
    return true;
}

bool CIbisInputEngine::IsHideMouseCursorByGame() { return Initialize() && hideByGame_ && hideByGame_->IsHidden(); }

void CIbisInputEngine::HideMouseCursorByRequest() { GetMouseCursor().HideOnRequest(); }

void CIbisInputEngine::ResetWheel()
{
    if (Initialize() && wheel_)
        wheel_->Reset();
}

// Without the wheel service both counts are written as 0, so the caller never reads stale values.
void CIbisInputEngine::GetWheel(std::int32_t* forward, std::int32_t* backward)
{
    const bool have = Initialize() && wheel_;
    if (forward)
        *forward = have ? wheel_->GetForwardCount() : 0;
    if (backward)
        *backward = have ? wheel_->GetBackwardCount() : 0;
}

int CIbisInputEngine::GetJoystickCount() { return Initialize() && joystick_ ? joystick_->GetDeviceCount() : 0; }

// Callers must have checked joystick_ first, as it is used here without a test. A failed poll
// leaves the flag clear, so the next read tries again; after a success, further reads in the same
// frame see the same poll.
bool CIbisInputEngine::PollOnce()
{
    if (joystickPolled_)
        return true;
    if (!joystick_->Poll())
        return false;
    joystickPolled_ = true;
    return true;
}

bool CIbisInputEngine::IsJoystickDown(int device, int index)
{
    return Initialize() && joystick_ && PollOnce() && joystick_->IsButtonDown(device, index);
}

// A missing service or a failed poll reads as 0, like an axis at rest.
float CIbisInputEngine::GetJoystickAxis(int device, int axis)
{
    return Initialize() && joystick_ && PollOnce() ? joystick_->GetAxis(device, axis) : 0.0f;
}

} // namespace ibis

namespace {

CComponentSlot<ibis::CIbisInputEngine, SlotRelease::Delete> g_slot("IbisInputEngine");

using E = ibis::CIbisInputEngine;

// The numbers run from 0 in table order. The cast on GetWheel picks the pointer overload, since
// the name alone would be ambiguous with the reference form used by the parts engine.
constexpr LibraryFunction kFunctions[] = {
    SlotFunction<g_slot, &E::GetMousePos>(0, "GetMousePos"),
    SlotFunction<g_slot, &E::SetMousePos>(1, "SetMousePos"),
    SlotFunction<g_slot, &E::SetHideMouseCursorByGame>(2, "SetHideMouseCursorByGame"),
    SlotFunction<g_slot, &E::IsHideMouseCursorByGame>(3, "IsHideMouseCursorByGame"),
    SlotFunction<g_slot, &E::HideMouseCursorByRequest>(4, "HideMouseCursorByRequest"),
    SlotFunction<g_slot, &E::ResetWheel>(5, "ResetWheel"),
    // The script's form of the two wheel reads.
    SlotFunction<g_slot, static_cast<void (E::*)(std::int32_t*, std::int32_t*)>(&E::GetWheel)>(6, "GetWheel"),
    SlotFunction<g_slot, &E::IsKeyDown>(7, "IsKeyDown"),
    SlotFunction<g_slot, &E::ClearJoystickPolled>(8, "ClearJoystickPolled"),
    SlotFunction<g_slot, &E::GetJoystickCount>(9, "GetJoystickCount"),
    SlotFunction<g_slot, &E::IsJoystickDown>(10, "IsJoystickDown"),
    SlotFunction<g_slot, &E::GetJoystickAxis>(11, "GetJoystickAxis"),
};

constexpr ScriptLibrary kLibrary{"IbisInputEngine", kFunctions};

} // namespace

const ComponentDescriptor kIbisInputEngineComponent{"IbisInputEngine", CreateSlotObject<g_slot>,
                                                    ReleaseSlotObject<g_slot>, &kLibrary};

ibis::CIbisInputEngine* GetIbisInputEngine() { return g_slot.Get(); }

// The cursor belongs to the engine, so the pointer must not be kept beyond the engine's life.
ibis::CMouseCursor* GetMouseCursor()
{
    ibis::CIbisInputEngine* engine = g_slot.Get();
    return engine ? &engine->GetMouseCursor() : nullptr;
}
