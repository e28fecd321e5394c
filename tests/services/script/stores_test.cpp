/*
 * Drives three script stores (named typed values, registers of numbers and texts, and one read
 * flag per message) through their numbered functions and checks the files they leave on disk. Each
 * fixture owns a temporary folder and works on a global component, which must be created before it
 * is called and is released in TearDown so that no state reaches the next test. Arguments travel
 * as integer words, with texts wrapped in FakeString. Store files are built from a short text
 * form, damaged on request, and read back as that text or as raw bytes.
 */
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/mainsystem/main_system_registry.h"
#include "base/zlib/inflate.h"
#include "platform/fs/native_path.h"
#include "services/script/common_system_data.h"
#include "services/script/msg_skip.h"
#include "services/script/pass_register_manager.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"
#include "tools/storefile/store_text.h"

using testsupport::FakeString;

namespace {

const char* const kReadFailed = "の読み込みに失敗しました";
const char* const kNoFileName = "ファイル名が登録されていない状態で機能が呼び出されました";

// The damage is applied to the finished file, so the text itself must always be valid. EXPECT is
// used because the ASSERT macros need a function returning void.
std::vector<unsigned char> StoreFile(const std::string& text, storetext::Damage damage = storetext::Damage::None)
{
    std::vector<unsigned char> file;
    std::string error;
    EXPECT_TRUE(storetext::TextToFile(text, file, error)) << error;
    return storetext::Damaged(file, damage);
}

// Missing arguments become 0, since every call gets three words. The result starts at 77, so a
// function that writes no result cannot pass for one that answered 0 or 1.
std::intptr_t Call(const ComponentDescriptor& component, int function, std::vector<std::intptr_t> args)
{
    args.resize(3);
    std::intptr_t result = 77;
    EXPECT_TRUE(component.library->Call(function, args.data(), &result)) << function;
    return result;
}

class CommonSystemDataTest : public ::testing::Test {
protected:
    void SetUp() override { Create(); }
    void TearDown() override { kCommonSystemDataComponent.release(); }
    // Hands over only the path (function 0) and loads nothing; a test that wants the file's values
    // calls Load itself.
    void Create()
    {
        ASSERT_TRUE(kCommonSystemDataComponent.create({}));
        FakeString name(path_);
        Call(kCommonSystemDataComponent, 0, {name.Word()});
    }
    // Functions 2 to 5 set an int, a float, a text and a bool; 6 to 9 read them in the same order,
    // with value holding the address to write to.
    std::intptr_t Do(int function, const std::string& name, std::intptr_t value = 0)
    {
        FakeString n(name);
        return Call(kCommonSystemDataComponent, function, {n.Word(), value});
    }
    std::intptr_t SetText(const std::string& name, const std::string& value)
    {
        FakeString v(value);
        return Do(4, name, v.Word());
    }
    std::intptr_t Load() { return Call(kCommonSystemDataComponent, 1, {}); }
    commonsystemdata::CCommonSystemData& Data() { return *GetCommonSystemData(); }

