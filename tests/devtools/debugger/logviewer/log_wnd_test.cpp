// A log page: how text becomes lines, saving, copying and the selection, and
// the page drawn into a back buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/win32only/dib_surface.h"
#include "devtools/kit/cell_text.h"
#include "devtools/debugger/logviewer/log_wnd.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis.h"
#include "platform/ui/clipboard.h"
#include "tests/support/test_support.h"

namespace {

using dplogviewer::CLogWnd;
using dplogviewer::CPoint;
using dplogviewer::IsCellSelected;
using platform::text::Sjis;
using Lines = std::vector<std::string>;

// A two-byte character whose second byte is 0x5C.
std::string Hyo() { return Sjis("表"); }

TEST(LogPageTest, TextBecomesLines)
{
    struct Case {
        std::vector<std::string> texts; // added in turn to an empty page
        Lines lines;
        std::size_t widest;
    } cases[] = {
        {{"abc"}, {"abc"}, 3},
        {{"abc", "def"}, {"abcdef"}, 6},
        {{"abc\n"}, {"abc", ""}, 3},
        {{"abc\n", "de"}, {"abc", "de"}, 3},
        {{"\n"}, {"", ""}, 0},
        {{""}, {}, 0},
        {{"a\r\nb\r"}, {"a\r", "b\r"}, 2},
        {{"long line\n", "x"}, {"long line", "x"}, 9},
        // A two-byte character keeps its second byte, a line feed included.
        {{"\x81\nx"}, {"\x81\nx"}, 3},
        // A lead byte before the end stands alone: nothing after the text is read.
        {{"ab\x81"}, {"ab\x81"}, 3},
        {{"ab\x81", "\n"}, {"ab\x81", ""}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts[0]);
        CLogWnd page("page", "");
        for (const std::string& text : c.texts)
            page.AddText(text.c_str());
        EXPECT_EQ(page.GetLines(), c.lines);
        EXPECT_EQ(page.GetWidest(), c.widest);
    }
}

TEST(LogPageTest, ALeadByteAtTheEndReadsNothingBeyondTheText)
{
    // The text ends in its own buffer: a walk that paired the lead byte with
    // the NUL would read past it (the address checker stops it).
    std::vector<char> text{'x', '\x82', '\0'};
    CLogWnd page("page", "");
    page.AddText(text.data());
    EXPECT_EQ(page.GetLines(), Lines{std::string("x\x82")});
}

TEST(LogPageTest, ARunLongerThanTheGatheringBufferIsKeptWhole)
{
    const std::string run(40000, 'a');
    CLogWnd page("page", "");
    page.AddText(("<" + run + ">\nnext").c_str());
    ASSERT_EQ(page.GetLines().size(), 2u);
    EXPECT_EQ(page.GetLines()[0], "<" + run + ">");
    EXPECT_EQ(page.GetLines()[1], "next");
    EXPECT_EQ(page.GetWidest(), run.size() + 2);
}

TEST(LogPageTest, ClearingForgetsTheWidestButRemovingLinesKeepsIt)
{
    CLogWnd page("page", "");
    page.AddText("wide line\n");
    page.RemoveLines();
    EXPECT_TRUE(page.GetLines().empty());
    EXPECT_EQ(page.GetWidest(), 9u);
    page.AddText("ab");
    page.Clear();
    EXPECT_TRUE(page.GetLines().empty());
    EXPECT_EQ(page.GetWidest(), 0u);
}

TEST(LogPageTest, DisplayWidthCountsTabsToTheNextStop)
{
    EXPECT_EQ(devkit::TextDisplayWidth(""), 0);
    EXPECT_EQ(devkit::TextDisplayWidth("\tx"), 5);
    EXPECT_EQ(devkit::TextDisplayWidth("abc\t"), 4);
    EXPECT_EQ(devkit::TextDisplayWidth("abcd\t"), 8);
    EXPECT_EQ(devkit::TextDisplayWidth(Hyo() + "a\t"), 4);
}

class LogPageSaveTest : public ::testing::Test {
protected:
    std::string Folder() const { return platform::fs::FromNativePath(tmp_.Path()); }
    std::string Native(const std::string& name) const { return tmp_.Join(name); }
    testsupport::TempFolder tmp_;
};

TEST_F(LogPageSaveTest, EveryLineEndsWithCarriageReturnAndLineFeed)
{
    CLogWnd page("page", Folder() + "\\LOG");
    page.AddText("one\ntwo\r\n");
    ASSERT_TRUE(page.SaveText("a.txt", false));
    EXPECT_EQ(testsupport::ReadWholeFile(Native("LOG/a.txt")), "one\r\ntwo\r\r\n\r\n");

    // A full path is taken as it is; an empty page writes an empty file.
    CLogWnd empty("empty", "");
    ASSERT_TRUE(empty.SaveText(Folder() + "\\full.txt", true));
    EXPECT_EQ(testsupport::ReadWholeFile(Native("full.txt")), "");
}

TEST_F(LogPageSaveTest, RelativeNamesStayInTheSaveFolder)
{
    CLogWnd page("page", Folder() + "\\LOG");
    page.AddText("x");
    // Folders below the save folder are not made.
    EXPECT_FALSE(page.SaveText("sub\\a.txt", false));
    std::filesystem::create_directories(Native("LOG/sub"));
    EXPECT_TRUE(page.SaveText("sub\\a.txt", false));
    EXPECT_EQ(testsupport::ReadWholeFile(Native("LOG/sub/a.txt")), "x\r\n");

    const std::string outside[] = {"..\\out.txt", "sub\\..\\..\\out.txt", "../out.txt", Folder() + "\\out.txt",
                                   "C:\\out.txt", "\\out.txt"};
    for (const std::string& name : outside) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(page.SaveText(name, false));
    }
    EXPECT_FALSE(std::filesystem::exists(Native("out.txt")));

