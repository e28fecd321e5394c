#pragma once
// The main system the examples hand to the engines they drive from C++, and
// the host that sets it up around a run.
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/component/component_descriptor.h"
#include "base/component/ref_ptr.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/mainsystem/main_system_registry.h"
#include "base/thread/timer.h"
#include "platform/clock/clock.h"
#include "platform/window/window.h"
#include "render/cg_manager.h"
#include "render/graphics/graph_engine.h"
#include "render/sact_engine.h"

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

// What an example sets up around its run: the main system registered, the
// components made in order, the window and the graphics engine; torn down in
// the reverse order.
class ExampleHost {
public:
    ExampleHost(ExampleMainSystem& system, std::span<const ComponentDescriptor* const> components,
                ComponentContext context, const char* title, int width, int height, bool window)
        : system_(system),
          components_(components)
    {
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&system_);
        for (const ComponentDescriptor* component : components_)
            component->create(context);
        platform::window::CreateParams params;
        params.title = title;
        params.clientWidth = width;
        params.clientHeight = height;
        params.resizable = false;
        params.procedure = platform::window::DefaultProcedure;
        system_.window = platform::window::Create(params);
        if (window)
            platform::window::Show(system_.window, platform::window::ShowCommand::Show);
        system_.engine.Reset(new graphengine::CGraphEngine(width, height));
        system_.engine->SetWindow(system_.window);
    }
    ~ExampleHost()
    {
        // The graphics engine's users let go of it before it goes.
        system_.RunFinalizers();
        system_.engine->DetachListeners();
        for (auto it = std::rbegin(components_); it != std::rend(components_); ++it)
            (*it)->release();
        system_.engine.Reset();
        platform::window::Destroy(system_.window);
        ReleaseMainSystemRegistry();
    }
    ExampleHost(const ExampleHost&) = delete;
    ExampleHost& operator=(const ExampleHost&) = delete;

    // The CG manager and the sprite engine started; false after the message
    // when one fails.
    static bool StartEngines(const char* program)
    {
        if (GetCGManagerComponent()->Init() && InitChipmunkSpriteEngine())
            return true;
        std::fprintf(stderr, "%s: the engines do not start\n", program);
        return false;
    }

private:
    ExampleMainSystem& system_;
    std::span<const ComponentDescriptor* const> components_;
};

} // namespace examples
