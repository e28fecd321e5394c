/*
 * Brings the game up, runs its script and takes everything down again. Init reads the command line
 * and settings, checks for a copy already running, makes the window, then the components and
 * plug-in libraries, and last the script machine. The machine is handed this object, whose
 * InitComponents finishes the component start and whose QueryInterface gives out the services by
 * id. Run goes round once per machine: a pending reset releases and rebuilds components and
 * machine but keeps the window and settings, and otherwise it shuts down and returns the exit
 * code.
 */
#include "startup/main_system.h"

#include <cstdio>

#include "base/common/path.h"
#include "base/filesystem/base_folder.h"
#include "base/filesystem/file.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/main_system_services.h"
#include "base/interfaces/vm.h"
#include "base/interfaces/volume_valancer.h"
#include "base/interfaces/window_input.h"
#include "base/mainsystem/main_system_registry.h"
#include "base/thread/timer.h"
#include "base/usernotice/message_box.h"
#include "data/main_ex_file.h"
#include "data/qvk_factory.h"
#include "engine3d/core/app.h"
#include "parts/core/parts_controller.h"
#include "parts/engine/gui_engine.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/layer_3d_sprite.h"
#include "parts/sprites/sounds.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis.h"
#include "platform/window/main_thread.h"
#include "render/cg_manager.h"
#include "render/graphics/graph_engine.h"
#include "render/sact_engine.h"
#include "services/input/ibis_input_engine.h"
#include "services/input/joystick.h"
#include "services/kiwi_sound_engine.h"
#include "services/libraries/m_rand.h"
#include "services/script/msg_skip.h"
#include "startup/cmd_line_cutter.h"
#include "startup/component_supplier.h"
#include "startup/wait_for_process.h"

