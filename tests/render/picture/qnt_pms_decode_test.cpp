/*
 * Feeds QNT and PMS files to the decoder and checks the type it finds, the pixels, the display
 * offsets and whether colour and alpha are present. The files come from the QNT encoder, from the
 * cgconv writers, or from streams packed by hand when a test needs exact stored bytes. The refusal
 * tests expect null; where they patch a finished file, they first assert that the untouched file
 * decodes, so a null result can be put down to the changed bytes.
 */
#include <zlib.h>

#include <cstring>

#include "render/picture/qnt_format.h"
#include "tests/render/picture/picture_test_support.h"
#include "tools/cgconv/picture_writers.h"

namespace {

using namespace picturetest;
using cgconv::Bytes;

// compressBound gives the worst-case size, so the output always has room; compress2 then sets size
// to the real length, to which the buffer is cut.
Bytes Deflate(const Bytes& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9);
    out.resize(size);
    return out;
}

// Stops at the first NUL and leaves it out, which is why signatures holding a zero byte are
// written as byte lists instead.
Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

class PictureType : public PictureTest {};

TEST_F(PictureType, DetectsEachFormatByItsFirstBytesOrFooter)
{
    Bytes tga(40, 0);
    // The array includes its closing NUL, 18 bytes in all, and the copy puts it at the very end of
    // the file. The NUL belongs to the signature: replacing it below must make the type unknown.
    const char footer[] = "TRUEVISION-XFILE.";
    std::memcpy(tga.data() + tga.size() - sizeof footer, footer, sizeof footer);
    Bytes targa(18, 0x41);
    std::memcpy(targa.data(), "TRUEVISION-TARGA", 17);
    Bytes tgaNoNul = tga;
    tgaNoNul.back() = 'x';
    const Bytes jfif = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};
    Bytes exif = jfif;
    exif[3] = 0xE1;
    // The 8 signature bytes and one more. The table also tries the 8 alone, which must not be
    // enough.
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0};
    struct Case {
        const char* name;
        Bytes bytes;
        int type;
    } cases[] = {
        {"PMS", Text("PM\x01"), 0},
        {"BMP", Text("BMxx"), 1},
        {"QNT alone", Bytes{'Q', 'N', 'T', 0}, 2},
        {"QJP before JPEG", Text("QJP"), 4},
        {"JFIF", jfif, 3},
        {"JPEG without JFIF", exif, -1},
        {"JFIF of 10 bytes", Bytes(jfif.begin(), jfif.end() - 1), -1},
        {"PNG", png, 5},
        {"PNG signature only", Bytes(png.begin(), png.end() - 1), -1},
        {"TGA footer", tga, 6},
        {"TGA footer, other name", targa, -1},
        {"TGA footer without NUL", tgaNoNul, -1},
        {"two bytes", Text("PM"), -1},
        {"unknown", Text("GIF89a"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TypeOf(c.bytes), c.type);
    }
    EXPECT_EQ(Decoder().GetType(nullptr, 10), -1);
    // Known by its first bytes, but nothing behind them.
    EXPECT_EQ(Decode(Bytes{'Q', 'N', 'T', 0}), nullptr);
    EXPECT_EQ(Decode(Text("GIF89a")), nullptr);
    EXPECT_EQ(Decoder().Decode(nullptr, 5), nullptr);
}

class QntDecode : public PictureTest {};

// Every variant of the header and the streams, against the pixels it was made from.
TEST_F(QntDecode, RoundTripsThroughTheEncoderInEveryShape)
{
    // Odd sizes are stored in planes rounded up to even ones, 7 x 5 as 8 x 6, while 8 x 6 needs no
    // padding; both kinds are in the list.
    struct Case {
        int width, height;
        int kind; // 0 colour and alpha, 1 colour only, 2 alpha only
    } cases[] = {{1, 1, 0}, {1, 1, 1},   {1, 1, 2},  {7, 5, 0},   {7, 5, 1},  {7, 5, 2},   {8, 6, 0},  {2, 9, 1},
                 {9, 5, 1}, {10, 10, 0}, {11, 7, 2}, {22, 13, 1}, {15, 9, 0}, {64, 33, 0}, {33, 64, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " kind " << c.kind);
        Surface source(c.kind == 0       ? Factory().CreateSurfaceWithAlpha(c.width, c.height, 32)
                           : c.kind == 1 ? Factory().CreateSurface(c.width, c.height, 32)
                                         : Factory().CreateAlphaSurface(c.width, c.height));
        Fill(*source, Pattern);
        const Bytes file = cgconv::EncodeQNT(*source);
        ASSERT_FALSE(file.empty());
        Picture picture = Decode(file);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->HasPixel(), c.kind != 2);
        EXPECT_EQ(picture->HasAlpha(), c.kind != 1);
        EXPECT_EQ(picture->GetOffsetX(), 0);
        const int kind = c.kind;
        EXPECT_TRUE(SamePixels(*picture, c.width, c.height, [kind](int x, int y) {
            Pixel p = Pattern(x, y);
            if (kind == 1)
                p.a = 255;
            if (kind == 2)
                p.b = p.g = p.r = 0;
            return p;
        }));
    }
}

