// The text boxes on the engine: editing by key, mouse, clipboard and IME,
// the caret and scrolling, the events the script receives and the records.
#include <limits>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_widget_view.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_multi_text_box_view.h"
#include "parts/widgets/gui_text_box_view.h"
#include "parts/widgets/gui_text_edit_core.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "platform/ui/clipboard.h"
#include "tests/support/fixed_font.h"
#include "tests/support/parts_harness.h"

namespace partsengine {
namespace {

using partstest::InputFrame;
using Log = std::vector<std::string>;
using platform::text::Sjis;

constexpr int kShift = 0x10, kCtrl = 0x11, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
constexpr int kBackspace = 0x08, kDelete = 0x2E, kEnter = 0x0D;

InputFrame At(int x, int y, std::set<int> keys = {})
{
    InputFrame f;
    f.x = x, f.y = y, f.keys = std::move(keys);
    return f;
}

// The messages of one kind.
Log Only(const Log& log, const std::string& prefix)
{
    Log out;
    for (const std::string& m : log)
        if (m.rfind(prefix, 0) == 0)
            out.push_back(m);
    return out;
}

std::vector<int> Kinds(const CConstructionSprite* s)
{
    std::vector<int> out;
    for (const CConstructionProcess& p : s->processes)
        out.push_back(p.Kind());
    return out;
}

// Shared driving of a box at (100, 100): keys pressed one frame and
// released the next, text typed, the clipboard.
struct BoxDriver {
    explicit BoxDriver(bool multiLine)
    {
        h.UseTextInput();
        part = h.stack().FindComponent(10);
        part->Model().x = 100;
        part->Model().y = 100;
        if (multiLine)
            multi = part->MakeMultiTextBoxView();
        else
            single = part->MakeTextBoxView();
        h.stack().ActivateInput();
        Frame(At(0, 0));
        h.Drain();
    }
    CGUIWidgetView* view() const { return single ? static_cast<CGUIWidgetView*>(single) : multi; }
    const CTextEditCore& editor() const { return single ? single->Editor() : multi->Editor(); }
    CTextSprite* textSprite() const { return view()->InnerParts()[2]->GetPartsView()->Parts().GetTextSprite(1); }
    // A click at the point gives the box the focus.
    void Click(int x, int y)
    {
        Frame(At(x, y, {1}));
        Frame(At(x, y));
    }
    void Focus()
    {
        Click(110, 110);
        h.Drain();
    }
    // Keys down together for one frame (with those held), then up.
    void Press(std::set<int> keys, std::set<int> held = {})
    {
        InputFrame f = At(5, 5, held);
        Frame(f);
        for (int k : keys)
            f.keys.insert(k);
        Frame(f);
        Frame(At(5, 5, held));
    }
    void Type(const std::string& typed)
    {
        ime.committed = typed;
        Frame(At(5, 5));
    }
    // One frame with the text input set up; what is committed and put on the clipboard is used once.
    void Frame(const InputFrame& f, int elapsed = 16)
    {
        h.Frame(f, ime, elapsed);
        ime.committed.clear();
        ime.clipboard.reset();
    }
    void Ctrl(int key) { Press({key}, {kCtrl}), Frame(At(5, 5)); }
    std::string text() const { return view()->model.text; }

