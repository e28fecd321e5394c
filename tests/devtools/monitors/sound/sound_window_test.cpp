#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools/monitors/sound/dp_sound_system.h"
#include "devtools/monitors/sound/sound_main_window.h"
#include "devtools/monitors/sound/sound_settings.h"
#include "platform/text/sjis.h"
#include "platform/ui/dev_window.h"
#include "tests/devtools/monitors/kit/taken_class.h"
#include "tests/devtools/monitors/sound/sound_inspector_fixture.h"
#include "tests/support/golden_picture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"
#include "tools/regset/registry_assign.h"

namespace {

namespace ui = platform::ui;
namespace win = platform::window;
using dpsound::CDPSoundSystem;
using dpsound::CMainWindow;
using platform::text::Sjis;
using namespace soundinspectortest;

// Where the list's rows start below the pane's top: the header, then the view's margin.
constexpr int kFirstRowY = dpsound::CSoundListWindow::kHeaderHeight + dpsound::CSoundListWindow::kMargin;

// The inspector over the real sound engine, its settings in a store of its own.
class SoundWindowTest : public SoundInspectorTest {
protected:
    SoundWindowTest() : config_("XDG_CONFIG_HOME", home_.Join("config")) {}
    ~SoundWindowTest() override { plugin_.Close(); }

    void Store(const std::vector<std::string>& assignments)
    {
        const std::string key = std::string("HKEY_CURRENT_USER\\") + dpsound::kRegistryKey;
        std::string error;
        for (const std::string& assignment : assignments)
            ASSERT_TRUE(regset::Assign(key, assignment, error)) << error;
    }
    CMainWindow* Open()
    {
        EXPECT_TRUE(plugin_.Open());
        return plugin_.GetMainWindow();
    }
    win::Handle Window() const { return plugin_.GetMainWindow()->GetHandle().window; }
    dpsound::CSoundListWindow& List() const { return *plugin_.GetMainWindow()->GetListWindow(); }
    void Tick() { win::SendMessage(Window(), win::WM_TIMER, 1, 0); }
    // The queue pumped as the game's frame does (paints, and the timer when due,
    // up to a bound a window repainting at every tick would pass); how often the window showed.
    int Presents() const
    {
        win::Message m;
        for (int i = 0; i < 100 && win::PeekMessage(m); ++i)
            win::DispatchMessage(m);
        return ui::DevWindowPresentCount(Window());
    }
    // The user's mouse over the list pane, in the pane's client coordinates.
    void ListMouse(std::uint32_t message, int x, int y)
    {
        ui::SendPaneMessage(List().GetHandle(), message,
                            message == win::WM_LBUTTONDOWN ? std::uintptr_t(win::MK_LBUTTON) : 0u,
                            win::MakeLong(std::uint32_t(x), std::uint32_t(y)));
    }
    void Click(int x, int y)
    {
        ListMouse(win::WM_MOUSEMOVE, x, y);
        ListMouse(win::WM_LBUTTONDOWN, x, y);
    }
    std::vector<int> Channels() const
    {
        std::vector<int> channels;
        for (const dpsound::CSoundData* row : List().Table().AllRows())
            channels.push_back(row->channel);
        return channels;
    }