// Streams packed by hand: the filter undone on a known plane, header versions
// 0 and 1, display offsets, and the padding of odd sizes never shown.
TEST_F(QntDecode, ReadsEveryHeaderVersionAndIgnoresPadding)
{
    // A 3 x 3 picture stored as 4 x 4 planes in 2 x 2 blocks; stored values
    // chosen so that restoring gives blue = 10 * (x + 1) + y and green, red 0.
    const int w = 4, h = 4;
    auto blue = [](int x, int y) { return std::uint8_t(10 * (x + 1) + y); };
    // Three planes of 16 bytes, blue first. Green and red stay 0: a stored 0 means no difference
    // from the prediction, so they restore to 0 throughout.
    Bytes filtered(std::size_t(w * h * 3), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // The prediction comes from pixels already restored: the left one on the top row, the
            // upper one in the left column, elsewhere the average of both, rounded down.
            std::uint8_t predicted = 0;
            if (y == 0)
                predicted = x == 0 ? 0 : blue(x - 1, y);
            else if (x == 0)
                predicted = blue(x, y - 1);
            else
                predicted = std::uint8_t((blue(x, y - 1) + blue(x - 1, y)) / 2);
            // Stored is prediction minus pixel, modulo 256; the first pixel is stored as it is. At
            // (1, 1) the prediction is (20 + 11) / 2 = 15 and the pixel 21, so 250 is stored, and
            // 15 - 250 wraps back to 21.
            filtered[qnt::BlockIndex(x, y, w)] = x == 0 && y == 0 ? blue(0, 0) : std::uint8_t(predicted - blue(x, y));
        }
    // Padding column and row hold junk that must not show.
    for (int i = 0; i < 4; ++i) {
        filtered[qnt::BlockIndex(3, i, w)] = 0x5A;
        filtered[qnt::BlockIndex(i, 3, w)] = 0xA5;
    }
    const Bytes colour = Deflate(filtered);
    for (int version : {0, 1, 2}) {
        SCOPED_TRACE(version);
        // The header says 3 x 3 although the planes are 4 x 4: the decoder has to do the rounding
        // up itself.
        Picture picture = Decode(cgconv::WriteQNT({version, -7, 12, 3, 3, 24}, colour, {}));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetOffsetX(), -7);
        EXPECT_EQ(picture->GetOffsetY(), 12);
        EXPECT_TRUE(SamePixels(*picture, 3, 3, [&](int x, int y) { return Pixel{blue(x, y), 0, 0, 255}; }));
    }
    // Neither stream: a blank picture of the header's size.
    Picture blank = Decode(cgconv::WriteQNT({2, 0, 0, 5, 2, 24}, {}, {}));
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(blank->HasPixel());
    EXPECT_FALSE(blank->HasAlpha());
    EXPECT_TRUE(SamePixels(*blank, 5, 2, [](int, int) { return Pixel{0, 0, 0, 255}; }));
}

TEST_F(QntDecode, RefusesMalformedFiles)
{
    Surface source(Factory().CreateSurfaceWithAlpha(6, 4, 32));
    Fill(*source, Pattern);
    const Bytes good = cgconv::EncodeQNT(*source);
    ASSERT_NE(Decode(good), nullptr);
    // Copies the good file and overwrites one 32-bit field. The offsets used are 4 version, 8
    // header size, 20 width, 24 height, 28 depth, 36 colour size and 40 alpha size.
    auto with = [&](std::size_t at, std::int32_t value) {
        Bytes b = good;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    // One byte less than the 72 colour and 24 alpha bytes of a 6 x 4 picture. The streams are
    // valid zlib, so the refusal has to come from comparing lengths.
    const Bytes colourShort = Deflate(Bytes(6 * 4 * 3 - 1, 0));
    const Bytes alphaShort = Deflate(Bytes(6 * 4 - 1, 0));
    const Bytes colourFull = Deflate(Bytes(6 * 4 * 3, 0));
    Bytes damaged = good;
    // Past the 68-byte header and the two bytes of zlib's own header, so the compressed data
    // itself is hit.
    damaged[68 + 4] ^= 0xFF;
    // The header cut at 40 bytes loses the alpha size. The huge picture asks for 16000 x 4 x 3 =
    // 192000 colour bytes from a stream that holds 72.
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"version 3", with(4, 3)},
        {"header cut before its last field", Bytes(good.begin(), good.begin() + 40)},
        {"header size past the file", with(8, 1 << 30)},
        {"header size inside the fields", with(8, 20)},
        {"colour stream past the end", with(36, int(good.size()))},
        {"alpha stream past the end", with(40, int(good.size()))},
        {"depth 32", with(28, 32)},
        {"zero width", with(20, 0)},
        {"negative height", with(24, -4)},
        {"huge picture for its stream", with(20, 16000)},
        {"damaged stream", damaged},
        {"colour stream inflates short", cgconv::WriteQNT({2, 0, 0, 6, 4, 24}, colourShort, {})},
        {"alpha stream inflates short", cgconv::WriteQNT({2, 0, 0, 6, 4, 24}, colourFull, alphaShort)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes), nullptr);
    }
}

