// The main system's start, run, reset and release cycle over a test machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/component/component_slot.h"
#include "base/component/ref_counted.h"
#include "base/filesystem/base_folder.h"
#include "base/interfaces/i_joystick.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/main_system_services.h"
#include "base/interfaces/vm.h"
#include "base/interfaces/zlib.h"
#include "base/debug/debug_print.h"
#include "base/mainsystem/main_system_registry.h"
#include "data/main_ex_file.h"
#include "devtools/debugger/crayfish/crayfish_log_viewer.h"
#include "devtools/debugger/logviewer/output_log.h"
#include "devtools/debugger/variable/dp_variable.h"
#include "devtools/monitors/sound/dp_sound_system.h"
#include "devtools/monitors/sound/sound_main_window.h"
#include "engine3d/core/app.h"
#include "parts/core/parts_controller.h"
#include "parts/sprites/sounds.h"
#include "platform/fs/fs.h"
#include "platform/window/window.h"
#include "platform/text/sjis.h"
#include "platform/ui/menu.h"
#include "render/graph.h"
#include "services/input/ibis_input_engine.h"
#include "services/kiwi_sound_engine.h"
#include "startup/component_manager.h"
#include "startup/component_supplier.h"
#include "startup/main_system.h"
#include "tests/support/fake_vm.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"
#include "vm/jaffa_vm_module.h"
#include "tests/support/build_paths.h"

namespace {

// Shared by the tests through Record, which is a free function and so cannot reach the fixture. It
// outlives a test: SetUp empties it, and a test that compares two phases clears it again between
// them.
std::vector<std::string> g_events;
// Creating Graph appends "+Graph" and releasing it appends "-Graph", so one list holds both the
// kind and the order of events.
void Record(const char* name, bool created) { g_events.push_back(std::string(created ? "+" : "-") + name); }

// Each test runs in its own home and game folders. Member order matters: script_, home_ and game_
// are declared before the members built from them, so the environment overrides and the fake
// machine are undone while what they refer to still exists.
class MainSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script runs a set number of times, asking for a reset after each run but the last.
        script_.messageCount = 3;
        // The run counter already includes the current run here. With runsBeforeEnd_ at 3, runs 1
        // and 2 ask for a reset (1 < 3, 2 < 3) and run 3 returns without one. The limit is read
        // when the script runs, so a test may change it after SetUp.
        script_.run = [this](IMainSystem* mainSystem) {
            if (script_.runs < runsBeforeEnd_)
                static_cast<IReset*>(mainSystem->QueryInterface(guids::IReset))->RequestReset();
        };
        g_events.clear();
        // The process id in BootName gives test processes that run side by side different boot
        // names.
        game_.Write("TobinStart.ini",
                    "GameName = \"Cycle\"\nBootName = \"MainSystemTest" + std::to_string(::getpid()) + "\"\n");
        // The base folder is set for the whole process, so it must point at this test's game
        // folder before a main system starts and looks for TobinStart.ini.
        filesystem::SetBaseFolder(platform::fs::FromNativePath(game_.Path()));
    }
    // The observer is global too. Left installed, it would go on recording the components of later
    // tests.
    void TearDown() override { SetComponentObserver(nullptr); }

    testsupport::FakeVMScript script_;
    int runsBeforeEnd_ = 1;
    // Works on script_ itself, so settings changed in a test body take effect and the counters can
    // be read back from script_.
    testsupport::ScopedFakeVM fakeVM_{script_};

    testsupport::TempFolder home_;
    testsupport::TempFolder game_;
    testsupport::ScopedEnv homeEnv_{"HOME", home_.Path()};
    testsupport::ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", home_.Path()};
    testsupport::ScopedEnv configEnv_{"XDG_CONFIG_HOME", home_.Join("config")};
    testsupport::ScopedEnv dataEnv_{"XDG_DATA_HOME", home_.Join("data")};
};

