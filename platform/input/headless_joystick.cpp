#include "platform/input/joystick.h"

// Without a display no controller is attached.
namespace platform::input {

namespace {
class CHeadlessJoystickSystem final : public IJoystickSystem {
public:
    bool OpenAttached(std::vector<std::unique_ptr<IJoystickDevice>>& devices) override
    {
        devices.clear();
        return true;
    }
};
} // namespace

IJoystickSystem& HeadlessJoystickSystem()
{
    static CHeadlessJoystickSystem system;
    return system;
}

} // namespace platform::input
