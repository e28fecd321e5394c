/*
 * Builds menus through handles, reads them back by position and by id, and checks what choosing an
 * item delivers to a window. The window tests share a recorder whose procedure keeps a copy of
 * each message before the default handling. A choice is posted, so it shows up once the queue is
 * pumped, while menu-select notices are there as soon as the call returns. Pop-ups inserted into a
 * bar are destroyed with it, so a test normally ends by destroying just the bar.
 */
#include "platform/ui/menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/text/sjis.h"
#include "platform/window/sdl_hooks.h"

namespace ui = platform::ui;
namespace win = platform::window;
using platform::text::Sjis;

namespace {

// A separator yields an empty string, so it keeps its place in the list. A dead handle counts -1
// items, which skips the loop and gives an empty list.
std::vector<std::string> Texts(ui::MenuHandle menu)
{
    std::vector<std::string> out;
    for (int i = 0; i < ui::GetItemCount(menu); ++i) {
        std::string text;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(ui::GetItemText(menu, i, text));
        out.push_back(text);
    }
    return out;
}

// A headless window that records what its procedure receives.
struct RecordingWindow {
    std::vector<win::Message> received;
    win::Handle handle = nullptr;

    RecordingWindow()
    {
        win::CreateParams params;
        params.title = "menu test";
        // The procedure holds this object's address, so a RecordingWindow must stay where it was
        // built: a copy's messages would still go to the original.
        params.procedure = [this](win::Handle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
            received.push_back({w, m, wp, lp});
            return win::DefaultProcedure(w, m, wp, lp);
        };
        handle = win::Create(params);
    }
    // The handle is destroyed in the destructor's body, before the members go, so messages that
    // arrive during the destruction still find a live vector.
    ~RecordingWindow() { win::Destroy(handle); }

    // Pumps the queue and answers the messages of one kind that arrived.
    std::vector<win::Message> Pump(std::uint32_t message)
    {
        // Drops what was sent to the procedure earlier. Posted messages are still in the queue and
        // are recorded as the loop dispatches them.
        received.clear();
        win::Message m;
        while (win::PeekMessage(m))
            win::DispatchMessage(m);
        std::vector<win::Message> out;
        for (const auto& r : received)
            if (r.message == message)
                out.push_back(r);
        return out;
    }
};

} // namespace

TEST(Menu, InsertsBeforePositionAndAppendsPastTheEnd)
{
    ui::MenuHandle menu = ui::CreatePopupMenu();
    ASSERT_TRUE(ui::InsertItem(menu, 0, "b", 2));
    ASSERT_TRUE(ui::InsertItem(menu, 0, "a", 1));
    // 99 and -1 both append, so the list grows a b, a b d, a b d e; then "c" goes in at 2, before
    // "d".
    ASSERT_TRUE(ui::InsertItem(menu, 99, "d", 4));
    ASSERT_TRUE(ui::InsertItem(menu, -1, "e", 5));
    ASSERT_TRUE(ui::InsertItem(menu, 2, "c", 3));
    ASSERT_TRUE(ui::InsertSeparator(menu, 1));
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"a", "", "b", "c", "d", "e"}));
    EXPECT_TRUE(ui::RemoveItem(menu, 1));
    // Five items remain, at 0 to 4. Removal refuses a position past the end where insertion would
    // append, and reading refuses -1 likewise.
    EXPECT_FALSE(ui::RemoveItem(menu, 5));
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    std::string text;
    EXPECT_FALSE(ui::GetItemText(menu, -1, text));
    ui::DestroyMenu(menu);
}

TEST(Menu, FlagsByIdReachIntoSubMenus)
{
    ui::MenuHandle bar = ui::CreateMenuBar();
    ui::MenuHandle help = ui::CreatePopupMenu();
    ui::InsertItem(help, 0, Sjis("ﾌﾟﾚｲﾝｸﾞﾏﾆｭｱﾙ(&M)"), 40106);
    ui::InsertSeparator(help, 1);
    ui::InsertItem(help, 2, Sjis("ﾊﾞｰｼﾞｮﾝ情報(&A)"), 40004);
    ASSERT_TRUE(ui::InsertSubMenu(bar, 0, Sjis("ﾍﾙﾌﾟ(&H)"), help));

    // The bar itself holds just the opener; 40106 is found one level down, in the help pop-up.
    EXPECT_TRUE(ui::SetItemFlags(bar, 40106, ui::kMenuGrayed | ui::kMenuDisabled));
    std::uint32_t flags = 0;
    ASSERT_TRUE(ui::GetItemFlags(bar, 40106, flags));
    EXPECT_EQ(flags, ui::kMenuGrayed | ui::kMenuDisabled);
    ASSERT_TRUE(ui::GetItemFlags(help, 40004, flags));
    EXPECT_EQ(flags, 0u);
    // A checked item that is also grey is not "checked" by an exact comparison.
    ui::SetItemFlags(help, 40004, ui::kMenuChecked | ui::kMenuGrayed);
    ui::GetItemFlags(help, 40004, flags);
    EXPECT_NE(flags, std::uint32_t(ui::kMenuChecked));
    EXPECT_TRUE(flags & ui::kMenuChecked);
    // The separator's id 0 is no command.
    EXPECT_FALSE(ui::GetItemFlags(bar, 0, flags));
    EXPECT_FALSE(ui::SetItemFlags(bar, 12345, 0));
    ui::DestroyMenu(bar);
}

