#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Game controllers as the input engine reads them: each device reports the
// standard layout of six axes and 32 buttons. One system is chosen at first
// use: SDL's joysticks on a display, none when headless; tests install their own.
namespace platform::input {

// Axes in the order X, Y, Z, rotation X, Y, Z, each 0..65535 with 32768 at
// rest; an axis the device lacks rests there. Buttons are pressed or not.
struct JoystickState {
    static constexpr int kAxisCount = 6;
    static constexpr int kButtonCount = 32;
    std::array<std::uint16_t, kAxisCount> axes{32768, 32768, 32768, 32768, 32768, 32768};
    std::array<bool, kButtonCount> buttons{};
};

class IJoystickDevice {
public:
    virtual ~IJoystickDevice() = default;
    // Takes the device for reading (again); false when it is gone.
    virtual bool Acquire() = 0;
    virtual void Unacquire() = 0;
    // The state now; false when the device cannot be read (unplugged, not acquired).
    virtual bool Read(JoystickState& state) = 0;
};

class IJoystickSystem {
public:
    virtual ~IJoystickSystem() = default;
    // Opens every controller attached now; false when the system cannot start.
    virtual bool OpenAttached(std::vector<std::unique_ptr<IJoystickDevice>>& devices) = 0;
};

IJoystickSystem& JoystickSystem();
// Test seam: the system every later JoystickSystem() answers; null goes back to the chosen one.
void SetJoystickSystemForTesting(IJoystickSystem* system);

IJoystickSystem& HeadlessJoystickSystem();
// Null when SDL's joystick subsystem cannot start.
IJoystickSystem* SdlJoystickSystem();

} // namespace platform::input
