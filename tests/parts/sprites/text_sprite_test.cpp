// The text sprite: its pieces, segments, rows, clip window, highlights and
// record; laid out on the real sprite engine in the fixed-width test font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/sprites/text_line_sprite.h"
#include "parts/sprites/text_sprite.h"

namespace partsengine {
namespace {

std::vector<std::string> Segments(const CTextSprite& s)
{
    std::vector<std::string> texts;
    for (const auto& line : s.GetLines())
        texts.push_back(line->GetText());
    return texts;
}

std::vector<std::string> Pieces(const CTextSprite& s)
{
    std::vector<std::string> texts;
    for (const CDecoratedText& t : s.GetDecoratedTexts())
        texts.push_back(t.text);
    return texts;
}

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
        s.SetSpaceAtLineBreak(c.spaceAtBreak);
        s.AddText(c.text);
        EXPECT_EQ(Segments(s), c.segments) << c.what;
        EXPECT_EQ(s.IsCreated(), !c.segments.empty()) << c.what;
        EXPECT_EQ(Pieces(s), std::vector<std::string>{c.text}) << c.what;
    }
}

TEST(TextSprite, SpaceAtLineBreakOnlyTakesEffectForTextAddedAfterIt)
{
    CTextSprite s;
    s.AddText("A\n");
    s.dirty = false;
    s.SetSpaceAtLineBreak(true);
    EXPECT_TRUE(s.dirty);
    s.AddText("B\n");
    EXPECT_EQ(Segments(s), (std::vector<std::string>{"A", "\n", "B ", "\n"}));
}

// The first line leaves the pieces and the whole text alike, so laying the
// text out again (a style change) does not bring it back.
TEST(TextSprite, DeleteFirstLineTakesTheLineFromThePiecesAndTheWholeText)
{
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
        s.SetFontSize(24);
        EXPECT_EQ(s.GetText(), whole) << c.what;
        EXPECT_EQ(Pieces(s), std::vector<std::string>{whole}) << c.what;
    }
}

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
    const CTextLineSprite* first = s.GetLines()[0].get();
    s.dirty = false;
    s.SetFontSize(16);
    EXPECT_FALSE(s.dirty);
    EXPECT_EQ(s.GetLines()[0].get(), first);
    s.SetFontSize(24);
    EXPECT_TRUE(s.dirty);
    EXPECT_EQ(Pieces(s), std::vector<std::string>{"AB\nC"});
    for (const auto& line : s.GetLines()) {
        EXPECT_EQ(line->GetStyle().size, 24);
        EXPECT_EQ(line->GetCharSpace(), 2);
    }
}

// A hand-made record: two pieces in styles of their own, a clip rectangle and two ranges.
fileimage::CFileImageMaker Record(const CCharSpriteProperty& own, const std::vector<CCharSpriteProperty>& pieceStyles)
{
    auto style = [](fileimage::CFileImageMaker& image, const CCharSpriteProperty& s) {
        image.WriteInt(s.fontType).WriteInt(s.size);
        image.WriteInt(s.textColor[2]).WriteInt(s.textColor[1]).WriteInt(s.textColor[0]);
        image.WriteFloat(s.charWidth).WriteFloat(s.edgeWidth);
        image.WriteInt(s.edgeColor[2]).WriteInt(s.edgeColor[1]).WriteInt(s.edgeColor[0]);
    };
    fileimage::CFileImageMaker image;
    style(image, own);
    image.WriteInt(2).WriteInt(3).WriteU8(1);
    image.WriteInt(int(pieceStyles.size()));
    for (std::size_t i = 0; i < pieceStyles.size(); ++i) {
        style(image, pieceStyles[i]);
        image.WriteInt(7).WriteInt(8);
        image.WriteString(i == 0 ? "line\n" : "next");
    }
    image.WriteInt(0).WriteInt(16).WriteInt(100).WriteInt(16);
    image.WriteInt(2);
    image.WriteInt(1).WriteInt(2).WriteInt(255).WriteInt(0).WriteInt(0);
    image.WriteInt(5).WriteInt(1).WriteInt(0).WriteInt(0).WriteInt(255);
    return image;
}

TEST(TextSprite, ALoadReplacesTheTextAndLaysItAllOutInTheRecordsOwnStyle)
{
    const CCharSpriteProperty own(1, 20, 1, 2, 3, 1.5f, 2.5f, 4, 5, 6);
    const CCharSpriteProperty other(0, 24, 9, 9, 9, 0, 0, 0, 0, 0);
    const fileimage::CFileImageMaker image = Record(own, {other, CCharSpriteProperty()});
    CTextSprite s;
    s.AddText("old");
    fileimage::CFileImageAnalyser reader(image.GetBuffer().data(), image.GetSize());
    ASSERT_TRUE(s.Load(reader));
    EXPECT_EQ(reader.GetPosition(), image.GetSize());
    EXPECT_EQ(s.GetText(), "line\nnext");
    EXPECT_TRUE(s.GetStyle() == own);
    for (const CDecoratedText& t : s.GetDecoratedTexts())
        EXPECT_TRUE(t.decoration.style == own);
    for (const auto& line : s.GetLines())
        EXPECT_TRUE(line->GetStyle() == own);
    EXPECT_EQ(std::pair(s.GetCharSpace(), s.GetLineSpace()), std::pair(2, 3));
    EXPECT_TRUE(s.IsSpaceAtLineBreak());
    EXPECT_EQ(s.GetClipRect(), CRect(0, 16, 100, 16));
    ASSERT_EQ(s.GetHighlights().size(), 2u);
    const CTextHighlightModel& h = s.GetHighlights()[1];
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
    EXPECT_EQ(back.GetHighlights()[0].last, 2);

    // Cut inside the first piece's style (after the flag): the flag is applied, the text is not.
    const std::size_t afterFlag = 10 * 4 + 2 * 4 + 1;
    fileimage::CFileImageAnalyser cut(image.GetBuffer().data(), afterFlag + 4 + 8);
    CTextSprite partial;
    EXPECT_FALSE(partial.Load(cut));
    EXPECT_TRUE(partial.IsSpaceAtLineBreak());
    EXPECT_EQ(partial.GetText(), "");
    for (std::size_t size : {std::size_t(0), afterFlag - 1, image.GetSize() - 1}) {
        fileimage::CFileImageAnalyser shorter(image.GetBuffer().data(), size);
        EXPECT_FALSE(CTextSprite().Load(shorter)) << size;
    }

    // No text: no piece.
    fileimage::CFileImageMaker empty;
    CTextSprite().Save(empty);
    CTextSprite none;
    fileimage::CFileImageAnalyser emptyReader(empty.GetBuffer().data(), empty.GetSize());
    ASSERT_TRUE(none.Load(emptyReader));
    EXPECT_TRUE(none.GetDecoratedTexts().empty());
}

} // namespace
} // namespace partsengine
