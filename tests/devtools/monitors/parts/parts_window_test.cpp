// The parts inspector's window over the running parts engine, headless: the
// plug-in's opening and closing, the 33 ms timer that reads the engine on
// every 31st tick, the list's selection driving the detail text, the wheel
// of the pane last clicked, the menu commands, and that using it changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/win32only/registry.h"
#include "devtools/monitors/parts/dp_parts.h"
#include "devtools/monitors/parts/color_dialog.h"
#include "devtools/monitors/parts/parts_main_window.h"
#include "devtools/monitors/sound/sound_settings.h"
#include "parts/core/gui_parts_view.h"
#include "parts/widgets/gui_button_view.h"
#include "platform/text/sjis.h"
#include "platform/ui/dev_window.h"
#include "render/sact_engine.h"
#include "services/system_service.h"
#include "tests/devtools/monitors/kit/taken_class.h"
#include "tests/support/fake_system_services.h"
#include "tests/support/golden_picture.h"
#include "tests/support/parts_harness.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"
#include "tools/regset/registry_assign.h"

namespace {

namespace ui = platform::ui;
namespace win = platform::window;
using dpparts::CMainWindow;
using dpparts::DPParts;
using platform::text::Sjis;

class PartsWindowTest : public ::testing::Test {
protected:
    PartsWindowTest() : config_("XDG_CONFIG_HOME", home_.Join("config"))
    {
        // Parts 1 to 12 (12 hidden) and a button, 20.
        for (int number = 1; number <= 12; ++number)
            h.MakeCGPart(number, float(number), 0, 10, 10);
        h.stack().FindComponent(12)->Model().show = false;
        h.stack().FindComponent(20)->MakeButtonView()->Model().SetText("ok");
        h.Frame({});
    }
    ~PartsWindowTest() override { plugin_.Close(); }

    CMainWindow* Open()
    {
        EXPECT_TRUE(plugin_.Open());
        return plugin_.GetMainWindow();
    }
    win::Handle Window() const { return plugin_.GetMainWindow()->GetHandle().window; }
    CMainWindow& Main() const { return *plugin_.GetMainWindow(); }
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            win::SendMessage(Window(), win::WM_TIMER, 1, 0);
    }
    // The queue pumped as the game's frame does (paints, and the timer when due,
    // up to a bound a window repainting at every tick would pass); how often the window showed.
    int Presents() const
    {
        win::Message m;
        for (int i = 0; i < 100 && win::PeekMessage(m); ++i)
            win::DispatchMessage(m);
        return ui::DevWindowPresentCount(Window());
    }
    void Mouse(const inspectorkit::CWindow& pane, std::uint32_t message, int x, int y)
    {
        ui::SendPaneMessage(pane.GetHandle(), message,
                            message == win::WM_LBUTTONDOWN ? std::uintptr_t(win::MK_LBUTTON) : 0u,
                            win::MakeLong(std::uint32_t(x), std::uint32_t(y)));
    }
    // A press held over one tick, then released: what the user's click does.
    void Click(const inspectorkit::CWindow& pane, int x, int y)
    {
        Mouse(pane, win::WM_MOUSEMOVE, x, y);
        Mouse(pane, win::WM_LBUTTONDOWN, x, y);
        Tick();
        Mouse(pane, win::WM_LBUTTONUP, x, y);
    }
    void Wheel(const inspectorkit::CWindow& pane, int delta)
    {
        ui::SendPaneMessage(pane.GetHandle(), win::WM_MOUSEWHEEL, std::uintptr_t(std::uint32_t(delta) << 16), 0);
    }
    std::vector<int> ListedNumbers() const
    {
        std::vector<int> numbers;
        const dpparts::CPartsListModel& model = Main().GetListWindow()->model;
        for (std::size_t i = 0; i < model.order.size(); ++i)
            numbers.push_back(model.ShownRow(i).number);
        return numbers;
    }
    testsupport::TempFolder home_;
    testsupport::ScopedEnv config_;
    partstest::EngineHarness h;
    DPParts plugin_;
};

