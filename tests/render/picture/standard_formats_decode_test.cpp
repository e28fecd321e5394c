/*
 * Checks the decoder on PNG, JPEG, BMP and TGA files, on QJP files that join a JPEG with a mask,
 * and on large pictures. For the standard formats the pixels are mostly written as PAM or PGM,
 * turned into the wanted format by ImageMagick, read back and handed to the decoder. Expected
 * pixels come from the same functions that made the source, except for JPEG, which is lossy and is
 * compared with another decode of the same stream. Malformed files are built by patching good ones
 * or byte by byte, and must decode to null.
 */
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/render/picture/picture_test_support.h"
#include "tools/cgconv/picture_writers.h"

namespace {

using namespace picturetest;

// The distribution's ImageMagick, not whatever else answers to "convert".
constexpr const char* kConvert = "/usr/bin/convert";

// A file that can't be opened reads as empty, without an error; the type and null checks in the
// tests then fail.
Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening truncates, so nothing of an earlier and longer source stays behind under the same name.
void WriteAll(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Source pictures for ImageMagick: PAM (RGBA) and PGM (grey), written here.
Bytes Pam(int w, int h, const PixelFn& pixel)
{
    const std::string header = "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) +
        "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    Bytes out(header.begin(), header.end());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Pixel p = pixel(x, y);
            // PAM wants red first, while Pixel lists blue first.
            out.insert(out.end(), {p.r, p.g, p.b, p.a});
        }
    return out;
}

Bytes Pgm(int w, int h, std::uint8_t (*grey)(int, int))
{
    // The 255 makes each sample one byte, so the grey values can follow the header as they are.
    const std::string header = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    Bytes out(header.begin(), header.end());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(grey(x, y));
    return out;
}

// 97 is odd, so over a 16 x 16 picture the product runs through all 256 byte values, each once:
// 13, 110, 207, then 304 wraps to 48. The palette and 8-bit BMP tests depend on this.
std::uint8_t Grey(int x, int y) { return std::uint8_t((y * 16 + x) * 97 + 13); }

// Runs of equal pixels, so that run-length writers make repeat packets.
Pixel Stripes(int x, int y) { return x < 5 ? Pixel{10, 20, 30, 40} : Pattern(x, y); }

// Base of the tests that let ImageMagick make their files. QjpDecode and LargePictureDecode
// further down do not derive from it, so they run without the program.
class StandardFormats : public PictureTest {
protected:
    void SetUp() override
    {
        // Tries to open the program for reading. A skip in SetUp keeps the test body from running,
        // so a missing program does not count as a failure.
        if (!std::ifstream(kConvert))
            GTEST_SKIP() << kConvert << " is missing (scripts/install-deps.sh installs ImageMagick)";
    }

