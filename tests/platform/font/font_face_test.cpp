/*
 * Checks font lookup by name and the drawing of text into an 8-bit picture. The first test
 * compares the file paths found for two named faces and for names that match nothing. The second
 * opens a face at one height and draws into a buffer surrounded by known bytes, so that a stray
 * write shows up as a changed byte.
 */
#include "platform/font/font_face.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/sjis.h"

namespace {

using platform::font::CFontFace;

TEST(FontFace, GothicAndMinchoNamesFindTheirJapaneseFaces)
{
    const std::string gothic = platform::font::FindFaceFile(platform::text::Sjis("ＭＳ ゴシック")).path;
    const std::string mincho = platform::font::FindFaceFile(platform::text::Sjis("ＭＳ 明朝")).path;
    ASSERT_FALSE(gothic.empty());
    ASSERT_FALSE(mincho.empty());
    EXPECT_NE(gothic, mincho);
    // An unknown name falls back to the gothic face.
    EXPECT_EQ(platform::font::FindFaceFile("NoSuchFace").path, gothic);
    EXPECT_EQ(platform::font::FindFaceFile("").path, gothic);
}

TEST(FontFace, DrawingIsClippedToThePicture)
{
    // Heights of 0 and one past kMaxEmHeight both give null instead of a face.
    EXPECT_EQ(CFontFace::Open(platform::text::Sjis("ＭＳ ゴシック"), 0), nullptr);
    EXPECT_EQ(CFontFace::Open(platform::text::Sjis("ＭＳ ゴシック"), CFontFace::kMaxEmHeight + 1), nullptr);
    auto face = CFontFace::Open(platform::text::Sjis("ＭＳ ゴシック"), 32);
    ASSERT_NE(face, nullptr);
    EXPECT_GT(face->Ascent(), 16);
    EXPECT_LE(face->Ascent(), 32);

    // A guard band around a 16 x 32 picture (pitch 24) shows any write outside it.
    constexpr int kWidth = 16, kHeight = 32, kPitch = 24, kGuard = 64;
    // The buffer is 64 + 24 * 32 + 64 = 896 bytes, all 7, a value that drawing never produces.
    std::vector<unsigned char> bytes(kGuard + kPitch * kHeight + kGuard, 7);
    unsigned char* bits = bytes.data() + kGuard;
    struct Case {
        int x, y;
        const char* text;
    };
    // Text crosses each edge in turn, then come coordinates near the int limit, a two-byte
    // character's first byte alone, and an empty string.
    for (const Case c :
         {Case{0, 0, "W"}, Case{-10, -20, "W"}, Case{12, 25, "\x82\xa0"}, Case{-40, 0, "WWWWW"},
          Case{0, 0, "WWWWWWWWWWWWWWWWWWWW"}, Case{1 << 30, 1 << 30, "W"}, Case{0, 0, "\x82"}, Case{0, 0, ""}}) {
        SCOPED_TRACE(c.text);
        // Each row has 16 picture bytes set to 0 and 8 padding bytes set back to 7.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kPitch; ++x)
                bits[y * kPitch + x] = x < kWidth ? 0 : 7;
        face->DrawText(bits, kWidth, kHeight, kPitch, c.x, c.y, c.text);
        for (int i = 0; i < kGuard; ++i) {
            EXPECT_EQ(bytes[std::size_t(i)], 7);
            EXPECT_EQ(bytes[bytes.size() - 1 - std::size_t(i)], 7);
        }
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kPitch; ++x) {
                const unsigned char v = bits[y * kPitch + x];
                if (x >= kWidth)
                    EXPECT_EQ(v, 7);
                else
                    EXPECT_TRUE(v == 0 || v == 255);
            }
    }
    // A glyph at the origin inks something; one pushed out entirely inks nothing.
    std::vector<unsigned char> picture(kPitch * kHeight, 0);
    face->DrawText(picture.data(), kWidth, kHeight, kPitch, 0, 0, "W");
    EXPECT_NE(std::count(picture.begin(), picture.end(), 255), 0);
    std::fill(picture.begin(), picture.end(), 0);
    // At x = -40 a glyph of a 32-high face ends left of column 0.
    face->DrawText(picture.data(), kWidth, kHeight, kPitch, -40, 0, "W");
    EXPECT_EQ(std::count(picture.begin(), picture.end(), 255), 0);
}

} // namespace