    testsupport::TempFolder folder_;
    // Built from folder_, as path_ is from file_, so these three members must stay in this order.
    std::string file_ = folder_.Join("common.csd");
    std::string path_ = platform::fs::FromNativePath(file_);
};

TEST_F(CommonSystemDataTest, PropertiesKeepTheirType)
{
    EXPECT_EQ(SetText("name", "text"), 1);
    // The first set fixes the type: "name" is a text, so an int is refused and the text read below
    // is still "text".
    EXPECT_EQ(Do(2, "name", 5), 0);
    EXPECT_EQ(Do(2, "count", 5), 1);
    EXPECT_EQ(Do(3, "ratio", FloatWord(0.25f)), 1);
    EXPECT_EQ(Do(5, "flag", 1), 1);
    std::int32_t i = -1;
    float f = -1;
    FakeString s("unchanged");
    // A refused read must leave the caller's variable alone, which the starting value of -1 shows.
    EXPECT_EQ(Do(7, "count", reinterpret_cast<std::intptr_t>(&f)), 0); // an int read as a float
    EXPECT_EQ(f, -1.0f);
    EXPECT_EQ(Do(6, "missing", reinterpret_cast<std::intptr_t>(&i)), 0);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(Do(8, "name", s.Word()), 1);
    EXPECT_EQ(s.text, "text");
    EXPECT_EQ(Do(9, "flag", reinterpret_cast<std::intptr_t>(&i)), 1);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(Do(7, "ratio", reinterpret_cast<std::intptr_t>(&f)), 1);
    EXPECT_EQ(f, 0.25f);
}

TEST_F(CommonSystemDataTest, EmptyStoreIsAHeaderAndTheStreamOfACountOfZero)
{
    ASSERT_TRUE(Data().Save());
    const std::vector<unsigned char> file = testsupport::ReadBytes(file_);
    ASSERT_GT(file.size(), 16u);
    // The length of 8 is given because the tag is padded with zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 8), std::string("CSD\0\0\0\0\0", 8));
    // The header is 16 bytes: the tag, the unpacked size at 8 and the packed size at 12. An empty
    // store unpacks to just its 4-byte count.
    EXPECT_EQ(bytes::LoadI32(file.data() + 8), 4);
    EXPECT_EQ(std::size_t(bytes::LoadI32(file.data() + 12)), file.size() - 16);
    // Filled with 0xFF so that the zeros compared below can only come from the inflated stream.
    std::vector<unsigned char> payload(4, 0xFF);
    EXPECT_TRUE(nutria::InflateExactly(file.data() + 16, file.size() - 16, payload.data(), 4));
    EXPECT_EQ(payload, std::vector<unsigned char>(4, 0));
}

TEST_F(CommonSystemDataTest, ValuesSurviveSaveAndLoad)
{
    SetText("\x83\x65\x83\x4C", "\x81\x40\x9F\xFC"); // Shift-JIS name and text
    Do(2, "a", -7);
    Do(3, "b", FloatWord(-1.5f));
    Do(5, "c", 0);
    ASSERT_TRUE(Data().Save());
    kCommonSystemDataComponent.release();
    Create();
    EXPECT_EQ(Load(), 1);
    const commonsystemdata::PropertyMap& p = Data().Properties();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p.at("\x83\x65\x83\x4C").textValue, "\x81\x40\x9F\xFC");
    EXPECT_EQ(p.at("a").intValue, -7);
    EXPECT_EQ(p.at("b").floatValue, -1.5f);
    // A false bool looks like an unset value, so it is the type that shows it was restored.
    EXPECT_EQ(p.at("c").type, commonsystemdata::CProperty::kBool);
    // Without a file the values set in this run stay.
    std::filesystem::remove(file_);
    Do(2, "d", 1);
    EXPECT_EQ(Load(), 1);
    EXPECT_EQ(Data().Properties().size(), 5u);
}

TEST_F(CommonSystemDataTest, DamagedFilesAreRefusedAndLeaveTheValues)
{
    using storetext::Damage;
    const std::string text = "CSD\nint \"a\" 1\nstring \"b\" \"xyz\"\n";
    struct Case {
        const char* name;
        std::vector<unsigned char> file;
    } cases[] = {
        {"wrong tag", StoreFile(text, Damage::WrongTag)},
        {"short", StoreFile(text, Damage::Short)},
        {"huge unpacked size", StoreFile(text, Damage::HugeSize)},
        {"psr tag", StoreFile("PSR\nint 1\n")},
    };
    // A declared size the stream does not fill exactly.
    std::vector<unsigned char> longer = StoreFile(text);
    // Offset 8 holds the unpacked size; one more or one less than the stream yields must both be
    // refused.
    bytes::StoreI32(longer.data() + 8, bytes::LoadI32(longer.data() + 8) + 1);
    std::vector<unsigned char> shorter = StoreFile(text);
    bytes::StoreI32(shorter.data() + 8, bytes::LoadI32(shorter.data() + 8) - 1);
    testsupport::MessageCapture messages;
    // The one value that must survive each refusal. Were "a" and "b" taken from a file, the count
    // would be 3 if merged or 2 if replaced.
    Do(2, "kept", 3);
    for (auto& c :
         {Case{"declared longer", longer}, Case{"declared shorter", shorter}, cases[0], cases[1], cases[2], cases[3]}) {
        SCOPED_TRACE(c.name);
        folder_.Write("common.csd", c.file);
        EXPECT_EQ(Load(), 0);
        ASSERT_EQ(Data().Properties().size(), 1u);
    }
    EXPECT_TRUE(messages.texts.empty()); // only unreadable files are reported
    // An empty file counts as unreadable, not as damaged, and so gives the single message.
    folder_.Write("common.csd", std::string());
    EXPECT_EQ(Load(), 0);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find(kReadFailed), std::string::npos);
}