    // Runs ImageMagick on source bytes and answers the file it made; output
    // may start with ImageMagick's format prefix ("BMP3:x.bmp").
    Bytes Convert(const Bytes& source, const char* sourceName, const std::string& options, const std::string& output)
    {
        // Test programs run side by side under ctest: each process keeps its own files.
        const std::string dir = ::testing::TempDir() + "cgtest" + std::to_string(getpid()) + "_";
        const std::string in = dir + "cgtest_" + sourceName;
        const auto colon = output.find(':');
        // The prefix has to stand before the whole path, not before the file name: "BMP3:x.bmp"
        // becomes "BMP3:", then the directory part, then "cgtest_out_x.bmp".
        const std::string prefix = colon == std::string::npos ? "" : output.substr(0, colon + 1);
        const std::string out = dir + "cgtest_out_" + output.substr(prefix.size());
        WriteAll(in, source);
        // If convert fails, no output of an earlier call may be left, or it would be read as the
        // new result.
        std::remove(out.c_str());
        // The options go in unquoted, so that one string can carry several arguments.
        const std::string command = std::string(kConvert) + " " + in + " " + options + " " + prefix + out;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return ReadAll(out);
    }
};

TEST_F(StandardFormats, PngOfEachAcceptedLayout)
{
    const int w = 13, h = 7;
    const Bytes rgba = Pam(w, h, Pattern);
    const Bytes grey = Pgm(w, h, Grey);
    auto opaque = [](int x, int y) {
        Pixel p = Pattern(x, y);
        p.a = 255;
        return p;
    };
    // A grey PNG is read as a mask: the grey goes to alpha and the colour is white throughout.
    auto mask = [](int x, int y) { return Pixel{255, 255, 255, Grey(x, y)}; };
    // ImageMagick widens 8 bits to 16 by repeating the byte, 0x12 to 0x1212, so a decoder that
    // keeps the high byte gets the source value back exactly.
    struct Case {
        const char* name;
        const Bytes& source;
        const char* sourceName;
        const char* options;
        bool hasPixel, hasAlpha;
        PixelFn expected;
    } cases[] = {
        {"RGBA 8", rgba, "a.pam", "-define png:color-type=6 -define png:bit-depth=8", true, true, Pattern},
        {"RGB 8", rgba, "a.pam", "-alpha off -define png:color-type=2 -define png:bit-depth=8", true, false, opaque},
        {"RGB 16 keeps the high bytes", rgba, "a.pam", "-alpha off -depth 16 -define png:color-type=2", true, false,
         opaque},
        {"interlaced RGBA", rgba, "a.pam", "-interlace PNG -define png:color-type=6", true, true, Pattern},
        {"grey 8 is a mask", grey, "g.pgm", "-define png:color-type=0 -define png:bit-depth=8", false, true, mask},
        {"grey 16 is a mask", grey, "g.pgm", "-depth 16 -define png:color-type=0 -define png:bit-depth=16", false, true,
         mask},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Convert(c.source, c.sourceName, c.options, "x.png");
        ASSERT_EQ(TypeOf(file), 5);
        Picture picture = Decode(file);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->HasPixel(), c.hasPixel);
        EXPECT_EQ(picture->HasAlpha(), c.hasAlpha);
        EXPECT_EQ(picture->GetOffsetX(), 0);
        EXPECT_TRUE(SamePixels(*picture, w, h, c.expected));
    }
    // 16-bit RGBA, grey with alpha and grey below 8 bits are not read.
    struct Refused {
        const Bytes& source;
        const char* sourceName;
        const char* options;
        const char* output;
    } refused[] = {{rgba, "a.pam", "", "PNG64:x.png"},
                   {grey, "g.pgm", "-alpha on -define png:color-type=4", "x.png"},
                   {grey, "g.pgm", "-depth 4 -define png:color-type=0 -define png:bit-depth=4", "x.png"}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.options);
        const Bytes file = Convert(r.source, r.sourceName, r.options, r.output);
        // The type must still be found, so that the null below is a refusal of the layout and not
        // of an unknown file.
        ASSERT_EQ(TypeOf(file), 5);
        EXPECT_EQ(Decode(file), nullptr);
    }
}

// The palette's colours are dropped: each pixel's index becomes its alpha.
TEST_F(StandardFormats, PalettePngGivesItsIndicesAsAlpha)
{
    // All 256 greys occur in this picture, but ImageMagick chooses their order in the palette. An
    // index therefore can't be taken for the grey and has to be looked up.
    const Bytes file = Convert(Pgm(16, 16, Grey), "g.pgm", "", "PNG8:x.png");
    // Find the palette to know which index each grey got.
    Bytes palette;
    // Starts behind the 8-byte signature. The condition makes sure that a chunk's length and type
    // can be read.
    for (std::size_t at = 8; at + 8 <= file.size();) {
        // PNG lengths are big-endian and count just the chunk's data.
        const std::size_t n = std::size_t(file[at]) << 24 | std::size_t(file[at + 1]) << 16 |
            std::size_t(file[at + 2]) << 8 | file[at + 3];
        if (std::memcmp(&file[at + 4], "PLTE", 4) == 0)
            palette.assign(file.begin() + long(at + 8), file.begin() + long(at + 8 + n));
        // The 12 are the length, the type and the checksum, four bytes each.
        at += n + 12;
    }
    ASSERT_FALSE(palette.empty());
    Picture picture = Decode(file);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->HasPixel());
    EXPECT_TRUE(SamePixels(*picture, 16, 16, [&](int x, int y) {
        std::size_t index = 0;
        // Palette entries are three bytes. For a grey they are all equal, so comparing the first
        // is enough.
        while (index * 3 < palette.size() && palette[index * 3] != Grey(x, y))
            ++index;
        return Pixel{255, 255, 255, std::uint8_t(index)};
    }));
}