TEST_F(MainSystemTest, ComponentsAreCreatedInTheFixedOrderAndReleasedInReverse)
{
    // One list serves both directions: walked forwards it gives the expected creations, backwards
    // the expected releases. A component added to the manager needs its place here.
    const std::vector<std::string> order = {"MainEXFile",
                                            "SurfaceFactory",
                                            "Graph",
                                            "QVKFactory",
                                            "DecodeCG",
                                            "Math",
                                            "SystemService",
                                            "MsgSkip",
                                            "MarmotModelEngine",
                                            "DrawPluginManager",
                                            "InputString",
                                            "PassRegister",
                                            "VSFile",
                                            "IbisInputEngine",
                                            "CGManager",
                                            "ChipmunkSpriteEngine",
                                            "KiwiSoundEngine",
                                            "SealEngine",
                                            "PartsEngine",
                                            "AnteaterADVEngine",
                                            "CommonSystemData",
                                            "CrayfishLogViewer",
                                            "HTTPDownloader",
                                            "Clipboard",
                                            "DPAnalysis",
                                            "DPVariable",
                                            "DPLogViewer",
                                            "DPParts",
                                            "DPSound"};

    // This main system is not initialised. The manager is driven directly, and the supplier is
    // merely expected to hand back this object's address.
    kelp0::CMainSystem mainSystem;
    kelp0::CComponentManager manager;
    auto* supplier = new kelp0::CComponentSupplier;
    SetComponentObserver(Record);
    ASSERT_TRUE(manager.CreateComponents(nullptr, supplier, &mainSystem));
    std::vector<std::string> expected;
    for (const auto& name : order)
        expected.push_back("+" + name);
    // Comparing whole lists also catches an extra, missing or repeated component, not just a wrong
    // order.
    EXPECT_EQ(g_events, expected);
    EXPECT_EQ(supplier->GetMainSystem(), &mainSystem);

    // Without this the creations would still stand in front of the releases and the second
    // comparison would fail.
    g_events.clear();
    manager.ReleaseComponents();
    expected.clear();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        expected.push_back("-" + *it);
    EXPECT_EQ(g_events, expected);
    // Releasing the components must also clear the global accessors and the supplier's link to the
    // main system, so that nothing reaches a released object through them.
    EXPECT_EQ(GetMainSystemObject(), nullptr);
    EXPECT_EQ(supplier->GetMainSystem(), nullptr);
    EXPECT_EQ(GetGraphComponent(), nullptr);
    // The test made the supplier and gives up its reference last, since the supplier is still
    // questioned after the components are gone.
    supplier->Release();
}

TEST_F(MainSystemTest, SupplierAnswersComponentsAndNewZlibObjects)
{
    kelp0::CMainSystem mainSystem;
    kelp0::CComponentManager manager;
    auto* supplier = new kelp0::CComponentSupplier;
    ASSERT_TRUE(manager.CreateComponents(nullptr, supplier, &mainSystem));

    const GUID decompressorId = MakeGUID("EDC55CD4-613C-43B9-A515-EC5472F5690C");
    // Asking twice for the same id must give two separate objects. Each belongs to the asker,
    // hence the two releases below.
    auto* first = static_cast<IInterface*>(supplier->QueryInterface(decompressorId));
    auto* second = static_cast<IInterface*>(supplier->QueryInterface(decompressorId));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    first->Release();
    second->Release();

    // For a component the supplier answers with the one the manager made, the same pointer as the
    // global accessor gives.
    EXPECT_EQ(supplier->QueryInterface(MakeGUID("A3D3E0BE-2B8F-417F-B817-EA5C075DB470")), GetGraphComponent());
    // The sprite engine's plug-in manager, with a reference for the asker.
    auto* plugins =
        static_cast<IInterface*>(supplier->QueryInterface(MakeGUID("E8E1172B-49C5-4DF7-8527-D0F140E344EE")));
    ASSERT_NE(plugins, nullptr);
    // Release returns the count that remains. The asker's reference goes and one is left, so the
    // manager object stays alive for its owner.
    EXPECT_EQ(plugins->Release(), 1);
    // An id nobody serves gives null, so callers have to check the answer.
    EXPECT_EQ(supplier->QueryInterface(MakeGUID("00000000-0000-0000-0000-000000000001")), nullptr);
    manager.ReleaseComponents();
    supplier->Release();
}

