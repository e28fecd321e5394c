// The text sprite: its pieces, segments, rows, clip window, highlights and
// record; laid out on the real sprite engine in the fixed-width test font.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "base/interfaces/surface.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/text_line_sprite.h"
#include "parts/sprites/text_sprite.h"
#include "platform/fs/native_path.h"
#include "render/graph.h"
#include "render/sact_engine.h"
#include "render/sprites/sprite.h"
#include "tests/support/fixed_font.h"
#include "tests/support/sprite_engine_fixture.h"

namespace partsengine {
namespace {

// The texts of the laid out segments in order. A line feed is a segment of its own, so it shows up
// as an entry here.
std::vector<std::string> Segments(const CTextSprite& s)
{
    std::vector<std::string> texts;
    for (const auto& line : s.GetLines())
        texts.push_back(line->GetText());
    return texts;
}

// The texts as they were added, one entry per piece and not cut at line feeds, in contrast to
// Segments.
std::vector<std::string> Pieces(const CTextSprite& s)
{
    std::vector<std::string> texts;
    for (const CDecoratedText& t : s.GetDecoratedTexts())
        texts.push_back(t.text);
    return texts;
}

// The cutter walks the bytes and has to know two-byte characters, or it would split at a byte that
// only looks like a line feed.
TEST(TextSprite, PiecesAreCutIntoSegmentsAtTheirLineFeeds)
{
    const struct {
        const char* what;
        std::string text;
        bool spaceAtBreak;
        std::vector<std::string> segments;
    } cases[] = {
        {"two letters, two line feeds, a letter", "AB\n\nC", false, {"AB", "\n", "\n", "C"}},
        {"two-byte characters", "\x82\x60\x82\x61\nC", false, {"\x82\x60\x82\x61", "\n", "C"}},
        {"a lead byte takes the next byte, a line feed too", "A\x81\nB", false, {"A\x81\nB"}},
        {"a trailing line feed", "AB\n", false, {"AB", "\n"}},
        {"space at line break", "AB\nC", true, {"AB ", "\n", "C"}},
        {"an empty text", "", false, {}},
    };
    for (const auto& c : cases) {
        CTextSprite s;
        // Set before the text, because the flag is read while text is being added.
        s.SetSpaceAtLineBreak(c.spaceAtBreak);
        s.AddText(c.text);
        EXPECT_EQ(Segments(s), c.segments) << c.what;
        // An empty text yields no segment, and a sprite without segments does not count as
        // created.
        EXPECT_EQ(s.IsCreated(), !c.segments.empty()) << c.what;
        // The piece keeps the text as given: with a space at the break the segment is "AB " while
        // the piece stays "AB\nC". An empty text still leaves one empty piece.
        EXPECT_EQ(Pieces(s), std::vector<std::string>{c.text}) << c.what;
    }
}

TEST(TextSprite, SpaceAtLineBreakOnlyTakesEffectForTextAddedAfterIt)
{
    CTextSprite s;
    s.AddText("A\n");
    s.dirty = false;
    s.SetSpaceAtLineBreak(true);
    // The flag marks the sprite dirty, though the segment "A" already laid out gets no space
    // afterwards; only "B " has one.
    EXPECT_TRUE(s.dirty);
    s.AddText("B\n");
    EXPECT_EQ(Segments(s), (std::vector<std::string>{"A", "\n", "B ", "\n"}));
}

// The first line leaves the pieces and the whole text alike, so laying the
// text out again (a style change) does not bring it back.
TEST(TextSprite, DeleteFirstLineTakesTheLineFromThePiecesAndTheWholeText)
{
    // The line may end inside a piece, at the end of one, or after several. Pieces used up
    // entirely are removed, and the one that holds the line feed keeps what follows it.
    const struct {
        const char* what;
        std::vector<std::string> added;
        std::vector<std::string> pieces;
    } cases[] = {
        {"no line feed: everything goes", {"AB", "CD"}, {}},
        {"within one piece", {"one\ntwo", "!"}, {"two", "!"}},
        {"a piece ending at its line feed goes", {"one", "\n", "two"}, {"two"}},
        {"only the first line", {"a\nb\nc"}, {"b\nc"}},
    };
    for (const auto& c : cases) {
        CTextSprite s;
        for (const std::string& piece : c.added)
            s.AddText(piece);
        s.dirty = false;
        s.DeleteFirstLine();
        EXPECT_TRUE(s.dirty) << c.what;
        EXPECT_EQ(Pieces(s), c.pieces) << c.what;
        std::string whole;
        for (const std::string& piece : c.pieces)
            whole += piece;
        EXPECT_EQ(s.GetText(), whole) << c.what;
        // A new size lays the text out from the whole text, which would show a first line left
        // behind there even if the pieces were right.
        s.SetFontSize(24);
        EXPECT_EQ(s.GetText(), whole) << c.what;
        // The new layout joins the pieces into a single one. When everything was deleted this is
        // one empty piece and not an empty list.
        EXPECT_EQ(Pieces(s), std::vector<std::string>{whole}) << c.what;
    }
}

// "A" was added with spacing 0 and "B" with spacing 3. Removing "one" lays both out again, and
// each must keep the spacing it was added with instead of taking the current 3.
TEST(TextSprite, DeleteFirstLineLaysEachPieceOutInItsOwnSpacing)
{
    CTextSprite s;
    s.AddText("one\nA");
    s.SetCharSpace(3);
    s.AddText("B");
    s.DeleteFirstLine();
    ASSERT_EQ(s.GetLines().size(), 2u);
    EXPECT_EQ(s.GetLines()[0]->GetCharSpace(), 0);
    EXPECT_EQ(s.GetLines()[1]->GetCharSpace(), 3);
}

TEST(TextSprite, AStyleChangeLaysOutEveryPieceInTheNewStyleAndTheSameStyleNothing)
{
    CTextSprite s;
    s.AddText("A");
    s.SetCharSpace(2);
    s.AddText("B\nC");
    // The address of the first segment tells whether a layout took place: setting the same size
    // must leave the very same object. It is not used after the real change, which may have
    // replaced the segments.
    const CTextLineSprite* first = s.GetLines()[0].get();
    s.dirty = false;
    s.SetFontSize(16);
    EXPECT_FALSE(s.dirty);
    EXPECT_EQ(s.GetLines()[0].get(), first);
    s.SetFontSize(24);
    EXPECT_TRUE(s.dirty);
    // The two pieces become one here, so the spacing of 0 that "A" was added with is lost and
    // every segment takes the current spacing of 2.
    EXPECT_EQ(Pieces(s), std::vector<std::string>{"AB\nC"});
    for (const auto& line : s.GetLines()) {
        EXPECT_EQ(line->GetStyle().size, 24);
        EXPECT_EQ(line->GetCharSpace(), 2);
    }
}

// A hand-made record: two pieces in styles of their own, a clip rectangle and two ranges.
fileimage::CFileImageMaker Record(const CCharSpriteProperty& own, const std::vector<CCharSpriteProperty>& pieceStyles)
{
    // Colours go into the record with index 2 first and index 0 last; reading them in index order
    // would swap the first and the third channel.
    auto style = [](fileimage::CFileImageMaker& image, const CCharSpriteProperty& s) {
        image.WriteInt(s.fontType).WriteInt(s.size);
        image.WriteInt(s.textColor[2]).WriteInt(s.textColor[1]).WriteInt(s.textColor[0]);
        image.WriteFloat(s.charWidth).WriteFloat(s.edgeWidth);
        image.WriteInt(s.edgeColor[2]).WriteInt(s.edgeColor[1]).WriteInt(s.edgeColor[0]);
    };
    fileimage::CFileImageMaker image;
    style(image, own);
    // The sprite's own character spacing 2, line spacing 3 and one byte for the space at line
    // break.
    image.WriteInt(2).WriteInt(3).WriteU8(1);
    image.WriteInt(int(pieceStyles.size()));
    for (std::size_t i = 0; i < pieceStyles.size(); ++i) {
        style(image, pieceStyles[i]);
        // Each piece has two numbers of its own after its style. They differ from the sprite's 2
        // and 3, so a load that took them over would be noticed.
        image.WriteInt(7).WriteInt(8);
        image.WriteString(i == 0 ? "line\n" : "next");
    }
    image.WriteInt(0).WriteInt(16).WriteInt(100).WriteInt(16);
    // Two ranges, each written as first character, length and three colour values. The last
    // character is not in the record; the load works it out.
    image.WriteInt(2);
    image.WriteInt(1).WriteInt(2).WriteInt(255).WriteInt(0).WriteInt(0);
    image.WriteInt(5).WriteInt(1).WriteInt(0).WriteInt(0).WriteInt(255);
    return image;
}

TEST(TextSprite, ALoadReplacesTheTextAndLaysItAllOutInTheRecordsOwnStyle)
{
    const CCharSpriteProperty own(1, 20, 1, 2, 3, 1.5f, 2.5f, 4, 5, 6);
    // A style unlike the record's own, given to the first piece, so that a piece keeping its
    // stored style would fail the checks below.
    const CCharSpriteProperty other(0, 24, 9, 9, 9, 0, 0, 0, 0, 0);
    const fileimage::CFileImageMaker image = Record(own, {other, CCharSpriteProperty()});
    CTextSprite s;
    s.AddText("old");
    fileimage::CFileImageAnalyser reader(image.GetBuffer().data(), image.GetSize());
    ASSERT_TRUE(s.Load(reader));
    // The reader must stop exactly at the end, since anything stored after the sprite is read from
    // there.
    EXPECT_EQ(reader.GetPosition(), image.GetSize());
    EXPECT_EQ(s.GetText(), "line\nnext");
    EXPECT_TRUE(s.GetStyle() == own);
    // Both the pieces and the segments must have dropped the stored piece styles for the sprite's
    // own.
    for (const CDecoratedText& t : s.GetDecoratedTexts())
        EXPECT_TRUE(t.decoration.style == own);
    for (const auto& line : s.GetLines())
        EXPECT_TRUE(line->GetStyle() == own);
    EXPECT_EQ(std::pair(s.GetCharSpace(), s.GetLineSpace()), std::pair(2, 3));
    EXPECT_TRUE(s.IsSpaceAtLineBreak());
    EXPECT_EQ(s.GetClipRect(), CRect(0, 16, 100, 16));
    ASSERT_EQ(s.GetHighlights().size(), 2u);
    const CTextHighlightModel& h = s.GetHighlights()[1];
    // The second range was stored as first 5, length 1, so its last character is 5 + 1 - 1 = 5.
    // The last character is included.
    EXPECT_EQ(std::vector<int>({h.first, h.last, h.length, h.r, h.g, h.b}), std::vector<int>({5, 5, 1, 0, 0, 255}));
}

// What a sprite saves, a fresh one reads back whole; a short record fails
// with what came before the cut applied.
TEST(TextSprite, TheRecordRoundTripsAndAShortOneFails)
{
    CTextSprite s;
    const CCharSpriteProperty style(1, 20, 1, 2, 3, 1.5f, 2.5f, 4, 5, 6);
    s.SetCharSpriteProperty(style);
    s.AddText("line\n");
    // The spacing changes between the two pieces, so the saved sprite holds pieces with different
    // spacings; the loaded one must report the current value, 2.
    s.SetCharSpace(2);
    s.AddText("next");
    s.SetLineSpace(3);
    s.SetSpaceAtLineBreak(true);
    s.SetClipRect(0, 16, 100, 16);
    s.AddHighlight(1, 2, 255, 0, 0);
    s.AddHighlight(5, 1, 0, 0, 255);
    fileimage::CFileImageMaker image;
    s.Save(image);
    CTextSprite back;
    fileimage::CFileImageAnalyser whole(image.GetBuffer().data(), image.GetSize());
    ASSERT_TRUE(back.Load(whole));
    EXPECT_EQ(whole.GetPosition(), image.GetSize());
    EXPECT_EQ(back.GetText(), "line\nnext");
    EXPECT_TRUE(back.GetStyle() == style);
    EXPECT_EQ(std::pair(back.GetCharSpace(), back.GetLineSpace()), std::pair(2, 3));
    EXPECT_TRUE(back.IsSpaceAtLineBreak());
    EXPECT_EQ(back.GetClipRect(), CRect(0, 16, 100, 16));
    ASSERT_EQ(back.GetHighlights().size(), 2u);
    // Range 1 with length 2 covers characters 1 and 2, and the end is worked out again by the
    // load.
    EXPECT_EQ(back.GetHighlights()[0].last, 2);

    // Cut inside the first piece's style (after the flag): the flag is applied, the text is not.
    const std::size_t afterFlag = 10 * 4 + 2 * 4 + 1;
    // Four more bytes take in the piece count and eight more the first two values of the piece's
    // style, so the record ends at byte 61 in the middle of that style.
    fileimage::CFileImageAnalyser cut(image.GetBuffer().data(), afterFlag + 4 + 8);
    CTextSprite partial;
    EXPECT_FALSE(partial.Load(cut));
    // Load writes the fields as it reads them, so a false result can leave a sprite that is partly
    // changed and not the one from before.
    EXPECT_TRUE(partial.IsSpaceAtLineBreak());
    EXPECT_EQ(partial.GetText(), "");
    // The lengths cover nothing at all, a cut just before the flag byte and a record short of its
    // last byte.
    for (std::size_t size : {std::size_t(0), afterFlag - 1, image.GetSize() - 1}) {
        fileimage::CFileImageAnalyser shorter(image.GetBuffer().data(), size);
        EXPECT_FALSE(CTextSprite().Load(shorter)) << size;
    }

    // No text: no piece.
    fileimage::CFileImageMaker empty;
    // A sprite that never had text saves no piece, and loading that must not invent an empty one.
    CTextSprite().Save(empty);
    CTextSprite none;
    fileimage::CFileImageAnalyser emptyReader(empty.GetBuffer().data(), empty.GetSize());
    ASSERT_TRUE(none.Load(emptyReader));
    EXPECT_TRUE(none.GetDecoratedTexts().empty());
}

// The test font at size 16: half-width characters 8 pixels wide, full-width
// ones 16, all 16 high, with ink in the lower-left quarter of their cell.
constexpr int kHalf = 8;
constexpr int kFull = 16;
constexpr int kHigh = 16;
const std::string kDash = "\x81\x5C";
const std::string kFullA = "\x82\x60";

// Gives each test its own sprite engine, a font of known cell sizes and helpers to build a text
// and look at its engine sprites, so that positions and widths can be worked out by hand.
class TextOnEngine : public ::testing::Test {
protected:
    TextOnEngine()
    {
        // The folder comes from the engine fixture, which is already built at this point. The font
        // pack is put there before any test renders a character.
        testsupport::WriteFixedFontPack(platform::fs::ToNativePath(engine_.UserDataFolder()), "game.dat");
        graph_.Set(GetGraphComponent());
    }
    // The default style with the test font, its size and the wanted edge. Without the font type
    // the widths expected in these tests would not hold.
    static CCharSpriteProperty Style(float edgeWidth = 0)
    {
        CCharSpriteProperty s;
        s.fontType = testsupport::kFixedFontType;
        s.size = kHigh;
        s.edgeWidth = edgeWidth;
        return s;
    }
    // A text sprite in the test font, shown.
    std::unique_ptr<CTextSprite> Text(const std::string& text, int charSpace = 0, int lineSpace = 0)
    {
        // Style and spacing are set before the text is added, so it is laid out just once and in
        // the right font. The caller still has to call Update to place it.
        auto s = std::make_unique<CTextSprite>(&sprites_, &graph_);
        s->SetCharSpriteProperty(Style());
        s->SetCharSpace(charSpace);
        s->SetLineSpace(lineSpace);
        s->SetShow(true);
        s->AddText(text);
        return s;
    }
    // Unscaled and unturned; origin mode 1 makes the position the top left corner, so expected
    // coordinates are plain sums.
    CSpritePlacement At(float x, float y, int originMode = 1) const
    {
        return CSpritePlacement{x, y, originMode, 1, 1, 0, 0, 0, projection_};
    }
    // Every character engine sprite of the text, in order.
    static std::vector<chipmunk::CSprite*> Chars(const CTextSprite& s)
    {
        std::vector<chipmunk::CSprite*> chars;
        for (const auto& line : s.GetLines())
            for (int i = 0; i < line->GetCharSpriteCount(); ++i)
                chars.push_back(line->GetCharSprite(i).GetSprite());
        return chars;
    }
    // The bytes come in the order blue, green, red, alpha: a highlight of 10, 20, 30 reads back as
    // 30, 20, 10, 255.
    static std::array<int, 4> Pixel(ISurface* s, int x, int y)
    {
        const unsigned char* p = s->GetPixelAddress(x, y);
        return {p[0], p[1], p[2], p[3]};
    }

