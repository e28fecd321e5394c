// The script's own log window: its log, the placement file, its scroll bars
// and the library as scripts call it.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "base/mainsystem/main_system_registry.h"
#include "devtools/debugger/crayfish/crayfish_log_viewer.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/test_support.h"
#include "tools/settings_files/settings_writer.h"

namespace {

namespace pw = platform::window;
using crayfish::CLogList;
using crayfish::CPlacement;
using platform::text::Sjis;
using testsupport::FakeString;
using Lines = std::vector<std::string>;

// Text is appended to the last line until a line feed starts a new one, so a log holds at least
// one line, if only an empty one. Carriage returns stay in the line.
TEST(CrayfishLogTest, TextBecomesLines)
{
    // The longest length counts bytes, not characters: a lead byte with its partner counts as two,
    // and a kept carriage return as one, so "bc\r" gives 3.
    struct Case {
        std::vector<std::string> texts; // added in turn to a new log
        Lines lines;
        std::size_t longest;
    } cases[] = {
        {{}, {""}, 0},
        {{"abc", "def"}, {"abcdef"}, 6},
        {{"abc\n"}, {"abc", ""}, 3},
        {{"\n"}, {"", ""}, 0},
        {{"a\r\nbc\r"}, {"a\r", "bc\r"}, 3},
        {{"long\n", "x"}, {"long", "x"}, 4},
        // A lead byte takes the next byte, a line feed included.
        {{"\x81\nx"}, {"\x81\nx"}, 3},
        // A lead byte at the end of the text stands alone; nothing past the text is read.
        {{"x\x82"}, {"x\x82"}, 2},
    };
    for (const Case& c : cases) {
        // The first case adds no text, so there is no first element to name it by.
        SCOPED_TRACE(c.texts.empty() ? "" : c.texts[0]);
        CLogList log;
        for (const std::string& text : c.texts) {
            // Each text in a buffer of its own size, so that reading past it is caught.
            std::vector<char> owned(text.begin(), text.end());
            // AddText gets no length and relies on this NUL. In the last case the NUL directly
            // follows a lead byte, and must still end the text instead of being taken as the
            // second byte.
            owned.push_back('\0');
            log.AddText(owned.data());
        }
        EXPECT_EQ(log.GetLines(), c.lines);
        EXPECT_EQ(log.GetLongest(), c.longest);
    }
}

// The horizontal range depends on this length. It stays at the 9 bytes of "wide line" when the
// shorter "ab" follows, and drops to 0 when the log is cleared.
TEST(CrayfishLogTest, LongestGrowsUntilClearing)
{
    CLogList log;
    log.AddText("wide line\nab");
    EXPECT_EQ(log.GetLongest(), 9u);
    log.Clear();
    EXPECT_EQ(log.GetLines(), Lines{""});
    EXPECT_EQ(log.GetLongest(), 0u);
}

// Month, day, hour and minute are padded to two digits. Seconds are not part of the name, so two
// logs saved within one minute get the same one.
TEST(CrayfishLogTest, FileNameCarriesTheLocalTime)
{
    platform::clock::LocalTime time{};
    time.year = 2026;
    time.month = 3;
    time.day = 7;
    time.hour = 9;
    time.minute = 5;
    EXPECT_EQ(crayfish::MakeLogFileName(time), Sjis("Log2026年03月07日09時05分.txt"));
}

// Gives each test its own temporary folder, reachable in two forms: the program's path style for
// the code under test, and the host's own for the test's direct reads and writes.
class CrayfishFileTest : public ::testing::Test {
protected:
    std::string Folder() const { return platform::fs::FromNativePath(tmp_.Path()); }
    std::string Native(const std::string& name) const { return tmp_.Join(name); }
    void WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        tmp_.Write(name, bytes);
    }
    testsupport::TempFolder tmp_;
};