TEST_F(CommonSystemDataTest, APayloadCutShortKeepsWhatWasRead)
{
    // Kept as the format has it: the properties before the damage stay.
    commonsystemdata::PropertyMap properties;
    commonsystemdata::CProperty one;
    one.type = commonsystemdata::CProperty::kInt;
    const std::vector<unsigned char> whole = commonsystemdata::MakePayload({{"a", one}, {"b", one}});
    // One byte less cuts into the value of "b", so the parse fails with "a" already stored.
    EXPECT_FALSE(commonsystemdata::ParsePayload(whole.data(), whole.size() - 1, properties));
    EXPECT_EQ(properties.size(), 1u);
    // A count of 1, the name "x" with its closing zero, then type 5 and no value.
    const unsigned char badType[] = {1, 0, 0, 0, 'x', 0, 5, 0, 0, 0};
    EXPECT_FALSE(commonsystemdata::ParsePayload(badType, sizeof badType, properties));
    // Little-endian 0x80000000, a count of -2147483648, is read as no properties and succeeds. The
    // map has been through the earlier parses, so entries from them must not remain either.
    const unsigned char negative[] = {0, 0, 0, 0x80};
    EXPECT_TRUE(commonsystemdata::ParsePayload(negative, sizeof negative, properties));
    EXPECT_TRUE(properties.empty());
}

class PassRegisterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry must exist before the fake system is registered in it, and SaveData must
        // exist before a register writes there.
        std::filesystem::create_directories(folder_.Join("SaveData"));
        system_.folder = platform::fs::FromNativePath(folder_.Path()) + "\\";
        ASSERT_TRUE(CreateMainSystemRegistry());
        ASSERT_TRUE(RegisterMainSystemObject(&system_));
        ASSERT_TRUE(kPassRegisterComponent.create({}));
    }
    void TearDown() override
    {
        kPassRegisterComponent.release();
        // One test has already released the registry by the time this runs, so a second release
        // has to be tolerated.
        ReleaseMainSystemRegistry();
    }
    // Function 0 names the handle's file, 1 and 2 add a number or a text, 3 and 4 remove one, 5
    // empties the register, and 6 and 7 ask whether a number or text is in it.
    std::intptr_t Do(int function, int handle, std::intptr_t value = 0)
    {
        return Call(kPassRegisterComponent, function, {handle, value});
    }
    std::intptr_t DoText(int function, int handle, const std::string& text)
    {
        FakeString t(text);
        return Do(function, handle, t.Word());
    }
    std::string FileText()
    {
        std::string text, error;
        EXPECT_TRUE(storetext::FileToText(testsupport::ReadBytes(file_), text, error)) << error;
        return text;
    }

    testsupport::TempFolder folder_;
    testsupport::FakeMainSystem system_{{guids::IKelpxPath, guids::IKelp0Ini2}};
    // Scripts give only "pass.psr"; the register puts it under SaveData in the main system's
    // folder.
    std::string file_ = folder_.Join("SaveData/pass.psr");
};

