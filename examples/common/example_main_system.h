#pragma once
// The main system the examples hand to the engines they drive from C++.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/thread/timer.h"
#include "platform/clock/clock.h"
#include "platform/window/window.h"
#include "render/graphics/graph_engine.h"

namespace examples {

// The services the sprite engine, the CG manager and the 3D engine ask of the
// main system, for an example drawing a fixed-size view from a folder.
class ExampleMainSystem final : public IMainSystem,
                         public IMainWindow3,
                         public ITimer,
                         public IKelp0Ini2,
                         public IKelpxPath,
                         public ISetCallback {
public:
    ExampleMainSystem(std::string folder, const char* gameName, const char* codeName, int width, int height)
        : folder_(std::move(folder)),
          gameName_(gameName),
          codeName_(codeName),
          width_(width),
          height_(height)
    {}

    void* QueryInterface(const GUID& id) override
    {
        if (EqualGUID(id, guids::IMainWindow3))
            return static_cast<IMainWindow3*>(this);
        if (EqualGUID(id, guids::ITimer))
            return static_cast<ITimer*>(this);
        if (EqualGUID(id, guids::IKelp0Ini2))
            return static_cast<IKelp0Ini2*>(this);
        if (EqualGUID(id, guids::IKelpxPath))
            return static_cast<IKelpxPath*>(this);
        if (EqualGUID(id, guids::ISetCallback))
            return static_cast<ISetCallback*>(this);
        if (EqualGUID(id, guids::GraphEngine) && engine) {
            engine->AddRef(); // the caller's
            return static_cast<IGraphEngine*>(engine.Get());
        }
        return nullptr;
    }
    // The window.
    void* GetHWND() override { return window; }
    bool ResetPlacement() override { return true; }
    bool IsActive() override { return true; }
    bool Present() override { return true; }
    int GetViewWidth() override { return width_; }
    int GetViewHeight() override { return height_; }
    int GetBaseClientWidth() override { return width_; }
    int GetBaseClientHeight() override { return height_; }
    void SetViewFollowsWindow(bool) override {}
    bool GetViewFollowsWindow() override { return false; }
    // The clock, the start-up settings and the folders.
    unsigned GetTime() override { return steppedClock ? *steppedClock : GetTickCountMonotonic(); }
    int GetIniFileVersion() override { return 1; }
    const char* GetGameName() override { return gameName_; }
    const char* GetRegName() override { return ""; }
    const char* GetCodeName() override { return codeName_; }
    const char* GetDLL() override { return ""; }
    const char* GetLoadDLL(int) override { return nullptr; }
    const char* GetSaveFolder() override { return ""; }
    const char* GetBaseFolder() override { return folder_.c_str(); }
    const char* GetGameFolder() override { return folder_.c_str(); }
    const char* GetUserDataFolder() override { return folder_.c_str(); }
    void AddFinalizer(IInterface* object) override { finalizers.push_back(RefPtr<IInterface>::Adopt(object)); }

    void RunFinalizers()
    {
        for (RefPtr<IInterface>& finalizer : finalizers)
            finalizer.Reset(); // in the order they came
        finalizers.clear();
    }

    RefPtr<graphengine::CGraphEngine> engine;
    platform::window::Handle window = nullptr;
    std::vector<RefPtr<IInterface>> finalizers;
    // A clock the example moves on itself, so that what the frames show does
    // not depend on how fast the machine runs; the real clock while unset.
    std::optional<unsigned> steppedClock;

private:
    std::string folder_;
    const char* gameName_;
    const char* codeName_;
    int width_;
    int height_;
};

// Presents the graphics engine's frame in the window for a second, the
// window's messages handled meanwhile.
inline void ShowForASecond(graphengine::CGraphEngine& engine)
{
    const std::uint64_t until = platform::clock::MonotonicMilliseconds() + 1000;
    while (platform::clock::MonotonicMilliseconds() < until) {
        platform::window::Message message;
        while (platform::window::PeekMessage(message))
            platform::window::DispatchMessage(message);
        engine.BuildListeners();
        engine.BeginScene();
        engine.DrawListeners();
        engine.EndScene();
        engine.Present();
        platform::clock::SleepMilliseconds(16);
    }
}

} // namespace examples
