/*
 * Archives are built in memory by the archive writer, written into a temporary folder and read
 * back through the loader, so a test runs the whole way from writer to file to index to entry.
 * LoadIndex has to succeed before an entry can be read, and Load then looks names up in the index
 * it left. One loader serves a whole test, often over several archives, so a LoadIndex must also
 * replace what the one before it left. Damage and false sizes are asked of the writer, which puts
 * them into an otherwise ordinary archive.
 */
#include "engine3d/foundation/qar_loader.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/interfaces/memory.h"
#include "platform/fs/native_path.h"
#include "tests/support/test_support.h"
#include "tools/qarpack/qar_writer.h"

namespace {

using sealengine::CQARLoader;

// The string's length counts, not a NUL, and an empty text gives an empty vector.
std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class QARLoaderTest : public ::testing::Test {
protected:
    // Writes the archive and answers its game path.
    std::string Write(const qarpack::CArchiveWriter& writer, const std::string& name = "3DData.red")
    {
        std::vector<unsigned char> image;
        std::string error;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot stand in a function that returns one. After a failed build the test goes on with
        // whatever image there is.
        EXPECT_TRUE(writer.Build(image, error)) << error;
        tmp_.Write(name, image);
        return platform::fs::FromNativePath(tmp_.Join(name));
    }

    // The entry's bytes as text, or nothing for a null result.
    std::optional<std::string> Load(const std::string& name)
    {
        // The caller owns the returned memory. The bytes are copied out before Release, since the
        // buffer may go with the last reference. An entry without bytes gives a memory of size 0
        // and so "", which stays distinct from the nullopt of a failed load.
        IMemory* memory = loader_.Load(name);
        if (!memory)
            return std::nullopt;
        std::string text(reinterpret_cast<const char*>(memory->GetData()), static_cast<std::size_t>(memory->GetSize()));
        memory->Release();
        return text;
    }

    testsupport::TempFolder tmp_;
    // Declared after the folder and therefore destroyed before it, so the loader has let go of its
    // archive when the folder goes.
    CQARLoader loader_;
};

TEST_F(QARLoaderTest, NamesReadAlikeInEveryVersionIgnoringAsciiCase)
{
    // The same loader and the same file name serve all three versions, so each pass also loads
    // over the index of the pass before.
    for (std::uint32_t version : {0u, 1u, 2u}) {
        SCOPED_TRACE(version);
        qarpack::CArchiveWriter writer;
        writer.SetVersion(version);
        writer.AddBytes("Model\\Chara.pol", Bytes("packed chara"));
        writer.AddBytes("MODEL\\chara.POL", Bytes("second record"), 1); // the first record of a name stays
        writer.AddBytes("Motion\\Walk.mot", Bytes("stored walk"), 1);
        writer.AddBytes("Motion\\Run.mot", Bytes("other stored form"), 2);
        writer.AddBytes("\x83\x41\\Tex.tga", Bytes("two-byte folder")); // trail byte 'A' is no letter
        writer.AddBytes("Empty.pol", {});
        writer.AddBytes("EmptyStored.pol", {}, 1);
        // The explicit length 12 keeps the NUL inside the name: 7 bytes of "Cut.txt", the NUL and
        // 4 bytes of "tail". Without it the string would end at the NUL and the case would test
        // nothing.
        if (version > 0)
            writer.AddBytes(std::string("Cut.txt\0tail", 12), Bytes("cut name"));
        ASSERT_TRUE(loader_.LoadIndex(Write(writer)));
        EXPECT_EQ(loader_.GetPath(), platform::fs::FromNativePath(tmp_.Join("3DData.red")));

        // Case folding must step over two-byte characters. A fold that took bytes singly would
        // turn the trail byte 0x41 into 0x61, and the name with 0x83 0x61 would wrongly find the
        // entry stored with 0x83 0x41.
        const struct {
            const char* name;
            std::optional<std::string> bytes;
        } cases[] = {
            {"model\\chara.pol", "packed chara"},
            {"MODEL\\CHARA.POL", "packed chara"},
            {"motion\\walk.MOT", "stored walk"},
            {"Motion\\Run.mot", "other stored form"},
            {"\x83\x41\\tex.tga", "two-byte folder"},
            {"\x83\x61\\tex.tga", std::nullopt},
            {"empty.pol", ""},
            {"emptystored.pol", ""},
            {"Model\\Chara", std::nullopt},
            {"", std::nullopt},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(Load(c.name), c.bytes) << c.name;
            EXPECT_EQ(loader_.Exists(c.name), c.bytes.has_value()) << c.name;
        }
        // The index is keyed by the lower-cased name, while the entry keeps the spelling of the
        // record that won, here the first of the two.
        EXPECT_EQ(loader_.GetIndex().at("model\\chara.pol").name, "Model\\Chara.pol");
        // The name ends at its NUL, so the entry is found under the first 7 bytes and not under
        // all 12.
        if (version > 0) {
            EXPECT_EQ(Load("cut.txt"), "cut name");
            EXPECT_FALSE(loader_.Exists(std::string("Cut.txt\0tail", 12)));
        }
    }
}

TEST_F(QARLoaderTest, AnAliasIsFollowedOnce)
{
    qarpack::CArchiveWriter writer;
    writer.AddAlias("Short.pol", "Model\\Long.POL");
    writer.AddBytes("Model\\Long.pol", Bytes("long"), 1);
    qarpack::Entry middle;
    middle.name = "Middle.pol"; // an alias that has data of its own
    middle.bytes = Bytes("middle's own");
    middle.alias = "End.pol";
    writer.Add(middle);
    writer.AddBytes("End.pol", Bytes("end"));
    writer.AddAlias("Start.pol", "Middle.pol");
    writer.AddAlias("Loop1", "Loop2");
    writer.AddAlias("Loop2", "Loop1");
    writer.AddAlias("Self", "SELF");
    writer.AddAlias("Dangling", "Nowhere");
    ASSERT_TRUE(loader_.LoadIndex(Write(writer)));

    // A request takes one step at most. "START.POL" goes to the Middle record and reads that
    // record's own bytes, although Middle is an alias too; asked for by its own name, Middle goes
    // on to End. That one step is also why Loop1 and Self come to an end: they arrive at a record
    // without data and give "".
    const struct {
        const char* name;
        std::optional<std::string> bytes;
        const char* target;
    } cases[] = {
        {"short.pol", "long", "Model\\Long.POL"},
        {"model\\long.pol", "long", ""},
        {"START.POL", "middle's own", "Middle.pol"},
        {"middle.pol", "end", "End.pol"},
        {"Loop1", "", "Loop2"}, // the data-less record of Loop2 itself
        {"self", "", "SELF"},
        {"dangling", std::nullopt, "Nowhere"},
        {"nowhere", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Load(c.name), c.bytes) << c.name;
        EXPECT_EQ(loader_.GetAliasTarget(c.name), c.target) << c.name;
        EXPECT_EQ(loader_.IsAlias(c.name), *c.target != '\0') << c.name;
    }
    // Exists asks for the record alone and does not follow the alias, so a name can exist and
    // still load as null.
    EXPECT_TRUE(loader_.Exists("Dangling"));
}

TEST_F(QARLoaderTest, BrokenHeadersAndIndexesAreRefused)
{
    using qarpack::Damage;
    // The count overrides the number of records the header declares; left unset, the two real
    // records are declared. Zero and a negative count both load as an archive without entries.
    const struct {
        Damage damage;
        std::optional<std::int32_t> count;
        bool loads;
        std::size_t entries;
    } cases[] = {
        {Damage::None, std::nullopt, true, 2},
        {Damage::None, 0, true, 0},
        {Damage::None, -3, true, 0},
        {Damage::LongMagic, std::nullopt, false, 0},
        {Damage::Version3, std::nullopt, false, 0},
        {Damage::CutIndex, std::nullopt, false, 1}, // the record before the cut stays
        {Damage::None, 3, false, 2},                // one record more than the file holds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.damage));
        qarpack::CArchiveWriter writer;
        writer.SetDamage(c.damage);
        if (c.count)
            writer.SetDeclaredCount(*c.count);
        writer.AddBytes("A", Bytes("a"), 1);
        writer.AddBytes("B", Bytes("b"), 1);
        EXPECT_EQ(loader_.LoadIndex(Write(writer)), c.loads);
        // After a refused index the records read so far remain, but the path is empty. With the
        // cut index, "A" is still listed and Load("A") nevertheless gives nothing.
        EXPECT_EQ(loader_.GetIndex().size(), c.entries);
        EXPECT_EQ(loader_.GetPath().empty(), !c.loads);
        EXPECT_EQ(Load("A").has_value(), c.loads && c.entries > 0); // no path, no entry read
    }

    // Not archives at all: a missing file, an empty one, a magic without its NUL.
    EXPECT_FALSE(loader_.LoadIndex(platform::fs::FromNativePath(tmp_.Join("missing.red"))));
    tmp_.Write("empty.red", std::string());
    EXPECT_FALSE(loader_.LoadIndex(platform::fs::FromNativePath(tmp_.Join("empty.red"))));
    tmp_.Write("short.red", std::string("QAR"));
    EXPECT_FALSE(loader_.LoadIndex(platform::fs::FromNativePath(tmp_.Join("short.red"))));
}

TEST_F(QARLoaderTest, AnOverlongNameIsADamagedIndex)
{
    qarpack::CArchiveWriter writer;
    writer.AddBytes(std::string(CQARLoader::kMaxNameBytes, 'n'), Bytes("longest"), 1);
    ASSERT_TRUE(loader_.LoadIndex(Write(writer)));
    // The upper-case lookup shows that folding covers a name of the full permitted length.
    EXPECT_EQ(Load(std::string(CQARLoader::kMaxNameBytes, 'N')), "longest");

    qarpack::CArchiveWriter longer;
    longer.AddBytes(std::string(CQARLoader::kMaxNameBytes + 1, 'n'), Bytes("x"), 1);
    EXPECT_FALSE(loader_.LoadIndex(Write(longer)));

    // An index far larger than one read of it still loads whole.
    qarpack::CArchiveWriter many;
    // The names run from 53 to 56 bytes and come to 166,890 bytes together, before the other
    // fields of the records.
    for (int i = 0; i < 3000; ++i)
        many.AddBytes("Folder\\Entry" + std::to_string(i) + std::string(40, '_'), Bytes(std::to_string(i)), 1);
    ASSERT_TRUE(loader_.LoadIndex(Write(many)));
    EXPECT_EQ(loader_.GetIndex().size(), 3000u);
    EXPECT_EQ(Load("folder\\entry2999" + std::string(40, '_')), "2999");
}

TEST_F(QARLoaderTest, BrokenEntriesGiveNull)
{
    // Random bytes hardly shrink under deflate, so the packed stream stays near 300 KB, and the
    // fixed seed gives the same bytes on every run. Deflate reaches roughly 1032 to 1, so a stream
    // this long could in principle unpack to some 317 million bytes, which the one-byte text of
    // the case before it could not.
    std::vector<unsigned char> noise(300 * 1024);
    std::mt19937 random(7);
    for (unsigned char& b : noise)
        b = static_cast<unsigned char>(random());

    using qarpack::Damage;
    // An unset size leaves the writer's true value in place, so a case is wrong in one respect.
    // "twelve bytes" is 12 long, hence 11 and 13 miss the real size by one on either side. Type 0
    // is the packed form, 1 and 2 are stored.
    const struct {
        const char* what;
        Damage damage;
        std::uint32_t type;
        std::vector<unsigned char> bytes;
        std::optional<std::uint32_t> unpackedSize;
        std::optional<std::int32_t> packedSize;
        std::optional<std::uint32_t> storedSize;
    } cases[] = {
        {"offset at the file's end", Damage::OffsetAtEnd, 0, Bytes("x"), {}, {}, {}},
        {"stored offset at the file's end", Damage::OffsetAtEnd, 1, {}, {}, {}, {}},
        {"wrong tag", Damage::BadTag, 0, Bytes("x"), {}, {}, {}},
        {"reserved word set", Damage::Reserved, 0, Bytes("x"), {}, {}, {}},
        {"type 3", Damage::Type3, 1, Bytes("x"), {}, {}, {}},
        {"unpacked size short of the stream", Damage::None, 0, Bytes("twelve bytes"), 11, {}, {}},
        {"unpacked size past the stream", Damage::None, 0, Bytes("twelve bytes"), 13, {}, {}},
        {"unpacked size beyond deflate's ratio", Damage::None, 0, Bytes("x"), 0x7FFFFFFF, {}, {}},
        {"unpacked size above the cap", Damage::None, 0, noise, CQARLoader::kMaxUnpackedSize + 1, {}, {}},
        {"packed size past the file", Damage::None, 0, Bytes("x"), {}, 0x7FFFFFF0, {}},
        {"stored size past the file", Damage::None, 1, Bytes("x"), {}, {}, 0xFFFFFFF0},
        {"stored size one past the file", Damage::None, 2, Bytes("x"), {}, {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qarpack::CArchiveWriter writer;
        writer.SetDamage(c.damage);
        qarpack::Entry entry;
        entry.name = "Broken";
        entry.bytes = c.bytes;
        entry.type = c.type;
        entry.declaredUnpackedSize = c.unpackedSize;
        entry.declaredPackedSize = c.packedSize;
        entry.declaredSize = c.storedSize;
        writer.Add(entry);
        writer.AddAlias("Alias", "broken");
        // The index itself is sound, so loading it succeeds and the name exists. The damage shows
        // when the entry is read, directly or through the alias.
        ASSERT_TRUE(loader_.LoadIndex(Write(writer)));
        EXPECT_TRUE(loader_.Exists("broken"));
        EXPECT_EQ(Load("broken"), std::nullopt);
        EXPECT_EQ(Load("alias"), std::nullopt);
    }
}

TEST_F(QARLoaderTest, CloseForgetsTheArchiveAndAReloadReplacesIt)
{
    qarpack::CArchiveWriter first;
    first.AddBytes("One", Bytes("1"));
    qarpack::CArchiveWriter second;
    second.AddBytes("Two", Bytes("2"));
    ASSERT_TRUE(loader_.LoadIndex(Write(first, "first.red")));
    // Loaded without a Close in between: the second index replaces the first rather than adding to
    // it, so "one" is gone.
    ASSERT_TRUE(loader_.LoadIndex(Write(second, "second.red")));
    EXPECT_FALSE(loader_.Exists("one"));
    EXPECT_EQ(Load("two"), "2");
    loader_.Close();
    EXPECT_FALSE(loader_.Exists("two"));
    EXPECT_TRUE(loader_.GetPath().empty());
    EXPECT_EQ(loader_.ReadPackedEntry(sealengine::CQARData{}), nullptr); // no decompressor, no path
}

} // namespace
