#include "render/sprites/text_pictures.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// The surface factory and Graph as the sprite engine hands them over, and a pack written by our writer.
class TextSpriteTest : public ::testing::Test {
protected:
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
        pack.fonts.resize(257);
        std::vector<unsigned char> full(16, 1);
        std::vector<unsigned char> ell(64, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ell[std::size_t(y * 8 + x)] = x < 2 || y >= 6 || (x == 5 && y == 2);
        std::vector<unsigned char> narrow(6 * 4, 1);
        pack.fonts[256].sizes.push_back({4, -1, {{'A', 4, full}, {'N', 6, narrow}}});
        pack.fonts[256].sizes.push_back({8, -1, {{'L', 8, ell}, {'F', 8, std::vector<unsigned char>(64, 1)}}});
        return pack;
    }

    static Table Alpha(ISurface* s)
    {
        Table t(std::size_t(s->GetHeight()), std::vector<int>(std::size_t(s->GetWidth())));
        for (int y = 0; y < s->GetHeight(); ++y)
            for (int x = 0; x < s->GetWidth(); ++x)
                t[std::size_t(y)][std::size_t(x)] = s->GetPixelAddress(x, y)[3];
        return t;
    }
    static Rgb Colour(ISurface* s, int x, int y)
    {
        const unsigned char* p = s->GetPixelAddress(x, y);
        return {p[2], p[1], p[0]};
    }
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
    bool inCell = true;
};

