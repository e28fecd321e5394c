// flatc: the text form written to file bytes and read back to the same bytes,
// the malformed files its directives ask for, and its refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/flatc/flat_text.h"

namespace {

std::vector<unsigned char> Compile(const std::string& text)
{
    std::vector<unsigned char> file;
    std::string error;
    EXPECT_TRUE(flatc::CompileFlat(text, file, error)) << error;
    return file;
}

TEST(Flatc, TextAndBytesRoundTripInEveryDataVersion)
{
    const std::string body = "timeline\n layer \"g\" \"p\" kind 3 first 2\n  key pos 3 -4 rot 0 0 12.5 flip 1 0 repeat 2\n"
                             "  key alpha 9 src 1 2 3 4 texopt 0 origin 7\n"
                             " layer \"s\" \"se\" kind 4 frames 9\n  sound 0 8\n"
                             " layer \"c\" \"\" kind 5 frames 9\n  script 3 1 7 2\n layer \"x\" \"\" kind 9\nend\n"
                             "library\n picture \"p\" mip 1 png 3 2 alpha\n sound \"se\" bytes 3\n"
                             " timeline \"n\" count 0x80000000\n end\n stopmotion \"m\" first \"p\" fpp 2 loop 3\n"
                             " emitter \"e\"\n  pictureName \"p\\x01\"\n  speed 2.25\n  inheritBlend 1\n end\n"
                             " record \"r\" kind 8 hex \"0102\"\nend\n"
                             "chunk \"ABCD\" hex \"00\"\ntrailing 3\n";
    for (int version = 0; version <= 9; ++version) {
        const std::vector<unsigned char> file =
            Compile("header " + std::string(version % 2 ? "long" : "short") + " version " + std::to_string(version) +
                    " fps 12\n" + body);
        const std::string text = flatc::DecompileFlat(file.data(), file.size());
        EXPECT_EQ(Compile(text), file) << version << "\n" << text;
    }
}

TEST(Flatc, BytesTheTextCannotSpellComeBackAsTheyAre)
{
    // A key whose scale is a NaN with a payload, in a layer whose name ends
    // in half a character, and a chunk whose tag is no text.
    const std::string key = "00000000" "00000000" "0100c07f" "0000803f" + std::string(152, '0');
    const std::vector<unsigned char> file =
        Compile("header short\nchunk \"MTLC\" hex \"01000000" "0200000061ff0000" "00000000" "03000000" "00000000"
                "01000000" + key + "\"\nchunk \"\\xff\\x01\\\"z\"\n");
    const std::string text = flatc::DecompileFlat(file.data(), file.size());
    EXPECT_EQ(Compile(text), file) << text;
}

TEST(Flatc, MalformedFilesOnRequest)
{
    const std::vector<unsigned char> header = Compile("header short");
    ASSERT_EQ(header.size(), 40u);
    EXPECT_EQ(Compile("header short\ntruncate 3").size(), 37u);
    EXPECT_EQ(Compile("header short\ntrailing 5").size(), 45u);
    // A 48-byte "FLAT" chunk around a header and an empty chunk.
    const std::vector<unsigned char> wrapped = Compile("wrap \"FLAT\"\n header short\n chunk \"PADD\"\nend");
    ASSERT_EQ(wrapped.size(), 56u);
    EXPECT_EQ(wrapped[4], 48);
    // A size word that is not the payload's; a library record named twice.
    const std::vector<unsigned char> sized = Compile("chunk \"ABCD\" size 99 hex \"01\"");
    EXPECT_EQ(sized.size(), 9u);
    EXPECT_EQ(sized[4], 99);
    const std::vector<unsigned char> twice = Compile("library\n sound \"a\" bytes 1\n sound \"a\" bytes 1\nend");
    EXPECT_EQ(twice.size(), 8u + 4 + 2 * (8 + 8 + 4));
}

TEST(Flatc, RefusesWhatItCannotWrite)
{
    for (const char* text : {"nonsense", "timeline\n key\nend", "timeline\n layer \"a\" \"b\" kind x\nend",
                             "library\n picture \"p\" png 0 0\nend", "header middle", "library\n sound \"s\"",
                             "header short\ntruncate 41", "chunk \"ABCD\" hex \"0\"", "wrap \"X\"\n", "end",
                             "library\n emitter \"e\"\n  noSuchField 1\n end\nend", "layer \"unclosed",
                             // Numbers past what a field or a file can hold.
                             "timeline\n layer \"a\" \"b\" kind 3\n  key repeat 99999999999999999999\nend",
                             "timeline\n layer \"a\" \"b\" kind 3\n  key alpha 1e40\nend",
                             "timeline\n layer \"a\" \"b\" kind 3\n  key alpha nan\nend",
                             "library\n emitter \"e\"\n  lifeFrames 99999999999999999999\n end\nend"}) {
        std::vector<unsigned char> file;
        std::string error;
        EXPECT_FALSE(flatc::CompileFlat(text, file, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

} // namespace
