/*
 * Reads the attached game controllers and keeps, for each, the direction and button states and
 * axis values of its last poll. CJoystick::Initialize fills the device list, and Poll then
 * refreshes the devices one by one; the query methods answer from those stored readings without
 * touching the hardware. A poll that finds a controller in use also notifies the screensaver guard
 * and the mouse cursor, where they are set.
 */
#include "services/input/joystick.h"

#include "base/interfaces/window_input.h"
#include "services/input/mouse_cursor.h"

namespace ibis {

namespace {
constexpr float kDeadZone = 0.2f;

// Maps the unsigned raw range to -1 up to just under 1: 0 gives -1, 32768 gives 0 and 65535 gives
// about 0.99997.
float AxisValue(std::uint16_t raw) { return (float(raw) - 32768.0f) / 32768.0f; }
} // namespace

bool CJoystickDevice::Poll()
{
    platform::input::JoystickState state;
    // The device is acquired anew on each poll; on failure the readings are cleared, so a button
    // held at that moment does not stay down.
    if (!device_->Acquire() || !device_->Read(state)) {
        Clear();
        return false;
    }
    const std::uint16_t x = state.axes[0], y = state.axes[1];
    states_[0] = 0;
    states_[1] = x < kLowThreshold;
    states_[2] = x >= kHighThreshold;
    states_[3] = y < kLowThreshold;
    states_[4] = y >= kHighThreshold;
    for (int i = 0; i < platform::input::JoystickState::kButtonCount; ++i)
        states_[std::size_t(5 + i)] = state.buttons[std::size_t(i)];
    // Slot 3 holds raw axis 5, which is why GetAxis maps 5 to it and answers 0 for 3 and 4.
    axes_ = {AxisValue(x), AxisValue(y), AxisValue(state.axes[2]), AxisValue(state.axes[5])};
    return true;
}

void CJoystickDevice::Clear()
{
    states_.fill(0);
    axes_.fill(0.0f);
}

void CJoystickDevice::Acquire(bool active)
{
    if (active)
        device_->Acquire();
    else
        device_->Unacquire();
}

bool CJoystickDevice::IsDown(int index) const
{
    return index >= 0 && index < kStateCount && states_[std::size_t(index)] != 0;
}

float CJoystickDevice::GetAxis(int axis) const
{
    switch (axis) {
    case 0: return axes_[0];
    case 1: return axes_[1];
    case 2: return axes_[2];
    case 5: return axes_[3];
    default: return 0.0f;
    }
}

bool CJoystickDevice::ShowsActivity() const
{
    for (int state : states_)
        if (state != 0)
            return true;
    for (float axis : axes_)
        if (axis < -kDeadZone || axis > kDeadZone)
            return true;
    return false;
}

CJoystick::~CJoystick()
{
    for (CJoystickDevice& device : devices_)
        device.Acquire(false);
}

bool CJoystick::Initialize(platform::window::Handle)
{
    if (!enabled_)
        return true;
    devices_.clear();
    std::vector<std::unique_ptr<platform::input::IJoystickDevice>> opened;
    if (!platform::input::JoystickSystem().OpenAttached(opened))
        return false;
    for (auto& device : opened)
        devices_.emplace_back(std::move(device));
    return true;
}

void CJoystick::Acquire(bool active)
{
    for (CJoystickDevice& device : devices_)
        device.Acquire(active);
}

bool CJoystick::Poll()
{
    if (!enabled_)
        return true;
    bool activity = false;
    // No early exit: each device must be polled for its readings to be current, even after one has
    // shown activity.
    for (CJoystickDevice& device : devices_)
        if (device.Poll() && device.ShowsActivity())
            activity = true;
    if (activity) {
        if (screensaver_)
            screensaver_->Set(true);
        if (cursor_)
            cursor_->HideOnKeyOrPad();
    }
    return true;
}

bool CJoystick::IsButtonDown(int device, int index)
{
    return device >= 0 && device < GetDeviceCount() && devices_[std::size_t(device)].IsDown(index);
}

float CJoystick::GetAxis(int device, int axis)
{
    return device >= 0 && device < GetDeviceCount() ? devices_[std::size_t(device)].GetAxis(axis) : 0.0f;
}

} // namespace ibis