TEST_F(MainSystemTest, MemberServicesAnswerByGuid)
{
    kelp0::CMainSystem mainSystem;
    // There is no machine before Init. The same query is expected to succeed in
    // InitRunsTheMachineAndHandsOutTheSettings.
    EXPECT_EQ(mainSystem.QueryInterface(guids::IVM), nullptr);
    // The window's controllers come with a reference of the caller's own.
    auto* joystick =
        static_cast<IJoystick*>(mainSystem.QueryInterface(MakeGUID("6693000C-EFA5-43F5-9E77-DED9398F1422")));
    ASSERT_NE(joystick, nullptr);
    // The count falls from 2 to 1: the caller's reference is dropped and the window keeps its own.
    EXPECT_EQ(joystick->Release(), 1);
    EXPECT_EQ(mainSystem.QueryInterface(MakeGUID("00000000-0000-0000-0000-000000000000")), nullptr);

    auto* version = static_cast<IGameVersion*>(mainSystem.QueryInterface(guids::IGameVersion));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(mainSystem.GetVersionText(), "1.00");
    // The number carries two decimals: 1234 reads as 12.34, just as the starting text has two
    // digits after its point.
    version->SetVersion(1234);
    EXPECT_EQ(mainSystem.GetVersionText(), "12.34");
    // The length is passed because the text holds a zero byte: 4 characters, the zero and 4 more
    // make 9. Version.txt takes precedence over the number set above, and its text ends at the
    // zero.
    game_.Write("Version.txt", std::string("2.5b\0junk", 9));
    EXPECT_EQ(mainSystem.GetVersionText(), "2.5b");

    auto* debugMode = static_cast<IDebugMode*>(mainSystem.QueryInterface(guids::IDebugMode));
    ASSERT_NE(debugMode, nullptr);
    EXPECT_FALSE(debugMode->IsDebugMode());
}

TEST_F(MainSystemTest, ResetRequestIsTakenOnceAndRemembered)
{
    kelp0::CMainSystem mainSystem;
    ASSERT_TRUE(mainSystem.Init("", nullptr));
    auto* reset = static_cast<IReset2*>(mainSystem.QueryInterface(guids::IReset2));
    ASSERT_NE(reset, nullptr);
    // Both ids must lead to the same address. QueryInterface returns an untyped pointer that
    // callers cast straight to the interface they asked for, so a differing address would break
    // one of those casts.
    EXPECT_EQ(static_cast<IReset*>(reset), mainSystem.QueryInterface(guids::IReset));
    EXPECT_FALSE(reset->IsResetRequested());
    reset->RequestReset();
    EXPECT_TRUE(reset->IsResetRequested());
    EXPECT_TRUE(mainSystem.IsResetPending());
    // A second request while one is pending changes nothing: the flag stays set and no error comes
    // back.
    reset->RequestReset();
    EXPECT_TRUE(mainSystem.IsResetPending());
    // Run is not called here, and it is Run that shuts the system down at its end, so the test
    // does it.
    mainSystem.Shutdown();
}