TEST_F(PassRegisterTest, EveryChangeIsWrittenAndOnlyChanges)
{
    testsupport::MessageCapture messages;
    EXPECT_EQ(Do(1, 1, 5), 0); // no file name yet
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], kNoFileName);
    EXPECT_FALSE(std::filesystem::exists(file_));

    DoText(0, 1, "pass.psr");
    EXPECT_EQ(Do(6, 1, 5), 0);
    EXPECT_FALSE(std::filesystem::exists(file_)); // a query writes nothing
    EXPECT_EQ(Do(1, 1, -5), 1);
    EXPECT_EQ(FileText(), "PSR\nint -5\n");
    EXPECT_EQ(DoText(2, 1, "\x82\xA0"), 1);
    EXPECT_EQ(Do(1, 1, 7), 1);
    // Numbers are written ahead of texts, although this text was added before the 7.
    EXPECT_EQ(FileText(), "PSR\nint -5\nint 7\nstring \"\\x82\\xa0\"\n");

    // Unchanged sets write nothing.
    std::filesystem::remove(file_);
    // Adding what is there and removing what is not both answer 1. The file was deleted first, so
    // any write would show by bringing it back.
    EXPECT_EQ(Do(1, 1, 7), 1);
    EXPECT_EQ(DoText(4, 1, "absent"), 1);
    EXPECT_EQ(Do(3, 1, 99), 1);
    EXPECT_FALSE(std::filesystem::exists(file_));
    // A real change writes the whole set from memory, so -5 and the text return to a file that no
    // longer existed.
    EXPECT_EQ(Do(3, 1, 7), 1);
    EXPECT_EQ(FileText(), "PSR\nint -5\nstring \"\\x82\\xa0\"\n");
    EXPECT_EQ(Do(5, 1), 1);
    EXPECT_EQ(FileText(), "PSR\n");
    EXPECT_EQ(messages.texts.size(), 1u);
}

TEST_F(PassRegisterTest, ARegisterLoadsItsFileOnFirstUse)
{
    folder_.Write("SaveData/pass.psr", StoreFile("PSR\nint -3\nstring \"t\"\n"));
    DoText(0, 2, "pass.psr");
    DoText(0, 3, "pass.psr");
    EXPECT_EQ(Do(6, 2, -3), 1);
    EXPECT_EQ(DoText(7, 2, "t"), 1);
    // Two handles of one file each keep their sets and write them over the file.
    EXPECT_EQ(Do(1, 3, 4), 1);
    EXPECT_EQ(Do(1, 2, 8), 1);
    EXPECT_EQ(FileText(), "PSR\nint -3\nint 8\nstring \"t\"\n");
    EXPECT_EQ(Do(6, 2, 4), 0);
}

TEST_F(PassRegisterTest, DamagedFilesAreRefusedAndTriedAgain)
{
    using storetext::Damage;
    testsupport::MessageCapture messages;
    DoText(0, 1, "pass.psr");
    for (Damage damage : {Damage::WrongTag, Damage::Short, Damage::HugeSize}) {
        folder_.Write("SaveData/pass.psr", StoreFile("PSR\nint 1\nint 2\n", damage));
        // A refused file leaves the handle unloaded, so each later call reads the file again; that
        // is how the good file below is picked up without naming it anew.
        EXPECT_EQ(Do(6, 1, 1), 0);
        EXPECT_EQ(Do(1, 1, 9), 0); // not loaded: nothing is changed or written
    }
    EXPECT_TRUE(messages.texts.empty());
    folder_.Write("SaveData/pass.psr", StoreFile("PSR\nint 1\n"));
    EXPECT_EQ(Do(6, 1, 1), 1);
    // Without the main system's folders a register cannot load.
    ReleaseMainSystemRegistry();
    // A fresh handle is needed, as handle 1 already holds its set. The file still contains 1, so
    // the answer 0 comes from the failed load.
    DoText(0, 4, "pass.psr");
    EXPECT_EQ(Do(6, 4, 1), 0);
}

class MsgSkipTest : public ::testing::Test {
protected:
    void TearDown() override { kMsgSkipComponent.release(); }
    // Starts as a new run of a game with this many messages; Initialize also loads the file and
    // succeeds even if that is missing or damaged. Use the returned reference only until the next
    // Start, which releases the component.
    msgskip::CMsgSkip& Start(int messages)
    {
        kMsgSkipComponent.release();
        EXPECT_TRUE(kMsgSkipComponent.create({}));
        EXPECT_TRUE(GetMsgSkip()->Initialize(messages, path_.c_str()));
        return *GetMsgSkip();
    }
    std::intptr_t IsRead(int message) { return Call(kMsgSkipComponent, 1, {message}); }
    void SetRead(int message) { Call(kMsgSkipComponent, 0, {message}); }