TEST(Menu, SubMenuAtPositionAndDestroyingPopupRemovesItsOpener)
{
    ui::MenuHandle bar = ui::CreateMenuBar();
    ui::MenuHandle system = ui::CreatePopupMenu();
    ui::MenuHandle help = ui::CreatePopupMenu();
    ui::InsertSubMenu(bar, 0, Sjis("ｼｽﾃﾑ(&S)"), system);
    ui::InsertSubMenu(bar, 1, Sjis("ﾍﾙﾌﾟ(&H)"), help);
    // The bar has openers at 0 and 1, so 2 is past the end and answers null.
    EXPECT_EQ(ui::GetSubMenu(bar, 2), nullptr);

    // The debug plug-in pop-up: built, placed at 2, then rebuilt.
    ui::MenuHandle plugins = ui::CreatePopupMenu();
    ui::InsertItem(plugins, 0, "plugin A", 40010);
    ASSERT_TRUE(ui::InsertSubMenu(bar, 2, Sjis("ﾃﾞﾊﾞｯｸﾞﾌﾟﾗｸﾞｲﾝ(&P)"), plugins));
    EXPECT_EQ(ui::GetSubMenu(bar, 2), plugins);
    ui::DestroyMenu(plugins);
    EXPECT_EQ(ui::GetItemCount(bar), 2);
    EXPECT_EQ(ui::GetSubMenu(bar, 2), nullptr);
    // -1 tells a destroyed menu from an empty one, which would count 0.
    EXPECT_EQ(ui::GetItemCount(plugins), -1); // a dead handle is refused, not used

    // Loops and bars as pop-ups are refused.
    EXPECT_FALSE(ui::InsertSubMenu(system, 0, "loop", system));
    EXPECT_FALSE(ui::InsertSubMenu(help, 0, "loop", bar));
    ui::MenuHandle inner = ui::CreatePopupMenu();
    ASSERT_TRUE(ui::InsertSubMenu(help, 0, "inner", inner));
    // The refusal has to look further than the menu itself: inner already hangs under help, so
    // this would close a ring of two.
    EXPECT_FALSE(ui::InsertSubMenu(inner, 0, "loop", help));

    // Destroying the bar takes its pop-ups along.
    ui::DestroyMenu(bar);
    // system hung directly on the bar and inner two levels down, so destruction goes through the
    // whole tree.
    EXPECT_EQ(ui::GetItemCount(system), -1);
    EXPECT_EQ(ui::GetItemCount(inner), -1);
    ui::DestroyMenu(system); // a second destroy is harmless
}

TEST(Menu, WindowMenuAndSystemMenu)
{
    RecordingWindow window;
    ASSERT_NE(window.handle, nullptr);
    ui::MenuHandle bar = ui::CreateMenuBar();
    ui::MenuHandle popup = ui::CreatePopupMenu();
    EXPECT_FALSE(ui::SetWindowMenu(window.handle, popup));
    ASSERT_TRUE(ui::SetWindowMenu(window.handle, bar));
    EXPECT_EQ(ui::GetWindowMenu(window.handle), bar);
    // The bar has no items yet: the strip's height comes from having a bar, not from its contents.
    EXPECT_GT(win::MenuStripHeight(window.handle), 0);

    ui::MenuHandle system = ui::GetSystemMenu(window.handle);
    ASSERT_NE(system, nullptr);
    // The same handle comes back on a second call, so items added to the system menu stay.
    EXPECT_EQ(ui::GetSystemMenu(window.handle), system);
    ui::InsertItem(system, 0, Sjis("ｳｨﾝﾄﾞｳの位置とｻｲｽﾞを初期化(&I)"), 40112);
    ui::InsertSeparator(system, 1);
    // The menu chosen from decides the message: an item of the system menu arrives as
    // WM_SYSCOMMAND, one of the bar's pop-ups as WM_COMMAND.
    EXPECT_TRUE(ui::ChooseItem(window.handle, system, 0));
    const auto sys = window.Pump(win::WM_SYSCOMMAND);
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0].wparam, 40112u);

    // The window's procedure destroys its bar: the window forgets it and the strip goes.
    ui::DestroyMenu(bar);
    EXPECT_EQ(ui::GetWindowMenu(window.handle), nullptr);
    EXPECT_EQ(win::MenuStripHeight(window.handle), 0);
    // This pop-up was refused as a window menu and hangs on no bar, so it needs its own destroy.
    ui::DestroyMenu(popup);
}