// 16-bit colour v as the decoder expands it.
Pixel Colour(std::uint16_t v)
{
    // Five bits blue, six green, five red from the lowest bit up. 0x1234 splits into 20, 17 and 2.
    const int b = v & 31, g = (v >> 5) & 63, r = v >> 11;
    // The top bits are repeated in the low ones, so that full intensity becomes 255 and not 248:
    // 31 gives 248 | 7. For 0x1234 the result is 165, 69, 16.
    return {std::uint8_t(b << 3 | b >> 2), std::uint8_t(g << 2 | g >> 4), std::uint8_t(r << 3 | r >> 2), 255};
}

class PmsDecode : public PictureTest {};

// One table of 16-bit code streams with the pixels each must give.
TEST_F(PmsDecode, SixteenBitCodesGiveTheirPixels)
{
    const std::uint16_t A = 0x1234, B = 0xF81F, C = 0x07E0, D = 0xFFFF;
    using W = cgconv::CPmsCodeWriter;
    struct Case {
        const char* name;
        int width, height;
        // A plain function pointer, so the lambdas in the table must not capture.
        void (*codes)(W&);
        std::vector<std::uint16_t> pixels; // row by row
    } cases[] = {
        {"literals short and long",
         3,
         1,
         [](W& w) {
             w.Colour(0x1234);
             w.Colour(0xFFFF);
             w.ColourLong(0x07E0);
         },
         {A, D, C}},
        {"F9 packed",
         3,
         1,
         [](W& w) {
             // The base holds the upper bits of the run's colours and each data byte the lower
             // ones. FF with 00 gives red 11100, green 110000 and blue 11100, which is E61C; 41
             // adds one to red and to blue.
             w.Packed(0xFF, {0x00, 0xFF, 0x41});
         },
         {0xE61C, 0xFFFF, 0xEE1D}},
        {"FA above right, FB above left",
         3,
         2,
         [](W& w) {
             w.Colour(0x1234);
             w.Colour(0xF81F);
             w.Colour(0x07E0);
             // At (0, 1) this reads (1, 0), which is B; the next reads C at (2, 0), and the last,
             // at (2, 1), goes back to B at (1, 0).
             w.AboveRight();
             w.AboveRight();
             w.AboveLeft();
         },
         {A, B, C, B, C, B}},
        {"FC pairs cut at the row end",
         5,
         2,
         [](W& w) {
             // Count 0 is two pairs, which leaves one pixel in the row. The next run is cut to a
             // single C there, and the third starts the new row afresh with C.
             w.PairRun(0, 0x1234, 0xF81F);
             w.PairRun(1, 0x07E0, 0xFFFF);
             w.PairRun(1, 0x07E0, 0xFFFF);
         },
         {A, B, A, B, C, C, D, C, D, C}},
        {"FD run", 4, 1, [](W& w) { w.ColourRun(1, 0xF81F); }, {B, B, B, B}},
        {"FF row above, FE two rows above",
         3,
         3,
         [](W& w) {
             w.Colour(0x1234);
             w.Colour(0xF81F);
             w.Colour(0x07E0);
             w.CopyAbove(1);
             // Moves to column 1, so the copy from two rows above takes B and C and not the start
             // of row 0.
             w.Colour(0xFFFF);
             w.CopyTwoAbove(0);
         },
         {A, B, C, A, B, C, D, B, C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        W w;
        c.codes(w);
        Picture picture = Decode(cgconv::WritePMS({16, 3, -2, c.width, c.height}, w.GetBytes()));
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->HasPixel());
        EXPECT_FALSE(picture->HasAlpha());
        EXPECT_EQ(picture->GetOffsetX(), 3);
        EXPECT_EQ(picture->GetOffsetY(), -2);
        EXPECT_TRUE(SamePixels(*picture, c.width, c.height,
                               [&](int x, int y) { return Colour(c.pixels[std::size_t(y * c.width + x)]); }));
    }
    // The worked example: F9 with base FF and data 00 is E7 C3 E7 (b, g, r).
    EXPECT_EQ(Colour(0xE61C), (Pixel{0xE7, 0xC3, 0xE7, 255}));
}

TEST_F(PmsDecode, EightBitCodesFillTheMaskAndTheAlphaPlane)
{
    using W = cgconv::CPmsCodeWriter;
    W mask;
    mask.Value(7);
    mask.Value(0xFA);           // long form
    mask.Nothing(0xF9);         // writes nothing
    // Count 0 is three pairs here, against two for the 16-bit pair code.
    mask.ValuePairRun(0, 1, 2); // 6 values, cut to the 3 left in the row
    mask.ValueRun(0, 9);        // row 1: 4 values
    mask.Value(5);
    mask.CopyAbove(0); // row 2: 3 values from row 1
    mask.Value(6);
    // Stands at column 4 of row 2 and so reads the last value of row 0, a 1 from the cut pair run.
    mask.CopyTwoAbove(0); // 3 values from row 0, cut to 1
    mask.CopyTwoAbove(2); // row 3: row 1 again
    Picture picture = Decode(cgconv::WritePMS({8, 0, 0, 5, 4}, mask.GetBytes()));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->HasPixel());
    EXPECT_TRUE(picture->HasAlpha());
    const std::vector<int> expected = {7, 0xFA, 1, 2, 1, 9, 9, 9, 9, 5, 9, 9, 9, 6, 1, 9, 9, 9, 9, 5};
    // The colour bytes of a mask stay 0.
    EXPECT_TRUE(SamePixels(*picture, 5, 4, [&](int x, int y) {
        return Pixel{0, 0, 0, std::uint8_t(expected[std::size_t(y * 5 + x)])};
    }));

    // A 16-bit picture with an alpha plane.
    W colour, alpha;
    colour.ColourRun(0, 0xFFFF);
    alpha.Value(0);
    alpha.Value(128);
    alpha.Value(255);
    Picture withAlpha = Decode(cgconv::WritePMS({16, 0, 0, 3, 1}, colour.GetBytes(), alpha.GetBytes()));
    ASSERT_NE(withAlpha, nullptr);
    EXPECT_TRUE(withAlpha->HasAlpha());
    EXPECT_TRUE(SamePixels(*withAlpha, 3, 1, [](int x, int) {
        return Pixel{255, 255, 255, std::uint8_t(x == 0 ? 0 : x == 1 ? 128 : 255)};
    }));
}

