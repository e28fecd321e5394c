/*
 * Checks text pictures, dash pictures and the picture cache against results worked out apart from
 * the code under test: glyphs drawn directly with FreeType, coverage tables written by hand, and
 * widths and byte counts. The fixture supplies a surface factory, a Graph and a small font pack in
 * a temporary folder, and the tests compare the alpha and colour bytes of what comes back.
 * Coverage is counted at four times the size, so a pixel's alpha is the number of set samples out
 * of 16, times 255, shifted right by 4. A test releases the surfaces it obtains before TearDown
 * releases the factory component.
 */
#include "render/sprites/text_sprite.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/font/font_face.h"
#include "platform/text/sjis.h"
#include "render/graph.h"
#include "render/surface_factory.h"
#include "tests/support/test_support.h"
#include "tools/fnapack/fna_writer.h"

namespace {

using chipmunk::CTextSpriteProperty;
using Table = std::vector<std::vector<int>>;

// The defaulted comparison lets EXPECT_EQ compare whole colours instead of three separate
// channels.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// The surface factory and Graph as the sprite engine hands them over, and a pack written by our writer.
class TextSpriteTest : public ::testing::Test {
protected:
    // The component has to be created before GetSurfaceFactoryComponent is called, and both
    // creaters need the factory and the Graph before they can draw. Only the text creater gets a
    // pack path, since the dash tests use system font types.
    void SetUp() override
    {
        kSurfaceFactoryComponent.create(ComponentContext{});
        factory_ = GetSurfaceFactoryComponent();
        creater_.SetSurfaceFactory(factory_);
        creater_.SetGraph(&graph_);
        dash_.SetSurfaceFactory(factory_);
        dash_.SetGraph(&graph_);
        folder_.Write("gameFont.fnl", fnapack::WriteFontPack(TestPack()));
        creater_.SetFontPackPath(folder_.Join("gameFont.fnl"));
    }
    // The creaters are reset first, while the factory they were given still exists; the component
    // goes last.
    void TearDown() override
    {
        creater_.Reset();
        dash_.Reset();
        kSurfaceFactoryComponent.release();
    }

