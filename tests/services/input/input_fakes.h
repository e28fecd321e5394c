#pragma once
// Shared stand-ins of the input tests: a clock, a headless game window in front, and controllers.
#include <memory>
#include <vector>

#include "base/interfaces/i_main_system_tools.h"
#include "platform/input/joystick.h"
#include "platform/window/window.h"

namespace inputtest {

struct FakeClock final : ITimer {
    unsigned now = 0;
    unsigned GetTime() override { return now; }
};

// A 640 x 480 headless window, active, at the screen's origin.
class FrontWindow {
public:
    FrontWindow()
    {
        platform::window::CreateParams params;
        params.clientWidth = 640;
        params.clientHeight = 480;
        params.procedure = [](platform::window::Handle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
            return platform::window::DefaultProcedure(w, m, wp, lp);
        };
        handle_ = platform::window::Create(params);
        platform::window::SetWindowPosition(handle_, 0, 0);
        SetActive(true);
    }
    ~FrontWindow()
    {
        SetActive(false);
        platform::window::Destroy(handle_);
        Pump();
    }
    FrontWindow(const FrontWindow&) = delete;
    FrontWindow& operator=(const FrontWindow&) = delete;

    platform::window::Handle Get() const { return handle_; }
    // Takes every waiting message, as a pump would, dispatching it.
    static void Pump()
    {
        platform::window::Message m;
        while (platform::window::PeekMessage(m))
            platform::window::DispatchMessage(m);
    }
    void Post(std::uint32_t message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0)
    {
        platform::window::PostMessage(handle_, message, wparam, lparam);
        Pump();
    }
    void SetActive(bool active)
    {
        platform::window::SetHeadlessActive(handle_, active);
        Pump();
    }
    void MoveCursor(int clientX, int clientY) { platform::window::SetCursorPos(handle_, clientX, clientY); }

private:
    platform::window::Handle handle_ = nullptr;
};

// A controller whose raw readings the test sets; reads fail while unplugged.
struct FakeDevice final : platform::input::IJoystickDevice {
    platform::input::JoystickState state;
    bool plugged = true;
    int reads = 0;
    bool Acquire() override { return plugged; }
    void Unacquire() override {}
    bool Read(platform::input::JoystickState& out) override
    {
        ++reads;
        if (!plugged)
            return false;
        out = state;
        return true;
    }
};

// Installs itself as the joystick system while it lives; hands out devices it keeps pointers to.
class FakeJoystickSystem final : public platform::input::IJoystickSystem {
public:
    explicit FakeJoystickSystem(int devices) : count(devices) { platform::input::SetJoystickSystemForTesting(this); }
    ~FakeJoystickSystem() override { platform::input::SetJoystickSystemForTesting(nullptr); }
    bool OpenAttached(std::vector<std::unique_ptr<platform::input::IJoystickDevice>>& out) override
    {
        out.clear();
        devices.clear();
        for (int i = 0; i < count; ++i) {
            auto device = std::make_unique<FakeDevice>();
            devices.push_back(device.get());
            out.push_back(std::move(device));
        }
        return true;
    }

    std::vector<FakeDevice*> devices; // owned by whoever opened them
    int count;
};

} // namespace inputtest