namespace kelp0 {

using platform::text::Sjis;

namespace {
constexpr GUID kIEXFile = MakeGUID("7383F8C7-04E0-4AA3-ACB7-2A6F8BF41952");

} // namespace

CMainSystem::CMainSystem() = default;

// Does not rely on Shutdown having run: after an Init that failed halfway, the machine, components
// and libraries may still be held here.
CMainSystem::~CMainSystem()
{
    ReleaseSupplier();
    debugPlugins_.UnloadAll();
    finalisers_.Drop(); // dropped without running them
    vm_.Drop();
    components_.ReleaseComponents();
    loadDLL_.FreeAll();
    // The remaining members go in reverse declaration order, the single-instance guard last.
}

IComponentSupplier* CMainSystem::GetSupplier() const { return supplier_.Get(); }

// Runs first in Init, so the wait for the process named by P comes before the single-instance
// check, which that process could otherwise still trip. H is read as hexadecimal, so 1F means 31,
// and P as decimal. An unreadable H is reported, an unreadable P is passed over, and other names
// are ignored.
void CMainSystem::ParseCommandLine(const std::string& commandLine)
{
    CCmdLineCutter cutter;
    if (!cutter.Cut(commandLine))
        return;
    for (const auto& [name, value] : cutter.GetPairs()) {
        if (name == "D") {
            dllText_ = value;
        } else if (name == "H") {
            unsigned handle = 0;
            if (std::sscanf(value.c_str(), "%x", &handle) == 1)
                ideWnd_.SetHandle(handle);
            else
                ShowErrorMessage("%s", Sjis("実行引数【 H 】のパラメータが不明です"));
        } else if (name == "P") {
            unsigned pid = 0;
            if (std::sscanf(value.c_str(), "%u", &pid) == 1)
                WaitForProcessExit(pid);
        }
    }
}

bool CMainSystem::LoadStartupSettings()
{
    return ini_.load(common::AddBackslashIfMissing(filesystem::GetBaseFolder()) + "TobinStart.ini");
}

// The order of the steps matters, as each uses what earlier ones set up. On false, whatever was
// already created stays in the members for Shutdown or the destructor to release.
bool CMainSystem::Init(const std::string& commandLine, InstanceHandle instance)
{
    instance_ = instance;
    ParseCommandLine(commandLine);
    if (!LoadStartupSettings())
        return false;
    // The paths come first because dllFolder_ is built from their base folder, and the caption is
    // set before the messages further down can appear.
    paths_.Init(ini_.GetGameName());
    dllFolder_ = std::string(paths_.GetBaseFolder()) + ini_.GetDLL();
    gameName_ = ini_.GetGameName();
    usernotice::SetMessageCaption(gameName_.c_str());

    // Checked before the window and components exist, so a second copy stops without creating
    // them. What ShowErrorMessage returns becomes the result of Init, so it has to be false; the
    // other failure returns in this file lean on the same rule.
    if (!dualBoot_.Check(ini_.GetBootName().c_str()))
        return ShowErrorMessage(Sjis("『%s』は、\n既に起動しています"), gameName_.c_str());

    if (ibis::CJoystick* joystick = window_.GetJoystick())
        joystick->SetEnabled(ini_.GetUseJoypad());
    window_.SetMainSystem(this);
    const std::string settingsFolder =
        common::AddBackslashIfMissing(common::AddBackslashIfMissing(paths_.GetUserDataFolder()) + ini_.GetSaveFolder());
    if (!window_.Create(gameName_, settingsFolder, instance_, 1024, 768))
        return false;

    // Services, then the volume list with its default rate, and only then the saved values, so
    // that loading finds the volumes in place.
    volumes_.SetServices(&paths_, &ini_);
    volumes_.InitVolumes(ini_.GetVolumeList(), ini_.GetDefaultVolumeRate());
    volumes_.Load();
    volumes_.SetGroupCount(int(ini_.GetVolumeList().size()));

    if (!StartComponents())
        return false;
    if (window_.WantsFullScreen())
        window_.SwitchToFullScreen();
    CheckTempDriveFreeSpace();

    // Remembers whether the finer resolution was obtained, so that Shutdown ends only what was
    // begun.
    timerRaised_ = InitTimerResolution();
    timer_.Start(GetTickCountMonotonic());

    // Comes after StartComponents because the machine's Init leads back into InitComponents, which
    // looks up components that must exist by then.
    if (!StartVM())
        return false;

    // Known only once the machine has been started, which is why the title, the plug-ins and the
    // archive check wait until here.
    const bool debugMode = vm_.IsDebugMode();
    if (!debugMode && !AreAllQVKArchivesRebuilt())
        ShowInfoMessage(
            "%s", Sjis("QVKファイルがリビルドされていません\nこのQVKファイルはマスターデータに含めないでください"));
    if (debugMode && window_.HasWindow())
        window_.SetTitle(gameName_ + " [ " + GetVersionText() + " ]");
    if (debugMode) {
        debugPlugins_.LoadAll();
        window_.BuildDebugPluginMenu(debugPlugins_);
    }
    initialised_ = true;
    return true;
}

// The steps a start and a restart after a reset share; a failure has shown
// its message, and the caller shuts down.
bool CMainSystem::StartComponents()
{
    if (!SetUpComponents())
        return ShowErrorMessage("%s", Sjis("コンポーネントの初期化に失敗しました"));
    return window_.AttachMouseCursor();
}

// A new machine, handed this main system: it loads the image and starts the components.
bool CMainSystem::StartVM()
{
    // The holder must have its machine before Init is called on it, because InitComponents fetches
    // that machine from vm_ while Init is still running.
    if (!vm_.Create(instance_))
        return false;
    IVM* vm = vm_.Get();
    // The same object is passed as both of its interfaces: one gives out services, the other
    // starts the components.
    return vm && vm->Init(this, this);
}

// Releases the earlier set before building a new one, so it works for a first start, when there is
// nothing to release, and for a restart alike.
bool CMainSystem::SetUpComponents()
{
    loadDLL_.FreeAll();
    ReleaseSupplier();
    components_.ReleaseComponents();
    // Made before the components and the plug-in libraries, since both are handed this supplier.
    supplier_.Reset(new CComponentSupplier);
    if (!components_.CreateComponents(instance_, supplier_.Get(), this))
        return false;
    return loadDLL_.LoadAll(dllFolder_, paths_.GetBaseFolder(), supplier_.Get(), ini_.GetLoadDLLList(), dllText_);
}

void CMainSystem::ReleaseSupplier() { supplier_.Reset(); }

// Runs while the machine initialises. A false return at any step makes the start, or the restart,
// fail as a whole.
bool CMainSystem::InitComponents()
{
    if (!LoadMainEXFile())
        return ShowErrorMessage(
            "%s", Sjis("外部定義ファイルの解析に失敗しました。\n詳細はIDEに出力します。\nIDEから起動してください。"));
    cgmanager::CCGManager* cgManager = GetCGManagerComponent();
    if (!cgManager || !cgManager->Init())
        return ShowErrorMessage("%s", Sjis("ＣＧマネージャの初期化に失敗しました。"));
    if (!InitChipmunkSpriteEngine())
        return ShowErrorMessage("%s", Sjis("スプライトエンジンの初期化に失敗しました。"));
    // The parts engine's input comes from the input engine and its sounds
    // play on the sound engine's effect channels; its sprites reach the
    // sprite engine component themselves.
    partsengine::CIbisInputWrapper::SetInput(GetIbisInputEngine());
    partsengine::SetPartsSoundChannels(GetKiwiSoundEngine());
    // The 3D layer parts bind their scenes through the 3D engine, whose
    // particle effects play their sounds on the same effect channels.
    sealengine::CApp* app = GetSealEngineComponent();
    // Called even when app is null, so after a restart the parts get the current engine or none,
    // not the one already released.
    partsengine::C3DLayerSprite::SetPlugins(app);
    if (app)
        app->SetEffectSoundChannels(GetKiwiSoundEngine());

    IVM* vm = vm_.Get();
    // The message count belongs to the loaded script, so the skip data cannot be set up without
    // the machine.
    auto* gameMsg = vm ? static_cast<IVMGameMsg*>(vm->QueryInterface(&guids::IVMGameMsg)) : nullptr;
    if (!gameMsg)
        return false;
    // The prefix goes straight before the file name inside the save folder: a prefix of "A_" gives
    // "A_MsgSkip.msk", and an empty one gives "MsgSkip.msk".
    const std::string msgSkipName =
        common::AddBackslashIfMissing(common::AddBackslashIfMissing(paths_.GetUserDataFolder()) +
                                      ini_.GetSaveFolder()) +
        exFile_.GetString(Sjis("Ｅ＿セーブファイル名＿接頭語"), "") + "MsgSkip.msk";
    msgskip::CMsgSkip* msgSkip = GetMsgSkip();
    if (!msgSkip || !msgSkip->Initialize(gameMsg->GetMessageCount(), msgSkipName.c_str()))
        return ShowErrorMessage("%s", Sjis("既読スキップの初期化に失敗しました。"));
    SeedMathRandom();
    partsengine::CGUIEngine* parts = GetPartsEngine();
    if (!parts || !parts->Init())
        return ShowErrorMessage("%s", Sjis("PartsEngineの初期化に失敗しました。"));
    return true;
}

// Each pass runs one machine to its end. The machine must already be there, so Init comes first;
// without one the call shuts down and returns kStartFailed.
int CMainSystem::Run()
{
    for (;;) {
        if (!vm_.Get()) {
            Shutdown();
            return kStartFailed;
        }
        vm_.Get()->Run();
        // A launcher tells a failed run from one that ran and quit: the close
        // box after the error dialog carries 0 like any close.
        const bool scriptFailed = vm_.ScriptFailed();
        // The finalisers run while the machine and the components still exist; after Drop they
        // would have no machine left to work with.
        finalisers_.CallFinalizers();
        debugPlugins_.UnloadAll();
        vm_.Drop();

        if (!resetRequested_) {
            // A script error takes precedence over the exit code kept by the window. The code is
            // fetched before Shutdown closes things down.
            const int exitCode = scriptFailed ? kScriptFailed : window_.GetExitCode();
            Shutdown();
            return exitCode;
        }

        window_.ResetState();
        // Cleared before the new machine runs, or the end of that run would count as another
        // reset.
        resetRequested_ = false;
        loadDLL_.FreeAll();
        ReleaseSupplier();
        components_.ReleaseComponents();
        // Done before the restart, so that listeners registered while the new components start are
        // kept.
        volumes_.ForgetListeners();
        // A restart that fails ends as a failed start does.
        if (!StartComponents() || !StartVM()) {
            Shutdown();
            return kStartFailed;
        }
        // The plug-ins were unloaded when the last machine ended, so a debug run needs them loaded
        // again.
        if (vm_.IsDebugMode())
            debugPlugins_.LoadAll();
    }
}

void CMainSystem::Shutdown()
{
    // The loop has ended: no box a thread asks waits for it.
    platform::window::StopServingMainThreadCalls();
    // The presenter and the engine go before the window's close sequence and the components.
    window_.GetPresenter().ReleaseAll();
    // Messages still queued are handled while the components exist, as their handlers may reach
    // them.
    window_.DrainMessages();
    loadDLL_.FreeAll();
    ReleaseSupplier();
    components_.ReleaseComponents();
    // A paint while draining may have made the engine again.
    window_.GetPresenter().ReleaseAll();
    // Clearing the flag keeps a second call from ending the timer resolution twice.
    if (timerRaised_) {
        EndTimerResolution();
        timerRaised_ = false;
    }
}

// Prefers the text of Version.txt when it holds 1 to 255 bytes, cut at the first zero byte.
// Otherwise it formats the version number with two digits after the point: 105 gives "1.05" and 7
// gives "0.07".
std::string CMainSystem::GetVersionText()
{
    filesystem::CFile file;
    const std::string name = common::AddBackslashIfMissing(filesystem::GetBaseFolder()) + "Version.txt";
    if (file.OpenRead(name) && file.GetSize() >= 1 && file.GetSize() <= 255) {
        std::string text(std::size_t(file.GetSize()), '\0');
        if (file.Read(text.data(), file.GetSize()))
            return std::string(text.c_str());
    }
    const int v = gameVersion_.GetVersion();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d.%02d", v / 100, v % 100);
    return buffer;
}

// The result is untyped, so each object is first cast to exactly the interface asked for; with
// several bases the addresses can differ, and the caller must cast back to that same type. Most
// results are borrowed from members and live as long as this object. An unknown id gives null.
void* CMainSystem::QueryInterface(const GUID& id)
{
    if (id == guids::IWindow)
        return static_cast<IWindow*>(&window_.GetProxy());
    if (id == guids::IMainWindow)
        return static_cast<IMainWindow*>(&window_.GetProxy());
    if (id == guids::IMainWindow2)
        return static_cast<IMainWindow2*>(&window_.GetProxy());
    if (id == guids::IMainWindow3)
        return static_cast<IMainWindow3*>(&window_.GetProxy());
    if (id == guids::IWinMsg)
        return static_cast<IWinMsg*>(&window_.GetWinMsg());
    if (id == guids::IWinMsg2)
        return static_cast<IWinMsg2*>(&window_.GetWinMsg());
    if (id == guids::IInputDevice)
        return static_cast<IInputDevice*>(&window_.GetInputDevice());
    if (id == guids::IMouseWheel)
        return static_cast<IMouseWheel*>(&window_.GetMouseWheel());
    if (id == guids::ITimer)
        return static_cast<ITimer*>(&timer_);
    if (id == guids::IJoystick) {
        // Handed out with a reference of the caller's own.
        ibis::CJoystick* joystick = window_.GetJoystick();
        // Without a joystick no reference is taken, and the cast leaves the null as it is.
        if (joystick)
            joystick->AddRef();
        return static_cast<IJoystick*>(joystick);
    }
    if (id == guids::IKelp0Ini)
        return static_cast<IKelp0Ini*>(&ini_);
    if (id == guids::IKelp0Ini2)
        return static_cast<IKelp0Ini2*>(&ini_);
    if (id == guids::ISetCallback)
        return static_cast<ISetCallback*>(&finalisers_);
    if (id == guids::IVolumeValancer)
        return static_cast<IVolumeValancer*>(&volumes_);
    if (id == guids::IGameVersion)
        return static_cast<IGameVersion*>(&gameVersion_);
    if (id == guids::IShutdown)
        return static_cast<IShutdown*>(&window_);
    if (id == guids::IReset)
        return static_cast<IReset*>(&window_.GetReset());
    if (id == guids::IReset2)
        return static_cast<IReset2*>(&window_.GetReset());
    if (id == guids::IOpenWeb)
        return static_cast<IOpenWeb*>(&openWeb_);
    if (id == guids::IKelpxPath)
        return static_cast<IKelpxPath*>(&paths_);
    // Null before the machine is created and again after it is dropped between runs.
    if (id == guids::IVM)
        return vm_.Get();
    if (id == guids::IIDEWnd)
        return static_cast<IIDEWnd*>(&ideWnd_);
    if (id == guids::IDebugMode)
        return static_cast<IDebugMode*>(&debugMode_);
    if (id == guids::IMouseCursorPos)
        return static_cast<IMouseCursorPos*>(&cursorPos_);
    if (id == guids::IFullScreen)
        return static_cast<IFullScreen*>(&fullScreen_);
    if (id == guids::IWindowSetting)
        return static_cast<IWindowSetting*>(&window_.GetSettingProxy());
    if (id == guids::IMouseCursorConfig)
        return static_cast<IMouseCursorConfig*>(&window_.GetCursorConfig());
    if (id == guids::IHideMouseCursorByGame)
        return static_cast<IHideMouseCursorByGame*>(&window_.GetHideCursor());
    if (id == guids::IDisableScreensaver)
        return static_cast<IDisableScreensaver*>(&window_.GetScreensaverGuard());
    if (id == guids::InputStringService)
        return static_cast<IInputString*>(&window_.GetInputString());
    if (id == guids::IQVKFactory)
        return static_cast<IQVKFactory*>(GetQVKFactoryComponent());
    if (id == kIEXFile)
        return GetMainEXFile();
    if (id == guids::GraphEngine) {
        // Handed out with a reference of the caller's own.
        CSurfaceUpdater& presenter = window_.GetPresenter();
        // The engine is asked for with the window's current view size, so the window should exist
        // before this id is requested.
        return static_cast<IGraphEngine*>(
            presenter.GetDXSystem().GetGraphEngine(instance_, window_.GetViewWidth(), window_.GetViewHeight()));
    }
    if (id == guids::DXOption)
        return static_cast<IDXOption*>(&window_.GetPresenter().GetOptions());
    if (id == guids::IWindowActiveState)
        return static_cast<IWindowActiveState*>(&window_.GetActiveState());
    return nullptr;
}

void CheckTempDriveFreeSpace()
{
    const std::string temp = platform::fs::TempFolder();
    const unsigned long long freeBytes = platform::fs::FreeBytes(temp);
    // The limit is 512 * 1024 * 1024 bytes, and exactly that much free space gives no warning.
    // Init continues either way, as nothing is returned.
    if (freeBytes < 536870912ULL) {
        // No drive letters here: the message names the first character of the folder.
        const char drive = temp.empty() ? '/' : temp[0];
        ShowErrorMessage(Sjis("一時ファイル用のHDD(%cドライブ)"
                              "\nの空き容量が512MBを下回っています\nＯＳが不安定になる可能性がありますので、\n空き容量"
                              "を増やして下さい"),
                         drive);
    }
}

} // namespace kelp0