    partstest::EngineHarness h;
    partstest::TextInputFrame ime;
    CGUIComponent* part = nullptr;
    CGUITextBoxView* single = nullptr;
    CGUIMultiTextBoxView* multi = nullptr;
};

struct TextBox : ::testing::Test, BoxDriver {
    TextBox() : BoxDriver(false) {}
};

struct MultiTextBox : ::testing::Test, BoxDriver {
    MultiTextBox() : BoxDriver(true) {}
};

TEST(SjisCharacters, CountPopAndFilter)
{
    const std::string kanji = Sjis("漢");
    EXPECT_EQ(CountSjisChars("a" + kanji + "b"), 3);
    EXPECT_EQ(CountSjisChars("a\x82"), 2); // a lone lead byte at the end counts one
    std::string s = "a" + kanji;
    EXPECT_EQ(PopLastSjisChar(s), kanji);
    EXPECT_EQ(PopFirstSjisChar(s), "a");
    EXPECT_EQ(PopFirstSjisChar(s), "");
    // A lone lead byte at the end moves as a character of its own.
    s = "a\x82";
    EXPECT_EQ(PopLastSjisChar(s), "\x82");
    s = "\x82";
    EXPECT_EQ(PopFirstSjisChar(s), "\x82");
    EXPECT_EQ(s, "");
    EXPECT_EQ(FilterPastedText("a\tb\r\nc\x7f", false), "a b c");
    EXPECT_EQ(FilterPastedText("a\tb\r\nc", true), "a b\nc");
    EXPECT_EQ(ToClipboardLineBreaks("a\nb\r\nc"), "a\r\nb\r\nc");
}

TEST_F(TextBox, ANewBoxIsWhiteFramedWithACaretOfHeightLessMargin)
{
    const auto sprite = [&](int inner) {
        return view()->InnerParts()[std::size_t(inner)]->GetPartsView()->Parts().GetConstructionSprite(1);
    };
    const CConstructionSprite* background = sprite(0);
    ASSERT_EQ(background->processes.size(), 4u);
    EXPECT_EQ(background->processes[1].values[CConstructionProcess::kRed], 255);
    EXPECT_EQ(background->processes[2].values[CConstructionProcess::kRed], 150);
    EXPECT_EQ(background->processes[3].values[CConstructionProcess::kRed], 100);
    EXPECT_EQ(sprite(1)->processes[0].values[CConstructionProcess::kHeight], 24);
    EXPECT_EQ(single->Model().style.size, 16);
    single->Model().SetSize(200, 40);
    EXPECT_EQ(single->Model().style.size, 34);
    CCharSpriteProperty style = single->Model().style;
    style.size = 12;
    single->Model().SetTextStyle(style);
    EXPECT_EQ(single->Model().style.size, 34); // the size always follows the height
    single->Model().Set(single->Model().readOnly, true);
    EXPECT_EQ(sprite(0)->processes[1].values[CConstructionProcess::kRed], 150);
    EXPECT_EQ(Kinds(sprite(0)), Kinds(background));
}

TEST_F(TextBox, TypingIsHeldToTheMaximumLength)
{
    // A two-byte character counts one.
    struct Case {
        int maxLength;
        std::string before, clipboard, after;
        bool reported;
    } cases[] = {
        {5, "abc", "defgh", "abcde", true},
        {5, "abcde", "xy", "abcde", false},
        {3, "a", Sjis("漢字語"), "a" + std::string(Sjis("漢字")), true},
        {10, "", "", "", false},
    };
    Focus();
    for (const Case& c : cases) {
        single->Model().SetMaxLength(c.maxLength);
        single->Model().SetLimitedText(c.before);
        Frame(At(5, 5));
        while (!editor().right.empty())
            Press({kRight});
        h.Drain();
        ime.clipboard = c.clipboard;
        Frame(At(5, 5));
        Press({'V'}, {kCtrl});
        Frame(At(5, 5));
        EXPECT_EQ(text(), c.after) << c.clipboard;
        EXPECT_EQ(Only(h.Drain(), "10:21").size(), c.reported ? 1u : 0u) << c.clipboard;
    }
    // A loaded record can carry any maximum: the smallest one takes nothing.
    single->Model().SetLimitedText("a");
    single->Model().maxLength = std::numeric_limits<int>::min();
    Frame(At(5, 5));
    ime.clipboard = "xy";
    Press({'V'}, {kCtrl});
    Frame(At(5, 5));
    EXPECT_EQ(text(), "a");
}

TEST_F(TextBox, CtrlKeysSelectCopyCutAndPaste)
{
    Focus();
    Type("hello");
    Frame(At(5, 5));
    Ctrl('A');
    Ctrl('C');
    EXPECT_EQ(platform::ui::GetClipboardText(), "hello");
    Ctrl('X');
    EXPECT_EQ(text(), "");
    EXPECT_EQ(platform::ui::GetClipboardText(), "hello");
    Ctrl('V');
    Ctrl('V');
    EXPECT_EQ(text(), "hellohello");
    // Ctrl+A then Backspace empties the box.
    Ctrl('A');
    Press({kBackspace});
    EXPECT_EQ(text(), "");
    // The paste filter: a tab and a line feed become spaces, a carriage return goes.
    ime.clipboard = "a\tb\r\nc";
    Frame(At(5, 5));
    Ctrl('V');
    EXPECT_EQ(text(), "a b c");
}

TEST_F(TextBox, ShiftArrowsSelectAndEditingKeysTakeTheSelection)
{
    Focus();
    Type("ab" + std::string(Sjis("漢")) + "cd");
    Frame(At(5, 5));
    Press({kLeft});
    Press({kLeft});
    Press({kLeft}); // over the two-byte character: one character
    EXPECT_EQ(editor().left, "ab");
    Frame(At(5, 5, {kShift}));
    Frame(At(5, 5, {kShift}));
    Press({kRight}, {kShift});
    Press({kRight}, {kShift});
    Frame(At(5, 5));
    EXPECT_EQ(editor().anchor, 2);
    ASSERT_EQ(textSprite()->GetHighlights().size(), 1u);
    Press({kDelete});
    EXPECT_EQ(text(), "abd");
    EXPECT_EQ(editor().left, "ab");
    EXPECT_EQ(editor().anchor, -1);
    Press({kBackspace});
    EXPECT_EQ(text(), "ad");
    Press({kDelete});
    EXPECT_EQ(text(), "a");
    Frame(At(5, 5));
    EXPECT_TRUE(textSprite()->GetHighlights().empty());
}

TEST_F(TextBox, AClickPlacesTheCaretByTheQuarterCellRule)
{
    Focus();
    Type("abc");
    Frame(At(5, 5));
    UseTextStyle(single->Model().style);
    const int w = MeasureSjisChar("a");
    const int quarter = single->Model().style.GetCharCellSize() / 4;
    // click x is counted from the text's start: box left + margin / 2.
    struct Case {
        int clickX;
        std::string left;
    } cases[] = {{0, ""},
                 {quarter, ""},
                 {quarter + 1, "a"},
                 {w + quarter, "a"},
                 {w + quarter + 1, "ab"},
                 {3 * w + quarter + 1, "abc"}};
    for (const Case& c : cases) {
        Click(103 + c.clickX, 110);
        EXPECT_EQ(editor().left, c.left) << c.clickX;
        EXPECT_EQ(editor().anchor, -1) << c.clickX; // a click without dragging selects nothing
    }
    // Dragging selects from the press point.
    Frame(At(103, 110, {1}));
    Frame(At(103 + w + quarter + 1, 110, {1}));
    EXPECT_EQ(editor().anchor, 0);
    EXPECT_EQ(editor().left, "ab");
}

TEST_F(TextBox, TheTextScrollsToKeepTheCaretInView)
{
    Focus();
    UseTextStyle(single->Model().style);
    const int w = MeasureSjisChar("m");
    const int count = 300 / w;
    Type(std::string(std::size_t(count), 'm'));
    Frame(At(5, 5));
    const int caretX = count * w;
    // The caret stands width - margin - 1 from the text window's left edge.
    EXPECT_EQ(single->GetScrollOffset(), 200 - 6 - caretX - 1);
    const CGUIModel& caret = single->InnerParts()[1]->Model();
    EXPECT_EQ(caret.x, 100.0f + 3 + float(single->GetScrollOffset() + caretX));
    EXPECT_EQ(textSprite()->GetClipRect().x, -single->GetScrollOffset());
    for (int i = 0; i < count; ++i)
        Press({kBackspace});
    EXPECT_EQ(single->GetScrollOffset(), 0);
    EXPECT_EQ(text(), "");
}

// The pack font of the tests holds letters, but not '!' or '~' (unused slots
// among its glyphs) nor a kanji (past its last glyph): each is drawn as a
// blank cell, and the caret after them stands where the drawn text ends.
TEST(TextBoxCaret, StandsWhereTheDrawnTextEndsPastCharactersTheFontLacks)
{
    for (const bool multiLine : {false, true}) {
        SCOPED_TRACE(multiLine ? "multi-line" : "single-line");
        BoxDriver box(multiLine);
        testsupport::WriteFixedFontPack(platform::fs::ToNativePath(box.h.sprites.UserDataFolder()),
                                        box.h.main.codeName);
        CCharSpriteProperty style = box.view()->model.style;
        style.fontType = testsupport::kFixedFontType;
        if (multiLine)
            box.multi->Model().SetTextStyle(style);
        else
            box.single->Model().SetTextStyle(style);
        box.Focus();
        box.Type("a!b" + std::string(Sjis("漢")) + "~c");
        box.Frame(At(5, 5));
        int width = 0, height = 0;
        box.textSprite()->GetTextExtent(width, height);
        const int cell = box.view()->model.style.size;
        // Three letters and the two half-width blanks are half a cell wide, the kanji's blank a whole cell.
        EXPECT_EQ(width, 5 * ((cell + 1) / 2) + cell);
        EXPECT_EQ(box.view()->InnerParts()[1]->Model().x, 100.0f + 3 + float(width));
    }
}

TEST_F(TextBox, EventTwentyOneOnEnterFocusLossAndEachChangedFrame)
{
    Focus();
    Type("ab");
    EXPECT_EQ(Only(h.Drain(), "10:21"), Log{"10:21()"});
    Frame(At(5, 5));
    EXPECT_EQ(Only(h.Drain(), "10:21"), Log{});
    Press({kEnter});
    EXPECT_EQ(Only(h.Drain(), "10:21"), Log{"10:21()"});
    EXPECT_EQ(text(), "ab");
    // A script's text: once, at the next frame, the caret at the start.
    single->Model().SetLimitedText("xyz");
    Frame(At(5, 5));
    EXPECT_EQ(Only(h.Drain(), "10:21"), Log{"10:21()"});
    EXPECT_EQ(editor().left, "");
    // Losing the focus: 19, then 21, and the selection goes.
    Frame(At(5, 5, {kShift}));
    Frame(At(5, 5, {kShift}));
    Press({kRight}, {kShift});
    Frame(At(5, 5));
    h.Drain();
    Click(600, 600);
    Log log = h.Drain();
    Log focus;
    for (const std::string& m : log)
        if (m == "10:19()" || m == "10:21()")
            focus.push_back(m);
    EXPECT_EQ(focus, (Log{"10:19()", "10:21()"}));
    EXPECT_EQ(editor().anchor, -1);
}

TEST_F(TextBox, AHiddenBoxTakesTheScriptsTextOnceShown)
{
    part->Model().show = false;
    single->Model().SetLimitedText("later");
    Frame(At(5, 5));
    EXPECT_EQ(Only(h.Drain(), "10:21"), Log{});
    EXPECT_EQ(editor().Text(), "");
    part->Model().show = true;
    Frame(At(5, 5));
    EXPECT_EQ(Only(h.Drain(), "10:21"), Log{"10:21()"});
    EXPECT_EQ(editor().right, "later");
}

TEST_F(TextBox, AFailedLoadKeepsTheBoxListeningToItsModel)
{
    fileimage::CFileImageMaker image;
    image.WriteInt(120); // the width, and nothing after it
    fileimage::CFileImageAnalyser reader(image.GetBuffer().data(), image.GetSize());
    EXPECT_FALSE(single->Load(reader, false));
    single->Model().SetSize(80, 30);
    const CConstructionSprite* background = single->InnerParts()[0]->GetPartsView()->Parts().GetConstructionSprite(1);
    EXPECT_EQ(background->processes[0].values[CConstructionProcess::kWidth], 80);
}

TEST_F(TextBox, AReadOnlyBoxSelectsAndCopiesButIgnoresEdits)
{
    single->Model().SetLimitedText("fixed");
    single->Model().Set(single->Model().readOnly, true);
    Focus();
    Type("typed");
    Frame(At(5, 5));
    Press({kRight});
    Press({kBackspace});
    Press({kDelete});
    ime.clipboard = "pasted";
    Frame(At(5, 5));
    Ctrl('V');
    Ctrl('X');
    EXPECT_EQ(text(), "fixed");
    EXPECT_TRUE(h.textInput.typed.empty()); // the IME's text was taken and dropped
    Ctrl('A');
    Ctrl('C');
    EXPECT_EQ(platform::ui::GetClipboardText(), "fixed");
}

TEST_F(TextBox, AnOpenCompositionBlocksEditingButNotTheKeyEvents)
{
    Focus();
    Type("abc");
    Frame(At(5, 5));
    h.Drain();
    for (bool candidates : {false, true}) {
        ime.composing = !candidates;
        ime.candidates = candidates;
        Frame(At(5, 5));
        Frame(At(5, 5, {kLeft, kBackspace}));
        EXPECT_EQ(Only(h.Drain(), "10:14"), (Log{"10:14(8)", "10:14(37)"}));
        EXPECT_EQ(text(), "abc");
        EXPECT_EQ(editor().left, "abc");
        Frame(At(5, 5));
    }
}

TEST_F(TextBox, AStaleAnchorPastAShortenedTextIsHeldToTheText)
{
    Focus();
    Type("abcdef");
    Frame(At(5, 5));
    Frame(At(5, 5, {kShift}));
    Frame(At(5, 5, {kShift})); // anchor 6, at the caret
    single->Model().SetLimitedText("ab");
    Frame(At(5, 5, {kShift}));
    EXPECT_EQ(editor().anchor, 6);
    Press({kBackspace}, {kShift}); // deletes from the caret (0) to the anchor, held to 2
    EXPECT_EQ(text(), "");
    Frame(At(5, 5));
    EXPECT_EQ(editor().anchor, -1);
}

TEST_F(TextBox, TheIMEComposesAtTheCaretInTheBoxsFont)
{
    Focus();
    EXPECT_TRUE(h.textInput.collecting);
    Type("ab");
    Frame(At(5, 5));
    const CGUIModel& caret = single->InnerParts()[1]->Model();
    EXPECT_EQ(h.textInput.x, int(caret.x));
    EXPECT_EQ(h.textInput.y, 103);
    EXPECT_EQ(h.textInput.face, Sjis("ＭＳ ゴシック"));
    EXPECT_EQ(h.textInput.size, single->Model().style.GetCharCellSize());
    Click(600, 600);
    EXPECT_FALSE(h.textInput.collecting);
}

TEST_F(TextBox, TheHoverMarkNeverClears)
{
    EXPECT_EQ(single->GetDisplayState(), 1);
    Frame(At(110, 110));
    Frame(At(600, 600));
    EXPECT_EQ(single->GetDisplayState(), 2);
}

TEST_F(TextBox, SavedAndLoadedThroughTheEngine)
{
    CGUITextBoxModel& m = single->Model();
    m.SetSize(150, 40);
    m.SetLimitedText("abcdef");
    m.Set(m.readOnly, true);
    m.Set(m.color, std::array<int, 3>{1, 2, 3});
    m.Set(m.scriptValue, 42);
    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h.engine().SavePart(10, saved));
    // A record whose text is above its maximum comes back cut.
    m.maxLength = 3;
    std::vector<std::int32_t> cut;
    ASSERT_TRUE(h.engine().SavePart(10, cut));