TEST_F(MainSystemTest, InitRunsTheMachineAndHandsOutTheSettings)
{
    kelp0::CMainSystem mainSystem;
    ASSERT_TRUE(mainSystem.Init("", nullptr));
    EXPECT_TRUE(mainSystem.IsInitialised());
    // Init alone makes and initialises the machine. The script itself first runs in Run, at the
    // end of this test.
    EXPECT_EQ(script_.created, 1);
    EXPECT_EQ(script_.inits, 1);
    auto* ini = static_cast<IKelp0Ini2*>(mainSystem.QueryInterface(guids::IKelp0Ini2));
    ASSERT_NE(ini, nullptr);
    EXPECT_STREQ(ini->GetGameName(), "Cycle");
    // The ini written by SetUp names no save folder, so this is the default.
    EXPECT_STREQ(ini->GetSaveFolder(), "SaveData");
    EXPECT_NE(mainSystem.QueryInterface(guids::IVM), nullptr);
    // The parts engine reads its input and plays its sounds through the started engines.
    EXPECT_EQ(partsengine::CIbisInputWrapper::GetInput(), GetIbisInputEngine());
    EXPECT_EQ(partsengine::GetPartsSoundChannels(), GetKiwiSoundEngine());
    // So do the 3D engine's particle effects.
    ASSERT_NE(GetSealEngineComponent(), nullptr);
    EXPECT_EQ(GetSealEngineComponent()->Sounds().GetChannels(),
              static_cast<IEffectSoundChannels*>(GetKiwiSoundEngine()));
    EXPECT_EQ(mainSystem.Run(), 0);
    EXPECT_EQ(script_.runs, 1);
}

TEST_F(MainSystemTest, ResetRunsTheScriptAgainWithFreshComponentsInTheSameWindow)
{
    // Three runs mean two resets: the first two runs each ask for one and the third ends normally.
    runsBeforeEnd_ = 3;
    kelp0::CMainSystem mainSystem;
    ASSERT_TRUE(mainSystem.Init("", nullptr));
    // Kept from before Run to show that a reset replaces the components and the machine but not
    // the window.
    kelp0::CMainWindow* window = kelp0::GetMainWindow();
    // Installed after Init, so the first creation of the components goes unrecorded. That is why
    // the counts below differ by one.
    SetComponentObserver(Record);
    EXPECT_EQ(mainSystem.Run(), 0);

    EXPECT_EQ(script_.runs, 3);
    // One machine comes from Init and one from each of the two resets.
    EXPECT_EQ(script_.created, 3);
    EXPECT_EQ(script_.inits, 3);
    EXPECT_EQ(kelp0::GetMainWindow(), window);
    EXPECT_TRUE(window->HasWindow());
    // Two resets re-create the first component twice; the final shutdown releases it a third time.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "+MainEXFile"), 2);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "-MainEXFile"), 3);
    EXPECT_FALSE(mainSystem.IsResetPending());
}