TEST_F(StandardFormats, JpegMatchesImageMagicksOwnDecode)
{
    const int w = 40, h = 24;
    const Bytes jpeg = Convert(Pam(w, h, Pattern), "a.pam", "-alpha off -quality 90", "x.jpg");
    ASSERT_EQ(TypeOf(jpeg), 3);
    // ImageMagick decodes the same stream back to 8-bit RGB for the comparison.
    const Bytes ppm = Convert(jpeg, "x.jpg", "-depth 8", "PPM:y.ppm");
    // The length of the text header is not fixed, so the start of the pixels is counted from the
    // end: 40 x 24 x 3 = 2880 bytes.
    const std::size_t body = ppm.size() - std::size_t(w * h * 3);
    Picture picture = Decode(jpeg);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->HasPixel());
    EXPECT_FALSE(picture->HasAlpha());
    EXPECT_TRUE(SamePixels(*picture, w, h, [&](int x, int y) {
        const unsigned char* p = &ppm[body + std::size_t((y * w + x) * 3)];
        // PPM stores red first, so the order is turned round.
        return Pixel{p[2], p[1], p[0], 255};
    }));
    // Keeps the 11 bytes that identify a JFIF file, so the type is known and it is the decoding
    // that has to fail.
    Bytes cut(jpeg.begin(), jpeg.begin() + 20);
    EXPECT_EQ(Decode(cut), nullptr);
}

TEST_F(StandardFormats, BmpOfEachDepth)
{
    // In the file the rows take 16 and 8 bytes, as BMP rows fill up to a multiple of four.
    const int w = 5, h = 3; // rows of 15 and 5 bytes are padded
    const Bytes rgba = Pam(w, h, Pattern);
    auto opaque = [](int x, int y) {
        Pixel p = Pattern(x, y);
        p.a = 255;
        return p;
    };
    struct Case {
        const char* name;
        Bytes source;
        const char* sourceName;
        const char* options;
        bool hasPixel, hasAlpha;
        PixelFn expected;
    } cases[] = {
        {"24 bits", rgba, "a.pam", "-alpha off", true, false, opaque},
        // The fourth byte of a 32-bit file is not used: the picture is opaque.
        {"32 bits", rgba, "a.pam", "-define bmp3:alpha=true", true, true, opaque},
        {"8 bits is a mask of the indices", Pgm(16, 16, Grey), "g.pgm", "+dither -type Palette -compress none", false,
         true,
         [](int x, int y) {
             // Unlike in the palette PNG test, the index is expected to equal the grey. That needs
             // a palette of all 256 greys in rising order.
             return Pixel{255, 255, 255, Grey(x, y)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Convert(c.source, c.sourceName, c.options, "BMP3:x.bmp");
        ASSERT_EQ(TypeOf(file), 1);
        Picture picture = Decode(file);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->HasPixel(), c.hasPixel);
        EXPECT_EQ(picture->HasAlpha(), c.hasAlpha);
        // The mask case has its own 16 x 16 source; the colour cases share the 5 x 3 one.
        const int size = c.hasPixel ? w : 16;
        EXPECT_TRUE(SamePixels(*picture, size, c.hasPixel ? h : 16, c.expected));
    }
}

TEST_F(StandardFormats, BmpHeadersAreBounded)
{
    const Bytes good = Convert(Pam(5, 3, Pattern), "a.pam", "-alpha off", "BMP3:x.bmp");
    ASSERT_NE(Decode(good), nullptr);
    // Patches one 32-bit field in a copy. In a BMP the width is at 18 and the height at 22. Height
    // 4 needs 54 + 4 x 16 = 118 bytes, and three rows make a file of 102.
    auto with = [&](std::size_t at, std::int32_t value) {
        Bytes b = good;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    Bytes bits16 = good;
    // The low byte of the bit count; the high byte is already 0.
    bits16[28] = 16;
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"top-down rows (negative height)", with(22, -3)},
        {"rows past the end of the file", with(22, 4)},
        {"wider than the file", with(18, 100000)},
        {"16 bits", bits16},
        {"header cut", Bytes(good.begin(), good.begin() + 53)},
        {"pixels cut", Bytes(good.end() - 2 - long(good.size() - 54), good.end() - 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes), nullptr);
    }
}

// The footer that marks a TGA file; ImageMagick 6 writes none.
Bytes WithFooter(Bytes file)
{
    // The footer begins with two 4-byte offsets, and zero says that the areas they would point to
    // are absent.
    file.insert(file.end(), 8, 0);
    const char text[] = "TRUEVISION-XFILE.";
    // Copies the closing NUL too, as the signature includes it; the whole footer is 26 bytes.
    file.insert(file.end(), text, text + sizeof text);
    return file;
}

TEST_F(StandardFormats, TgaPlainAndRunLength)
{
    // The first five pixels of a row are equal under Stripes and the other seven come from
    // Pattern, so a run-length row has a run to repeat before other pixels follow.
    const int w = 12, h = 4;
    auto opaque = [](int x, int y) {
        Pixel p = Stripes(x, y);
        p.a = 255;
        return p;
    };
    struct Case {
        const char* name;
        const char* options;
        bool hasAlpha;
        PixelFn expected;
    } cases[] = {
        {"32 bits", "", true, Stripes},
        {"24 bits", "-alpha off", false, opaque},
        {"32 bits run-length", "-compress RLE", true, Stripes},
        {"24 bits run-length", "-alpha off -compress RLE", false, opaque},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = WithFooter(Convert(Pam(w, h, Stripes), "s.pam", c.options, "x.tga"));
        ASSERT_EQ(TypeOf(file), 6);
        Picture picture = Decode(file);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->HasAlpha(), c.hasAlpha);
        // ImageMagick 6 stores the top row first under a header that says
        // bottom-left origin; rows are read bottom-up, so the picture comes out
        // flipped, as other standard readers show it too.
        EXPECT_TRUE(SamePixels(*picture, w, h, [&](int x, int y) { return c.expected(x, h - 1 - y); }));
    }
}