    ASSERT_TRUE(h.engine().LoadPart(20, saved));
    auto* loaded = static_cast<CGUITextBoxView*>(h.stack().FindComponent(20)->GetView());
    ASSERT_EQ(loaded->GetType(), kTextBoxView);
    const CGUITextBoxModel& l = loaded->Model();
    EXPECT_EQ(l.width, 150);
    EXPECT_EQ(l.height, 40);
    EXPECT_EQ(l.style, m.style);
    EXPECT_TRUE(l.readOnly);
    EXPECT_EQ(l.text, "abcdef");
    EXPECT_EQ(l.color, (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(l.scriptValue, 42);
    ASSERT_TRUE(h.engine().LoadPart(21, cut));
    EXPECT_EQ(h.stack().FindComponent(21)->GetWidgetView()->model.text, "abc");
    // A short record fails.
    cut.pop_back();
    cut.pop_back();
    EXPECT_FALSE(h.engine().LoadPart(22, std::vector<std::int32_t>(cut.begin(), cut.begin() + cut.size() / 2)));
}

TEST_F(MultiTextBox, ANewBoxHasTwoBarsAndATextArea)
{
    const CGUIWidgetModel& v = multi->VerticalBar()->model;
    const CGUIWidgetModel& hb = multi->HorizontalBar()->model;
    EXPECT_EQ(v.width, 16);
    EXPECT_EQ(v.height, 240);
    EXPECT_EQ(hb.width, 240);
    EXPECT_EQ(hb.height, 16);
    EXPECT_EQ(v.visible, 234);
    multi->Model().SetLimitedText("a\nb\nc");
    EXPECT_EQ(v.total, 3 * multi->Model().style.GetCharCellSize());
    Frame(At(0, 0));
    EXPECT_EQ(textSprite()->GetClipRect().width, 234);
    EXPECT_TRUE(textSprite()->IsSpaceAtLineBreak());
}

TEST_F(MultiTextBox, UpAndDownKeepTheByteColumn)
{
    const std::string kanji = Sjis("漢");
    struct Case {
        std::string text;
        int caret; // characters before the caret
        int key;
        std::string left; // after the move
    } cases[] = {
        {"abcdef\nxy", 9, kUp, "ab"},                    // the same byte column
        {"ab\nxyz", 6, kUp, "ab"},                       // a shorter line: its end
        {"ab" + kanji + "c\nxyz", 8, kUp, "ab" + kanji}, // column 3 splits the character: after it
        {"ab\nxyz", 1, kDown, "ab\nx"},
        {"abc\nx", 3, kDown, "abc\nx"},       // a shorter line: its end
        {"ab\nx" + kanji, 4, kDown, "ab\nx"}, // on the last line: nothing
        {"ab\nx", 1, kUp, "a"},               // on the first line: nothing
    };
    Focus();
    for (const Case& c : cases) {
        multi->Model().SetLimitedText(c.text);
        Frame(At(5, 5));
        for (int i = 0; i < c.caret; ++i)
            Press({kRight});
        Press({c.key});
        EXPECT_EQ(editor().left, c.left) << c.text;
        EXPECT_EQ(text(), c.text);
    }
}

TEST_F(MultiTextBox, EnterInsertsALineFeedAndCopyWritesCarriageReturns)
{
    Focus();
    Type("ab");
    Press({kEnter});
    Type("cd");
    Frame(At(5, 5));
    EXPECT_EQ(text(), "ab\ncd");
    Ctrl('A');
    Ctrl('C');
    EXPECT_EQ(platform::ui::GetClipboardText(), "ab\r\ncd");
    Ctrl('V'); // replaces the selection with the line feed only
    EXPECT_EQ(text(), "ab\ncd");
    ime.clipboard = "a\tb\r\nc";
    Frame(At(5, 5));
    Ctrl('A');
    Ctrl('V');
    EXPECT_EQ(text(), "a b\nc");
    // Enter sends no event 21 of its own: only the changed frame does.
    h.Drain();
    Press({kEnter});
    EXPECT_EQ(Only(h.Drain(), "10:21").size(), 1u);
}

TEST_F(MultiTextBox, PressesFromTheBarsLeaveTheCaretAndTheSelection)
{
    multi->Model().SetLimitedText("abc");
    Focus();
    while (!editor().right.empty())
        Press({kRight});
    ASSERT_EQ(editor().left, "abc");
    h.input.frame = At(103, 103);
    for (std::size_t bar : {3u, 4u}) {
        multi->OnEvent(multi->InnerParts()[bar], MakeEvent(kKeyDown, 1));
        multi->OnEvent(multi->InnerParts()[bar], MakeEvent(kKeyHold, 1));
        multi->OnEvent(multi->InnerParts()[bar], MakeEvent(kKeyStroke, 1));
        EXPECT_EQ(editor().left, "abc");
        EXPECT_EQ(editor().anchor, -1);
    }
    multi->OnEvent(multi->InnerParts()[0], MakeEvent(kKeyDown, 1));
    EXPECT_EQ(editor().left, "");
}

TEST_F(MultiTextBox, TheWheelScrollsByThreeCells)
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "line\n";
    multi->Model().SetLimitedText(text);
    Focus();
    const int cell = multi->Model().style.GetCharCellSize();
    CGUIWidgetModel& bar = multi->VerticalBar()->model;
    InputFrame f = At(5, 5);
    f.wheelSecond = 1; // one notch down
    Frame(f);
    EXPECT_EQ(bar.position, 3 * cell);
    f.wheelSecond = 0;
    f.wheelFirst = 5;
    Frame(f);
    EXPECT_EQ(bar.position, 0); // held to the range
    Frame(At(5, 5));
    EXPECT_EQ(multi->Model().position, 0);
}

// The arrows step a line down and up, and a cell sideways: the bars count
// pixels, so their own step of 1 moved the text by a pixel.
TEST_F(MultiTextBox, TheArrowsStepALineOrACell)
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += std::string(60, 'x') + "\n";
    multi->Model().SetLimitedText(text);
    Frame(At(5, 5));
    const int cell = multi->Model().style.GetCharCellSize();
    ASSERT_GT(cell, 1);
    const CGUIWidgetModel& down = multi->VerticalBar()->model;
    const CGUIWidgetModel& across = multi->HorizontalBar()->model;
    const struct {
        int x, y; // an arrow of the bars at the box's right (x 340) and bottom (y 340) edges
        const CGUIWidgetModel& bar;
        int position;
    } cases[] = {{348, 332, down, cell},
                 {348, 332, down, 2 * cell},
                 {348, 108, down, cell},
                 {332, 348, across, cell},
                 {108, 348, across, 0}};
    for (const auto& c : cases) {
        Click(c.x, c.y);
        EXPECT_EQ(c.bar.position, c.position) << c.x << ", " << c.y;
    }
}

// One click moves the typing from one text box to the other, either way: the
// multi-line box notices that it lost the focus in its own update, after the
// input pass focused the other box, and leaves that box's text input running.
TEST_F(MultiTextBox, OneClickMovesTheTypingToAnotherTextBox)
{
    CGUIComponent* entryPart = h.stack().FindComponent(11);
    entryPart->Model().x = 400;
    entryPart->Model().y = 100;
    CGUITextBoxView* entry = entryPart->MakeTextBoxView();
    Focus();
    Type("ab");
    Click(410, 110);
    Type("cd");
    Click(300, 110); // right of the first line: the caret at its end
    Type("ef");
    Frame(At(5, 5));
    EXPECT_EQ(entry->Model().text, "cd");
    EXPECT_EQ(text(), "abef");
    EXPECT_TRUE(h.textInput.collecting);
}

TEST_F(MultiTextBox, TheCaretHidesWhileScrolledAwayAndComesBack)
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "line\n";
    multi->Model().SetLimitedText(text);
    Focus();
    Frame(At(5, 5), 0);
    const CGUIModel& caret = multi->InnerParts()[1]->Model();
    EXPECT_TRUE(caret.show);
    multi->VerticalBar()->model.SetPosition(300);
    Frame(At(5, 5), 0);
    EXPECT_FALSE(caret.show);
    multi->VerticalBar()->model.SetPosition(0);
    Frame(At(5, 5), 0);
    EXPECT_TRUE(caret.show);
    // Typing at the end scrolls the caret into view.
    Press({kDown});
    for (int i = 0; i < 60; ++i)
        Press({kDown});
    // Holding an editing key keeps the caret lit.
    Frame(At(5, 5, {kDown}), 0);
    Frame(At(5, 5, {kDown}), 0);
    EXPECT_GT(multi->VerticalBar()->model.position, 0);
    EXPECT_TRUE(caret.show);
}