    // Without a save folder a relative name has nowhere to go.
    CLogWnd homeless("page", "");
    EXPECT_FALSE(homeless.SaveText("a.txt", false));
}

// The rule for a cell 7 pixels wide (its four-fifths point at x + 5) at
// x = 100, y = 32: the row spans y 32 to 46.
TEST(LogPageTest, SelectionCellRule)
{
    struct Case {
        CPoint anchor, end;
        bool selected;
    } cases[] = {
        {{0, 10}, {0, 60}, true},     // the row lies between the two points
        {{0, 60}, {0, 10}, true},     // and dragged upwards
        {{0, 32}, {0, 46}, false},    // both in the row: the end left of the cell
        {{105, 40}, {107, 40}, true}, // the anchor at the four-fifths point, the end at the right edge
        {{106, 40}, {200, 40}, false},
        {{105, 40}, {106, 40}, false},
        {{107, 40}, {105, 40}, true}, // dragged leftwards
        {{107, 40}, {106, 40}, false},
        {{105, 40}, {0, 60}, true},   // the anchor in the row, the end below: from the anchor on
        {{106, 40}, {0, 60}, false},
        {{107, 40}, {999, 10}, true}, // the end above: up to the anchor
        {{106, 40}, {999, 10}, false},
        {{0, 10}, {107, 46}, true},   // the end in the row, the anchor above: up to the end
        {{0, 10}, {106, 32}, false},
        {{999, 60}, {105, 32}, true}, // the anchor below: from the end on
        {{999, 60}, {106, 32}, false},
        {{0, 47}, {0, 60}, false},    // both below the row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchor.x << "," << c.anchor.y << " -> " << c.end.x << "," << c.end.y);
        EXPECT_EQ(IsCellSelected(100, 7, 32, c.anchor, c.end), c.selected);
    }
    // A two-byte cell's four-fifths point is 11 pixels in.
    EXPECT_TRUE(IsCellSelected(100, 14, 32, {111, 40}, {114, 40}));
    EXPECT_FALSE(IsCellSelected(100, 14, 32, {112, 40}, {114, 40}));
}

