// The cursor's automatic hiding on a fake clock, and its settings file.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/fileimage/file_image_maker.h"
#include "platform/fs/native_path.h"
#include "services/input/mouse_cursor.h"
#include "tests/services/input/input_fakes.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

using ibis::CMouseCursor;

// The cursor takes the time from clock_ and its position and window state from window_, so a test
// sets both and then calls Update to let the cursor notice. cursor_ is declared last and so
// destroyed first, while the clock it was given a pointer to still exists.
class MouseCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock goes in before the first Update. That Update takes in the position (100, 100),
        // and the idle wait of the tests counts from there.
        cursor_.SetClock(&clock_);
        window_.MoveCursor(100, 100);
        cursor_.Update(window_.Get());
    }
    // The window's 200 ms timer at the given time.
    void TickAt(unsigned ms)
    {
        clock_.now = ms;
        cursor_.Update(window_.Get());
    }

    inputtest::FakeClock clock_;
    inputtest::FrontWindow window_;
    CMouseCursor cursor_;
};

TEST_F(MouseCursorTest, IdleCursorHidesAtTheTimeoutAndShowsOnTheFirstMove)
{
    cursor_.SetOption(0, true);
    // The timeout is 3000 ms and its end is included: at 2999 the cursor still shows, at 3000 it
    // is hidden.
    TickAt(2999);
    EXPECT_TRUE(cursor_.IsShown());
    TickAt(3000);
    EXPECT_FALSE(cursor_.IsShown());
    TickAt(9000);
    EXPECT_FALSE(cursor_.IsShown());
    // One pixel is enough to count as a move. The cursor learns of it at the next Update, so the
    // new wait runs from 9100 and ends at 9100 + 3000 = 12100.
    window_.MoveCursor(101, 100);
    TickAt(9100);
    EXPECT_TRUE(cursor_.IsShown());
    // The move restarted the wait.
    TickAt(12099);
    EXPECT_TRUE(cursor_.IsShown());
    TickAt(12100);
    EXPECT_FALSE(cursor_.IsShown());
}

TEST_F(MouseCursorTest, OutsideTheClientAreaOrBehindAnotherWindowTheCursorShows)
{
    cursor_.SetOption(0, true);
    TickAt(5000);
    ASSERT_FALSE(cursor_.IsShown());
    window_.MoveCursor(640, 10); // one past the right edge
    TickAt(5200);
    EXPECT_TRUE(cursor_.IsShown());
    // Coming back into the client area starts a full wait at the tick that sees it: 8399 is 2999
    // ms after 5400, so the cursor still shows.
    window_.MoveCursor(10, 10);
    TickAt(5400);
    TickAt(8399);
    EXPECT_TRUE(cursor_.IsShown());

    // By 20000 the wait begun at 5400 is long over, so it is the inactive window that keeps the
    // cursor visible here.
    window_.SetActive(false);
    TickAt(20000);
    EXPECT_TRUE(cursor_.IsShown());
}

TEST_F(MouseCursorTest, KeyHidesWaitASecondBetweenThemAndAMoveShows)
{
    cursor_.HideOnKeyOrPad();
    EXPECT_TRUE(cursor_.IsShown()); // option off
    cursor_.SetOption(1, true);
    clock_.now = 1000;
    cursor_.HideOnKeyOrPad();
    EXPECT_FALSE(cursor_.IsShown());

    window_.MoveCursor(120, 100);
    TickAt(1200);
    EXPECT_TRUE(cursor_.IsShown());
    clock_.now = 1500; // 500 ms after the last hide
    cursor_.HideOnKeyOrPad();
    EXPECT_TRUE(cursor_.IsShown());
    // Exactly 1000 ms after the hide at 1000 the next one is accepted. The refused try at 1500 did
    // not restart the gap, or this one would be refused too.
    clock_.now = 2000;
    cursor_.HideOnKeyOrPad();
    EXPECT_FALSE(cursor_.IsShown());

    // Switching the option off shows a cursor it hid.
    cursor_.SetOption(1, false);
    EXPECT_TRUE(cursor_.IsShown());
}

TEST_F(MouseCursorTest, RequestHideAndTheGamesOwnHiding)
{
    cursor_.HideOnRequest();
    EXPECT_TRUE(cursor_.IsShown());
    // HideOnRequest obeys option 2 just as HideOnKeyOrPad obeys option 1; while the option is off
    // the call does nothing.
    cursor_.SetOption(2, true);
    clock_.now = 1000;
    cursor_.HideOnRequest();
    EXPECT_FALSE(cursor_.IsShown());
    window_.MoveCursor(50, 50);
    TickAt(1200);
    EXPECT_TRUE(cursor_.IsShown());

    // The game's own hiding works at once, without an Update, and stands apart from the three
    // options: a move ends an automatic hide but not this one.
    cursor_.SetHiddenByGame(true);
    EXPECT_FALSE(cursor_.IsShown());
    window_.MoveCursor(60, 50);
    TickAt(1400); // moving does not bring back what the game hid
    EXPECT_FALSE(cursor_.IsShown());
    cursor_.SetForceVisible(true); // a menu is open
    TickAt(1600);
    EXPECT_TRUE(cursor_.IsShown());
    // Forcing the cursor visible covers the game's hiding without clearing it, so the cursor
    // disappears again at the next tick once the force is gone.
    cursor_.SetForceVisible(false);
    TickAt(1800);
    EXPECT_FALSE(cursor_.IsShown());
    cursor_.SetHiddenByGame(false);
    EXPECT_TRUE(cursor_.IsShown());
    EXPECT_FALSE(cursor_.IsHiddenByGame());
}