FreeTypeGlyph RenderWithFreeType(const char* faceUtf8, const char* charUtf8, int size, int cellWidth)
{
    const std::string face = platform::text::Sjis(faceUtf8);
    const int em = 4 * size;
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
        FT_Load_Char(ft, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
        const FT_Bitmap& bitmap = ft->glyph->bitmap;
        out.advance = int((ft->glyph->advance.x + 32) >> 6);
        std::vector<int> mask(std::size_t(4 * cellWidth * em), 0);
        const int top = platformFace->Ascent() - ft->glyph->bitmap_top;
        for (unsigned r = 0; r < bitmap.rows; ++r) {
            for (unsigned c = 0; c < bitmap.width; ++c) {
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

// The bold and edge dilation as first written: each brush row's run laid
// along each run of inked mask pixels, for every brush row and buffer row.
// Slow (rows x brush rows x runs), but plainly what stamping the brush
// means; the buffer's alpha must be exactly these bytes reduced. (Raw
// pointers: test code is built without optimisation.)
std::vector<unsigned char> StampedDilation(const chipmunk::CMaskView& mask, int width, int height, float radius)
{
    std::vector<unsigned char> result(std::size_t(width) * std::size_t(height), 0);
    if (!(radius > 0.0f))
        return result;
    const int reach = int(std::ceil(radius));
    const int size = 2 * 4 * reach + 1;
    const int centre = (size - 1) / 2;
    const double r4 = 4.0 * double(radius);
    std::vector<int> firstOf(std::size_t(size), size), lastOf(std::size_t(size), -1);
    int* first = firstOf.data();
    int* last = lastOf.data();
    const auto inked = [&](int i, int j) {
        const double di = i - centre;
        const double dj = j - centre;
        return r4 >= std::sqrt(di * di + dj * dj);
    };
    for (int i = 0; i < size; ++i) {
        // The first and last inked columns: a search from each side.
        int j = 0;
        while (j < size && !inked(i, j))
            ++j;
        if (j == size)
            continue;
        first[i] = j;
        j = size - 1;
        while (!inked(i, j))
            --j;
        last[i] = j;
    }
    // Runs of inked pixels by row: row y's are runs[starts[y]] to runs[starts[y + 1] - 1], {first, last}.
    std::vector<int> runList;
    std::vector<std::size_t> startList(std::size_t(mask.height) + 1, 0);
    for (int y = 0; y < mask.height; ++y) {
        const unsigned char* row = mask.bits + std::ptrdiff_t(y) * mask.pitch;
        for (int x = 0; x < mask.width;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            runList.push_back(x);
            while (x < mask.width && row[x] != 0)
                ++x;
            runList.push_back(x - 1);
        }
        startList[std::size_t(y) + 1] = runList.size() / 2;
    }
    const int* runs = runList.data();
    const std::size_t* starts = startList.data();
    std::vector<int> coverList(std::size_t(width) + 1);
    int* cover = coverList.data();
    unsigned char* out = result.data();
    for (int targetY = 0; targetY < height; ++targetY, out += width) {
        std::memset(cover, 0, (std::size_t(width) + 1) * sizeof(int));
        for (int i = std::max(0, targetY - mask.height + 1); i <= std::min(size - 1, targetY); ++i) {
            if (first[i] > last[i])
                continue;
            const int y = targetY - i;
            for (std::size_t r = starts[y]; r < starts[y + 1]; ++r) {
                const int from = runs[2 * r] + first[i];
                int to = runs[2 * r + 1] + last[i];
                to = to < width ? to : width - 1;
                if (from > to || from >= width)
                    continue;
                ++cover[from];
                --cover[to + 1];
            }
        }
        int covered = 0;
        for (int x = 0; x < width; ++x) {
            covered += cover[x];
            if (covered > 0)
                out[x] = 255;
        }
    }
    return result;
}

// Supersampled masks for the dilation, width w and height h, with padding
// past the width that is inked and must be ignored.
enum class Ink { None, Dot, Edges, Strokes, Full };

struct TestMask {
    TestMask(int w, int h, Ink ink) : width(w), height(h), pitch(w + 8), bytes(std::size_t(pitch) * h, 255)
    {
        const int cx = w / 2, cy = h / 2;
        const std::int64_t r = std::min(w, h) / 3, inner = r - 1 - r / 4;
        for (int y = 0; y < h; ++y) {
            unsigned char* row = bytes.data() + std::size_t(y) * std::size_t(pitch);
            for (int x = 0; x < w; ++x) {
                bool on = false;
                switch (ink) {
                case Ink::None: break;
                case Ink::Dot: on = x == cx && y == cy; break;
                case Ink::Edges:
                    // The corners, part of the top row and the right column: every side's clipping.
                    on = ((x == 0 || x == w - 1) && (y == 0 || y == h - 1)) || (y == 0 && x < w / 3) ||
                        (x == w - 1 && y > h / 2);
                    break;
                case Ink::Strokes: {
                    // A glyph-like shape: a ring, a bar each way, a diagonal and a lone pixel.
                    const std::int64_t d = std::int64_t(x - cx) * (x - cx) + std::int64_t(y - cy) * (y - cy);
                    on = (d <= r * r && d >= inner * inner) || (x >= w / 8 && x <= w / 8 + w / 16) ||
                        (y >= h / 2 && y <= h / 2 + h / 32 && x > w / 4) ||
                        (y > h / 2 && std::abs(std::int64_t(x) * h - std::int64_t(y) * w) < 2 * std::int64_t(w)) ||
                        (x == w - 2 && y == 1);
                    break;
                }
                case Ink::Full: on = true; break;
                }
                // Grey levels count as ink as much as 255 does.
                row[x] = on ? std::uint8_t(1 + (x + y) % 255) : 0;
            }
        }
    }
    chipmunk::CMaskView View() const { return {bytes.data(), width, height, pitch}; }

    int width, height, pitch;
    std::vector<unsigned char> bytes;
};

// The first differing byte of a buffer and the expected bytes, if any.
void ExpectSameBytes(const chipmunk::CMaskView& got, const std::vector<unsigned char>& want, int width, int height)
{
    ASSERT_EQ(got.width, width);
    ASSERT_EQ(got.height, height);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = got.bits + std::ptrdiff_t(y) * got.pitch;
        const unsigned char* expected = want.data() + std::size_t(y) * std::size_t(width);
        if (std::memcmp(row, expected, std::size_t(width)) == 0)
            continue;
        const int x = int(std::mismatch(row, row + width, expected).first - row);
        ADD_FAILURE() << "row " << y << " column " << x << ": " << int(row[x]) << " for " << int(expected[x]);
        return;
    }
}

// The alpha of a picture of a supersampled buffer, reduced as the text sprites reduce it.
std::vector<unsigned char> Reduced(const std::vector<unsigned char>& bytes, int width, int height)
{
    std::vector<unsigned char> alpha(std::size_t(width / 4) * std::size_t(height / 4));
    unsigned char* out = alpha.data();
    for (int y = 0; y < height / 4; ++y) {
        const unsigned char* block = bytes.data() + std::size_t(4 * y) * std::size_t(width);
        for (int x = 0; x < width / 4; ++x, block += 4) {
            int sum = 0;
            for (const unsigned char* line = block; line < block + 4 * width; line += width)
                sum += line[0] + line[1] + line[2] + line[3];
            *out++ = std::uint8_t(sum >> 4);
        }
    }
    return alpha;
}

TEST(TextBoldBuffer, DilatesToTheBytesOfStampingTheBrush)
{
    struct Case {
        const char* name;
        int cellWidth, cellHeight, margin;
        float radius;
        Ink ink;
    };
    // Text widths are limited to the size (at most 512; size 512 with width
    // 512 is the test below); a dash's margin leaves a cell of at least 1
    // inside its 2048 pixels (at most 1023).
    const Case cases[] = {
        {"width 0 changes nothing", 2, 2, 0, 0.0f, Ink::Full},
        {"width 0.25 on a full cell", 1, 1, 1, 0.25f, Ink::Full},
        {"width 0.5 on a dot", 1, 1, 1, 0.5f, Ink::Dot},
        {"width 1 on a dot", 2, 2, 1, 1.0f, Ink::Dot},
        {"width 2 on strokes", 8, 8, 2, 2.0f, Ink::Strokes},
        {"width 3 on strokes", 8, 16, 3, 3.0f, Ink::Strokes},
        {"width 4 at the edges", 5, 7, 4, 4.0f, Ink::Edges},
        {"width 2.75 on strokes", 6, 6, 3, 2.75f, Ink::Strokes},
        {"width 7 on a dot", 3, 3, 7, 7.0f, Ink::Dot},
        {"width 16 on size 16", 16, 16, 16, 16.0f, Ink::Strokes},
        {"the widest text brush, 511.5, on a small cell", 8, 16, 512, 511.5f, Ink::Strokes},
        {"size 512, width 1", 512, 512, 1, 1.0f, Ink::Strokes},
        {"the widest dash margin: 1023 around a 2 x 2 cell", 2, 2, 1023, 1023.0f, Ink::Strokes},
        {"the widest dash: 2046 inside a margin of 1", 2046, 10, 1, 1.0f, Ink::Strokes},
        {"a brush wider than the margin is cut at the buffer's edges", 4, 4, 1, 3.0f, Ink::Edges},
        {"a margin wider than the brush", 4, 4, 3, 1.0f, Ink::Edges},
        {"the same brush size with another width", 4, 4, 3, 2.5f, Ink::Edges},
        {"a blank cell", 3, 5, 2, 2.0f, Ink::None},
    };
    // One buffer for all, as a creator keeps its buffers from character to character.
    chipmunk::CTextBoldBuf buffer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestMask mask(4 * c.cellWidth, 4 * c.cellHeight, c.ink);
        ASSERT_TRUE(buffer.Prepare(c.cellWidth, c.cellHeight, c.margin));
        buffer.Dilate(mask.View(), c.radius);
        const int width = 4 * (c.cellWidth + 2 * c.margin);
        const int height = 4 * (c.cellHeight + 2 * c.margin);
        ExpectSameBytes(buffer.View(), Reduced(StampedDilation(mask.View(), width, height, c.radius), width, height),
                        width / 4, height / 4);
    }
}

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
    CTextSpriteProperty style = Style(512, 2, 1.0f, 2.0f);
    const std::uint8_t text[4] = {255, 0, 0, 255};
    const std::uint8_t edge[4] = {0, 0, 255, 255};
    std::copy(text, text + 4, style.textColor);
    std::copy(edge, edge + 4, style.edgeColor);
    ISurface* s = creater_.Create("F", style);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Alpha(s),
              (Table{{47, 175, 255, 255, 175, 47},
                     {175, 255, 255, 255, 255, 175},
                     {255, 255, 255, 255, 255, 255},
                     {255, 255, 255, 255, 255, 255},
                     {175, 255, 255, 255, 255, 175},
                     {47, 175, 255, 255, 175, 47}}));
    // The bold shape, blended in at (1, 1): opaque in its middle, half over the edge colour at its corners.
    const Rgb e{0, 0, 255}, t{255, 0, 0}, m{127, 0, 128};
    const Rgb expected[6][6] = {{e, e, e, e, e, e}, {e, m, t, t, m, e}, {e, t, t, t, t, e},
                                {e, t, t, t, t, e}, {e, m, t, t, m, e}, {e, e, e, e, e, e}};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Colour(s, x, y), expected[y][x]) << x << "," << y;

    // The size limits the edge as it limits the bold: on size 1 an edge of 2 is 1, no wider than the bold.
    s->Release();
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
        s = creater_.Create(text, Style(512, 4));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetWidth(), width);
        EXPECT_EQ(s->GetHeight(), 4);
        EXPECT_EQ(Alpha(s), Table(4, std::vector<int>(std::size_t(width), 0)));
        s->Release();
    }
    EXPECT_EQ(creater_.Create("", Style(512, 4)), nullptr);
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
    s = creater_.Create("\x82\xa0", Style(0, chipmunk::kMaxTextSize));
    ASSERT_NE(s, nullptr);
    s->Release();

    // Without the factory and Graph nothing is made.
    creater_.Reset();
    EXPECT_EQ(creater_.Create("A", Style(0, 16)), nullptr);
}