    testsupport::TempFolder folder_;
    std::string file_ = folder_.Join("GameMsgSkip.msk");
    std::string path_ = platform::fs::FromNativePath(file_);
};

TEST_F(MsgSkipTest, BitsRunFromTheTopOfEachByte)
{
    ASSERT_TRUE(kMsgSkipComponent.create({}));
    SetRead(0);
    EXPECT_EQ(IsRead(0), 0); // not initialised yet
    msgskip::CMsgSkip& skip = Start(20);
    for (int message : {0, 9, 20, -1})
        SetRead(message);
    // Twenty messages need 3 bytes. Message 9 is the second bit of byte 1, 0x40. Message 20 would
    // fit the last byte as 0x08, but the limit is the message count, so that byte stays 0.
    EXPECT_EQ(skip.Flags(), (std::vector<unsigned char>{0x80, 0x40, 0}));
    EXPECT_EQ(IsRead(9), 1);
    EXPECT_EQ(IsRead(20), 0);
    EXPECT_EQ(IsRead(-1), 0);
}

TEST_F(MsgSkipTest, FilesOfSmallerGamesRestoreAndOfLargerGamesClear)
{
    msgskip::CMsgSkip& first = Start(100);
    SetRead(0);
    SetRead(99);
    ASSERT_TRUE(first.Save());
    std::string text, error;
    ASSERT_TRUE(storetext::FileToText(testsupport::ReadBytes(file_), text, error));
    // 100 messages take 13 bytes; message 99 is bit 3 from the top of byte 12, 0x80 >> 3 = 0x10.
    EXPECT_EQ(text, "MSK\ntext \"\"\ncount 100\nflags 80 00 00 00 00 00 00 00 00 00 00 00 10\n");

    Start(120);
    EXPECT_EQ(IsRead(0), 1);
    EXPECT_EQ(IsRead(99), 1);
    EXPECT_EQ(IsRead(100), 0);
    // Kept as the format has it: a file of a game with more messages leaves all unread.
    Start(90);
    EXPECT_EQ(IsRead(0), 0);
}

TEST_F(MsgSkipTest, CarriedTextAndDamagedFiles)
{
    using storetext::Damage;
    // The text ends in a lone Shift-JIS lead byte, so it must be carried as bytes and not
    // converted. Flags 01 is the lowest bit, message 7.
    folder_.Write("GameMsgSkip.msk", StoreFile("MSK\ntext \"keep\x82\"\ncount 8\nflags 01\n"));
    msgskip::CMsgSkip& skip = Start(8);
    EXPECT_EQ(IsRead(7), 1);
    ASSERT_TRUE(skip.Save());
    // Searched for in the raw file, so the text has to be stored there unpacked.
    EXPECT_NE(testsupport::ReadWholeFile(file_).find("keep\x82"), std::string::npos);

    testsupport::MessageCapture messages;
    for (Damage damage : {Damage::WrongTag, Damage::Short, Damage::HugeSize}) {
        folder_.Write("GameMsgSkip.msk", StoreFile("MSK\ntext \"\"\ncount 8\nflags ff\n", damage));
        Start(8);
        // The undamaged file would mark all eight messages as read, so 0 shows that none of its
        // flags were taken.
        EXPECT_EQ(IsRead(0), 0);
    }
    folder_.Write("GameMsgSkip.msk", StoreFile("MSK\ntext \"\"\ncount 8\n")); // no flag bytes
    Start(8);
    EXPECT_TRUE(messages.texts.empty());
    // No messages: nothing is loaded or saved.
    std::filesystem::remove(file_);
    EXPECT_TRUE(Start(0).Save());
    EXPECT_FALSE(std::filesystem::exists(file_));
}

} // namespace