// Every line is written with a carriage return and line feed after it, the current one included.
// "abc\n" is the lines "abc" and "", so the file ends with two line ends.
TEST_F(CrayfishFileTest, SavingEndsWithTheCurrentLine)
{
    CLogList log;
    log.AddText("abc\n");
    ASSERT_TRUE(log.SaveToFile(Folder() + "\\a.txt"));
    EXPECT_EQ(testsupport::ReadWholeFile(Native("a.txt")), "abc\r\n\r\n");

    // A carriage return before a line feed stays in the line; the file is replaced whole.
    log.Clear();
    // The first line is "x\r"; its own carriage return comes before the added pair, which gives
    // two in a row.
    log.AddText("x\r\ny");
    ASSERT_TRUE(log.SaveToFile(Folder() + "\\a.txt"));
    EXPECT_EQ(testsupport::ReadWholeFile(Native("a.txt")), "x\r\r\ny\r\n");
    // A missing folder is not created; saving reports failure.
    EXPECT_FALSE(log.SaveToFile(Folder() + "\\missing\\a.txt"));
}

// Checks the placement format from both sides: the settings writer and the viewer must produce
// equal bytes, and the parser must turn away wrong tags, versions and sizes.
TEST_F(CrayfishFileTest, PlacementFilesAcceptedAndRejected)
{
    using settingsfiles::MakeLogViewerWindowPosSav;
    // The negative left edge shows that positions are signed, as a window may start left of the
    // main screen.
    const settingsfiles::LogViewerPlacement p{-20, 30, 500, 400};
    // The writer's file is the viewer's own, byte for byte.
    EXPECT_EQ(MakeLogViewerWindowPosSav(p), crayfish::MakePlacementFile(CPlacement{-20, 30, 500, 400}));

    // A good file has 24 bytes: the tag takes 4 with its NUL, and the rest holds the version and
    // four numbers. Bytes beyond that are ignored. The tag must match in full, NUL included, so
    // both "CF" and "CFLX" fail, and 0 is the version accepted here. The cut sizes 23, 4, 3 and 0
    // end inside the last number, after the tag, inside it and before it.
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool accepted;
    } cases[] = {
        {"good", MakeLogViewerWindowPosSav(p), true},
        {"longer than 24 bytes", [&] {
             auto b = MakeLogViewerWindowPosSav(p);
             b.push_back(7);
             return b;
         }(), true},
        {"other tag", MakeLogViewerWindowPosSav(p, "CFM"), false},
        {"tag prefix", MakeLogViewerWindowPosSav(p, "CF"), false},
        {"longer tag", MakeLogViewerWindowPosSav(p, "CFLX"), false},
        {"version 1", MakeLogViewerWindowPosSav(p, "CFL", 1), false},
        {"version -1", MakeLogViewerWindowPosSav(p, "CFL", -1), false},
        {"height cut", MakeLogViewerWindowPosSav(p, "CFL", 0, 23), false},
        {"only the tag", MakeLogViewerWindowPosSav(p, "CFL", 0, 4), false},
        {"tag without its NUL", MakeLogViewerWindowPosSav(p, "CFL", 0, 3), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with values no case contains, so that a rejected file can be seen to leave all
        // four untouched, even when just its last byte is missing.
        CPlacement parsed{1, 2, 3, 4};
        EXPECT_EQ(crayfish::ParsePlacementFile(c.bytes.data(), c.bytes.size(), parsed), c.accepted);
        const CPlacement expected = c.accepted ? CPlacement{-20, 30, 500, 400} : CPlacement{1, 2, 3, 4};
        EXPECT_EQ(std::tie(parsed.left, parsed.top, parsed.width, parsed.height),
                  std::tie(expected.left, expected.top, expected.width, expected.height));

        // Read from the folder, with or without its backslash.
        WriteFile(crayfish::kPlacementFileName, c.bytes);
        // Both spellings of the folder must lead to the same file, so the reader has to add a
        // backslash exactly when there is none.
        CPlacement read;
        EXPECT_EQ(crayfish::ReadPlacement(Folder(), read), c.accepted);
        EXPECT_EQ(crayfish::ReadPlacement(Folder() + "\\", read), c.accepted);
    }
    // An empty folder name makes both reading and writing fail, rather than falling back to some
    // other place.
    CPlacement read;
    EXPECT_FALSE(crayfish::ReadPlacement("", read)) << "no folder, no file";
    EXPECT_FALSE(crayfish::WritePlacement("", read));
    EXPECT_TRUE(crayfish::WritePlacement(Folder(), CPlacement{5, 6, 7, 8}));
    EXPECT_EQ(testsupport::ReadBytes(Native(crayfish::kPlacementFileName)),
              MakeLogViewerWindowPosSav({5, 6, 7, 8}));
}