TEST_F(TextSpriteTest, TheLargestGlyphWithBoldOrEdge)
{
    // A pack glyph of size 512: a two-byte character filling its 2048 x 2048 mask's strokes.
    const TestMask mask(2048, 2048, Ink::Strokes);
    fnapack::Glyph glyph{0x82A0, 2048, {}};
    glyph.ink.resize(std::size_t(2048) * 2048);
    for (int y = 0; y < 2048; ++y)
        for (int x = 0; x < 2048; ++x)
            glyph.ink[std::size_t(y) * 2048 + std::size_t(x)] =
                mask.bytes[std::size_t(y) * std::size_t(mask.pitch) + std::size_t(x)] != 0;
    fnapack::Pack pack;
    pack.fonts.resize(257);
    pack.fonts[256].sizes.push_back({2048, -1, {glyph}});
    folder_.Write("large.fnl", fnapack::WriteFontPack(pack));
    creater_.SetFontPackPath(folder_.Join("large.fnl"));

    const int side = 4 * (512 + 2 * 512);
    const std::vector<unsigned char> expected = Reduced(StampedDilation(mask.View(), side, side, 512.0f), side, side);
    CTextSpriteProperty bold = Style(512, 512, 512.0f);
    CTextSpriteProperty edge = Style(512, 512, 0.0f, 600.0f); // limited to the size
    edge.textColor[0] = 200;
    edge.edgeColor[2] = 100;
    for (const CTextSpriteProperty& style : {bold, edge}) {
        ISurface* s = creater_.Create("\x82\xa0", style);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->GetWidth(), 1536);
        ASSERT_EQ(s->GetHeight(), 1536);
        std::vector<unsigned char> alpha(expected.size());
        unsigned char* a = alpha.data();
        for (int y = 0; y < 1536; ++y) {
            const unsigned char* p = s->GetPixelAddress(0, y);
            for (int x = 0; x < 1536; ++x)
                *a++ = p[4 * x + 3];
        }
        EXPECT_TRUE(alpha == expected);
        if (style.edgeWidth > 0) {
            // The text colour on the ring's stroke, the edge colour a margin away from the glyph.
            EXPECT_EQ(Colour(s, 512 + 256, 512 + 256 - 150), (Rgb{200, 255, 255}));
            EXPECT_EQ(Colour(s, 1536 - 300, 200), (Rgb{0, 0, 100}));
            EXPECT_EQ(s->GetPixelAddress(1536 - 300, 200)[3], 255);
        }
        s->Release();
    }
}

