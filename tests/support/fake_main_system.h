#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/interfaces/error_msg_box.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/guid.h"
#include "base/interfaces/i_ide_wnd.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/main_system_services.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/vm.h"
#include "base/interfaces/i_window.h"

namespace testsupport {

// The tests' one stand-in for the main system. It answers only the services
// it is told to (by GUID; null for the rest, as for a main system that lacks
// them), answers them from its fields, and counts what was asked of it. Each
// service is an object of its own, so that services sharing a method name
// (the game window's and the environment's GetHWND) answer apart. A service
// it has no field for is one the test provides.
class FakeMainSystem : public IMainSystem, public IInitMainSystem {
public:
    // The member services the script machine looks up for its system calls.
    static std::vector<GUID> ScriptServices();
    // Those and what the machine's start looks up besides: the first settings view and the game version.
    static std::vector<GUID> StartServices();
    // What the sprite engine and the parts engine ask for: the settings, the
    // folders, the clock, the debug mode, the game view, the finaliser
    // registry, the display options and the graphics engine.
    static std::vector<GUID> EngineServices();

    explicit FakeMainSystem(std::vector<GUID> answered = {}) : answered_(std::move(answered)) {}
    FakeMainSystem(const FakeMainSystem&) = delete;
    FakeMainSystem& operator=(const FakeMainSystem&) = delete;

    void* QueryInterface(const GUID& id) override;
    bool InitComponents() override { return ++componentInits > 0; }

    // Starts or stops answering a service.
    void Answer(const GUID& id, bool answered = true);
    bool Answers(const GUID& id) const;
    // Answers a service with an object of the test's own, or with what `service`
    // gives at each query (a service handed out with a reference).
    void Provide(const GUID& id, void* service);
    void Provide(const GUID& id, std::function<void*()> service);

    // The service as the code under test gets it, answered or not.
    template <class T>
    T* Service(const GUID& id)
    {
        return static_cast<T*>(Lookup(id));
    }

    // What the services answer.
    std::string folder = "/nonexistent"; // the base, game and user-data folder
    int iniVersion = 1;
    std::string gameName = "Game Name";
    std::string regName = "Reg";
    std::string codeName = "Game.jab";
    std::string saveFolder = "SaveData";
    std::function<bool(int pumpNumber)> onPump = [](int) { return true; }; // false: the window closed
    bool running = true;
    bool active = true;
    std::atomic<unsigned> time{0}; // read by the sound threads too
    bool debugMode = false;
    bool resetRequested = false;
    void* window = nullptr;    // the game window
    void* ideWindow = nullptr; // the development environment's window
    int viewWidth = 640, viewHeight = 480;
    int clientWidth = 640, clientHeight = 480;
    IGraphEngine* graphEngine = nullptr; // handed out with a reference, as the main system does
    IDXOption* option = nullptr;

    // What was asked of it.
    int queries = 0;
    int pumps = 0;
    int pumpsLeavingInput = 0; // of those, the ones that left the game's input queued
    int closes = 0;
    int resets = 0;
    int placements = 0;
    int presents = 0;
    int componentInits = 0;
    int version = 0;
    std::vector<std::string> opened;       // addresses and documents given to open
    std::vector<IInterface*> finalizers;   // as registered, never released here
    std::vector<std::string> scriptErrors; // shown by the script machine's error box, in UTF-8

private:
    void* Lookup(const GUID& id);