TEST(Menu, ChoosingPostsCommandsAndGreyItemsAreRefused)
{
    RecordingWindow window;
    ui::MenuHandle bar = ui::CreateMenuBar();
    ui::MenuHandle system = ui::CreatePopupMenu();
    ui::InsertItem(system, 0, Sjis("画像保存(&S)...                 Alt+S"), 40001);
    ui::InsertSeparator(system, 1);
    ui::InsertItem(system, 2, Sjis("タイトル画面に戻る(&R)     Alt+R"), 40002);
    // Disabled without grey is enough to refuse a choice.
    ui::InsertItem(system, 3, "disabled", 40003, ui::kMenuDisabled);
    ui::InsertSubMenu(bar, 0, Sjis("ｼｽﾃﾑ(&S)"), system);
    ui::SetWindowMenu(window.handle, bar);

    EXPECT_TRUE(ui::ChooseItem(window.handle, system, 2));
    EXPECT_FALSE(ui::ChooseItem(window.handle, system, 1)); // separator
    EXPECT_FALSE(ui::ChooseItem(window.handle, system, 3)); // disabled
    EXPECT_FALSE(ui::ChooseItem(window.handle, bar, 0));    // opens a pop-up
    ui::SetItemFlags(bar, 40001, ui::kMenuGrayed | ui::kMenuDisabled);
    EXPECT_FALSE(ui::ChooseItem(window.handle, system, 0));
    const auto commands = window.Pump(win::WM_COMMAND);
    // Five choices were tried and one accepted; the count shows that a refused choice posts
    // nothing.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(win::LowWord(commands[0].wparam), 40002u);
    EXPECT_EQ(win::HighWord(commands[0].wparam), 0u); // notification 0: a menu

    // WM_MENUSELECT is sent, not posted: it has arrived when the call returns.
    window.received.clear();
    ui::NotifyMenuOpened(window.handle, bar, 0);
    ASSERT_EQ(window.received.size(), 1u);
    // A high word of 0xFFFF with a zero lparam is how a closed menu is told, so an opening must
    // not carry it.
    EXPECT_NE(win::HighWord(window.received[0].wparam), 0xFFFFu);
    ui::NotifyMenuClosed(window.handle);
    ASSERT_EQ(window.received.size(), 2u);
    EXPECT_EQ(window.received[1].message, std::uint32_t(win::WM_MENUSELECT));
    EXPECT_EQ(win::HighWord(window.received[1].wparam), 0xFFFFu);
    EXPECT_EQ(window.received[1].lparam, 0);
    ui::DestroyMenu(bar);
}

TEST(Menu, LabelsDropAccessMarksAndSplitShortcuts)
{
    // The text is turned into Shift-JIS before parsing, but the results are compared with the
    // plain literals, so labels come back in the literals' own encoding.
    struct Case {
        const char* text;
        const char* shown;
        const char* shortcut;
    };
    // A tab or a run of spaces splits off the shortcut, while a single space stays in the text. A
    // trailing run leaves the shortcut empty. "&&" shows one "&", and a lone "&" is dropped, even
    // at the end.
    const Case cases[] = {
        {"画像保存(&S)...                 Alt+S", "画像保存(S)...", "Alt+S"},
        {"ゲームを終了する(&X)        Alt+F4", "ゲームを終了する(X)", "Alt+F4"},
        {"ｼｽﾃﾑ(&S)", "ｼｽﾃﾑ(S)", ""},
        {"Save && Quit\tCtrl+Q", "Save & Quit", "Ctrl+Q"},
        {"one space kept", "one space kept", ""},
        {"trailing  ", "trailing", ""},
        {"end&", "end", ""},
        // "表" ends in 0x5C and "ソ" in 0x83 0x5C: trail bytes are never taken for marks.
        {"表示&&ソ", "表示&ソ", ""},
    };
    for (const Case& c : cases) {
        const ui::MenuLabel label = ui::ParseMenuLabel(Sjis(c.text));
        EXPECT_EQ(label.text, c.shown) << c.text;
        EXPECT_EQ(label.shortcut, c.shortcut) << c.text;
    }
}