TEST_F(PartsWindowTest, OpensAtTheSavedPlaceAndEveryOpeningReplacesTheWindow)
{
    EXPECT_STREQ(plugin_.GetMenuCaption(), Sjis("ﾊﾟｰﾂ(&P)"));
    EXPECT_TRUE(plugin_.Close()); // nothing open: still true
    CMainWindow* first = Open();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->HasWindow());
    EXPECT_NE(first->GetTimer().GetId(), 0u);
    win::Rect rect;
    ASSERT_TRUE(win::GetWindowRect(Window(), rect));
    EXPECT_EQ(std::vector<int>({rect.left, rect.top}), std::vector<int>({100, 100}));
    // The list above the detail above the tree, the status bar below them all.
    const auto& list = *first->GetListWindow();
    const auto& detail = *first->GetDetailWindow();
    const auto& tree = *first->GetTreeWindow();
    EXPECT_TRUE(list.HasWindow() && detail.HasWindow() && tree.HasWindow());
    int x = 0, listY = 0, detailY = 0, treeY = 0;
    ASSERT_TRUE(ui::PaneToWindow(list.GetHandle(), x, listY));
    ASSERT_TRUE(ui::PaneToWindow(detail.GetHandle(), x = 0, detailY));
    ASSERT_TRUE(ui::PaneToWindow(tree.GetHandle(), x = 0, treeY));
    EXPECT_LT(listY, detailY);
    EXPECT_LT(detailY, treeY);

    const win::Handle firstWindow = Window();
    Open();
    EXPECT_FALSE(win::IsWindow(firstWindow));
    EXPECT_EQ(ui::DevWindowCount(), 1);

    // Closing saves the place, the restored one of a window closed maximised;
    // the next opening takes it.
    ASSERT_TRUE(win::SetWindowPosition(Window(), 70, 80));
    int width = 0, height = 0;
    ASSERT_TRUE(win::GetClientSize(Window(), width, height));
    win::Show(Window(), win::ShowCommand::Maximize);
    win::SendMessage(Window(), win::WM_CLOSE, 0, 0);
    EXPECT_FALSE(Main().HasWindow());
    devkit::WindowGeometry saved;
    devkit::LoadGeometry(inspectorkit::kMainWindowGeometry, saved, dpparts::kRegistryKey);
    EXPECT_EQ(std::vector<int>({saved.x, saved.y, saved.width, saved.height}),
              std::vector<int>({70, 80, width, height}));
    Open();
    ASSERT_TRUE(win::GetWindowRect(Window(), rect));
    EXPECT_EQ(std::vector<int>({rect.left, rect.top}), std::vector<int>({70, 80}));

    win::SendMessage(Window(), win::WM_COMMAND, dpparts::kCommandExit, 0);
    EXPECT_FALSE(Main().HasWindow());
    EXPECT_EQ(ui::DevWindowCount(), 0);
    EXPECT_TRUE(plugin_.Close());
    EXPECT_EQ(plugin_.GetMainWindow(), nullptr);
}

// Before, opening answered true whether a window was made or not.
TEST_F(PartsWindowTest, OpeningAnswersFalseWhenNoWindowIsMade)
{
    for (const std::string& name : {std::string(Sjis("ﾊﾟｰﾂﾃﾞﾊﾞｯｶﾞ")), std::string("DPPartsListWindow")}) {
        SCOPED_TRACE(name);
        inspectortest::TakenClass taken(name);
        EXPECT_FALSE(plugin_.Open());
        EXPECT_EQ(ui::DevWindowCount(), 0);
    }
    EXPECT_TRUE(plugin_.Open());
}

TEST_F(PartsWindowTest, TheEngineIsReadOnEveryThirtyFirstTick)
{
    Open();
    Tick(30);
    EXPECT_TRUE(ListedNumbers().empty());
    EXPECT_TRUE(Main().GetPageData().parts.numbers.empty());
    Tick();
    EXPECT_EQ(ListedNumbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20}));
    EXPECT_EQ(platform::text::CP932ToUTF8(Main().GetStatusBar()->Text()), "ﾎﾞﾀﾝ:1, CG:12, 計:13");
    // A part made now shows from the next reading tick on.
    h.MakeCGPart(30, 0, 0, 4, 4);
    h.Frame({});
    Tick(30);
    EXPECT_EQ(ListedNumbers().size(), 13u);
    Tick();
    EXPECT_EQ(ListedNumbers().size(), 14u);
    // The tree: one line per root.
    EXPECT_EQ(Main().GetTreeWindow()->tree.BuildTreeLines().size(), 14u);
}