TEST_F(StandardFormats, TgaRunsAndPixelDataAreBounded)
{
    // Builds a TGA from the 18-byte header and the given body. Type 2 is plain colour, 10
    // run-length colour and 1 colour-mapped. Width and height are stored low byte first. The
    // fields left at 0 mean no ID text, no colour map and a bottom-left origin.
    auto tga = [](int type, int depth, int w, int h, const Bytes& body) {
        Bytes b(18, 0);
        b[2] = std::uint8_t(type);
        b[12] = std::uint8_t(w), b[13] = std::uint8_t(w >> 8);
        b[14] = std::uint8_t(h), b[15] = std::uint8_t(h >> 8);
        b[16] = std::uint8_t(depth);
        b.insert(b.end(), body.begin(), body.end());
        return WithFooter(b);
    };
    // A repeat packet that crosses a row end fills the next row (rows bottom-up).
    Picture crossing = Decode(tga(10, 24, 3, 2, {0x83, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9}));
    ASSERT_NE(crossing, nullptr);
    EXPECT_TRUE(SamePixels(*crossing, 3, 2, [](int x, int y) {
        // 0x83 repeats one pixel 3 + 1 = 4 times: the three of the bottom row, y = 1, and the
        // first of the top row. 0x01 then brings two raw pixels, which land at x = 1 and x = 2 of
        // the top row.
        const bool last = y == 0 && x > 0;
        return last
            ? Pixel{std::uint8_t(x == 1 ? 4 : 7), std::uint8_t(x == 1 ? 5 : 8), std::uint8_t(x == 1 ? 6 : 9), 255}
            : Pixel{1, 2, 3, 255};
    }));
    // 0x82 repeats three times in a picture of two pixels. 0x7F announces 128 raw pixels, 512
    // bytes at this depth. The plain 4 x 4 picture needs 48 bytes and finds 3 of its own and 26 of
    // footer.
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"run past the last pixel", tga(10, 24, 2, 1, {0x82, 1, 2, 3})},
        // The footer counts as data too, so these pictures are wider than it could fill.
        {"raw packet past the data", tga(10, 32, 200, 1, {0x7F, 1, 2, 3, 4, 5})},
        {"no packet for the last pixels", tga(10, 24, 200, 1, {0x81, 1, 2, 3})},
        {"plain pixels past the data", tga(2, 24, 4, 4, {1, 2, 3})},
        {"colour-mapped type", tga(1, 24, 1, 1, {1, 2, 3})},
        {"16 bits", tga(2, 16, 1, 1, {1, 2})},
        {"zero width", tga(2, 24, 0, 1, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes), nullptr);
    }
}