// A restart after a reset that fails ends as a failed start does: its message,
// everything released, exit code 1.
TEST_F(MainSystemTest, FailedRestartEndsLikeAFailedStart)
{
    struct Case {
        const char* name;
        // Called from inside the first run, after the reset was requested. The start has succeeded
        // by then, so the damage is first met by the restart.
        std::function<void()> breakRestart; // while the first run goes
        const char* message;                // null: the machine shows its own
    };
    const Case cases[] = {
        {"plug-in library gone", [this] { std::filesystem::remove(game_.Join("plain_library.so")); },
         "コンポーネントの初期化に失敗しました"},
        {"no machine made", [this] { script_.makesMachine = false; }, "VMの作成に失敗しました"},
        {"machine refuses to start", [this] { script_.init = [](IMainSystem*, IInitMainSystem*) { return false; }; },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wipes what the previous case changed, such as makesMachine or init, and the run counter,
        // so each case starts from defaults. It also drops the script set in SetUp, so the message
        // count and run are set again below.
        script_ = {};
        script_.messageCount = 3;
        script_.run = [&](IMainSystem* mainSystem) {
            static_cast<IReset*>(mainSystem->QueryInterface(guids::IReset))->RequestReset();
            c.breakRestart();
        };
        // Replaces the ini from SetUp with one that also loads a plug-in library, which gives the
        // first case something to take away.
        game_.Write("TobinStart.ini",
                    "GameName = \"Cycle\"\nBootName = \"MainSystemTest" + std::to_string(::getpid()) +
                        "\"\nLoadDLL = { \"plain_library.so\" }\n");
        // Copied anew for each case, because the first case deletes the file.
        testsupport::CopyFile(testsupport::FixtureDir() + "/plain_library.so", game_.Join("plain_library.so"));
        testsupport::MessageCapture messages;
        kelp0::CMainSystem mainSystem;
        ASSERT_TRUE(mainSystem.Init("", nullptr));
        EXPECT_EQ(mainSystem.Run(), kelp0::CMainSystem::kStartFailed);
        // The failed restart must not reach the script, so the count stays at the first run.
        EXPECT_EQ(script_.runs, 1);
        if (c.message) {
            // Looks for the expected text inside each captured message, so other messages and
            // surrounding words do not matter.
            EXPECT_NE(std::find_if(messages.texts.begin(), messages.texts.end(),
                                   [&](const std::string& text) { return text.find(c.message) != std::string::npos; }),
                      messages.texts.end());
        }
        // Shut down before the main system goes: no supplier, no components left.
        EXPECT_EQ(mainSystem.GetSupplier(), nullptr);
        // Checked while mainSystem is still in scope, which shows that Run did the releasing and
        // not the destructor.
        EXPECT_EQ(GetGraphComponent(), nullptr);
        EXPECT_EQ(GetMainSystemObject(), nullptr);
    }
}

TEST_F(MainSystemTest, SaveFolderSettingModeTwoKeepsUserDataInTheBaseFolder)
{
    // Twelve bytes: the letters SFSF, four zero bytes, then the mode 2 with its low byte first.
    // The length is given because a plain C string would end at the first zero.
    std::string setting("SFSF\0\0\0\0\2\0\0\0", 12);
    game_.Write("InstallInfo/SaveFolderSetting.ini", setting);
    kelp0::CMainSystem mainSystem;
    ASSERT_TRUE(mainSystem.Init("", nullptr));
    auto* paths = static_cast<IKelpxPath*>(mainSystem.QueryInterface(guids::IKelpxPath));
    ASSERT_NE(paths, nullptr);
    // The answer is the base folder in the program's own path form, closed by a backslash, and not
    // a folder under the test's home.
    EXPECT_EQ(std::string(paths->GetUserDataFolder()), platform::fs::FromNativePath(game_.Path()) + "\\");
    mainSystem.Shutdown();
}

// The entries of the game window's plug-in menu, in order.
std::vector<std::string> PluginMenuTexts(kelp0::CMainSystem& mainSystem)
{
    std::vector<std::string> texts;
    const platform::ui::MenuHandle bar = mainSystem.GetWindow().GetMenuBar();
    std::string title;
    // The plug-in menu is expected as the third entry of the bar. A missing bar, a missing entry
    // or another title there gives an empty list, so a caller sees "no menu" as no texts.
    if (!bar || !platform::ui::GetItemText(bar, 2, title) || title != platform::text::Sjis("ﾃﾞﾊﾞｯｸﾞﾌﾟﾗｸﾞｲﾝ(&P)"))
        return texts;
    const platform::ui::MenuHandle menu = platform::ui::GetSubMenu(bar, 2);
    for (int i = 0; menu && i < platform::ui::GetItemCount(menu); ++i) {
        std::string text;
        platform::ui::GetItemText(menu, i, text);
        texts.push_back(text);
    }
    return texts;
}

TEST_F(MainSystemTest, DebugModeLoadsThePluginsAndBuildsTheirMenu)
{
    // Must be set before Init, because the plug-ins are loaded and their menu is built during
    // Init.
    script_.debugMode = true;
    kelp0::CMainSystem mainSystem;
    ASSERT_TRUE(mainSystem.Init("", nullptr));
    kelp0::CDebugPlugin& plugins = mainSystem.GetDebugPlugins();
    EXPECT_EQ(plugins.GetCount(), 5);
    // Positions count from 0 in loading order, so 2 is the third plug-in, the log viewer.
    EXPECT_EQ(plugins.GetMenuCaption(2), platform::text::Sjis("ﾛｸﾞﾋﾞｭｰﾜ(&L)"));
    // Five plug-ins fill positions 0 to 4. Positions past them have no caption.
    EXPECT_EQ(plugins.GetMenuCaption(9), "");
    EXPECT_EQ(plugins.GetMenuCaption(10), "");
    std::vector<std::string> captions;
    // Listed in loading order, which is also the menu's order. The captions are kept in Shift-JIS,
    // so the literals are converted before comparing.
    for (const char* caption : {"ﾃﾞﾊﾞｯｶﾞ(&D)", "変数(&V)", "ﾛｸﾞﾋﾞｭｰﾜ(&L)", "ﾊﾟｰﾂ(&P)", "ｻｳﾝﾄﾞ(&S)"})
        captions.push_back(platform::text::Sjis(caption));
    EXPECT_EQ(PluginMenuTexts(mainSystem), captions);
    // The watch found the machine's views and names its group file after the image.
    ASSERT_NE(GetDPVariable(), nullptr);
    EXPECT_TRUE(GetDPVariable()->Document().IsAttached());
    // Compares the last seven characters, the length of ".DebugV", since the folder and image name
    // in front vary.
    EXPECT_EQ(GetDPVariable()->GetGroupFilePath().substr(GetDPVariable()->GetGroupFilePath().size() - 7), ".DebugV");
    EXPECT_EQ(mainSystem.Run(), 0);
    // The list belongs to the main system, so the reference is still valid after Run, but its
    // slots have been emptied.
    EXPECT_EQ(plugins.GetSlot(0), nullptr);
}

TEST_F(MainSystemTest, ADebuggerThatCannotWorkIsReportedAndKeepsTheOnlyEntry)
{
    script_.debugMode = true;
    script_.answersDebugViews = false; // the machine hands the debugger nothing to read
    testsupport::MessageCapture messages;
    kelp0::CMainSystem mainSystem;
    ASSERT_TRUE(mainSystem.Init("", nullptr));
    // The start goes on after this single message. A plug-in that fails is reported without making
    // Init fail.
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"【 DPAnalysis 】の初期化に失敗しました"}));
    kelp0::CDebugPlugin& plugins = mainSystem.GetDebugPlugins();
    // The failed debugger keeps its slot and the other four are not loaded, so the menu has one
    // entry.
    EXPECT_EQ(plugins.GetCount(), 1);
    EXPECT_EQ(PluginMenuTexts(mainSystem), (std::vector<std::string>{platform::text::Sjis("ﾃﾞﾊﾞｯｶﾞ(&D)")}));
    // Its entry still reaches it; the game runs on.
    platform::window::SendMessage(mainSystem.GetWindow().GetHandle(), platform::window::WM_COMMAND, 40010, 0);
    EXPECT_EQ(mainSystem.Run(), 0);
    EXPECT_EQ(plugins.GetSlot(0), nullptr);
}