// Between readings, and over readings of an engine that stands still, the
// window shows nothing new; a part made shows at the next reading, once.
TEST_F(PartsWindowTest, TheWindowShowsAgainOnlyWhenThePartsChanged)
{
    Open();
    Tick(31);
    const int shown = Presents();
    EXPECT_GE(shown, 1);
    for (int i = 0; i < 93; ++i) {
        Tick();
        EXPECT_EQ(Presents(), shown) << "tick " << i;
    }
    h.MakeCGPart(30, 0, 0, 4, 4);
    h.Frame({});
    Tick(31);
    EXPECT_EQ(Presents(), shown + 1);
    Tick(31);
    EXPECT_EQ(Presents(), shown + 1);
}

TEST_F(PartsWindowTest, AClickedRowShowsItsPartsDetailAndTheHeaderPicksTheState)
{
    Open();
    Tick(31);
    const auto& list = *Main().GetListWindow();
    auto& detail = *Main().GetDetailWindow();
    // The second row: part 2.
    Click(list, 40, dpparts::CPartsListModel::kHeaderHeight + 12 + 4);
    EXPECT_EQ(list.SelectedPart(), 2);
    Tick(2);
    ASSERT_FALSE(detail.model.lines.empty());
    EXPECT_EQ(platform::text::CP932ToUTF8(detail.model.lines.front()), "種類             : ＣＧ1");
    EXPECT_EQ(detail.model.shownPart, 2);
    EXPECT_EQ(detail.model.GetViewSprite(), dpparts::CPartsEngineWrapper::GetFirstSpriteNumber(2, 1));

    // The last row, the button; its header's third caption describes state 3.
    Click(list, 40, dpparts::CPartsListModel::kHeaderHeight + 12 * 12 + 4);
    EXPECT_EQ(list.SelectedPart(), 20);
    // " 通常 " and " ｵﾝｶｰｿﾙ " take 6 and 9 bytes of 6 pixels from x = 8.
    Click(detail, 8 + 15 * 6 + 10, 10);
    EXPECT_EQ(detail.model.selectedColumn, 2);
    Tick();
    EXPECT_EQ(detail.model.lines.size(), 1u);
    EXPECT_EQ(platform::text::CP932ToUTF8(detail.model.lines.front()), "種類             : ボタン1");
}

TEST_F(PartsWindowTest, TheWheelScrollsOnlyThePaneLastClicked)
{
    // A list short enough to scroll.
    for (int number = 40; number < 80; ++number)
        h.MakeCGPart(number, 0, 0, 2, 2);
    h.Frame({});
    Open();
    Tick(31);
    const auto& list = *Main().GetListWindow();
    Wheel(list, -120);
    EXPECT_EQ(list.VerticalPosition(), 0); // nothing clicked yet
    Click(list, 40, dpparts::CPartsListModel::kHeaderHeight + 4);
    EXPECT_EQ(Main().GetActiveWindow(), &list);
    Wheel(list, -120);
    EXPECT_EQ(list.VerticalPosition(), 3);
    Wheel(list, -119); // less than a notch
    EXPECT_EQ(list.VerticalPosition(), 3);
    // Over the tree, the wheel still scrolls the list, the pane last clicked.
    Wheel(*Main().GetTreeWindow(), 120);
    EXPECT_EQ(list.VerticalPosition(), 0);
    EXPECT_EQ(Main().GetTreeWindow()->VerticalPosition(), 0);
}