// The highest position is the maximum less the page plus 1, here 9 - 3 + 1 = 7, so that the last
// page ends at the last line. Requests beyond either end are moved to the nearest allowed
// position.
TEST(CrayfishScrollTest, RequestsStopBeforeTheRangeMaximum)
{
    crayfish::CScrollState bar;
    bar.SetCount(10); // range 0 to 9
    bar.SetPage(3);
    struct Case {
        int requested, position;
    } cases[] = {{-4, 0}, {0, 0}, {5, 5}, {7, 7}, {8, 7}, {9, 7}, {50, 7}};
    for (const Case& c : cases) {
        bar.Request(c.requested);
        EXPECT_EQ(bar.GetPosition(), c.position) << c.requested;
    }
    // A log cleared to its one line has the range 0 to 0.
    bar.SetCount(1);
    // The page is still 3, so the same sum gives 0 - 3 + 1 = -2. The lower limit of 0 must win.
    EXPECT_EQ(bar.GetMax(), 0);
    bar.Request(3);
    EXPECT_EQ(bar.GetPosition(), 0);
}

// Calls the viewer as a script would, by function number and argument words, against a fake main
// system that offers the callback and window interfaces.
class CrayfishLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry has to exist before the main system can be registered in it, and both come
        // before the component.
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&main_);
        ASSERT_TRUE(kCrayfishLogViewerComponent.create({}));
    }
    void TearDown() override
    {
        // Undone in reverse, the component before the registry.
        kCrayfishLogViewerComponent.release();
        ReleaseMainSystemRegistry();
    }
    // Returns whether the number was served, and the result word. That word starts at 77, so a
    // function that sets no result can be told from one that returns 0 or 1.
    std::pair<bool, std::intptr_t> Call(int number, std::vector<std::intptr_t> words = {0})
    {
        std::intptr_t result = 77;
        const bool served = kCrayfishLogViewerComponent.library->Call(number, words.data(), &result);
        return {served, result};
    }
    // The word refers to a string that must live through the call. A deque keeps its elements in
    // place when it grows at the end, so words handed out earlier stay valid.
    std::intptr_t Text(const std::string& text)
    {
        strings_.emplace_back(text);
        return strings_.back().Word();
    }
    crayfish::CCrayfishLogViewer& Viewer() { return *GetCrayfishLogViewer(); }
    std::string Folder() const { return platform::fs::FromNativePath(tmp_.Path()); }
    // Dispatches messages left over from a closed window, so that they do not reach the next test.
    // The limit keeps a message that posts another from looping forever.
    static void Drain()
    {
        pw::Message message;
        for (int i = 0; i < 1000 && pw::PeekMessage(message); ++i)
            pw::DispatchMessage(message);
    }

    testsupport::TempFolder tmp_;
    testsupport::FakeMainSystem main_{{guids::ISetCallback, guids::IWindow}};
    std::deque<FakeString> strings_;
};