TEST_F(MainSystemTest, AResetReleasesThePluginsInReverseAndLoadsFreshOnes)
{
    script_.debugMode = true;
    runsBeforeEnd_ = 2;
    kelp0::CMainSystem mainSystem;
    std::vector<int> loaded, entries;
    // Replaces the fixture's script, because this one also has to look at the plug-ins and the
    // menu during each run.
    script_.run = [&](IMainSystem* system) {
        loaded.push_back(mainSystem.GetDebugPlugins().GetCount());
        entries.push_back(int(PluginMenuTexts(mainSystem).size()));
        // The user opens every plug-in from the menu before the reset.
        for (int id = 40010; id < 40015; ++id)
            platform::window::SendMessage(mainSystem.GetWindow().GetHandle(), platform::window::WM_COMMAND,
                                          std::uintptr_t(id), 0);
        if (script_.runs < runsBeforeEnd_)
            static_cast<IReset*>(system->QueryInterface(guids::IReset))->RequestReset();
    };
    ASSERT_TRUE(mainSystem.Init("", nullptr));
    // Init has already loaded the first set. Recording starts after it, so the list opens with the
    // releases made by the reset.
    g_events.clear();
    SetComponentObserver(Record);
    EXPECT_EQ(mainSystem.Run(), 0);
    EXPECT_EQ(loaded, (std::vector<int>{5, 5}));
    EXPECT_EQ(entries, (std::vector<int>{5, 5})); // the menu is not built twice
    std::vector<std::string> plugins;
    for (const std::string& event : g_events)
        if (event.compare(1, 2, "DP") == 0)
            plugins.push_back(event);
    // The old set goes in reverse order and is gone completely before the first new plug-in is
    // made.
    const std::vector<std::string> reset = {"-DPSound",    "-DPParts",    "-DPLogViewer", "-DPVariable",
                                            "-DPAnalysis", "+DPAnalysis", "+DPVariable",  "+DPLogViewer",
                                            "+DPParts",    "+DPSound"};
    // The list is longer than these ten entries, because the end of Run releases the second set
    // too. Only its front is compared, and this check keeps the range below within bounds.
    ASSERT_GE(plugins.size(), reset.size());
    EXPECT_EQ(std::vector<std::string>(plugins.begin(), plugins.begin() + std::ptrdiff_t(reset.size())), reset);
    EXPECT_EQ(mainSystem.GetDebugPlugins().GetSlot(0), nullptr);
}