class QjpDecode : public PictureTest {};

TEST_F(QjpDecode, JpegColourWithAPmsMaskAndEachPartAlone)
{
    const int w = 16, h = 8;
    Surface colour(Factory().CreateSurface(w, h, 32));
    Fill(*colour, Pattern);
    const Bytes jpeg = cgconv::EncodeJPEG(*colour, 95);
    ASSERT_FALSE(jpeg.empty());
    // JPEG loses detail, so the JPEG decoded alone, not Pattern, is what the colour of the joined
    // file is compared with.
    Picture plain = Decode(jpeg);
    ASSERT_NE(plain, nullptr);

    cgconv::CPmsCodeWriter codes;
    for (int i = 0; i < w * h; ++i)
        codes.Value(std::uint8_t(i * 3));
    const Bytes mask = cgconv::WritePMS({8, 0, 0, w, h}, codes.GetBytes());
    // Row by row this is the same sequence as the codes above, since w is 16. Both wrap at 256:
    // pixel 100 gets 300 - 256 = 44.
    auto alpha = [](int x, int y) { return std::uint8_t((y * 16 + x) * 3); };

    const Bytes both = cgconv::WriteQJP(w, h, jpeg, mask);
    const Bytes before = both;
    ASSERT_EQ(TypeOf(both), 4);
    Picture merged = Decode(both);
    ASSERT_NE(merged, nullptr);
    EXPECT_TRUE(merged->HasPixel());
    EXPECT_TRUE(merged->HasAlpha());
    EXPECT_TRUE(SamePixels(*merged, w, h, [&](int x, int y) {
        Pixel p = At(*plain, x, y);
        p.a = alpha(x, y);
        return p;
    }));
    EXPECT_EQ(both, before); // the caller's bytes are left as they were

    Picture colourOnly = Decode(cgconv::WriteQJP(w, h, jpeg, {}));
    ASSERT_NE(colourOnly, nullptr);
    EXPECT_FALSE(colourOnly->HasAlpha());
    EXPECT_TRUE(SamePixels(*colourOnly, w, h, [&](int x, int y) { return At(*plain, x, y); }));

    Picture maskOnly = Decode(cgconv::WriteQJP(w, h, {}, mask));
    ASSERT_NE(maskOnly, nullptr);
    EXPECT_FALSE(maskOnly->HasPixel());
    // The colour bytes of a PMS mask stay 0, unlike those of the PNG and BMP masks, which are 255.
    EXPECT_TRUE(SamePixels(*maskOnly, w, h, [&](int x, int y) { return Pixel{0, 0, 0, alpha(x, y)}; }));
}

