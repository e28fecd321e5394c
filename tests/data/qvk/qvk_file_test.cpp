/*
 * Checks how QVK archives are opened, merged, searched and read through the factory. Each test
 * writes archive images into a temporary game folder, opens them under a number and then asks that
 * number's object for names and contents. Well-formed images come from the project's writer; raw
 * records, patched bytes and cut files supply the damaged ones. Failures are checked by the return
 * value and the lines caught in DebugLines, which the game folder fixture clears when it is built.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "data/qvk/qvk_file.h"
#include "data/qvk_factory.h"
#include "platform/text/sjis.h"
#include "tests/data/qvk/qvk_test_archives.h"

namespace {

using qvkpack::TableRecord;
using qvktest::Archive;
using qvktest::DebugLines;
using qvktest::RawArchive;

std::string Content(IMemory* memory)
{
    if (!memory)
        return "<none>";
    std::string bytes(reinterpret_cast<const char*>(memory->GetData()), static_cast<std::size_t>(memory->GetSize()));
    memory->Release();
    return bytes;
}

// An archive of one record whose table is these words as they stand.
std::string WordTable(const std::vector<std::int32_t>& words)
{
    std::vector<unsigned char> table(words.size() * 4);
    std::memcpy(table.data(), words.data(), table.size());
    // The first 1 is the rebuilt mark, the second the declared record count. It stays 1 even when
    // the words are too few for a record, as with {0}.
    const auto image = qvkpack::BuildArchiveImage(1, table, 1, qvktest::Bytes("x"));
    return {image.begin(), image.end()};
}

std::string Sjis(const char* utf8) { return platform::text::Sjis(utf8); }

class QVKFileTest : public ::testing::Test {
protected:
    // The factory is reference-counted, so it is released, not deleted, and this happens while the
    // game folder still exists.
    void TearDown() override { factory_->Release(); }

    IQVKFile* Archive2() { return factory_->Get(2); }

    // Declared before factory_, so the base folder is already set when the factory is created.
    qvktest::GameFolder game_;
    qvkfactory::CQVKFactory* factory_ = new qvkfactory::CQVKFactory;
};

TEST_F(QVKFileTest, EntriesAreFoundIgnoringCaseExtensionAndSeparator)
{
    game_.Write("CG.qvk", Archive({{"bg\\room01.qnt", "room"}, {"A.bmp", "abc"}, {"Empty.dat", ""}}));
    // The extension given is replaced, so CG.dat finds CG.qvk.
    ASSERT_TRUE(factory_->Exist("CG.dat"));
    EXPECT_FALSE(factory_->Exist("Missing"));
    ASSERT_TRUE(factory_->Open(2, "CG"));
    IQVKFile* file = Archive2();

    EXPECT_TRUE(file->Exist("BG/Room01.PNG"));
    EXPECT_TRUE(file->Exist("a.txt"));
    EXPECT_TRUE(file->Exist("a.png"));
    EXPECT_FALSE(file->Exist("b"));
    EXPECT_EQ(Content(file->Load("BG/ROOM01")), "room");
    EXPECT_EQ(Content(file->Load("a")), "abc");
    EXPECT_EQ(Content(file->Load("nothing")), "<none>");
    // An empty entry is an empty buffer, not none.
    IMemory* empty = file->Load("empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetSize(), 0);
    empty->Release();
    // Lookups that find nothing are no errors and write no developer output.
    EXPECT_TRUE(DebugLines().empty());
}

TEST_F(QVKFileTest, NamesAreListedAndFilteredInByteOrder)
{
    // 0x95 sorts after every ASCII byte, but "b" still comes before "c".
    game_.Write("Pact.qvk", Archive({{"c/XB.a", "1"}, {"B\\xy.a", "2"}, {"b\\x.a", "3"}, {"B\x95\x5C.a", "4"}}));
    ASSERT_TRUE(factory_->Open(4, "Pact.qvk"));
    IQVKFile* file = factory_->Get(4);
    ASSERT_EQ(file->GetNumofFile(), 4);
    const std::vector<std::string> listed = {file->GetFileName(0), file->GetFileName(1), file->GetFileName(2),
                                             file->GetFileName(3)};
    // Names come back as keys: lower case, '\' as separator, extension cut. In "B\x95\x5C.a" the
    // 0x5C is the second byte of a two-byte character, so it is no separator.
    EXPECT_EQ(listed, (std::vector<std::string>{"b\\x", "b\\xy", "b\x95\x5C", "c\\xb"}));
    EXPECT_STREQ(file->GetFileName(-1), "");
    EXPECT_STREQ(file->GetFileName(4), "");

    // Patterns are normalized like names: "X.PNG" becomes "x" and matches anywhere in a key, and
    // an empty pattern matches all. The prefix "b\" leaves out "b\x95\x5C", where 'b' is followed
    // by 0x95. A suffix longer than the names must simply find nothing.
    struct Case {
        int (IQVKFile::*find)(const char*);
        const char* pattern;
        std::vector<std::string> found;
    } const cases[] = {
        {&IQVKFile::FindFiles, "", listed},
        {&IQVKFile::FindFiles, "X.PNG", {"b\\x", "b\\xy", "c\\xb"}},
        {&IQVKFile::FindFiles, "B/X", {"b\\x", "b\\xy"}},
        {&IQVKFile::FindFilesByPrefix, "b\\", {"b\\x", "b\\xy"}},
        {&IQVKFile::FindFilesBySuffix, "xB", {"c\\xb"}},
        {&IQVKFile::FindFilesBySuffix, "c\\xb\\longer", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        ASSERT_EQ((file->*c.find)(c.pattern), static_cast<int>(c.found.size()));
        // Each search replaces the result of the one before, so the stored count must equal the
        // count just returned.
        ASSERT_EQ(file->GetNumofFound(), static_cast<int>(c.found.size()));
        for (std::size_t i = 0; i < c.found.size(); ++i)
            EXPECT_EQ(file->GetFoundName(static_cast<int>(i)), c.found[i]);
        EXPECT_STREQ(file->GetFoundName(static_cast<int>(c.found.size())), "");
        EXPECT_STREQ(file->GetFoundName(-1), "");
    }
}

TEST_F(QVKFileTest, LaterArchiveFilesReplaceEntriesAndSetTheRebuiltFlag)
{
    game_.Write("Base.qvk", Archive({{"Voice\\A.ogg", "old"}, {"keep.ogg", "kept"}}));
    // "voice/a.wav" and "Voice\A.ogg" share the key "voice\a", so this entry replaces the old one
    // and the total stays 2, not 3.
    game_.Write("Patch.qvk", Archive({{"voice/a.wav", "new"}}, /*rebuilt=*/false));
    ASSERT_TRUE(factory_->Open(5, "Base"));
    EXPECT_TRUE(factory_->AreAllRebuilt());
    ASSERT_TRUE(factory_->Open(5, "Patch"));
    IQVKFile* file = factory_->Get(5);
    EXPECT_EQ(file->GetNumofFile(), 2);
    EXPECT_EQ(Content(file->Load("voice\\a")), "new");
    // Entries of the earlier archive keep reading from their own file after the second one is
    // opened.
    EXPECT_EQ(Content(file->Load("keep")), "kept");
    EXPECT_FALSE(factory_->AreAllRebuilt());
    // The flag follows the header read last.
    game_.Write("Again.qvk", Archive({{"x", "x"}}));
    ASSERT_TRUE(factory_->Open(5, "Again"));
    EXPECT_TRUE(factory_->AreAllRebuilt());
}