// Windows watched at the first release of a release pass: those still up then.
std::vector<platform::window::Handle> g_watched;
std::vector<platform::window::Handle> g_upAtRelease;
// Acts on the first release after g_watched was filled, then empties it, so later releases of the
// same pass are ignored. A window closed late, during the pass, is thus still caught as up at its
// start.
void WatchRelease(const char*, bool created)
{
    if (created || g_watched.empty())
        return;
    for (platform::window::Handle window : g_watched)
        if (platform::window::IsWindow(window))
            g_upAtRelease.push_back(window);
    g_watched.clear();
}

// The windows up when the game resets: the log viewer's and the sound
// inspector's (opened from the menu) and the script's own log window. The
// run's end closes them before any component is released; the new run's
// plug-ins are fresh, their windows closed until chosen again, and the debug
// print reaches the new log page.
TEST_F(MainSystemTest, AResetWithWindowsUpClosesThemAndTheNewRunOpensFreshOnes)
{
    namespace pw = platform::window;
    script_.debugMode = true;
    runsBeforeEnd_ = 2;
    kelp0::CMainSystem mainSystem;
    std::vector<pw::Handle> firstRun, secondRun;
    // A failed ASSERT leaves just this lambda, not the test. The caller's list may then stay
    // empty, which the size check at the end catches for the second run.
    const auto openWindows = [&](std::vector<pw::Handle>& windows) {
        const pw::Handle game = mainSystem.GetWindow().GetHandle();
        pw::SendMessage(game, pw::WM_COMMAND, 40012, 0); // ﾛｸﾞﾋﾞｭｰﾜ(&L)
        pw::SendMessage(game, pw::WM_COMMAND, 40014, 0); // ｻｳﾝﾄﾞ(&S)
        crayfish::CCrayfishLogViewer* crayfish = GetCrayfishLogViewer();
        ASSERT_NE(crayfish, nullptr);
        EXPECT_EQ(crayfish->Open(), 1);
        ASSERT_NE(GetDPLogViewer()->GetWindow(), nullptr);
        ASSERT_NE(GetDPSound()->GetMainWindow(), nullptr);
        // The order is log viewer, sound inspector, script log. The sound window, position 1, is
        // not put on the watch list; whether it closed is checked through the saved handles
        // afterwards.
        windows = {GetDPLogViewer()->GetWindow()->GetWindow(), GetDPSound()->GetMainWindow()->GetHandle().window,
                   crayfish->GetWindow().GetHandle()};
        for (pw::Handle window : windows)
            EXPECT_TRUE(pw::IsWindow(window));
        // The first release (the sound inspector's plug-in) comes after the
        // host closed the log viewer and the finalizers the script's window.
        g_watched = {windows[0], windows[2]};
    };
    script_.run = [&](IMainSystem* system) {
        // Nothing is open when a run starts.
        EXPECT_EQ(GetDPLogViewer()->GetWindow(), nullptr);
        EXPECT_EQ(GetDPSound()->GetMainWindow(), nullptr);
        EXPECT_EQ(GetCrayfishLogViewer()->IsOpen(), 0);
        // The first run opens the windows, prints and asks for the reset. The code after this
        // block belongs to the second run.
        if (script_.runs == 1) {
            openWindows(firstRun);
            DebugPrint("before the reset\n");
            static_cast<IReset*>(system->QueryInterface(guids::IReset))->RequestReset();
            return;
        }
        // The handles come from the first run; the lists live outside the script so that they
        // survive the reset.
        for (pw::Handle window : firstRun)
            EXPECT_FALSE(pw::IsWindow(window));
        // The new log page takes the debug print; the old page went with its viewer.
        DebugPrint("after the reset\n");
        dplogviewer::CLogWnd* page = GetDPLogViewer()->GetDefaultPage();
        ASSERT_NE(page, nullptr);
        const std::vector<std::string>& lines = page->GetLines();
        // The page stores a line without its line break, so the text is compared without the "\n"
        // it was printed with.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "after the reset"), lines.end());
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "before the reset"), lines.end());
        // Left open on purpose, so that the normal end of Run has to close them as the reset did.
        openWindows(secondRun);
    };
    ASSERT_TRUE(mainSystem.Init("", nullptr));
    g_upAtRelease.clear();
    SetComponentObserver(WatchRelease);
    EXPECT_EQ(mainSystem.Run(), 0);
    // Covers both passes, the reset and the final shutdown, because each run fills the watch list
    // again.
    EXPECT_TRUE(g_upAtRelease.empty()) << g_upAtRelease.size() << " window(s) still up when the release began";
    EXPECT_EQ(script_.runs, 2);
    ASSERT_EQ(secondRun.size(), 3u);
    for (pw::Handle window : secondRun)
        EXPECT_FALSE(pw::IsWindow(window));
}