    testsupport::TempFolder home_;
    testsupport::ScopedEnv config_;
    CDPSoundSystem plugin_;
};

TEST_F(SoundWindowTest, OpensItsPanesAtTheSavedPlaceAndSavesThemOnClosing)
{
    EXPECT_STREQ(plugin_.GetMenuCaption(), Sjis("ｻｳﾝﾄﾞ(&S)"));
    EXPECT_FALSE(plugin_.Close()); // nothing to close yet

    Store({"CMainWindowWindowPosX=30", "CMainWindowWindowPosY=40", "CMainWindowWindowWidth=640",
           "CMainWindowWindowHeight=480", "CSoundListWindowwWindowWidth=300", "CSoundListWindowWindowHeight=150"});
    CMainWindow* first = Open();
    ASSERT_NE(first, nullptr);
    const win::Handle firstWindow = Window();
    EXPECT_NE(first->GetTimer().GetId(), 0u);
    win::Rect rect;
    ASSERT_TRUE(win::GetWindowRect(firstWindow, rect));
    EXPECT_EQ(std::vector<int>({rect.left, rect.top}), std::vector<int>({30, 40}));
    // The list keeps its saved height on top; the only column and the last row take the rest.
    EXPECT_EQ(List().GetWidth(), 640);
    EXPECT_EQ(List().GetHeight(), 150);
    dpsound::COptionWindow& option = *first->GetOptionWindow();
    EXPECT_EQ(std::vector<int>({option.GetTop(), option.GetWidth(), option.GetHeight()}),
              std::vector<int>({158, 640, 480 - 158}));

    // A second opening replaces the window.
    Open();
    EXPECT_FALSE(win::IsWindow(firstWindow));
    EXPECT_EQ(ui::DevWindowCount(), 1);

    // The close box: the geometry and the group filter are saved, and come back at the next opening.
    ASSERT_TRUE(win::SetWindowPosition(Window(), 70, 80));
    ASSERT_TRUE(win::SetClientSize(Window(), 700, 500));
    List().Filter()[2] = false;
    win::Show(Window(), win::ShowCommand::Maximize); // closed maximised: its restored place
    win::SendMessage(Window(), win::WM_CLOSE, 0, 0);
    EXPECT_FALSE(plugin_.GetMainWindow()->HasWindow());
    devkit::WindowGeometry saved;
    devkit::LoadGeometry(inspectorkit::kMainWindowGeometry, saved, dpsound::kRegistryKey);
    EXPECT_EQ(std::vector<int>({saved.x, saved.y, saved.width, saved.height}), std::vector<int>({70, 80, 700, 500}));
    // The list's place in the main window as it was laid out (its width spans the window).
    devkit::LoadGeometry(dpsound::kListWindowGeometry, saved, dpsound::kRegistryKey);
    EXPECT_EQ(std::vector<int>({saved.x, saved.y, saved.height}), std::vector<int>({0, 0, 150}));
    EXPECT_FALSE(dpsound::LoadShows()[2]);
    Open();
    ASSERT_TRUE(win::GetWindowRect(Window(), rect));
    EXPECT_EQ(std::vector<int>({rect.left, rect.top}), std::vector<int>({70, 80}));
    EXPECT_FALSE(List().Filter()[2]);

    // The menu's exit closes it; the game goes on.
    win::SendMessage(Window(), win::WM_COMMAND, dpsound::kCommandExit, 0);
    EXPECT_FALSE(plugin_.GetMainWindow()->HasWindow());
    EXPECT_EQ(ui::DevWindowCount(), 0);
    EXPECT_TRUE(plugin_.Close());
    EXPECT_EQ(plugin_.GetMainWindow(), nullptr);
}

// Before, opening answered true whether a window was made or not.
TEST_F(SoundWindowTest, OpeningAnswersFalseWhenNoWindowIsMade)
{
    {
        // The inspector window's class name is taken.
        inspectortest::TakenClass taken(Sjis("サウンドデバッガ"));
        EXPECT_FALSE(plugin_.Open());
    }
    {
        // The window is made, but its list is not: it goes again.
        inspectortest::TakenClass taken("DPSoundListWindow");
        EXPECT_FALSE(plugin_.Open());
        EXPECT_FALSE(plugin_.GetMainWindow()->HasWindow());
        EXPECT_EQ(ui::DevWindowCount(), 0);
    }
    EXPECT_TRUE(plugin_.Open());
}

TEST_F(SoundWindowTest, TheEngineIsReadOnEverySecondTimerTick)
{
    Open();
    // Each tick a channel more in the engine; the list sees them only on the ticks that read.
    std::vector<bool> grew;
    std::size_t rows = List().Table().AllRows().size();
    for (int channel = 1; channel <= 6; ++channel) {
        LoadEffect(channel, 2, false);
        Tick();
        grew.push_back(List().Table().AllRows().size() != rows);
        rows = List().Table().AllRows().size();
    }
    ASSERT_EQ(grew.size(), 6u);
    for (std::size_t i = 1; i < grew.size(); ++i)
        EXPECT_NE(grew[i], grew[i - 1]) << "tick " << i;
    Tick();
    Tick();
    EXPECT_EQ(Channels(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// The list is read every second tick and the window shows nothing new while
// the engine stands still; a channel loaded shows in the next reading tick, once.
TEST_F(SoundWindowTest, TheWindowShowsAgainOnlyWhenTheChannelsChanged)
{
    LoadMusicFromMemory(5, true);
    LoadEffect(1, 1, true);
    Open();
    Tick();
    const int shown = Presents();
    EXPECT_GE(shown, 1);
    for (int i = 0; i < 60; ++i) {
        Tick();
        EXPECT_EQ(Presents(), shown) << "tick " << i;
    }
    // Loaded, not started: a sound just started reads another position once it plays.
    LoadEffect(2, 2, false);
    Tick();
    Tick();
    EXPECT_EQ(Presents(), shown + 1);
    for (int i = 0; i < 10; ++i)
        Tick();
    EXPECT_EQ(Presents(), shown + 1);
}

TEST_F(SoundWindowTest, CaptionClicksSortAndTheGroupDialogFilters)
{
    LoadMusicFromMemory(5, true);
    LoadMusicFromMemory(6, false);
    // Sounds 4, 3, 2 and 1: groups 2, 0, 3 and 9 (listed under voice).
    for (int channel : {1, 2, 3, 4})
        LoadEffect(channel, 5 - channel, channel % 2 == 1);
    Open();
    Tick();
    EXPECT_EQ(Channels(), (std::vector<int>{5, 6, 1, 2, 3, 4}));

    // "　状態　" lies from 15 + (14 + 12 + 20) * 8 = 383 to 447 on the header.
    Click(400, 10);
    EXPECT_EQ(List().Table().GetSortKey(), 3);
    EXPECT_EQ(Channels(), (std::vector<int>{6, 5, 2, 4, 1, 3}));
    Click(400, 10);
    EXPECT_EQ(Channels(), (std::vector<int>{5, 6, 3, 1, 4, 2}));
    Click(100, 10); // "　チャンネル　" while descending: ascending
    EXPECT_EQ(Channels(), (std::vector<int>{5, 6, 1, 2, 3, 4}));
    Click(460, 30); // below the header: no caption
    EXPECT_EQ(List().Table().GetSortKey(), 0);

    // The dialog starts from the filter; OK takes the boxes, Cancel leaves the filter.
    testsupport::ScriptedDialogs dialogs;
    testsupport::ScopedDialogProvider provider(dialogs);
    std::vector<bool> shown;
    dialogs.script = [&](ui::CDialogWindow& dialog, const testsupport::ScriptedDialogs::Send& send) {
        shown.clear();
        for (int id : {40155, 40174, 40175, 40176, 40177, 40178, 40179})
            shown.push_back(dialog.IsChecked(id));
        dialog.SetChecked(40176, false); // voice
        send(ui::kOkCommand);
    };
    win::SendMessage(Window(), win::WM_COMMAND, dpsound::kCommandSelectGroups, 0);
    EXPECT_EQ(dialogs.runs, 1);
    EXPECT_EQ(dialogs.owner, static_cast<void*>(Window()));
    EXPECT_EQ(shown, std::vector<bool>(7, true));
    EXPECT_FALSE(List().Filter()[3]);
    Tick();
    // The group-9 row is hidden with voice; the scroll range still counts the hidden rows.
    std::vector<int> listed;
    for (int line = 0; List().RowOnLine(line); ++line)
        listed.push_back(List().RowOnLine(line)->channel);
    EXPECT_EQ(listed, (std::vector<int>{5, 6, 1, 2}));
    ui::ScrollInfo info;
    ASSERT_TRUE(ui::GetPaneScrollInfo(List().GetHandle(), win::SB_VERT, info));
    EXPECT_EQ(info.max, 6);

    dialogs.script = [&](ui::CDialogWindow& dialog, const testsupport::ScriptedDialogs::Send& send) {
        dialog.SetChecked(40155, false);
        send(ui::kCancelCommand);
    };
    win::SendMessage(Window(), win::WM_COMMAND, dpsound::kCommandSelectGroups, 0);
    EXPECT_EQ(dialogs.runs, 2);
    EXPECT_EQ(List().Filter(), (dpsound::GroupFilter{true, true, true, false, true, true, true}));
}

TEST_F(SoundWindowTest, AClickedLineExplainsItsRowInTheOptionWindow)
{
    // A list with room for five rows, scrolled down by three.
    Store({"CSoundListWindowWindowHeight=130"});
    for (int channel = 1; channel <= 10; ++channel)
        LoadEffect(channel, channel == 4 ? 1 : 2, false);
    CMainWindow* window = Open();
    Tick();
    const dpsound::COptionWindow& option = *window->GetOptionWindow();
    // Before any click, the first line's row.
    ASSERT_NE(List().RowOnLine(0), nullptr);
    EXPECT_EQ(option.Lines(), dpsound::VolumeLines(List().RowOnLine(0)));
    for (int i = 0; i < 3; ++i)
        ui::SendPaneMessage(List().GetHandle(), win::WM_VSCROLL, win::SB_LINEDOWN, 0);
    EXPECT_EQ(List().RowOnLine(0)->channel, 4);

    Click(100, kFirstRowY + 5);
    Tick();
    ListMouse(win::WM_LBUTTONUP, 100, kFirstRowY + 5);
    EXPECT_EQ(List().GetSelectedLine(), 0);
    EXPECT_EQ(option.Lines(),
              (std::vector<std::string>{Sjis("[ボリューム計算]"), " ",
                                        Sjis("マスター音源(0)　×　マスター音源(0)　×　音声音源(3)"
                                             "　×　外部定義音源(7)　×　外部定義音源(9)")}));
    // A press and release between two ticks selects nothing.
    Click(100, kFirstRowY + 16 + 5);
    ListMouse(win::WM_LBUTTONUP, 100, kFirstRowY + 16 + 5);
    Tick();
    EXPECT_EQ(List().GetSelectedLine(), 0);
    // The wheel scrolls three lines a notch while the mouse is over the list.
    ui::SendPaneMessage(List().GetHandle(), win::WM_MOUSEWHEEL, std::uintptr_t(std::uint32_t(-120) << 16), 0);
    Tick();
    EXPECT_EQ(List().RowOnLine(0)->channel, 7);
}

TEST_F(SoundWindowTest, TheTimerDragsTheBarBetweenTheLists)
{
    Open();
    ASSERT_EQ(List().GetHeight(), 242); // the bar lies from 242 to 250
    const auto mouse = [&](std::uint32_t message, int y) {
        win::SetCursorPos(Window(), 100, y);
        win::SendMessage(Window(), message, message == win::WM_LBUTTONUP ? 0u : std::uintptr_t(win::MK_LBUTTON),
                         win::MakeLong(100, std::uint32_t(y)));
    };
    // The drag step counts the cursor's movement from one tick to the next.
    mouse(win::WM_MOUSEMOVE, 246);
    Tick();
    mouse(win::WM_LBUTTONDOWN, 246);
    mouse(win::WM_MOUSEMOVE, 246);
    Tick();
    win::SetCursorPos(Window(), 100, 146);
    Tick();
    EXPECT_EQ(List().GetHeight(), 142);
    // Dragged down past the option window's minimum height of 50, it stops there.
    win::SetCursorPos(Window(), 100, 999);
    Tick();
    mouse(win::WM_LBUTTONUP, 999);
    Tick();
    const dpsound::COptionWindow& option = *plugin_.GetMainWindow()->GetOptionWindow();
    EXPECT_EQ(std::vector<int>({List().GetHeight(), option.GetTop(), option.GetHeight()}),
              std::vector<int>({600 - 50 - 8, 600 - 50, 50}));
}

// The panes as they show: the header with its captions, rows with a selected
// line, the bar and the volume chain of the selected row.
TEST_F(SoundWindowTest, PanesAsTheyShow)
{
    Store({"CMainWindowWindowWidth=560", "CMainWindowWindowHeight=320", "CSoundListWindowWindowHeight=130"});
    LoadMusicFromMemory(2, false);
    LoadEffect(1, 1, false);
    LoadEffect(3, 3, false);
    LoadEffect(7, 4, false);
    Open();
    Tick();
    Click(100, kFirstRowY + 16 + 5);
    Tick();
    ListMouse(win::WM_MOUSELEAVE, 0, 0);
    Tick();
    win::SendMessage(Window(), win::WM_PAINT, 0, 0);
    testsupport::Picture picture;
    ASSERT_TRUE(ui::ComposeDevWindow(Window(), picture.pixels, picture.width, picture.height));
    testsupport::ExpectGoldenPicture(picture, "tests/devtools/monitors/golden", "sound_panes.png", 8);
}

} // namespace