TEST_F(MouseCursorTest, OptionsAnswerOnlyForTheirNumbers)
{
    // Starting from true shows that GetOption really writes the false of an option that is off.
    bool on = true;
    EXPECT_TRUE(cursor_.GetOption(2, on));
    EXPECT_FALSE(on);
    // Valid option numbers are 0 to 2; the neighbours on both sides are refused by the return
    // value.
    EXPECT_FALSE(cursor_.SetOption(3, true));
    EXPECT_FALSE(cursor_.SetOption(-1, true));
    EXPECT_FALSE(cursor_.GetOption(3, on));
    // Switching idle hiding off shows an idle-hidden cursor.
    cursor_.SetOption(0, true);
    TickAt(4000);
    ASSERT_FALSE(cursor_.IsShown());
    cursor_.SetOption(0, false);
    EXPECT_TRUE(cursor_.IsShown());
}

// Builds the bytes of a settings file: tag, version, then the options as integers. The number of
// options is not tied to the version, so a caller can make a file that ends too early.
std::vector<unsigned char> SettingsImage(const char* tag, int version, std::vector<int> options)
{
    fileimage::CFileImageMaker maker;
    maker.WriteString(tag);
    maker.WriteInt(version);
    for (int option : options)
        maker.WriteInt(option);
    return maker.GetBuffer();
}

// Version n carries n + 1 options, and those an older version lacks come out off: version 0 with
// {1} leaves idle on and clears the other two. A bad tag or version is refused before an option
// changes. A file cut short keeps what was read before the end, so {0} has already switched idle
// off.
TEST(MouseCursorSettings, FileVersionsAndDamage)
{
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        bool ok;
        bool idle, key, request; // the options afterwards (all on before)
    } cases[] = {
        {"version 0", SettingsImage("QMC", 0, {1}), true, true, false, false},
        {"version 1", SettingsImage("QMC", 1, {0, 1}), true, false, true, false},
        {"version 2", SettingsImage("QMC", 2, {1, 0, 1}), true, true, false, true},
        {"version 3", SettingsImage("QMC", 3, {1, 1, 1}), false, true, true, true},
        {"negative version", SettingsImage("QMC", -1, {0, 0, 0}), false, true, true, true},
        {"wrong tag", SettingsImage("QMD", 2, {0, 0, 0}), false, true, true, true},
        {"short tag", SettingsImage("QM", 2, {0, 0, 0}), false, true, true, true},
        {"cut after option 0", SettingsImage("QMC", 2, {0}), false, false, true, true},
        {"empty", {}, false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMouseCursor cursor;
        // With all options on beforehand, one that was cleared can be told from one that was never
        // touched.
        for (int option = 0; option < 3; ++option)
            cursor.SetOption(option, true);
        EXPECT_EQ(cursor.ParseImage(c.bytes.data(), c.bytes.size()), c.ok);
        bool idle = false, key = false, request = false;
        cursor.GetOption(0, idle);
        cursor.GetOption(1, key);
        cursor.GetOption(2, request);
        EXPECT_EQ(idle, c.idle);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(request, c.request);
    }
}

TEST(MouseCursorSettings, SaveWritesTwentyBytesAndLoadReadsThemBack)
{
    testsupport::TempFolder folder;
    const std::string gameFolder = platform::fs::FromNativePath(folder.Path());
    CMouseCursor cursor;
    EXPECT_TRUE(cursor.Load(gameFolder)); // no file: nothing changes
    cursor.SetOption(0, true);
    cursor.SetOption(2, true);
    ASSERT_TRUE(cursor.Save(gameFolder));
    EXPECT_EQ(testsupport::ReadBytes(folder.Join("MouseCursorSetting.sav")), SettingsImage("QMC", 2, {1, 0, 1}));

    CMouseCursor loaded;
    ASSERT_TRUE(loaded.Load(gameFolder));
    bool on = false;
    EXPECT_TRUE(loaded.GetOption(0, on) && on);
    EXPECT_TRUE(loaded.GetOption(1, on) && !on);
    EXPECT_TRUE(loaded.GetOption(2, on) && on);

    testsupport::MessageCapture messages;
    // An empty file is an error, unlike a missing one: Load fails and shows one message that names
    // the file.
    folder.Write("MouseCursorSetting.sav", "");
    EXPECT_FALSE(loaded.Load(gameFolder));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("MouseCursorSetting.sav"), std::string::npos);
}

} // namespace