TEST_F(MainSystemTest, OutsideDebugModeNoPluginIsLoaded)
{
    kelp0::CMainSystem mainSystem;
    ASSERT_TRUE(mainSystem.Init("", nullptr));
    // debugMode keeps its default here, so no plug-in is loaded and the window has no entries for
    // them.
    EXPECT_EQ(mainSystem.GetDebugPlugins().GetCount(), 0);
    EXPECT_EQ(mainSystem.GetWindow().GetDebugPluginMenuSize(), 0);
    mainSystem.Shutdown();
}

TEST_F(MainSystemTest, CommandLineSwitchesReachTheMainSystem)
{
    kelp0::CMainSystem mainSystem;
    // Switches may start with "-" or "/", a quoted value may hold a space, and a later -D replaces
    // an earlier one: "plug ins" gives way to "last".
    mainSystem.ParseCommandLine("-D=\"plug ins\" /D=last -P=999999999");
    EXPECT_EQ(mainSystem.GetDLLText(), "last");
    // The -D part has the same form as the accepted one above, so it is the rest of the line that
    // makes it malformed. Even so, "again" must not be taken over.
    mainSystem.ParseCommandLine("-D=again -H 1");
    EXPECT_EQ(mainSystem.GetDLLText(), "last"); // a malformed line applies nothing
}

} // namespace
