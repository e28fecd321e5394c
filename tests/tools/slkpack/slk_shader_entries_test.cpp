/*
 * Checks that archives written by slkpack read back through CShaderArchive. A variant entry holds
 * its own header text and the number of a source entry that others share, and ReadEntry joins the
 * two into one shader blob. The tests go from the full set of material keys to a small archive on
 * disk, damaged records, and the include step that prepares a source text.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "base/shaderarchive/shader_archive.h"
#include "engine3d/render3d/shader_header.h"
#include "platform/gfx/gfx.h"
#include "tests/support/test_support.h"
#include "tools/slkpack/slk_writer.h"

namespace {

namespace gfx = platform::gfx;
using Bytes = std::vector<unsigned char>;

// Builds the expected blob straight from header and source, without the archive, so a match proves
// that the joined entry equals a shader made in one piece.
Bytes Program(gfx::ShaderStage stage, std::uint32_t key, const std::string& source)
{
    return gfx::MakeShaderBlob(stage, sealengine::BuildShaderHeader(key) + source);
}

TEST(SlkShaderEntriesTest, EveryMaterialKeyReadsBackAsHeaderPlusSharedSource)
{
    const std::vector<std::uint32_t> keys = slkpack::MaterialShaderKeys();
    ASSERT_EQ(keys.size(), 25088u);
    // Every key ends in the bits 011, which leaves bit 2 free to tell the stages apart: a key of
    // 11 has its vertex shader at 11 and its pixel shader at 15.
    for (const std::uint32_t key : keys)
        ASSERT_EQ(key & 7, 3u) << key;

    const auto image = slkpack::WriteArchive(slkpack::MaterialShaderEntries("void main() {}\n", "// pixel\n"));
    // With two variants for each of the 25088 keys, 16 MiB allows about 334 bytes per variant.
    EXPECT_LT(image.size(), 16u << 20) << "variants carry their header only";
    shaderarchive::CShaderArchive archive;
    ASSERT_TRUE(archive.OpenMemory(image));
    // The first, middle and last keys stand for the rest.
    for (const std::uint32_t key : {keys.front(), keys[keys.size() / 2], keys.back()}) {
        Bytes vertex, pixel;
        ASSERT_TRUE(archive.ReadEntry(static_cast<int>(key), vertex));
        ASSERT_TRUE(archive.ReadEntry(static_cast<int>(key | 4), pixel));
        EXPECT_EQ(vertex, Program(gfx::ShaderStage::Vertex, key, "void main() {}\n"));
        EXPECT_EQ(pixel, Program(gfx::ShaderStage::Pixel, key, "// pixel\n"));
    }
    Bytes none;
    EXPECT_FALSE(archive.ReadEntry(0x7fffff, none)) << "no such key";
}

TEST(SlkShaderEntriesTest, FileAndStoredVariantsReadTheSame)
{
    // Entry -1 is the shared source that both records name in their second argument; the first
    // argument is the stage, 0 for vertex and 1 for pixel.
    std::vector<slkpack::Entry> entries = {
        {-1, {'s', 'r', 'c'}, false},
        {11, slkpack::VariantRecord(0, -1, "const int a = 1;\n"), false, true},
        {15, slkpack::VariantRecord(1, -1, "const int a = 2;\n"), true, true},
    };
    const auto image = slkpack::WriteArchive(entries);
    const std::string path = testing::TempDir() + "slk_shader_entries.slk";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before OpenFile reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    shaderarchive::CShaderArchive archive;
    ASSERT_TRUE(archive.OpenFile(path));
    Bytes vertex, pixel;
    ASSERT_TRUE(archive.ReadEntry(11, vertex));
    ASSERT_TRUE(archive.ReadEntry(15, pixel));
    // The source follows the header directly with nothing put between them, so the header must
    // bring its own newline.
    EXPECT_EQ(vertex, gfx::MakeShaderBlob(gfx::ShaderStage::Vertex, "const int a = 1;\nsrc"));
    EXPECT_EQ(pixel, gfx::MakeShaderBlob(gfx::ShaderStage::Pixel, "const int a = 2;\nsrc"));
}

TEST(SlkShaderEntriesTest, DamagedVariantsAreRefused)
{
    Bytes badStage = slkpack::VariantRecord(0, -1, "h");
    // Byte 0 holds the stage, and 2 is the first value past vertex and pixel.
    badStage[0] = 2;
    Bytes padding = slkpack::VariantRecord(0, -1, "h");
    padding[2] = 1;
    const struct {
        const char* what;
        Bytes record;
    } cases[] = {
        {"missing source", slkpack::VariantRecord(0, -9, "h")},
        {"variant as its own source", slkpack::VariantRecord(0, 5, "h")},
        {"variant as another's source", slkpack::VariantRecord(1, 6, "h")},
        {"stage out of range", badStage},
        {"non-zero padding", padding},
        {"shorter than its prefix", Bytes{0, 0, 0, 0, 0xff}},
    };
    for (const auto& c : cases) {
        // Entry 5 is the one under test. The source -1 and the variant 6 are both sound, so naming
        // 6 fails because it is a variant and not because it is absent.
        std::vector<slkpack::Entry> entries = {
            {-1, {'s'}, true},
            {5, c.record, true, true},
            {6, slkpack::VariantRecord(0, -1, "ok"), false, true},
        };
        shaderarchive::CShaderArchive archive;
        // Opening succeeds despite the damage, which is found when the entry is read.
        ASSERT_TRUE(archive.OpenMemory(slkpack::WriteArchive(entries))) << c.what;
        Bytes out;
        EXPECT_FALSE(archive.ReadEntry(5, out)) << c.what;
    }
}

TEST(SlkShaderSourceTest, AnIncludeLineTakesTheTextOfTheFileBesideIt)
{
    testsupport::TempFolder dir;
    dir.Write("part.glsl", "float Part() { return 1.0; }\n");
    dir.Write("bare.glsl", "float Bare() { return 2.0; }"); // no final newline
    dir.Write("nested.glsl", "#include \"part.glsl\"\n");
    dir.Write("main.glsl", "// head\n#include \"part.glsl\"\n#include \"bare.glsl\"\nvoid main() {}\n");
    std::string text, error;
    ASSERT_TRUE(slkpack::ReadShaderSource(dir.Join("main.glsl"), text, error)) << error;
    // A newline was added after bare.glsl's text; without it "void main" would run on from the
    // closing brace.
    EXPECT_EQ(text, "// head\nfloat Part() { return 1.0; }\nfloat Bare() { return 2.0; }\nvoid main() {}\n");

    // Includes go one level deep: nested.glsl is refused because it has an include line of its
    // own. A name that leads out of the folder counts as malformed.
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"#include \"missing.glsl\"", "cannot read"},
        {"#include part.glsl", "malformed"},
        {"#include \"part.glsl\" // and more", "malformed"},
        {"#include \"../part.glsl\"", "malformed"},
        {"#include \"\"", "malformed"},
        {"#include \"nested.glsl\"", "includes nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        dir.Write("bad.glsl", std::string("void main() {}\n") + c.line + "\n");
        // A failed read must not hand back the lines gathered before the bad one, so the old text
        // has to survive.
        text = "kept";
        error.clear();
        EXPECT_FALSE(slkpack::ReadShaderSource(dir.Join("bad.glsl"), text, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(text, "kept");
    }
}

} // namespace