    // Pack fonts are numbered from 256 (font type 512), so fonts 0 to 255 stay empty.
    static fnapack::Pack TestPack()
    {
        fnapack::Pack pack;
        // Index 256 is the last one, so font type 512 finds a font while 513 and 600 run past the
        // end of the pack, which the tests for missing fonts depend on.
        pack.fonts.resize(257);
        std::vector<unsigned char> full(16, 1);
        // An upright L drawn top row first on an 8 x 8 grid: a stem two samples wide, a foot two
        // samples high and one lone sample at (5, 2). The lone sample makes the shape asymmetric
        // in both directions, so a flipped or mirrored glyph gives a different table.
        std::vector<unsigned char> ell(64, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ell[std::size_t(y * 8 + x)] = x < 2 || y >= 6 || (x == 5 && y == 2);
        std::vector<unsigned char> narrow(6 * 4, 1);
        // Glyph dimensions are in samples, four to a pixel, so the height 4 here serves text size
        // 1 and the height 8 below serves size 2. 'N' is 6 samples wide, which is not a whole
        // number of pixels, and so tests the rounding up to 2 pixels.
        pack.fonts[256].sizes.push_back({4, -1, {{'A', 4, full}, {'N', 6, narrow}}});
        pack.fonts[256].sizes.push_back({8, -1, {{'L', 8, ell}, {'F', 8, std::vector<unsigned char>(64, 1)}}});
        return pack;
    }

    // Collects the alpha bytes as rows from the top, indexed [y][x], so that a whole picture can
    // be compared with a literal table in one expectation.
    static Table Alpha(ISurface* s)
    {
        Table t(std::size_t(s->GetHeight()), std::vector<int>(std::size_t(s->GetWidth())));
        for (int y = 0; y < s->GetHeight(); ++y)
            for (int x = 0; x < s->GetWidth(); ++x)
                t[std::size_t(y)][std::size_t(x)] = s->GetPixelAddress(x, y)[3];
        return t;
    }
    // The bytes of a pixel lie in the order blue, green, red, alpha, hence the reversed indexes.
    static Rgb Colour(ISurface* s, int x, int y)
    {
        const unsigned char* p = s->GetPixelAddress(x, y);
        return {p[2], p[1], p[0]};
    }
    // Sets only the font type, size and widths; the colours keep their defaults, which the tests
    // expect to give white text.
    static CTextSpriteProperty Style(int fontType, int size, float bold = 0, float edge = 0)
    {
        CTextSpriteProperty p;
        p.fontType = fontType;
        p.size = size;
        p.boldWidth = bold;
        p.edgeWidth = edge;
        return p;
    }

    graph::CGraph graph_;
    ISurfaceFactory* factory_ = nullptr;
    chipmunk::CTextSpriteCreater creater_;
    chipmunk::CDashTextSpriteCreater dash_;
    testsupport::TempFolder folder_;
};

// What FreeType itself draws for one character at 4x the size, reduced as the text sprites reduce.
struct FreeTypeGlyph {
    Table alpha;
    int advance = 0; // pixels at 4x
    // Turns false as soon as one set sample falls outside the cell. Such samples are left out of
    // the mask, so a clipped glyph would otherwise be noticed only as a puzzling difference in
    // alpha.
    bool inCell = true;
};

// Builds the expected picture for one character. If the face cannot be opened or sized, the result
// keeps advance 0 and an empty table, which fails the caller's comparisons rather than passing
// unnoticed. The character must take one or three bytes in UTF-8, because no other length is
// decoded.
FreeTypeGlyph RenderWithFreeType(const char* faceUtf8, const char* charUtf8, int size, int cellWidth)
{
    const std::string face = platform::text::Sjis(faceUtf8);
    const int em = 4 * size;
    // Opened only for its ascent, which places the baseline; the glyph bitmap itself comes from
    // FreeType below.
    auto platformFace = platform::font::CFontFace::Open(face, em);
    const platform::font::FaceFile file = platform::font::FindFaceFile(face);
    FreeTypeGlyph out;
    FT_Library library = nullptr;
    FT_Face ft = nullptr;
    if (!platformFace || FT_Init_FreeType(&library) != 0)
        return out;
    if (FT_New_Face(library, file.path.c_str(), file.index, &ft) == 0 && FT_Set_Pixel_Sizes(ft, 0, FT_UInt(em)) == 0) {
        char32_t code = 0;
        const std::string utf8 = charUtf8;
        code = utf8.size() == 1 ? char32_t(utf8[0])
                                : char32_t(((utf8[0] & 0x0F) << 12) | ((utf8[1] & 0x3F) << 6) | (utf8[2] & 0x3F));
        // The mono target gives one bit per sample without grey levels, so all partial coverage in
        // the result comes from the 4 x 4 reduction.
        FT_Load_Char(ft, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
        const FT_Bitmap& bitmap = ft->glyph->bitmap;
        // FreeType gives the advance in 1/64 pixel; adding 32 before the shift rounds it to the
        // nearest whole pixel.
        out.advance = int((ft->glyph->advance.x + 32) >> 6);
        std::vector<int> mask(std::size_t(4 * cellWidth * em), 0);
        // bitmap_top counts upwards from the baseline and mask rows count downwards from the top
        // of the cell, so the subtraction converts one into the other.
        const int top = platformFace->Ascent() - ft->glyph->bitmap_top;
        for (unsigned r = 0; r < bitmap.rows; ++r) {
            for (unsigned c = 0; c < bitmap.width; ++c) {
                // Mono bitmaps hold eight samples to a byte with the leftmost in the highest bit,
                // and pitch is the number of bytes from one row to the next.
                if (!((bitmap.buffer[r * unsigned(bitmap.pitch) + c / 8] >> (7 - c % 8)) & 1))
                    continue;
                const int x = ft->glyph->bitmap_left + int(c);
                const int y = top + int(r);
                if (x < 0 || y < 0 || x >= 4 * cellWidth || y >= em)
                    out.inCell = false;
                else
                    mask[std::size_t(y * 4 * cellWidth + x)] = 255;
            }
        }
        out.alpha.assign(std::size_t(size), std::vector<int>(std::size_t(cellWidth)));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < cellWidth; ++x) {
                // k walks the 4 x 4 block under one pixel, k / 4 giving the row and k % 4 the
                // column. With 8 samples set the sum is 2040 and the alpha 127; with all 16 it is
                // 255.
                int sum = 0;
                for (int k = 0; k < 16; ++k)
                    sum += mask[std::size_t((4 * y + k / 4) * 4 * cellWidth + 4 * x + k % 4)];
                out.alpha[std::size_t(y)][std::size_t(x)] = sum >> 4;
            }
        FT_Done_Face(ft);
    }
    FT_Done_FreeType(library);
    return out;
}

// Compares whole alpha tables, so a shift by a single sample or another rounding of the coverage
// shows up. Font type 7 is expected to draw with the same face as type 0.
TEST_F(TextSpriteTest, SystemFacesDrawWhatFreeTypeDraws)
{
    struct Case {
        int fontType;
        const char* face;
        const char* text;
        int size;
        int cellWidth;
    };
    for (const Case c : {Case{0, "ＭＳ ゴシック", "A", 16, 8}, Case{0, "ＭＳ ゴシック", "あ", 16, 16},
                         Case{1, "ＭＳ 明朝", "永", 20, 20}, Case{7, "ＭＳ ゴシック", "g", 12, 6}}) {
        SCOPED_TRACE(c.text);
        const FreeTypeGlyph expected = RenderWithFreeType(c.face, c.text, c.size, c.cellWidth);
        // The cell is as wide as the face advances (fixed pitch) and holds the whole glyph.
        EXPECT_EQ(expected.advance, 4 * c.cellWidth);
        EXPECT_TRUE(expected.inCell);

        CTextSpriteProperty style = Style(c.fontType, c.size);
        style.textColor[0] = 10;
        style.textColor[1] = 20;
        style.textColor[2] = 30;
        ISurface* s = creater_.Create(platform::text::Sjis(c.text), style);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetWidth(), c.cellWidth);
        EXPECT_EQ(s->GetHeight(), c.size);
        EXPECT_EQ(Alpha(s), expected.alpha);
        // The text colour is expected in the corner pixel whatever the glyph's coverage there,
        // since colour and alpha are separate.
        EXPECT_EQ(Colour(s, 0, 0), (Rgb{10, 20, 30}));
        int inked = 0;
        for (const auto& row : expected.alpha)
            for (int a : row)
                inked += a > 0;
        EXPECT_GT(inked, c.size); // a real glyph, not a blank cell
        s->Release();
    }
}

TEST_F(TextSpriteTest, MeasuredWidths)
{
    struct Case {
        CTextSpriteProperty style;
        const char* text;
        bool found;
        int width;
    };
    // A system cell is the size wide for a two-byte character and half of it, rounded up, for a
    // one-byte one: size 15 gives 8. The larger of bold and edge, held to the size and rounded up,
    // is added on both sides: an edge of 2.5 counts as 3, so 8 + 6 = 14. Negative and NaN widths
    // count as 0.
    const Case cases[] = {
        {Style(0, 15), "A", true, 8},
        {Style(0, 16), "あ", true, 16},
        {Style(0, 16), "", true, 0},
        {Style(511, 16), "A", true, 8},
        {Style(0, 16, 0.5f), "A", true, 10},
        {Style(0, 16, 1.0f, 2.5f), "A", true, 14},
        {Style(0, 16, 30.0f), "A", true, 40},
        {Style(0, 16, -2.0f, std::numeric_limits<float>::quiet_NaN()), "A", true, 8},
        {Style(512, 1), "A", true, 1},
        {Style(512, 1), "N", true, 2},
        {Style(512, 1, 1.0f), "N", true, 4},
        {Style(512, 16), "A", false, 8}, // no such size: the system cell
        {Style(513, 1), "A", false, 1},  // no such font
        {Style(512, 1), "AB", false, 1}, // longer texts find no glyph
        {Style(0, 0), "A", true, 0},     // size 0 measures: an empty cell, margins held to the size
        {Style(0, 0, 2.0f, 3.0f), "あ", true, 0},
        {Style(512, 0), "A", false, 0},
        {Style(0, -4), "A", false, 0},
        {Style(0, chipmunk::kMaxTextSize + 1), "A", false, 0},
        {Style(0, INT_MAX), "A", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " size " + std::to_string(c.style.size));
        // Starting from -1 shows that the width is written even when the call returns false.
        int width = -1;
        EXPECT_EQ(creater_.MeasureText(c.style, platform::text::Sjis(c.text), width), c.found);
        EXPECT_EQ(width, c.width);
    }
}

TEST_F(TextSpriteTest, BoldAndEdgePixelTables)
{
    struct Case {
        const char* name;
        const char* text;
        CTextSpriteProperty style;
        Table alpha;
    };
    // Bold grows the shape by a disc whose radius is the width times four samples. For 0.5 the
    // radius is 2: a side pixel gets two sample columns, 8 of 16, so 127, and a corner pixel only
    // the sample at offset (1, 1), so 15. The margin rounds up to a whole pixel, which turns 1 x 1
    // into 3 x 3.
    const Case cases[] = {
        {"full cell", "A", Style(512, 1), {{255}}},
        {"bold 0.5 on a full cell", "A", Style(512, 1, 0.5f), {{15, 127, 15}, {127, 255, 127}, {15, 127, 15}}},
        {"glyph rows stored bottom first", "L", Style(512, 2), {{127, 15}, {191, 127}}},
        {"bold 0.75 on an L",
         "L",
         Style(512, 2, 0.75f),
         {{63, 159, 15, 0}, {191, 255, 255, 15}, {191, 255, 255, 159}, {63, 191, 191, 63}}},
        {"columns right of the glyph width stay clear", "N", Style(512, 1), {{255, 127}}},
        {"bold wider than the edge: edge unused",
         "A",
         Style(512, 1, 0.5f, 0.25f),
         {{15, 127, 15}, {127, 255, 127}, {15, 127, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ISurface* s = creater_.Create(c.text, c.style);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Alpha(s), c.alpha);
        EXPECT_EQ(Colour(s, 0, 0), (Rgb{255, 255, 255}));
        s->Release();
    }
}

TEST_F(TextSpriteTest, AnEdgeWiderThanTheBoldFramesTheTextColour)
{
    // The glyph is a full 2 x 2 pixel square. The edge of 2 makes the picture 6 x 6, and the bold
    // shape of 4 x 4 sits inside it, offset by the difference of the two margins.
    CTextSpriteProperty style = Style(512, 2, 1.0f, 2.0f);
    const std::uint8_t text[4] = {255, 0, 0, 255};
    const std::uint8_t edge[4] = {0, 0, 255, 255};
    std::copy(text, text + 4, style.textColor);
    std::copy(edge, edge + 4, style.edgeColor);
    ISurface* s = creater_.Create("F", style);
    ASSERT_NE(s, nullptr);
    // The alpha follows the edge shape alone, a disc of radius 8 samples. In a corner pixel the
    // offsets run from 5 to 8, and only (5, 5), (5, 6) and (6, 5) lie within the radius: 3
    // samples, so 47.
    EXPECT_EQ(Alpha(s),
              (Table{{47, 175, 255, 255, 175, 47},
                     {175, 255, 255, 255, 255, 175},
                     {255, 255, 255, 255, 255, 255},
                     {255, 255, 255, 255, 255, 255},
                     {175, 255, 255, 255, 255, 175},
                     {47, 175, 255, 255, 175, 47}}));
    // The bold shape, blended in at (1, 1): opaque in its middle, half over the edge colour at its corners.
    const Rgb e{0, 0, 255}, t{255, 0, 0}, m{127, 0, 128};
    // At its corners the bold shape covers 8 of 16 samples, alpha 127, so red comes to 127 and the
    // blue beneath keeps 128.
    const Rgb expected[6][6] = {{e, e, e, e, e, e}, {e, m, t, t, m, e}, {e, t, t, t, t, e},
                                {e, t, t, t, t, e}, {e, m, t, t, m, e}, {e, e, e, e, e, e}};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Colour(s, x, y), expected[y][x]) << x << "," << y;

    // The size limits the edge as it limits the bold: on size 1 an edge of 2 is 1, no wider than the bold.
    s->Release();
    // With both widths at 1 the edge is unused, so the picture is 1 + 2 pixels wide and shows the
    // text colour out to its corner.
    s = creater_.Create("A", Style(512, 1, 1.0f, 2.0f));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetWidth(), 3);
    EXPECT_EQ(Colour(s, 0, 0), (Rgb{255, 255, 255}));
    s->Release();
}

TEST_F(TextSpriteTest, EmptyCellsMissingGlyphsAndLimits)
{
    // An empty text in a system face: a blank 2M x 2M picture, none without margins.
    ISurface* s = creater_.Create("", Style(0, 16, 1.0f));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetWidth(), 2);
    EXPECT_EQ(Alpha(s), (Table{{0, 0}, {0, 0}}));
    s->Release();
    s = creater_.Create("", Style(0, 16, 0.0f, 3.0f));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetWidth(), 6);
    s->Release();
    EXPECT_EQ(creater_.Create("", Style(0, 16)), nullptr);

    // A pack font without the glyph: a blank cell of the system face's size; an empty text fails.
    for (const auto& [text, width] : {std::pair{"Z", 2}, std::pair{"\x82\xa0", 4}}) {
        // The second text is one two-byte Shift-JIS character, so its blank cell is the full size
        // wide, while "Z" gets half.
        s = creater_.Create(text, Style(512, 4));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetWidth(), width);
        EXPECT_EQ(s->GetHeight(), 4);
        EXPECT_EQ(Alpha(s), Table(4, std::vector<int>(std::size_t(width), 0)));
        s->Release();
    }
    EXPECT_EQ(creater_.Create("", Style(512, 4)), nullptr);
    // The largest int as font type must end in the same blank cell as any font the pack lacks.
    s = creater_.Create("A", Style(INT_MAX, 4));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetWidth(), 2);
    s->Release();

    // Bold limited to the size: 30 on size 16 adds 16 on each side.
    s = creater_.Create("A", Style(0, 16, 30.0f));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetWidth(), 8 + 32);
    EXPECT_EQ(s->GetHeight(), 16 + 32);
    s->Release();
    // Huge and infinite widths are cut to the size, 4, before they become a margin, giving 2 + 4 +
    // 4.
    s = creater_.Create("A", Style(0, 4, 1e30f, std::numeric_limits<float>::infinity()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetWidth(), 2 + 8);
    s->Release();

    // Sizes from callers outside 1 to the limit fail.
    for (int size : {0, -1, chipmunk::kMaxTextSize + 1, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(creater_.Create("A", Style(0, size)), nullptr);
        EXPECT_EQ(creater_.Create("A", Style(512, size)), nullptr);
    }
    // The limit itself is still accepted, here with a full-width cell, the widest that a single
    // character takes without margins.
    s = creater_.Create("\x82\xa0", Style(0, chipmunk::kMaxTextSize));
    ASSERT_NE(s, nullptr);
    s->Release();

    // Without the factory and Graph nothing is made.
    creater_.Reset();
    EXPECT_EQ(creater_.Create("A", Style(0, 16)), nullptr);
}

// Whatever the pack lacks for a character, its picture is exactly as wide as
// it measures, so that text laid out by measurement meets what is drawn.
TEST_F(TextSpriteTest, ACharacterIsDrawnAsWideAsItMeasures)
{
    // A second pack whose 'N' (size 1) keeps its slot and width, its bitmap's
    // offset pointing at the index, which does not inflate. Fonts 0 to 255
    // have no sizes, so font 256's slots start at 16 + 4 + 256 x 4 + 16.
    std::vector<unsigned char> damaged = fnapack::WriteFontPack(TestPack());
    // Slots take 10 bytes each and begin with the space character, so 'N', code 78, is slot 46.
    // The assertion on its width of 6 stops the test if the layout of the pack changes, before the
    // wrong bytes are overwritten.
    const std::size_t slotN = 1060 + 46 * 10;
    ASSERT_EQ(damaged[slotN], 6);
    // Bytes 2 to 5 of the slot hold the offset, lowest byte first; the width in front of them
    // stays untouched.
    damaged[slotN + 2] = 16;
    damaged[slotN + 3] = damaged[slotN + 4] = damaged[slotN + 5] = 0;
    folder_.Write("damaged.fnl", damaged);
    chipmunk::CTextSpriteCreater damagedCreater;
    damagedCreater.SetSurfaceFactory(factory_);
    damagedCreater.SetGraph(&graph_);
    damagedCreater.SetFontPackPath(folder_.Join("damaged.fnl"));

    struct Case {
        const char* name;
        chipmunk::CTextSpriteCreater& creater;
        const char* text;
        CTextSpriteProperty style;
        bool blank;
    };
    const Case cases[] = {
        {"a glyph", creater_, "N", Style(512, 1), false},
        {"an unused slot among the glyphs", creater_, "B", Style(512, 2), true},
        {"a slot past the last glyph", creater_, "Z", Style(512, 2), true},
        {"a two-byte character past the last glyph", creater_, "\x82\xa0", Style(512, 2, 1.0f), true},
        {"a size the font lacks", creater_, "A", Style(512, 3), true},
        {"a font the pack lacks", creater_, "A", Style(600, 3), true},
        {"a glyph whose bitmap does not read", damagedCreater, "N", Style(512, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int measured = -1;
        // The return value is ignored because most of these cases find no glyph; what matters is
        // that the width reported then is the one drawn.
        c.creater.MeasureText(c.style, c.text, measured);
        ISurface* s = c.creater.Create(c.text, c.style);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetWidth(), measured);
        if (c.blank)
            EXPECT_EQ(Alpha(s), Table(std::size_t(s->GetHeight()), std::vector<int>(std::size_t(s->GetWidth()), 0)));
        s->Release();
    }
    // This creater is local, so TearDown does not reset it.
    damagedCreater.Reset();
}

// A failed opening must not be remembered. The first call falls back to the system cell, 1 wide;
// once the file exists, the same creater finds 'N' and reports 2.
TEST_F(TextSpriteTest, APackMissingAtFirstIsOpenedOnALaterUse)
{
    creater_.SetFontPackPath(folder_.Join("later.fnl"));
    int width = 0;
    EXPECT_FALSE(creater_.MeasureText(Style(512, 1), "N", width));
    EXPECT_EQ(width, 1);
    folder_.Write("later.fnl", fnapack::WriteFontPack(TestPack()));
    EXPECT_TRUE(creater_.MeasureText(Style(512, 1), "N", width));
    EXPECT_EQ(width, 2);
}

TEST_F(TextSpriteTest, DashPixelTables)
{
    // 40 x 12 without bold: the bar fills mask rows 22 to 25 and columns 3 to 156.
    ISurface* s = dash_.Create(Style(0, 16), 40, 12);
    ASSERT_NE(s, nullptr);
    Table expected(12, std::vector<int>(40, 0));
    for (int y : {5, 6}) {
        // Each of these pixel rows holds two of the bar's four mask rows, 8 samples or 127. The
        // end pixels hold a single bar column, 2 samples or 31.
        expected[std::size_t(y)].assign(40, 127);
        expected[std::size_t(y)][0] = expected[std::size_t(y)][39] = 31;
    }
    EXPECT_EQ(Alpha(s), expected);
    s->Release();

    // The bold is taken out of the requested size instead of being added to it as for text: the
    // picture stays 8 x 6.
    s = dash_.Create(Style(0, 16, 1.0f), 8, 6);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Alpha(s),
              (Table{{0, 0, 0, 0, 0, 0, 0, 0},
                     {0, 47, 63, 63, 63, 63, 47, 0},
                     {127, 255, 255, 255, 255, 255, 255, 127},
                     {79, 239, 255, 255, 255, 255, 239, 79},
                     {0, 0, 0, 0, 0, 0, 0, 0},
                     {0, 0, 0, 0, 0, 0, 0, 0}}));
    s->Release();

    // Dash sizes and widths from callers: too small, too large, or margins that leave nothing.
    struct Case {
        int width, height;
        float bold, edge;
        bool made;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Margins on both sides must leave at least one pixel in each direction: 2 x 2 with bold 1
    // leaves 0 and fails, as does 4 x 4 with an edge of 2. NaN and negative widths count as 0, so
    // those dashes are made.
    for (const Case c :
         {Case{0, 12, 0, 0, false}, Case{40, -1, 0, 0, false}, Case{chipmunk::kMaxDashSide + 1, 12, 0, 0, false},
          Case{40, INT_MAX, 0, 0, false}, Case{2, 12, 1.5f, 0, false}, Case{40, 12, 1e30f, 0, false},
          Case{40, 12, 0, std::numeric_limits<float>::infinity(), false}, Case{40, 12, nan, nan, true},
          Case{40, 12, -3.0f, -1.0f, true}, Case{2, 2, 1.0f, 0, false}, Case{4, 4, 0, 2.0f, false},
          Case{chipmunk::kMaxDashSide, 64, 2.0f, 3.0f, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        s = dash_.Create(Style(0, 16, c.bold, c.edge), c.width, c.height);
        EXPECT_EQ(s != nullptr, c.made);
        if (s) {
            EXPECT_EQ(s->GetWidth(), c.width);
            EXPECT_EQ(s->GetHeight(), c.height);
            s->Release();
        }
    }
}

TEST_F(TextSpriteTest, TheCacheSharesPicturesAndTrimsTheLeastRecentlyUsed)
{
    chipmunk::CTextSpriteManager manager;
    manager.GetCreater().SetSurfaceFactory(factory_);
    manager.GetCreater().SetGraph(&graph_);

    // Same key: the same picture with a reference for each caller. NaN widths key as 0.
    CTextSpriteProperty style = Style(0, 16);
    ISurface* first = manager.GetTextSurface("A", style);
    style.boldWidth = std::numeric_limits<float>::quiet_NaN();
    ISurface* again = manager.GetTextSurface("A", style);
    EXPECT_EQ(first, again);
    EXPECT_EQ(manager.GetCacheCount(), 1u);
    // Width times height times 4 bytes per pixel, 512 bytes here.
    EXPECT_EQ(manager.GetCachedBytes(), 8 * 16 * 4);
    // A failed request returns null and leaves no entry in the cache.
    EXPECT_EQ(manager.GetTextSurface("A", Style(0, 0)), nullptr);
    EXPECT_EQ(manager.GetCacheCount(), 1u);
    first->Release();
    again->Release();
    // Emptied so that the counts and byte totals below start from zero.
    manager.ClearCache();

    // Full-width spaces at size 512 are 1 MiB each; colours make the keys differ.
    const std::string space = "\x81\x40";
    std::vector<ISurface*> held;
    auto get = [&](int n) {
        CTextSpriteProperty p = Style(0, 512);
        p.textColor[0] = std::uint8_t(n);
        ISurface* s = manager.GetTextSurface(space, p);
        // Keeps the reference from each call, repeats included. Evicted pictures thus stay alive,
        // and a picture made again cannot reappear at an old address, which the pointer
        // comparisons below rely on.
        held.push_back(s);
        return s;
    };
    for (int n = 0; n < 15; ++n)
        ASSERT_NE(get(n), nullptr);
    ISurface* zero = held[0];
    EXPECT_EQ(get(0), zero); // picture 0 is now more recent than 1 to 14
    ASSERT_NE(get(15), nullptr);
    EXPECT_EQ(manager.GetCacheCount(), 16u);
    EXPECT_EQ(manager.GetCachedBytes(), 16 << 20);

    // The 17th request trims first: the oldest go until less than 8 MiB remain.
    ISurface* seventeenth = get(16);
    EXPECT_EQ(manager.GetCacheCount(), 8u);
    EXPECT_EQ(manager.GetCachedBytes(), 8 << 20);
    EXPECT_EQ(get(0), zero);
    EXPECT_EQ(get(16), seventeenth);
    // 10 is the oldest survivor and 9 the last one evicted, so this pair fixes the exact point
    // where trimming stops.
    EXPECT_EQ(get(10), held[10]);
    EXPECT_NE(get(9), held[9]); // evicted, made again
    for (ISurface* s : held)
        s->Release();
}

} // namespace