TEST_F(QVKFileTest, TheSameNameIsReadOnlyOnceButAnotherSpellingRereads)
{
    game_.Write("CG.qvk", Archive({{"a", "first"}}));
    ASSERT_TRUE(factory_->Open(2, "CG"));
    game_.Write("CG.qvk", Archive({{"a", "second"}, {"b", "b"}}));
    // Succeeds without reading: the name was already read for this number, so the new content on
    // disk goes unnoticed.
    ASSERT_TRUE(factory_->Open(2, "CG"));
    EXPECT_EQ(Archive2()->GetNumofFile(), 1);
    // The check for names already read is case-sensitive while the file lookup is not, so "cg"
    // reads CG.qvk again, replaces "a" and adds "b".
    ASSERT_TRUE(factory_->Open(2, "cg"));
    EXPECT_EQ(Archive2()->GetNumofFile(), 2);
    EXPECT_EQ(Content(Archive2()->Load("A")), "second");
}

TEST_F(QVKFileTest, PaddedNameSpaceIsSkippedAndWordsFollowIt)
{
    const std::string data = "0123456789";
    // A record is name, name space, two words, offset and size. "One.x" fills 5 of 12 bytes, so 7
    // bytes of padding must be skipped to reach the words 7 and 8. Offset 2 with size 3 gives
    // "234"; offset 5 with size 5 gives "56789".
    game_.Write("Pad.qvk", RawArchive({{"One.x", 12, 7, 8, 2, 3}, {"two", -1, 0, 0, 5, 5}}, data));
    ASSERT_TRUE(factory_->Open(1, "Pad"));
    EXPECT_EQ(Content(factory_->Get(1)->Load("one")), "234");
    EXPECT_EQ(Content(factory_->Get(1)->Load("two")), "56789");
    const qvkfactory::CQVKEntry* entry = factory_->GetFile(1)->GetEntry(0);
    ASSERT_NE(entry, nullptr);
    // The stored name keeps its case and extension; only the lookup key is normalized.
    EXPECT_EQ(entry->storedName, "One.x");
    EXPECT_EQ(entry->firstWord, 7);
    EXPECT_EQ(entry->secondWord, 8);
}

TEST_F(QVKFileTest, EntriesThatGoPastTheFileAfterOpeningLoadAsNone)
{
    game_.Write("CG.qvk", Archive({{"a", "abcdef"}}));
    ASSERT_TRUE(factory_->Open(2, "CG"));
    std::string truncated = Archive({{"a", "abcdef"}});
    // One byte less is enough: the six bytes of "a" no longer fit in the file.
    truncated.resize(truncated.size() - 1);
    game_.Write("CG.qvk", truncated);
    // Exist answers from the table read at opening, while Load goes back to the file and has to
    // check the range again.
    EXPECT_TRUE(Archive2()->Exist("a"));
    EXPECT_EQ(Content(Archive2()->Load("a")), "<none>");
}