TEST_F(QjpDecode, RefusesBadPartsAndNesting)
{
    const int w = 8, h = 8;
    Surface colour(Factory().CreateSurface(w, h, 32));
    Fill(*colour, Pattern);
    const Bytes jpeg = cgconv::EncodeJPEG(*colour, 90);
    cgconv::CPmsCodeWriter codes;
    for (int y = 0; y < h; ++y)
        codes.ValueRun(std::uint8_t(w - 4), 7);
    const Bytes mask = cgconv::WritePMS({8, 0, 0, w, h}, codes.GetBytes());
    // Written out as bytes: FD with count 0 puts four ones in the first row, then FF with count 1
    // copies the row above three times. The mask is valid, so just its 4 x 4 size is at odds with
    // the header.
    const Bytes smallMask = cgconv::WritePMS({8, 0, 0, 4, 4}, {0xFD, 0, 1, 0xFF, 1, 0xFF, 1, 0xFF, 1});
    const Bytes good = cgconv::WriteQJP(w, h, jpeg, mask);
    ASSERT_NE(Decode(good), nullptr);
    auto with = [&](const Bytes& base, std::size_t at, std::int32_t value) {
        Bytes b = base;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    // A QJP with a mask alone, a shape that decodes by itself in the test above, so here it is the
    // nesting that must be refused.
    const Bytes inner = cgconv::WriteQJP(w, h, {}, mask);
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"version 1", with(good, 4, 1)},
        {"header cut", Bytes(good.begin(), good.begin() + 35)},
        {"neither part", cgconv::WriteQJP(w, h, {}, {})},
        {"JPEG part past the end", with(good, 24, int(good.size()))},
        {"alpha part past the end", with(good, 32, int(good.size()))},
        {"header size differs from the JPEG", with(good, 12, w * 2)},
        {"mask smaller than the header", cgconv::WriteQJP(w, h, jpeg, smallMask)},
        {"mask that is not a picture", cgconv::WriteQJP(w, h, jpeg, Bytes(40, 1))},
        {"a QJP inside a QJP", cgconv::WriteQJP(w, h, {}, inner)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes), nullptr);
    }
}

class LargePictureDecode : public PictureTest {};

// Pictures of a few megabytes are decoded onto memory that a surface let go
// of before, not zeroed first: every byte of every pixel must be written.
TEST_F(LargePictureDecode, WholeOnReusedMemory)
{
    const int w = 1001, h = 700; // past 2 MiB: a mapping that is kept when let go
    // Both kept mappings get the same bytes.
    auto dirtyMappings = [&](unsigned char dirt) {
        // Both surfaces live at the same time, so they can't share one piece of memory; on return
        // both are let go with the dirt still in them.
        Surface a(Factory().CreateSurfaceWithAlpha(w, h, 32)), b(Factory().CreateSurfaceWithAlpha(w, h, 32));
        // Covers the whole surface, gaps between rows included. This relies on row 0 lying lowest
        // in memory and on a positive pitch.
        std::memset(a->GetPixelAddress(0, 0), dirt, std::size_t(a->GetPitch()) * h);
        std::memset(b->GetPixelAddress(0, 0), dirt, std::size_t(b->GetPitch()) * h);
    };
    Surface alpha(Factory().CreateSurfaceWithAlpha(w, h, 32));
    Fill(*alpha, Pattern);
    Surface opaque(Factory().CreateSurface(w, h, 32));
    Fill(*opaque, Pattern);
    const Bytes withAlpha = cgconv::EncodeQNT(*alpha), noAlpha = cgconv::EncodeQNT(*opaque);
    const Bytes jpeg = cgconv::EncodeJPEG(*opaque, 90);
    // Let go before the dirtying. Released later, they could hand the decoder memory that already
    // holds the right pixels, and a byte it failed to write would go unnoticed.
    alpha.reset();
    opaque.reset();

    dirtyMappings(0xAB);
    Picture p = Decode(withAlpha);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(SamePixels(*p, w, h, Pattern));
    // The decoded picture goes back for the same reason before its memory is dirtied again.
    p.reset();
    dirtyMappings(0xAB);
    p = Decode(noAlpha);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(SamePixels(*p, w, h, [](int x, int y) {
        Pixel v = Pattern(x, y);
        v.a = 255;
        return v;
    }));
    p.reset();

    // JPEG: the same pixels whatever the memory held.
    Bytes first;
    for (const unsigned char dirt : {0x00, 0xAB}) {
        SCOPED_TRACE(int(dirt));
        dirtyMappings(dirt);
        Picture j = Decode(jpeg);
        ASSERT_NE(j, nullptr);
        ISurface& s = *j;
        Bytes pixels;
        // Takes 4 * w bytes of each row, so whatever the pitch adds behind a row is not compared.
        for (int y = 0; y < h; ++y)
            pixels.insert(pixels.end(), s.GetPixelAddress(0, y), s.GetPixelAddress(0, y) + 4 * w);
        // The pass over zeroed memory sets the reference, and the pass over 0xAB must match it. A
        // byte left unwritten would keep the dirt and differ.
        if (first.empty())
            first = pixels;
        else
            EXPECT_TRUE(pixels == first);
    }
}

} // namespace