    struct Pump final : IWinMsg2 {
        explicit Pump(FakeMainSystem& s) : s_(s) {}
        bool PumpMessages() override { return s_.onPump(++s_.pumps); }
        bool IsRunning() override { return s_.running; }
        bool PumpLeavingGameInput() override
        {
            ++s_.pumpsLeavingInput;
            return s_.onPump(++s_.pumps);
        }
        FakeMainSystem& s_;
    };
    struct Window final : IMainWindow3 {
        explicit Window(FakeMainSystem& s) : s_(s) {}
        void* GetHWND() override { return s_.window; }
        bool ResetPlacement() override { return ++s_.placements > 0; }
        bool IsActive() override { return s_.active; }
        bool Present() override { return ++s_.presents > 0; }
        int GetViewWidth() override { return s_.viewWidth; }
        int GetViewHeight() override { return s_.viewHeight; }
        int GetBaseClientWidth() override { return s_.clientWidth; }
        int GetBaseClientHeight() override { return s_.clientHeight; }
        void SetViewFollowsWindow(bool) override {}
        bool GetViewFollowsWindow() override { return false; }
        FakeMainSystem& s_;
    };
    struct ActiveState final : IWindowActiveState {
        explicit ActiveState(FakeMainSystem& s) : s_(s) {}
        bool IsActive() override { return s_.active; }
        FakeMainSystem& s_;
    };
    struct Shutdown final : IShutdown {
        explicit Shutdown(FakeMainSystem& s) : s_(s) {}
        void RequestClose() override { ++s_.closes; }
        FakeMainSystem& s_;
    };
    struct Reset final : IReset2 {
        explicit Reset(FakeMainSystem& s) : s_(s) {}
        void RequestReset() override { ++s_.resets; }
        bool IsResetRequested() override { return s_.resetRequested; }
        FakeMainSystem& s_;
    };
    struct IDEWnd final : IIDEWnd {
        explicit IDEWnd(FakeMainSystem& s) : s_(s) {}
        void* GetHWND() override { return s_.ideWindow; }
        FakeMainSystem& s_;
    };
    struct Paths final : IKelpxPath {
        explicit Paths(FakeMainSystem& s) : s_(s) {}
        const char* GetBaseFolder() override { return s_.folder.c_str(); }
        const char* GetGameFolder() override { return s_.folder.c_str(); }
        const char* GetUserDataFolder() override { return s_.folder.c_str(); }
        FakeMainSystem& s_;
    };
    struct Ini final : IKelp0Ini2 {
        explicit Ini(FakeMainSystem& s) : s_(s) {}
        int GetIniFileVersion() override { return s_.iniVersion; }
        const char* GetGameName() override { return s_.gameName.c_str(); }
        const char* GetRegName() override { return s_.regName.c_str(); }
        const char* GetCodeName() override { return s_.codeName.c_str(); }
        const char* GetDLL() override { return ""; }
        const char* GetLoadDLL(int) override { return nullptr; }
        const char* GetSaveFolder() override { return s_.saveFolder.c_str(); }
        FakeMainSystem& s_;
    };
    struct Timer final : ITimer {
        explicit Timer(FakeMainSystem& s) : s_(s) {}
        unsigned GetTime() override { return s_.time; }
        FakeMainSystem& s_;
    };
    struct OpenWeb final : IOpenWeb {
        explicit OpenWeb(FakeMainSystem& s) : s_(s) {}
        void OpenAfterConnectionConfirm(const char* address) override { s_.opened.push_back(address ? address : ""); }
        int OpenHtmlDocument(const char* path) override
        {
            s_.opened.push_back(path ? path : "");
            return 1;
        }
        FakeMainSystem& s_;
    };
    struct GameVersion final : IGameVersion {
        explicit GameVersion(FakeMainSystem& s) : s_(s) {}
        void SetVersion(int v) override { s_.version = v; }
        int GetVersion() override { return s_.version; }
        FakeMainSystem& s_;
    };
    struct DebugMode final : IDebugMode {
        explicit DebugMode(FakeMainSystem& s) : s_(s) {}
        bool IsDebugMode() override { return s_.debugMode; }
        FakeMainSystem& s_;
    };
    struct Finalizers final : ISetCallback {
        explicit Finalizers(FakeMainSystem& s) : s_(s) {}
        void AddFinalizer(IInterface* object) override { s_.finalizers.push_back(object); }
        FakeMainSystem& s_;
    };
    // The script machine as components reach it: only its error box.
    struct ErrorBox final : IErrorMsgBox {
        explicit ErrorBox(FakeMainSystem& s) : s_(s) {}
        bool Show(const char* text) override;
        FakeMainSystem& s_;
    };
    struct VM final : IVM {
        explicit VM(FakeMainSystem& s) : box_(s) {}
        int AddRef() override { return 1; }
        int Release() override { return 1; }
        bool Init(IMainSystem*, IInitMainSystem*) override { return true; }
        bool Run() override { return true; }
        void* QueryInterface(const GUID* id) override;
        int Reserved(int) override { return 0; }
        ErrorBox box_;
    };

    std::vector<GUID> answered_;
    std::vector<std::pair<GUID, std::function<void*()>>> provided_;
    Pump pump_{*this};
    Window window_{*this};
    ActiveState activeState_{*this};
    Shutdown shutdown_{*this};
    Reset reset_{*this};
    IDEWnd ide_{*this};
    Paths paths_{*this};
    Ini ini_{*this};
    Timer timer_{*this};
    OpenWeb openWeb_{*this};
    GameVersion gameVersion_{*this};
    DebugMode debugMode_{*this};
    Finalizers finalizers_{*this};
    VM vm_{*this};
};

} // namespace testsupport