TEST_F(PartsWindowTest, MenuCommandsHideHiddenPartsCountAndChooseColumns)
{
    Open();
    Tick(31);
    win::SendMessage(Window(), win::WM_COMMAND, dpparts::kCommandHideHiddenParts, 0);
    Tick(31);
    EXPECT_EQ(ListedNumbers().size(), 12u); // 12 is hidden
    std::uint32_t flags = 0;
    ASSERT_TRUE(ui::GetItemFlags(ui::GetWindowMenu(Window()), dpparts::kCommandHideHiddenParts, flags));
    EXPECT_TRUE(flags & ui::kMenuChecked);
    win::SendMessage(Window(), win::WM_COMMAND, dpparts::kCommandHideHiddenParts, 0);
    Tick(31);
    EXPECT_EQ(ListedNumbers().size(), 13u);
    // The counts still hold the hidden part.
    EXPECT_NE(platform::text::CP932ToUTF8(Main().CountDetails())
                  .find("　　　　　　　　　　　　ＣＧ　     11　         1　   12\n"),
              std::string::npos);

    // The column dialog starts from the list's switches; OK takes them and they are kept.
    testsupport::ScriptedDialogs dialogs;
    testsupport::ScopedDialogProvider provider(dialogs);
    std::vector<bool> shown;
    dialogs.script = [&](ui::CDialogWindow& dialog, const testsupport::ScriptedDialogs::Send& send) {
        shown = {dialog.IsChecked(40155), dialog.IsChecked(40177), dialog.IsChecked(40178)};
        dialog.SetChecked(40178, true); // the add colour
        send(ui::kOkCommand);
    };
    win::SendMessage(Window(), win::WM_COMMAND, dpparts::kCommandListColumns, 0);
    EXPECT_EQ(dialogs.runs, 1);
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(Main().GetListWindow()->model.columns.switches[dpparts::kColAddColor]);
    EXPECT_TRUE(dpparts::LoadColumns().switches[dpparts::kColAddColor]);
}

TEST_F(PartsWindowTest, TheSpritePageListsMarksAndShowsTheSprites)
{
    Open();
    Tick(31);
    const auto& list = *Main().GetListWindow();
    Click(list, 40, dpparts::CPartsListModel::kHeaderHeight + 12 + 4); // part 2
    ASSERT_EQ(list.SelectedPart(), 2);
    auto& tabs = *Main().GetTabWindow();
    auto& sprites = *Main().GetSpriteListWindow();
    EXPECT_FALSE(ui::IsPaneVisible(sprites.GetHandle()));
    // " ﾊﾟｰﾂ " takes x 8 to 44, " ｽﾌﾟﾗｲﾄ " 44 to 92.
    Click(tabs, 60, 10);
    EXPECT_EQ(tabs.currentTab, 1);
    EXPECT_TRUE(ui::IsPaneVisible(sprites.GetHandle()));
    EXPECT_FALSE(ui::IsPaneVisible(list.GetHandle()));
    Tick(31);
    // A line for every engine sprite.
    std::vector<std::int32_t> engine;
    ASSERT_TRUE(dpparts::CSpriteEngine::GetSpriteList(engine));
    EXPECT_EQ(sprites.model.rows.size(), engine.size());
    const std::vector<int> marked = dpparts::CSpriteListModel::PartSprites(2);
    EXPECT_EQ(sprites.view.highlighted, marked);
    EXPECT_NE(platform::text::CP932ToUTF8(Main().GetStatusBar()->Text()).find(" 表示数/総数 = "), std::string::npos);

    // The mouse over a line shows its sprite in the thumbnail.
    Mouse(sprites, win::WM_MOUSEMOVE, 40, dpparts::CSpriteListModel::kHeaderHeight + 4);
    Tick();
    const int first = sprites.model.rows.front().number;
    EXPECT_EQ(Main().GetThumbnailWindow()->sprite, first);
    EXPECT_EQ(Main().GetThumbnailWindow()->Copy().IsValid(),
              dpparts::CSpriteEngine::GetSpriteSurface(first) != nullptr);

    // Shown sprites only, from the next reading on.
    win::SendMessage(Window(), win::WM_COMMAND, dpparts::kCommandHideHiddenSprites, 0);
    Tick(31);
    for (const dpparts::SSpriteListRow& row : sprites.model.rows)
        EXPECT_EQ(row.shown, 1);
    EXPECT_LT(sprites.model.rows.size(), engine.size());
    // Back to the parts page.
    Click(tabs, 20, 10);
    EXPECT_EQ(tabs.currentTab, 0);
    Click(tabs, 200, 10); // beside the captions: no change
    EXPECT_EQ(tabs.currentTab, 0);
}