// Every header and table fault fails the open with its message and the full path.
TEST_F(QVKFileTest, DamagedArchivesFailWithTheirMessage)
{
    const std::string good = Archive({{"a", "abc"}});
    // Overwrites one 32-bit field in a copy of the good archive. The cases use 16 for the version,
    // 32 for the packed block's size, 36 for the unpacked size and 40 for the record count.
    auto patched = [&](std::size_t at, std::int32_t value) {
        std::string bytes = good;
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    const std::string header = Sjis("QVKファイルのヘッダ解析に失敗しました。");
    const std::string records = Sjis("QVKファイルのファイルインフォ解析に失敗しました。");
    std::string badMagic = good;
    badMagic[9] = 'X';
    std::string badStream = good;
    // XOR with a nonzero value is sure to change the byte, whatever the packer wrote there.
    badStream[46] = static_cast<char>(badStream[46] ^ 0x55);

    // Faults found up to unpacking the table give the header message, faults in its records the
    // other one. The table must unpack to exactly the declared size, so both 1000 and 4 fail. In
    // the overflow case offset and size are each 0x7FFFFFFF, and their sum does not fit in 32
    // signed bits, so a wrapped sum could pass a range check.
    struct Case {
        const char* what;
        std::string bytes;
        const std::string& message;
    } const cases[] = {
        {"short header", good.substr(0, 27), header},
        {"short information header", good.substr(0, 40), header},
        {"magic", badMagic, header},
        {"version", patched(16, 3), header},
        {"packed table past the end", patched(32, 0x7FFFFFF0), header},
        {"block smaller than its header", patched(32, 15), header},
        {"negative unpacked size", patched(36, -1), header},
        {"unpacked size beyond any inflate", patched(36, 0x7FFFFFFF), header},
        {"table shorter than declared", patched(36, 1000), header},
        {"table longer than declared", patched(36, 4), header},
        {"damaged stream", badStream, header},
        {"more records than the table holds", patched(40, 2), records},
        {"name longer than its space", RawArchive({{"abc", 2, 0, 0, 0, 1}}, "x"), records},
        {"name space past the table", WordTable({3, 0x7FFFFFF0, 0, 0, 0, 0}), records},
        {"negative name length", WordTable({-1, 0, 0, 0, 0, 0}), records},
        {"table ends inside the length words", WordTable({0}), records},
        {"data past the end", RawArchive({{"a", -1, 0, 0, 0, 2}}, "x"), records},
        {"data before the file", RawArchive({{"a", -1, 0, 0, -100, 1}}, "x"), records},
        {"negative size", RawArchive({{"a", -1, 0, 0, 0, -1}}, "x"), records},
        {"offset overflow", RawArchive({{"a", -1, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF}}, "x"), records},
    };
    int number = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DebugLines().clear();
        game_.Write("Bad.qvk", c.bytes);
        // A fresh number per case, from 11 up, keeps entries and names of earlier cases out of the
        // result.
        EXPECT_FALSE(factory_->Open(++number, "Bad"));
        // Exactly one line is allowed, and the ASSERT guards the access to element 0 below.
        ASSERT_EQ(DebugLines().size(), 1u);
        EXPECT_EQ(DebugLines()[0], c.message + Sjis("【") + game_.GamePath("Bad.qvk") + Sjis("】\n"));
    }
}

TEST_F(QVKFileTest, MissingFileFailsWithTheOpenMessage)
{
    EXPECT_FALSE(factory_->Open(2, "Nowhere"));
    ASSERT_EQ(DebugLines().size(), 1u);
    EXPECT_EQ(DebugLines()[0],
              Sjis("QVKファイルのオープンに失敗しました。【") + game_.GamePath("Nowhere.qvk") + Sjis("】\n"));
    // The number's object stays, empty.
    EXPECT_EQ(Archive2()->GetNumofFile(), 0);
}

TEST_F(QVKFileTest, RecordsBeforeABadOneStayAndTheNameIsNotMarkedRead)
{
    // The data is one byte long: "good" fits, while "bad" claims nine bytes and stops the reading.
    game_.Write("Half.qvk", RawArchive({{"good", -1, 0, 0, 0, 1}, {"bad", -1, 0, 0, 0, 9}}, "x"));
    EXPECT_FALSE(factory_->Open(2, "Half"));
    EXPECT_TRUE(Archive2()->Exist("good"));
    EXPECT_FALSE(Archive2()->Exist("bad"));
    game_.Write("Half.qvk", RawArchive({{"bad", -1, 0, 0, 0, 1}}, "x"));
    // Opening the same name again reads the file, because a failed open does not record the name
    // as read.
    EXPECT_TRUE(factory_->Open(2, "Half"));
    EXPECT_TRUE(Archive2()->Exist("bad"));
}

} // namespace