// The log, caption and folder work before any window is opened. Functions 4 and 5 return 1 for
// adding and clearing, 3 and 6 leave the result word alone, and 7 is not served at all.
TEST_F(CrayfishLibraryTest, TextAndCaptionWithoutAWindow)
{
    EXPECT_EQ(Call(4, {Text("abc")}), std::make_pair(true, std::intptr_t(1)));
    EXPECT_EQ(Call(4, {Text("def\n")}), std::make_pair(true, std::intptr_t(1)));
    EXPECT_EQ(Viewer().GetLog().GetLines(), (Lines{"abcdef", ""}));
    EXPECT_EQ(Call(5), std::make_pair(true, std::intptr_t(1)));
    EXPECT_EQ(Viewer().GetLog().GetLines(), Lines{""});

    EXPECT_EQ(Viewer().GetCaption(), Sjis("ログビューワ"));
    EXPECT_EQ(Call(3, {Text("mine")}), std::make_pair(true, std::intptr_t(77)));
    EXPECT_EQ(Viewer().GetCaption(), "mine");
    EXPECT_EQ(Call(6, {Text("C:\\folder")}), std::make_pair(true, std::intptr_t(77)));
    EXPECT_EQ(Viewer().GetFolder(), "C:\\folder");

    EXPECT_EQ(Call(2), std::make_pair(true, std::intptr_t(0)));
    EXPECT_EQ(Call(1), std::make_pair(true, std::intptr_t(1))) << "closing a closed window";
    EXPECT_EQ(Call(7), std::make_pair(false, std::intptr_t(77)));
}

// Opening returns 0 when either interface is refused, one at a time, and also when there is no
// registry to ask.
TEST_F(CrayfishLibraryTest, OpeningNeedsTheMainSystemsServices)
{
    main_.Answer(guids::IWindow, false);
    EXPECT_EQ(Call(0).second, 0);
    main_.Answer(guids::IWindow);
    main_.Answer(guids::ISetCallback, false);
    EXPECT_EQ(Call(0).second, 0);
    ReleaseMainSystemRegistry();
    EXPECT_EQ(Call(0).second, 0);
    // Made again so that TearDown has a registry to release.
    CreateMainSystemRegistry();
    EXPECT_EQ(Call(2).second, 0);
}

// Follows one window from a stored placement through opening, moving and closing, to the placement
// written back.
TEST_F(CrayfishLibraryTest, TheWindowKeepsItsPlacementAndTheLog)
{
    // The file must be there and the folder set before the window opens, since opening is when the
    // placement is used.
    tmp_.Write(crayfish::kPlacementFileName, settingsfiles::MakeLogViewerWindowPosSav({40, 50, 320, 240}));
    Call(6, {Text(Folder())});
    Call(3, {Text("caption")});
    Call(4, {Text("one\ntwo")});
    ASSERT_EQ(Call(0).second, 1);
    EXPECT_EQ(Call(0).second, 1) << "a second open makes no second window";
    EXPECT_EQ(Call(2).second, 1);
    const pw::Handle window = Viewer().GetWindow().GetHandle();
    pw::Rect rect;
    ASSERT_TRUE(pw::GetWindowRect(window, rect));
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.Width(), 320);
    EXPECT_EQ(rect.Height(), 240);
    EXPECT_EQ(Viewer().GetWindow().GetCaption(), "caption");
    // Set while open, the caption waits for the next opening.
    Call(3, {Text("later")});
    EXPECT_EQ(Viewer().GetWindow().GetCaption(), "caption");

    // Two lines; with auto scroll the view follows the end.
    EXPECT_EQ(Viewer().GetWindow().GetVScroll().GetCount(), 2);
    // The longest line, "one" or "two", has 3 bytes.
    EXPECT_EQ(Viewer().GetWindow().GetHScroll().GetCount(), 3);
    Call(4, {Text("\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n")});
    // The last position the bar allows, by the same sum as in the scroll test above.
    EXPECT_EQ(Viewer().GetWindow().GetVScroll().GetPosition(), Viewer().GetWindow().GetVScroll().GetMax() -
                                                                       Viewer().GetWindow().GetVScroll().GetPage() + 1);

    // The finaliser closes the window once, writing where it was; the log stays.
    ASSERT_EQ(main_.finalizers.size(), 2u);
    // Moves and resizes the window, so that the file written on closing differs from the one read.
    pw::SetWindowPosition(window, 60, 70);
    int clientWidth = 0, clientHeight = 0;
    // The placement stores the outer size, but the call below sets the client size. What lies
    // between them is the old outer size less the old client size: with a client width of 310, 320
    // - 310 = 10 is taken off 300, and 290 is asked for.
    ASSERT_TRUE(pw::GetClientSize(window, clientWidth, clientHeight));
    // The menu strip and any frame lie outside the client area.
    pw::SetClientSize(window, 300 - (rect.Width() - clientWidth), 200 - (rect.Height() - clientHeight));
    pw::Show(window, pw::ShowCommand::Maximize); // closed maximised: its restored place
    main_.finalizers[0]->Release();
    EXPECT_EQ(Call(2).second, 0);
    EXPECT_EQ(testsupport::ReadBytes(tmp_.Join(crayfish::kPlacementFileName)),
              settingsfiles::MakeLogViewerWindowPosSav({60, 70, 300, 200}));
    // The second finaliser finds the window already closed and must leave the log as it is.
    main_.finalizers[1]->Release();
    EXPECT_EQ(Viewer().GetLog().GetLines().front(), "one");
    Drain();
}