// The pages lie within the tab window, however wide the main window is: each
// list scrolls sideways just far enough to bring its last column into the
// width it shows, and follows that width when the tab window is resized.
TEST_F(PartsWindowTest, TheListsScrollOverTheWidthTheTabWindowShows)
{
    std::string error;
    const std::string key = std::string("HKEY_CURRENT_USER\\") + dpparts::kRegistryKey;
    for (const char* assignment : {"CMainWindowWindowWidth=1300", "CMainWindowWindowHeight=600"})
        ASSERT_TRUE(regset::Assign(key, assignment, error)) << error;
    Open();
    auto& tabs = *Main().GetTabWindow();
    auto& list = *Main().GetListWindow();
    auto& sprites = *Main().GetSpriteListWindow();
    // scrollsTo(pane, range): paged right as far as it goes, the pane stops
    // where its last pixel of the range meets the right of what it shows.
    auto scrollsTo = [&](dpparts::CLinesPane& pane, int range) {
        int tabWidth = 0, width = 0, height = 0;
        ASSERT_TRUE(ui::GetPaneClientSize(tabs.GetHandle(), tabWidth, height));
        ASSERT_TRUE(ui::GetPaneClientSize(pane.GetHandle(), width, height));
        EXPECT_LE(width, tabWidth);
        EXPECT_GT(width, tabWidth - 2 * ui::kScrollBarSize);
        for (int i = 0; i < 4; ++i)
            ui::SendPaneMessage(pane.GetHandle(), win::WM_HSCROLL, win::SB_PAGEDOWN, 0);
        EXPECT_EQ(pane.HorizontalPosition(), std::max(0, range - width)) << "shown width " << width;
        for (int i = 0; i < 4; ++i)
            ui::SendPaneMessage(pane.GetHandle(), win::WM_HSCROLL, win::SB_PAGEUP, 0);
    };
    const int listRange = list.model.HorizontalRange(), spriteRange = dpparts::CSpriteListModel::HorizontalRange();
    // Both ranges are wider than the tab window as it opens.
    ASSERT_GT(std::min(listRange, spriteRange), 392);
    Tick(31);
    scrollsTo(list, listRange);
    Click(tabs, 60, 10);
    Tick(31);
    scrollsTo(sprites, spriteRange);
    // The tab window made wider, as a drag of the bar beside it does.
    int width = 0, height = 0;
    ASSERT_TRUE(ui::GetPaneClientSize(tabs.GetHandle(), width, height));
    ASSERT_TRUE(ui::MovePane(tabs.GetHandle(), win::Rect{0, 0, 470, height}));
    Tick();
    scrollsTo(sprites, spriteRange);
    Click(tabs, 20, 10);
    Tick(31);
    scrollsTo(list, listRange);
}

TEST_F(PartsWindowTest, TheViewShowsTheDetailsSpriteZoomedWithItsReadOut)
{
    Open();
    Tick(31);
    Click(*Main().GetListWindow(), 40, dpparts::CPartsListModel::kHeaderHeight + 12 + 4); // part 2
    Tick(2);
    auto& view = *Main().GetViewWindow();
    const int sprite = dpparts::CPartsEngineWrapper::GetFirstSpriteNumber(2, 1);
    EXPECT_EQ(view.target, sprite);
    ASSERT_TRUE(view.Copy().IsValid());
    EXPECT_EQ(view.Copy().Width(), 10u);
    EXPECT_EQ(view.toolbar.drawType, 3);
    EXPECT_FALSE(view.checked[dpparts::CViewWindow::kScreen]); // picture mode at first

    // The mouse over the picture's top-left pixel.
    Mouse(view, win::WM_MOUSEMOVE, 0, 62);
    Tick();
    ASSERT_EQ(view.ReadOutLines().size(), 2u);
    EXPECT_EQ(view.ReadOutLines()[1], " [X:   0/  10] [Y:   0/  10] [Zoom:1.00]");

    // The wheel zooms the view once it was clicked, by the delta's sign.
    Wheel(view, 120);
    EXPECT_EQ(view.toolbar.zoom, 1.0f);
    Mouse(view, win::WM_LBUTTONDOWN, 200, 200);
    Mouse(view, win::WM_LBUTTONUP, 200, 200);
    EXPECT_EQ(Main().GetActiveWindow(), &view);
    Wheel(view, -1);
    EXPECT_EQ(view.toolbar.zoom, 0.75f);
    for (int i = 0; i < 70; ++i)
        Wheel(view, 120);
    EXPECT_EQ(view.toolbar.zoom, 16.0f);

    // The tool bar: the alpha button off leaves the colour; a held zoom button steps once.
    Click(view, 10, 10);
    EXPECT_EQ(view.toolbar.drawType, 2);
    Mouse(view, win::WM_LBUTTONDOWN, 100, 10); // zoom out
    Tick(3);
    Mouse(view, win::WM_LBUTTONUP, 100, 10);
    Tick();
    EXPECT_EQ(view.toolbar.zoom, 15.75f);
    // The screen-position button: the sprite at its place, the read-out from its corner.
    Click(view, 140, 10);
    EXPECT_TRUE(view.checked[dpparts::CViewWindow::kScreen]);
    win::SendMessage(Window(), win::WM_CLOSE, 0, 0);
    win32only::CRegistry key;
    ASSERT_TRUE(key.Open(win32only::HKEY_CURRENT_USER, dpparts::kRegistryKey));
    std::uint32_t bits = 0;
    ASSERT_TRUE(key.ReadDWORD("CViewWindowDrawType", &bits));
    EXPECT_EQ(bits, 2u | 4u);
}

