#pragma once
#include <array>
#include <memory>
#include <vector>

#include "base/component/ref_counted.h"
#include "base/interfaces/i_joystick.h"
#include "platform/input/joystick.h"
#include "platform/window/window.h"

class IDisableScreensaver;

namespace ibis {

class CMouseCursor;

// One controller and its readings of the last poll.
class CJoystickDevice {
public:
    static constexpr int kStateCount = 37;
    // Stick states: below the first third of the raw range is left or up, from the last third on right or down.
    static constexpr int kLowThreshold = 21845;
    static constexpr int kHighThreshold = 43691;

    explicit CJoystickDevice(std::unique_ptr<platform::input::IJoystickDevice> device) : device_(std::move(device)) {}

    bool Poll();
    void Clear();
    void Acquire(bool active);
    bool IsDown(int index) const;
    float GetAxis(int axis) const;
    // Any state set or any axis outside the dead zone.
    bool ShowsActivity() const;

private:
    std::unique_ptr<platform::input::IJoystickDevice> device_;
    std::array<int, kStateCount> states_{};
    std::array<float, 4> axes_{}; // X, Y, Z, rotation about Z
};

// The game controllers, owned by the game window. Polls tell the screensaver
// guard and the mouse cursor of controller use.
class CJoystick final : public CRefCounted<IJoystick> {
public:
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }
    void SetScreensaverGuard(IDisableScreensaver* guard) { screensaver_ = guard; }
    void SetMouseCursor(CMouseCursor* cursor) { cursor_ = cursor; }

    // Opens the attached controllers; true at once when controllers are not used.
    bool Initialize(platform::window::Handle window);
    // Takes (active) or lets go of (inactive) every controller as the window's activity changes.
    void Acquire(bool active);

    bool Poll() override;
    int GetDeviceCount() override { return int(devices_.size()); }
    bool IsButtonDown(int device, int index) override;
    float GetAxis(int device, int axis) override;

private:
    ~CJoystick() override;

    bool enabled_ = true;
    std::vector<CJoystickDevice> devices_;
    IDisableScreensaver* screensaver_ = nullptr;
    CMouseCursor* cursor_ = nullptr;
};

} // namespace ibis