TEST_F(MultiTextBox, SavedAndLoadedWithBothBarPositions)
{
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += std::string(60, 'x') + "\n";
    CGUIMultiTextBoxModel& m = multi->Model();
    m.SetLimitedText(text);
    m.Set(m.scriptValue2, 9);
    multi->VerticalBar()->model.SetPosition(100);
    multi->HorizontalBar()->model.SetPosition(5);
    Frame(At(5, 5));
    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h.engine().SavePart(10, saved));
    ASSERT_TRUE(h.engine().LoadPart(20, saved));
    auto* loaded = static_cast<CGUIMultiTextBoxView*>(h.stack().FindComponent(20)->GetView());
    ASSERT_EQ(loaded->GetType(), kMultiTextBoxView);
    EXPECT_EQ(loaded->VerticalBar()->model.position, 100);
    EXPECT_EQ(loaded->HorizontalBar()->model.position, 5);
    EXPECT_EQ(loaded->Model().text, text);
    EXPECT_EQ(loaded->Model().scriptValue2, 9);
    // A loaded text longer than the maximum is kept whole.
    m.maxLength = 4;
    ASSERT_TRUE(h.engine().SavePart(10, saved));
    ASSERT_TRUE(h.engine().LoadPart(21, saved));
    EXPECT_EQ(h.stack().FindComponent(21)->GetWidgetView()->model.text, text);
}

} // namespace
} // namespace partsengine