TEST_F(PartsWindowTest, TheColourChoosersTakeOnlyWhatOKGives)
{
    Open();
    auto& view = *Main().GetViewWindow();
    auto& thumbnail = *Main().GetThumbnailWindow();
    EXPECT_EQ(view.background, 0xFF00FFu);
    // Without a user (headless) the chooser is cancelled.
    win::SendMessage(Window(), win::WM_COMMAND, dpparts::kCommandViewBackground, 0);
    EXPECT_EQ(view.background, 0xFF00FFu);

    testsupport::ScriptedDialogs dialogs;
    testsupport::ScopedDialogProvider provider(dialogs);
    std::vector<std::string> shown;
    dialogs.script = [&](ui::CDialogWindow& dialog, const testsupport::ScriptedDialogs::Send& send) {
        shown.clear();
        for (int id = dpparts::CColorDialog::kRedBox; id <= dpparts::CColorDialog::kBlueBox; ++id)
            shown.push_back(dialog.GetItemText(id));
        // Numbers past a byte are held to it; a box without a number reads 0.
        dialog.SetItemText(dpparts::CColorDialog::kRedBox, "10");
        dialog.SetItemText(dpparts::CColorDialog::kGreenBox, "300");
        dialog.SetItemText(dpparts::CColorDialog::kBlueBox, "blue");
        send(ui::kOkCommand);
    };
    win::SendMessage(Window(), win::WM_COMMAND, dpparts::kCommandViewBackground, 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"255", "0", "255"}));
    EXPECT_EQ(view.background, 0x00FF0Au);
    win::SendMessage(Window(), win::WM_COMMAND, dpparts::kCommandThumbnailBackground, 0);
    EXPECT_EQ(thumbnail.background, 0x00FF0Au);

    dialogs.script = [&](ui::CDialogWindow& dialog, const testsupport::ScriptedDialogs::Send& send) {
        dialog.SetItemText(dpparts::CColorDialog::kRedBox, "99");
        send(ui::kCancelCommand);
    };
    win::SendMessage(Window(), win::WM_COMMAND, dpparts::kCommandViewBackground, 0);
    EXPECT_EQ(view.background, 0x00FF0Au);
    EXPECT_EQ(dialogs.runs, 3);

    // Both colours are kept for the next opening.
    plugin_.Close();
    Open();
    EXPECT_EQ(Main().GetViewWindow()->background, 0x00FF0Au);
    EXPECT_EQ(Main().GetThumbnailWindow()->background, 0x00FF0Au);
}

// The window as a display shows it, drawn through the UI toolkit's GL renderer.
// gl-tests: PartsWindowPicture.*
class PartsWindowPicture : public PartsWindowTest {
protected:
    PartsWindowPicture()
    {
        std::string error;
        const std::string key = std::string("HKEY_CURRENT_USER\\") + dpparts::kRegistryKey;
        for (const char* assignment : {"CMainWindowWindowWidth=720", "CMainWindowWindowHeight=480"})
            EXPECT_TRUE(regset::Assign(key, assignment, error)) << error;
    }
    // Opens with part 2 chosen in the list and shown at zoom 4 in the view.
    dpparts::CViewWindow& OpenAtPartTwo()
    {
        Open();
        Tick(31);
        Click(*Main().GetListWindow(), 40, dpparts::CPartsListModel::kHeaderHeight + 12 + 4);
        Mouse(*Main().GetListWindow(), win::WM_MOUSELEAVE, 0, 0);
        auto& view = *Main().GetViewWindow();
        view.toolbar.zoom = 4.0f;
        return view;
    }
    void Shot(const char* name)
    {
        win::SendMessage(Window(), win::WM_PAINT, 0, 0);
        testsupport::Picture picture;
        ASSERT_TRUE(ui::DrawDevWindowOffscreen(Window(), picture.pixels, picture.width, picture.height));
        testsupport::ExpectGoldenPicture(picture, "tests/devtools/monitors/golden", name, 8);
    }
};