TEST(LogPageTest, CopyTakesTheSelectionOrTheWholePage)
{
    CLogWnd page("page", "");
    page.AddText("abc\n");
    page.AddText((Hyo() + "de\nfg").c_str());
    page.SetClientSize(200, 160);

    // No selection: every line with its line end.
    EXPECT_EQ(page.GetCopyText(), "abc\r\n" + Hyo() + "de\r\nfg\r\n");
    page.OnLButtonDown(50, 50);
    page.OnLButtonUp();
    EXPECT_EQ(page.GetCopyText(), "abc\r\n" + Hyo() + "de\r\nfg\r\n") << "a click selects nothing";

    // From "b" (x 11 to 18, its four-fifths point 16) to just past the
    // two-byte character of row 1 (x 4 to 18): the line end of row 0 comes along.
    page.OnLButtonDown(16, 5);
    page.OnMouseMove(18, 20);
    page.OnLButtonUp();
    EXPECT_EQ(page.GetCopyText(), "bc\r\n" + Hyo());
    page.CopyToClipboard();
    EXPECT_EQ(platform::ui::GetClipboardText(), "bc\r\n" + Hyo());

    // Only the visible lines: scrolled down one line, the same points reach rows 1 and 2.
    page.SetScrollPosition(1, 0);
    EXPECT_EQ(page.GetCopyText(), "de\r\nfg");

    // A selection of lines that are not there copies the whole page.
    page.SetScrollPosition(0, 0);
    page.OnLButtonDown(0, 100);
    page.OnMouseMove(200, 150);
    EXPECT_EQ(page.GetCopyText(), "abc\r\n" + Hyo() + "de\r\nfg\r\n");
}

TEST(LogPageTest, MovesLeftOrAboveTheClientStopAtItsEdge)
{
    CLogWnd page("page", "");
    page.OnMouseMove(10, 10);
    EXPECT_EQ(page.GetEnd(), (CPoint{0, 0})) << "no move counts before a press";
    page.OnLButtonDown(30, 30);
    page.OnMouseMove(-5, -9);
    EXPECT_EQ(page.GetAnchor(), (CPoint{30, 30}));
    EXPECT_EQ(page.GetEnd(), (CPoint{0, 0}));
    page.OnLButtonUp();
    page.OnMouseMove(50, 50);
    EXPECT_EQ(page.GetEnd(), (CPoint{0, 0})) << "the selection stays after the release";
}

// BGRA of a pixel of the back buffer as 0xRRGGBB.
std::uint32_t RGB(win32only::CDIBSurface& picture, int x, int y)
{
    const unsigned char* p = picture.GetPixelAddress(x, y);
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

TEST(LogPageTest, DrawingPaintsSelectedCellsPinkAndEverythingElseWhite)
{
    CLogWnd page("page", "");
    // The second line's two tabs reach column 8, its three cells only 3:
    // the pixels between are white too.
    page.AddText("ab\tc\n\t\t\n");
    win32only::CDIBSurface buffer;
    ASSERT_TRUE(buffer.Create(100, 40, 32));
    buffer.FillColor(0, 0, 255); // stale content
    page.SetClientSize(100, 40);
    page.OnLButtonDown(0, 0);
    page.OnMouseMove(12, 14); // "a" (x 4 to 11) is selected, "b" not
    page.OnLButtonUp();
    page.Draw(buffer);

    int inked = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 4; x < 11; ++x) {
            const std::uint32_t c = RGB(buffer, x, y);
            inked += c == 0 ? 1 : 0;
            EXPECT_TRUE(c == 0 || c == 0xFFC8C8) << x << "," << y;
        }
    EXPECT_GT(inked, 0) << "the glyph of a";
    for (int y = 0; y < 14; ++y)
        for (int x = 11; x < 18; ++x)
            EXPECT_TRUE(RGB(buffer, x, y) == 0 || RGB(buffer, x, y) == 0xFFFFFF);
    // Margin, gap rows, the blank right of the line and the rows below it are white.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool cell = y < 14 && x >= 4 && x < 4 + 5 * 7;
            if (!cell) {
                EXPECT_EQ(RGB(buffer, x, y), 0xFFFFFFu) << x << "," << y;
            }
        }
    EXPECT_GT(page.GetGlyphCache().GetCount(), 0u);
}

TEST(LogPageTest, ClearedPageDrawsNoStaleRow)
{
    // The row for a line index equal to the count holds no line: it is
    // painted white like those below it, so a cleared page shows nothing.
    CLogWnd page("page", "");
    page.AddText("text");
    page.SetClientSize(60, 48);
    win32only::CDIBSurface buffer;
    ASSERT_TRUE(buffer.Create(60, 48, 32));
    page.Draw(buffer);
    page.RemoveLines();
    page.Draw(buffer);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(RGB(buffer, x, y), 0xFFFFFFu) << x << "," << y;
}

} // namespace