    // The engine comes first because everything below it works on it; members are destroyed in
    // reverse order, so it also goes last.
    testsupport::SpriteEngineFixture engine_{std::vector<testsupport::SpriteEngineFixture::CG>{}};
    CSpriteEngineWrapper sprites_;
    CGraph graph_;
    CProjection projection_{800, 600};
};

// Dashes in a row are drawn as one box that includes the spacing between them: three at spacing 2
// give 3 * 16 + 2 * 2 = 52. Two between letters at spacing 1 give 2 * 16 + 1 = 33.
TEST_F(TextOnEngine, ALineDrawsEachCharacterAndARunOfDashesAsOneBox)
{
    const struct {
        const char* what;
        std::string text;
        int charSpace;
        float edgeWidth;
        std::vector<int> widths; // of the character sprites
        int height;              // of the segment
    } cases[] = {
        {"one character: no spacing", "A", 3, 0, {kHalf}, kHigh},
        {"n characters, n - 1 spacings", "AB" + kFullA, 3, 0, {kHalf, kHalf, kFull}, kHigh},
        {"three dashes", kDash + kDash + kDash, 2, 0, {52}, kHigh},
        {"dashes between letters", "A" + kDash + kDash + "B", 1, 0, {kHalf, 2 * kFull + 1, kHalf}, kHigh},
        // An edge of 2 widens a dash by 4 and makes the cell 20 high.
        {"dashes with an edge: the cell height", kDash + kDash + kDash, 2, 2, {3 * 20 + 2 * 2}, 20},
        {"a line feed is no character", "A\nB", 0, 0, {kHalf, kHalf}, kHigh},
    };
    for (const auto& c : cases) {
        CTextLineSprite line(&sprites_, &graph_);
        line.SetStyle(Style(c.edgeWidth), c.charSpace);
        line.SetText(c.text);
        // The loop below indexes the sprites by this count, and a run of dashes counts as a single
        // sprite.
        ASSERT_EQ(line.GetCharSpriteCount(), int(c.widths.size())) << c.what;
        int sum = 0;
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            ASSERT_NE(line.GetCharSprite(int(i)).GetSprite(), nullptr) << c.what;
            EXPECT_EQ(line.GetCharSprite(int(i)).GetSprite()->GetWidth(), c.widths[i]) << c.what << " " << i;
            sum += c.widths[i];
        }
        // Spacing lies only between sprites. For two letters and a full-width one at 3 this is 8 +
        // 8 + 16 + 2 * 3 = 38; a lone box of dashes adds none, as its spacing is already inside.
        const int expected = sum + c.charSpace * (int(c.widths.size()) - 1);
        EXPECT_EQ(line.GetWidth(c.charSpace), expected) << c.what;
        int width = 0, height = 0;
        line.Place(10, 20, c.charSpace, width, height);
        EXPECT_EQ(std::pair(width, height), std::pair(expected, c.height)) << c.what;
        // Each character stands on the segment's bottom, one spacing after the last.
        float pen = 10;
        for (int i = 0; i < line.GetCharSpriteCount(); ++i) {
            const chipmunk::CSprite* ch = line.GetCharSprite(i).GetSprite();
            // The y counts up from the segment's bottom, so a sprite lower than the segment would
            // be pushed down instead of hanging from the top.
            EXPECT_EQ(std::pair(ch->x, ch->y), std::pair(pen, float(20 + c.height - ch->GetHeight()))) << c.what;
            pen += float(ch->GetWidth() + c.charSpace);
        }
    }
}

// The style is the same and only the spacing differs. Since the spacing is drawn into the box of
// dashes, moving sprites apart is not enough: the box grows from 48 + 2 * 2 to 48 + 2 * 4.
TEST_F(TextOnEngine, ASpacingChangeAloneRendersTheLineAgain)
{
    CTextLineSprite line(&sprites_, &graph_);
    line.SetStyle(Style(), 2);
    line.SetText(kDash + kDash + kDash);
    const int number = line.GetCharSprite(0).GetNumber();
    EXPECT_EQ(line.GetCharSprite(0).GetSprite()->GetWidth(), 52);
    line.SetStyle(Style(), 4);
    EXPECT_EQ(line.GetCharSprite(0).GetSprite()->GetWidth(), 56);
    // The new picture goes into the same engine sprite, so its number does not change.
    EXPECT_EQ(line.GetCharSprite(0).GetNumber(), number);
}

TEST_F(TextOnEngine, AHighlightPastTheLastCharacterIsCutAtTheSegmentsWidth)
{
    CTextLineSprite line(&sprites_, &graph_);
    line.SetStyle(Style(), 2);
    line.SetText("ABC");
    CTextHighlightModel range;
    // The range claims characters 1 to 9 while the text has only 0 to 2, so its end must be cut to
    // the last one.
    range.first = 1, range.last = 9, range.length = 9, range.r = 10, range.g = 20, range.b = 30;
    line.Highlights().push_back(range);
    int width = 0, height = 0;
    line.Place(5, 7, 2, width, height);
    const chipmunk::CSprite* behind = line.GetHighlightSprite().GetSprite();
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(std::pair(behind->x, behind->y), std::pair(5.0f, 7.0f));
    ISurface* picture = behind->GetSurface();
    // The picture covers the whole segment, 3 * 8 + 2 * 2 = 28 wide, and not only the highlighted
    // part.
    ASSERT_EQ(std::pair(picture->GetWidth(), picture->GetHeight()), std::pair(3 * kHalf + 4, kHigh));
    const std::array<int, 4> clear{255, 255, 255, 0}, filled{30, 20, 10, 255};
    for (int x = 0; x < picture->GetWidth(); ++x)
        EXPECT_EQ(Pixel(picture, x, kHigh - 1), x < kHalf + 2 ? clear : filled) << x;
    // No ranges: the highlight sprite goes.
    line.Highlights().clear();
    line.Place(5, 7, 2, width, height);
    EXPECT_EQ(line.GetHighlightSprite().GetSprite(), nullptr);
}

// The clip is stored in the character's own pixels, while its position is moved so that the
// window's corner lands on the given origin.
TEST_F(TextOnEngine, AWindowCutsCharactersInTheirOwnPixelsAndShiftsThemToTheOrigin)
{
    const struct {
        const char* what;
        // Left, top, width and height in the segment's coordinates, where A stands at (0, 0) and
        // is 8 x 16.
        CRect window;
        chipmunk::CRect clip; // of character A, at (0, 0)
        float x, y;
    } cases[] = {
        {"top and bottom inside the character", CRect(0, 4, 100, 8), {0, 4, kHalf, 8}, 50, 60},
        {"cut on the left", CRect(3, -10, 100, 100), {3, 0, kHalf - 3, kHigh}, 50, 60 + 10},
        {"the whole character strictly inside", CRect(-1, -1, 100, 100), {0, 0, 0, 0}, 51, 61},
    };
    for (const auto& c : cases) {
        CTextLineSprite line(&sprites_, &graph_);
        line.SetStyle(Style(), 0);
        line.SetText("A");
        int width = 0, height = 0;
        line.Place(0, 0, 0, width, height);
        // The origin is (50, 60). With the window at (3, -10) the first three columns go, leaving
        // a width of 5, and x is 3 - 3 + 50 = 50. The top is not cut, so y is 0 + 10 + 60 = 70. A
        // character entirely inside gets an empty clip, which stands for no cut.
        line.ApplyClipToChars(c.window, 50, 60);
        const chipmunk::CSprite* a = line.GetCharSprite(0).GetSprite();
        EXPECT_EQ(std::vector<int>({a->clipRect.x, a->clipRect.y, a->clipRect.width, a->clipRect.height}),
                  std::vector<int>({c.clip.x, c.clip.y, c.clip.width, c.clip.height}))
            << c.what;
        EXPECT_EQ(std::pair(a->x, a->y), std::pair(c.x, c.y)) << c.what;
    }
}

// The holder shows its sprites every frame: a character the window misses
// must stay hidden through that, and show again once a placement puts it
// back inside, without the cut of the window it left.
TEST_F(TextOnEngine, ACharacterTheWindowMissesStaysHiddenThroughSetShowUntilPlacedInsideAgain)
{
    CTextLineSprite line(&sprites_, &graph_);
    line.SetStyle(Style(), 0);
    line.SetText("AB");
    line.SetShow(true);
    int width = 0, height = 0;
    line.Place(0, 0, 0, width, height);
    // The window is exactly as large as A, so B starts where the window ends and is left out.
    line.ApplyClipToChars(CRect(0, 0, kHalf, kHigh), 0, 0);
    const chipmunk::CSprite* a = line.GetCharSprite(0).GetSprite();
    const chipmunk::CSprite* b = line.GetCharSprite(1).GetSprite();
    EXPECT_EQ(std::pair(a->show, b->show), std::pair(1, 0));
    // The plain show call must not undo what the window decided, or B would flash up beside the
    // window on each frame.
    line.SetShow(true);
    EXPECT_EQ(std::pair(a->show, b->show), std::pair(1, 0));
    // Placing starts afresh: it brings back the characters the window left out and removes the
    // clips, so a window has to be applied again after each placement.
    line.Place(0, 0, 0, width, height);
    EXPECT_EQ(std::pair(a->show, b->show), std::pair(1, 1));
    EXPECT_EQ(a->clipRect.width, 0);
}

// The holder hides a hidden part's sprites every frame without looking at
// what changed: characters added since must hide too, before any placement.
TEST_F(TextOnEngine, AHiddenTextsNewCharactersHideAtTheNextSetShow)
{
    auto s = Text("A");
    s->Update(At(0, 0));
    s->SetShow(false);
    // The second call passes the value already set. The third one further down does so too, but by
    // then there are new characters, so returning early on an unchanged value would leave them
    // visible.
    s->SetShow(false);
    s->AddText("B\nC");
    s->SetShow(false);
    // The characters are fetched after the text was added, so the list holds the new ones and not
    // only A.
    for (const chipmunk::CSprite* ch : Chars(*s))
        EXPECT_EQ(ch->show, 0);
    s->SetShow(true);
    for (const chipmunk::CSprite* ch : Chars(*s))
        EXPECT_EQ(ch->show, 1);
}

// Three measures are compared: the extent, GetHeight, and where the last character ends up. They
// agree except for empty rows, which the extent counts as 0 high.
TEST_F(TextOnEngine, RowsStackWithTheLineSpacingAndMeasureAsTheyAreLaidOut)
{
    const struct {
        const char* what;
        std::string text;
        int charSpace, lineSpace;
        bool spaceAtBreak;
        int extentWidth, extentHeight, height; // GetHeight
        float lastX, lastY;                     // the last character, placed at (100, 50)
    } cases[] = {
        {"two two-byte characters, a letter below", kFullA + kFullA + "\nC", 2, 0, false, 2 * kFull + 2, 2 * kHigh,
         2 * kHigh, 100, 50 + kHigh},
        {"a trailing line feed adds no line spacing", "AB\n", 0, 5, false, 2 * kHalf, kHigh, kHigh, 100 + kHalf, 50},
        // The empty row counts 0 in the extent, its line feed's height in
        // GetHeight, and moves the pen by that height.
        {"two line feeds", "A\n\nB", 0, 4, false, kHalf, kHigh + 4 + 4 + kHigh, 3 * kHigh + 2 * 4, 100,
         50 + 2 * kHigh + 2 * 4},
        {"space at line break", "AB\nC", 0, 0, true, 3 * kHalf, 2 * kHigh, 2 * kHigh, 100, 50 + kHigh},
        {"no text", "", 0, 0, false, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Built by hand instead of through Text, because the space at line break has to be set
        // before the text is added.
        auto s = std::make_unique<CTextSprite>(&sprites_, &graph_);
        s->SetCharSpriteProperty(Style());
        s->SetCharSpace(c.charSpace);
        s->SetLineSpace(c.lineSpace);
        s->SetSpaceAtLineBreak(c.spaceAtBreak);
        s->AddText(c.text);
        int width = 0, height = 0;
        s->GetTextExtent(width, height);
        // For "A\n\nB" with line spacing 4 the extent is 16 + 4 + 0 + 4 + 16 = 40, while GetHeight
        // gives 3 * 16 + 2 * 4 = 56.
        EXPECT_EQ(std::pair(width, height), std::pair(c.extentWidth, c.extentHeight)) << c.what;
        EXPECT_EQ(std::pair(s->GetWidth(), s->GetHeight()), std::pair(c.extentWidth, c.height)) << c.what;
        s->Update(At(100, 50));
        // The drawn rectangle takes the extent's height. For "A\n\nB" placed at 50 it is therefore
        // 40 high, although B itself stands at y 90.
        EXPECT_EQ(s->GetDrawnRect(), CRect(100, 50, c.extentWidth, c.extentHeight)) << c.what;
        const std::vector<chipmunk::CSprite*> chars = Chars(*s);
        // Without text there is no last character to look at, so the row ends with the measures.
        if (chars.empty())
            continue;
        EXPECT_EQ(std::pair(chars.back()->x, chars.back()->y), std::pair(c.lastX, c.lastY)) << c.what;
    }
}

// A window scrolls the text: what lies at its top left corner is drawn at the part's position, so
// the second row moves up by one row's height.
TEST_F(TextOnEngine, AClipWindowOverTheSecondRowShowsItAtThePartsPosition)
{
    auto s = Text("AB\nCD");
    s->SetClipRect(0, kHigh, 100, kHigh);
    s->Update(At(100, 50));
    const std::vector<chipmunk::CSprite*> chars = Chars(*s);
    ASSERT_EQ(chars.size(), 4u);
    EXPECT_EQ(std::vector<int>({chars[0]->show, chars[1]->show, chars[2]->show, chars[3]->show}),
              std::vector<int>({0, 0, 1, 1}));
    EXPECT_EQ(std::pair(chars[2]->x, chars[2]->y), std::pair(100.0f, 50.0f));
    EXPECT_EQ(std::pair(chars[3]->x, chars[3]->y), std::pair(100.0f + kHalf, 50.0f));
    // The width is what the window really shows, two characters or 16, and not the window's own
    // 100.
    EXPECT_EQ(std::pair(s->GetWidth(), s->GetHeight()), std::pair(2 * kHalf, kHigh));
    EXPECT_EQ(s->GetDrawnRect(), CRect(100, 50, 2 * kHalf, kHigh));
    // The origin takes the window's size: bottom-right lies at the position.
    EXPECT_EQ(s->GetLeft(At(100, 50, 9)), 100.0f - 2 * kHalf);
    EXPECT_EQ(s->GetTop(At(100, 50, 9)), 50.0f - kHigh);
}

TEST_F(TextOnEngine, HighlightsSpreadOverTheSegmentsBehindTheirCharacters)
{
    auto s = Text("AB\nCD");
    // Positions count drawn characters and skip the line feed: A is 0, B is 1, C is 2 and D is 3.
    s->AddHighlight(1, 2, 10, 20, 30); // B and C
    s->Update(At(0, 0));
    s->SetZ(10);
    const auto& lines = s->GetLines();
    // Segment 1 is the line feed, so the second row's highlight is found on segment 2.
    ASSERT_EQ(lines.size(), 3u);
    const chipmunk::CSprite* first = lines[0]->GetHighlightSprite().GetSprite();
    const chipmunk::CSprite* second = lines[2]->GetHighlightSprite().GetSprite();
    ASSERT_TRUE(first && second);
    const std::array<int, 4> clear{255, 255, 255, 0}, filled{30, 20, 10, 255};
    EXPECT_EQ(Pixel(first->GetSurface(), kHalf - 1, 0), clear);
    // B begins at pixel 8 of the first row, and C ends before pixel 8 of the second. One range is
    // thus split into the right half of one picture and the left half of the other.
    EXPECT_EQ(Pixel(first->GetSurface(), kHalf, 0), filled);
    EXPECT_EQ(Pixel(second->GetSurface(), kHalf - 1, 0), filled);
    EXPECT_EQ(Pixel(second->GetSurface(), kHalf, 0), clear);
    EXPECT_EQ(std::pair(first->z, second->z), std::pair(10, 10));
    // The text puts its highlights at the given draw order and its characters one above, so that
    // the fill does not cover them.
    for (const chipmunk::CSprite* ch : Chars(*s))
        EXPECT_EQ(ch->z, 11);
}

// The holder pushes a part's look in one pass: every engine sprite (the
// characters, the highlight behind them, a character the window leaves out)
// must end as the setters called one by one leave it, colours clamped.
TEST_F(TextOnEngine, TheLookPushedTogetherWritesWhatTheSettersWriteOneByOne)
{
    CSpriteLook look;
    look.alpha = 128;
    look.drawType = 2;
    look.addColor = {300, -5, 7};
    look.multiplyColor = {10, 20, 400};
    look.textureOption = 3;
    look.textureFlag = true;
    // Both texts are built in the same way, with a window, a highlight, a draw order and a
    // clipper, so a difference at the end can only come from how the look was pushed.
    const auto make = [&] {
        auto s = Text("AB\nCD");
        s->AddHighlight(1, 2, 10, 20, 30);
        // The window covers the second row and is 12 wide: C shows whole, D is cut in half, and A
        // and B are left out. This way hidden, cut and whole characters are all compared.
        s->SetClipRect(0, kHigh, kHalf + kHalf / 2, kHigh);
        s->SetZ(5);
        s->SetAlphaClipper(42);
        return s;
    };
    auto single = make(), together = make();
    single->Update(At(20, 30));
    single->SetAlpha(look.alpha);
    single->SetDrawType(look.drawType);
    single->SetAddColor(look.addColor[0], look.addColor[1], look.addColor[2]);
    single->SetMultiplyColor(look.multiplyColor[0], look.multiplyColor[1], look.multiplyColor[2]);
    single->SetTextureOptions(look.textureOption, look.textureFlag);
    together->Apply(At(20, 30), look);
    EXPECT_EQ(together->GetSettings().alpha, 128);
    EXPECT_EQ(together->GetSettings().addColor, (std::array<int, 4>{255, 0, 7, 0}));
    // Takes a highlight entry for every segment, null where there is none, so that the two lists
    // line up index by index.
    const auto sprites = [](const CTextSprite& s) {
        std::vector<const chipmunk::CSprite*> out;
        for (const auto& line : s.GetLines()) {
            for (int i = 0; i < line->GetCharSpriteCount(); ++i)
                out.push_back(line->GetCharSprite(i).GetSprite());
            out.push_back(line->GetHighlightSprite().GetSprite());
        }
        return out;
    };
    const auto a = sprites(*single), b = sprites(*together);
    ASSERT_EQ(a.size(), b.size());
    int hidden = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        // A segment without a highlight must lack it in both texts; only then may the entry be
        // skipped.
        ASSERT_EQ(a[i] == nullptr, b[i] == nullptr);
        if (!a[i])
            continue;
        const chipmunk::CSprite &x = *a[i], &y = *b[i];
        hidden += y.show == 0;
        EXPECT_EQ(std::tuple(x.z, x.show, x.alpha, x.drawType, x.alphaClipper, x.textureOption1, x.textureOption2),
                  std::tuple(y.z, y.show, y.alpha, y.drawType, y.alphaClipper, y.textureOption1, y.textureOption2));
        EXPECT_TRUE(std::equal(x.addColor, x.addColor + 4, y.addColor));
        EXPECT_TRUE(std::equal(x.multiplyColor, x.multiplyColor + 4, y.multiplyColor));
        // The clip and the position show that the single pass also placed the text and cut it at
        // the window, as Update does.
        EXPECT_EQ(std::tuple(x.x, x.y, x.clipRect.width), std::tuple(y.x, y.y, y.clipRect.width));
        // Equal values could also mean that neither way wrote anything. This proves that the look
        // did reach the engine sprites, hidden ones included.
        EXPECT_EQ(y.alpha, 128);
    }
    EXPECT_GT(hidden, 0); // the window left characters out
}

// With the alpha test a point has to fall on ink; without it, being inside the drawn rectangle is
// enough. The same point (107, 50) therefore misses in one mode and hits in the other.
TEST_F(TextOnEngine, AnAlphaHitTestAsksTheCharactersPicturesAndAPlainOneTheDrawnRectangle)
{
    auto s = Text("AB");
    const struct {
        // The text covers x 100 to 115 and y 50 to 65. The right edge is outside, so x 116 misses.
        int x, y;
        bool alpha, hit;
    } cases[] = {
        {101, 50 + kHigh - 1, true, true},   // ink: the lower-left quarter of A
        {100 + kHalf - 1, 50, true, false},  // A's upper right: no ink
        {100 + kHalf - 1, 50, false, true},  // still inside the drawn rectangle
        {100 + 2 * kHalf, 50, false, false}, // past the text
    };
    for (const auto& c : cases)
        EXPECT_EQ(s->HitTest(c.x, c.y, At(100, 50), c.alpha), c.hit) << c.x << ", " << c.y << ", " << c.alpha;
}

// A whole load drops every engine sprite at once and may hand the numbers
// out again: a text sprite that forgets its own then never deletes them.
TEST_F(TextOnEngine, ForgottenCharactersLeaveTheirNumbersToNewSprites)
{
    auto s = Text("A");
    const int number = s->GetLines()[0]->GetCharSprite(0).GetNumber();
    // Clears the engine behind the text's back: the text sprite still holds a number that no
    // longer belongs to it.
    sprites_.ClearSprites();
    CLLSprite other(&sprites_);
    ASSERT_TRUE(other.CreateFilledSurface(4, 4, 1, 2, 3, 255));
    // The rest only means something if the number really was handed out again, so the test ends
    // here when it was not.
    ASSERT_EQ(other.GetNumber(), number);
    // Has to come before the text is destroyed. Otherwise its destructor would delete by the old
    // number and take away the new sprite that now has it.
    s->ForgetEngineSprites();
    s.reset();
    // The new sprite is still in the engine after the text has gone, so the text deleted nothing.
    EXPECT_NE(engine_.Sprite(number), nullptr);
}

} // namespace
} // namespace partsengine