// The parts page with part 2 chosen: its row, its detail and its sprite zoomed
// in the view with the read-out of the pixel under the mouse; then the sprite
// page with part 2's sprites marked.
TEST_F(PartsWindowPicture, PartsPageAndSpritePage)
{
    auto& view = OpenAtPartTwo();
    Mouse(view, win::WM_MOUSEMOVE, 4 * 3 + 1,
          dpparts::CViewWindow::kToolbarHeight + dpparts::CViewWindow::kReadOutHeight + 4 * 2 + 1);
    Tick(2);
    ASSERT_EQ(view.ReadOutLines().size(), 2u);
    EXPECT_EQ(view.ReadOutLines()[1], " [X:   3/  10] [Y:   2/  10] [Zoom:4.00]");
    Shot("parts_page.png");
    Click(*Main().GetTabWindow(), 60, 10);
    Tick(31);
    ASSERT_FALSE(Main().GetSpriteListWindow()->view.highlighted.empty());
    Shot("sprite_page.png");
}

// The view in screen mode: part 2's sprite at its place (30, 20) on the game
// screen of the view's size, zoomed 4 times, with the read-out counted from
// the sprite's corner.
TEST_F(PartsWindowPicture, ViewInScreenMode)
{
    h.main.viewWidth = 160;
    h.main.viewHeight = 120;
    partsengine::CGUIModel& model = h.stack().FindComponent(2)->Model();
    model.x = 30;
    model.y = 20;
    model.dirty = true;
    h.Frame({});
    testsupport::FakeSystemServices services;
    services.OfferServices(h.main);
    ASSERT_TRUE(kSystemServiceComponent.create(ComponentContext{nullptr, nullptr}));
    auto& view = OpenAtPartTwo();
    view.background = 0x408040;
    Click(view, 140, 10); // the screen-position button
    ASSERT_TRUE(view.checked[dpparts::CViewWindow::kScreen]);
    Mouse(view, win::WM_MOUSEMOVE, 4 * (30 + 9) + 1,
          dpparts::CViewWindow::kToolbarHeight + dpparts::CViewWindow::kReadOutHeight + 4 * (20 + 5) + 1);
    Tick(2);
    ASSERT_EQ(view.ReadOutLines().size(), 2u);
    EXPECT_EQ(view.ReadOutLines()[1], " [X:   9/  10] [Y:   5/  10] [Zoom:4.00]");
    Shot("view_screen_mode.png");
    plugin_.Close();
    kSystemServiceComponent.release();
}

TEST_F(PartsWindowTest, UsingTheInspectorChangesNothing)
{
    const auto before = h.Take();
    ASSERT_TRUE(before.read);
    Open();
    Tick(31);
    const auto& list = *Main().GetListWindow();
    for (int row = 0; row < 13; ++row) {
        Click(list, 40, dpparts::CPartsListModel::kHeaderHeight + 12 * row + 4);
        for (int column = 0; column < 3; ++column) {
            Click(*Main().GetDetailWindow(), 8 + column * 15 * 6 / 2 + 10, 10);
            Tick(2);
        }
    }
    Click(list, 100, 10); // a header click sorts
    Tick(31);
    Click(*Main().GetTabWindow(), 60, 10);
    Tick(31);
    Click(*Main().GetViewWindow(), 140, 10); // the screen mode
    for (int row = 0; row < 20; ++row) {
        Mouse(*Main().GetSpriteListWindow(), win::WM_MOUSEMOVE, 40,
              dpparts::CSpriteListModel::kHeaderHeight + 12 * row);
        Tick();
    }
    plugin_.Close();
    EXPECT_EQ(h.Take(), before);
}

} // namespace