// Whatever the pack lacks for a character, its picture is exactly as wide as
// it measures, so that text laid out by measurement meets what is drawn.
TEST_F(TextSpriteTest, ACharacterIsDrawnAsWideAsItMeasures)
{
    // A second pack whose 'N' (size 1) keeps its slot and width, its bitmap's
    // offset pointing at the index, which does not inflate. Fonts 0 to 255
    // have no sizes, so font 256's slots start at 16 + 4 + 256 x 4 + 16.
    std::vector<unsigned char> damaged = fnapack::WriteFontPack(TestPack());
    const std::size_t slotN = 1060 + 46 * 10;
    ASSERT_EQ(damaged[slotN], 6);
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
        c.creater.MeasureText(c.style, c.text, measured);
        ISurface* s = c.creater.Create(c.text, c.style);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetWidth(), measured);
        if (c.blank) {
            EXPECT_EQ(Alpha(s), Table(std::size_t(s->GetHeight()), std::vector<int>(std::size_t(s->GetWidth()), 0)));
        }
        s->Release();
    }
    damagedCreater.Reset();
}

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
        expected[std::size_t(y)].assign(40, 127);
        expected[std::size_t(y)][0] = expected[std::size_t(y)][39] = 31;
    }
    EXPECT_EQ(Alpha(s), expected);
    s->Release();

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
    EXPECT_EQ(manager.GetCachedBytes(), 8 * 16 * 4);
    EXPECT_EQ(manager.GetTextSurface("A", Style(0, 0)), nullptr);
    EXPECT_EQ(manager.GetCacheCount(), 1u);
    first->Release();
    again->Release();
    manager.ClearCache();

    // Full-width spaces at size 512 are 1 MiB each; colours make the keys differ.
    const std::string space = "\x81\x40";
    std::vector<ISurface*> held;
    auto get = [&](int n) {
        CTextSpriteProperty p = Style(0, 512);
        p.textColor[0] = std::uint8_t(n);
        ISurface* s = manager.GetTextSurface(space, p);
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
    EXPECT_EQ(get(10), held[10]);
    EXPECT_NE(get(9), held[9]); // evicted, made again
    for (ISurface* s : held)
        s->Release();
}

} // namespace