TEST_F(PmsDecode, RefusesCopiesFromOutsideAndShortStreams)
{
    using W = cgconv::CPmsCodeWriter;
    // The early end gives 4 of 8 pixels. The cut code is an FD byte with neither count nor colour
    // behind it.
    struct Case {
        const char* name;
        int depth, width, height;
        void (*codes)(W&);
    } cases[] = {
        {"FF on the first row", 16, 2, 2, [](W& w) { w.CopyAbove(0); }},
        {"FE on the second row", 16, 2, 2,
         [](W& w) {
             // Fills row 0, so the copy starts in row 1, where two rows above is outside the
             // picture.
             w.ColourRun(0, 1);
             w.CopyTwoAbove(0);
         }},
        {"FA at the last column", 16, 1, 2,
         [](W& w) {
             // With a width of 1 the first column is also the last, so nothing lies above and to
             // the right.
             w.Colour(1);
             w.AboveRight();
         }},
        {"FB at the first column", 16, 2, 2,
         [](W& w) {
             w.ColourRun(0, 1);
             w.AboveLeft();
         }},
        {"FF of the mask on the first row", 8, 2, 2, [](W& w) { w.CopyAbove(0); }},
        {"stream ends early", 16, 4, 2, [](W& w) { w.ColourRun(1, 1); }},
        {"code cut in the middle", 16, 1, 1, [](W& w) { w.Nothing(0xFD); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        W w;
        c.codes(w);
        EXPECT_EQ(Decode(cgconv::WritePMS({c.depth, 0, 0, c.width, c.height}, w.GetBytes())), nullptr);
    }
    W one;
    one.Colour(1);
    // A complete 1 x 1 file, despite the name; the changes below are made to copies of it.
    Bytes header = cgconv::WritePMS({16, 0, 0, 1, 1}, one.GetBytes());
    auto with = [&](std::size_t at, std::int32_t value) {
        Bytes b = header;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    ASSERT_NE(Decode(header), nullptr);
    EXPECT_EQ(Decode(Bytes(header.begin(), header.begin() + 39)), nullptr);
    EXPECT_EQ(Decode(with(32, 1000)), nullptr);  // pixel data past the end
    EXPECT_EQ(Decode(with(36, -5)), nullptr);    // alpha plane before the file
    EXPECT_EQ(Decode(with(24, 16000)), nullptr); // more pixels than the stream can fill
    Bytes depth = header;
    depth[6] = 24;
    EXPECT_EQ(Decode(depth), nullptr);
}

} // namespace