// Sends wheel and key messages straight to the window and measures how far the vertical bar moves.
TEST_F(CrayfishLibraryTest, ScrollingByWheelAndKeys)
{
    ASSERT_EQ(Call(0).second, 1);
    const pw::Handle window = Viewer().GetWindow().GetHandle();
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line\n";
    Call(4, {Text(text)});
    const crayfish::CWindowVScroll& bar = Viewer().GetWindow().GetVScroll();
    // Auto scroll has taken the view to the end. There must be room above it, or the upward moves
    // would be cut short at 0.
    const int end = bar.GetPosition();
    ASSERT_GT(end, 10);
    // Moves are relative to where the previous case left the bar, so the order matters. The high
    // word holds the wheel's turn: each full 120 scrolls three lines, so 119 gives nothing, 360
    // gives 9 up and -240 gives 6 down. Page up moves by the bar's page, and Home does not scroll.
    struct Case {
        std::uint32_t message;
        std::uintptr_t wparam;
        int moved;
    } cases[] = {
        {pw::WM_MOUSEWHEEL, pw::MakeLong(0, 120), -3},
        {pw::WM_MOUSEWHEEL, pw::MakeLong(0, 119), 0},
        {pw::WM_MOUSEWHEEL, pw::MakeLong(0, 360), -9},
        {pw::WM_MOUSEWHEEL, pw::MakeLong(0, std::uint16_t(-240)), 6},
        {pw::WM_KEYDOWN, pw::VK_UP, -1},
        {pw::WM_KEYDOWN, pw::VK_DOWN, 1},
        {pw::WM_KEYDOWN, pw::VK_PRIOR, -bar.GetPage()},
        {pw::WM_KEYDOWN, pw::VK_HOME, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.message << " " << c.wparam);
        const int before = bar.GetPosition();
        // Sent, not posted, so the window has handled it before the position is read.
        pw::SendMessage(window, c.message, c.wparam, 0);
        EXPECT_EQ(bar.GetPosition(), before + c.moved);
    }
    // Auto scroll off through the menu: new text leaves the view where it is.
    pw::SendMessage(window, pw::WM_COMMAND, crayfish::CLogViewerWindow::kAutoScrollCommand, 0);
    EXPECT_FALSE(Viewer().GetSetting().autoScroll);
    // Read after the switch, so the check sees just the effect of the new text.
    const int kept = bar.GetPosition();
    Call(4, {Text("more\n")});
    EXPECT_EQ(bar.GetPosition(), kept);
    // The menu's close command ends in the same closed state that function 2 reports.
    pw::SendMessage(window, pw::WM_COMMAND, crayfish::CLogViewerWindow::kCloseCommand, 0);
    EXPECT_EQ(Call(2).second, 0);
    Drain();
}

} // namespace
