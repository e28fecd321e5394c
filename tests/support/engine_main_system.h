#pragma once
#include <vector>

#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/i_window.h"
#include "tests/support/fake_main_system.h"

namespace testsupport {

// The main system as the sprite engine and the parts engine ask it: the
// fake's services, the game window, the finaliser registry, the display
// options and the graphics engine. A service named missing answers null.
class EngineMainSystem final : public IMainSystem, public IMainWindow3, public ISetCallback {
public:
    void* QueryInterface(const GUID& id) override
    {
        if (EqualGUID(id, missing))
            return nullptr;
        if (EqualGUID(id, guids::IMainWindow2))
            return static_cast<IMainWindow2*>(this);
        if (EqualGUID(id, guids::IMainWindow3))
            return static_cast<IMainWindow3*>(this);
        if (EqualGUID(id, guids::ISetCallback))
            return static_cast<ISetCallback*>(this);
        if (EqualGUID(id, guids::DXOption))
            return option;
        if (EqualGUID(id, guids::GraphEngine)) {
            if (graphEngine)
                graphEngine->AddRef(); // handed out with a reference, as the main system does
            return graphEngine;
        }
        return fake.QueryInterface(id);
    }
    void* GetHWND() override { return nullptr; }
    bool ResetPlacement() override { return true; }
    bool IsActive() override { return active; }
    bool Present() override { return true; }
    int GetViewWidth() override { return viewWidth; }
    int GetViewHeight() override { return viewHeight; }
    int GetBaseClientWidth() override { return clientWidth; }
    int GetBaseClientHeight() override { return clientHeight; }
    void SetViewFollowsWindow(bool) override {}
    bool GetViewFollowsWindow() override { return false; }
    void AddFinalizer(IInterface* object) override { finalizers.push_back(object); }

    FakeMainSystem fake{{guids::IKelp0Ini2, guids::IKelpxPath, guids::ITimer, guids::IDebugMode}};
    GUID missing{};
    bool active = true;
    int viewWidth = 640, viewHeight = 480;
    int clientWidth = 640, clientHeight = 480;
    IGraphEngine* graphEngine = nullptr;
    IDXOption* option = nullptr;
    std::vector<IInterface*> finalizers;
};

} // namespace testsupport
