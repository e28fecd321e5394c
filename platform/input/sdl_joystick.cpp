/*
 * Opens controllers through SDL and reads their state into the common joystick layout. The entry
 * point loads the library and starts the joystick subsystem before handing out the system object,
 * whose devices each own one open SDL handle. A device must be acquired before it can be read.
 */
#include <SDL.h>

#include <algorithm>

#include "platform/input/joystick.h"
#include "platform/window/sdl_library.h"

// Controllers through SDL's joystick subsystem, read on request rather than
// through events, and read while the window is in the background too.
namespace platform::input {

namespace {

class CSdlJoystickDevice final : public IJoystickDevice {
public:
    explicit CSdlJoystickDevice(SDL_Joystick* joystick) : joystick_(joystick) {}
    ~CSdlJoystickDevice() override { SDL_JoystickClose(joystick_); }

    // Succeeds while the controller is still plugged in; a failed call also leaves the device
    // unacquired.
    bool Acquire() override
    {
        acquired_ = SDL_JoystickGetAttached(joystick_) == SDL_TRUE;
        return acquired_;
    }

    void Unacquire() override { acquired_ = false; }

    bool Read(JoystickState& state) override
    {
        if (!acquired_)
            return false;
        // Joystick events are switched off, so the state has to be refreshed by hand before the
        // attachment check and the reads.
        SDL_JoystickUpdate();
        if (SDL_JoystickGetAttached(joystick_) != SDL_TRUE)
            return false;
        // Starts from the resting state, so axes and buttons the controller lacks keep their
        // defaults.
        state = JoystickState{};
        const int axes = std::min(SDL_JoystickNumAxes(joystick_), JoystickState::kAxisCount);
        // Shifts SDL's signed range to the unsigned one: -32768 becomes 0, 0 becomes 32768 and
        // 32767 becomes 65535.
        for (int i = 0; i < axes; ++i)
            state.axes[std::size_t(i)] = std::uint16_t(int(SDL_JoystickGetAxis(joystick_, i)) + 32768);
        const int buttons = std::min(SDL_JoystickNumButtons(joystick_), JoystickState::kButtonCount);
        for (int i = 0; i < buttons; ++i)
            state.buttons[std::size_t(i)] = SDL_JoystickGetButton(joystick_, i) != 0;
        return true;
    }

private:
    SDL_Joystick* joystick_;
    bool acquired_ = false;
};

class CSdlJoystickSystem final : public IJoystickSystem {
public:
    bool OpenAttached(std::vector<std::unique_ptr<IJoystickDevice>>& devices) override
    {
        devices.clear();
        const int count = SDL_NumJoysticks();
        if (count < 0)
            return false;
        // A controller that fails to open is skipped, and the call still succeeds with the others.
        for (int i = 0; i < count; ++i)
            if (SDL_Joystick* joystick = SDL_JoystickOpen(i))
                devices.push_back(std::make_unique<CSdlJoystickDevice>(joystick));
        return true;
    }
};

} // namespace

IJoystickSystem* SdlJoystickSystem()
{
    // An SDL call without the library loaded would end the process.
    if (!platform::window::LoadSdlLibrary())
        return nullptr;
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) {
        // Set before the subsystem starts so that it applies from the first read.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
            return nullptr;
        SDL_JoystickEventState(SDL_IGNORE);
    }
    static CSdlJoystickSystem system;
    return &system;
}

} // namespace platform::input
