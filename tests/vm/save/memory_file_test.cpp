/*
 * Writes integers, texts and raw bytes to a memory buffer, reads them back, and then does the same
 * through a compressed file on disk. The plain tests hand the writer's bytes directly to a reader
 * and check values and positions. The container tests spoil a well-formed file in several places
 * and expect each to be refused. A compressor must be initialised before it can write.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "tests/support/test_support.h"
#include "vm/save/memory_file.h"
#include "vm/save/memory_file_compress.h"

namespace kelp3vm {
namespace {

using testsupport::TempFolder;

TEST(MemoryFile, WrittenRecordsReadBackAndShortReadsKeepThePosition)
{
    CWriteFile out;
    ASSERT_TRUE(out.WriteInt(-2));
    ASSERT_TRUE(out.WriteString(""));
    ASSERT_TRUE(out.WriteString("ab"));
    ASSERT_TRUE(out.WriteInts({7, 0x01020304}));
    ASSERT_TRUE(out.Write("xyz", 3)); // a last "string" without its NUL
    ASSERT_EQ(out.GetPosition(), 4 + 1 + 3 + 8 + 3);
    EXPECT_EQ(out.GetData()[4], 0); // the empty text is one NUL byte
    // The second integer of the pair starts at 4 + 1 + 3 + 4 = 12 and is stored with its lowest
    // byte first.
    EXPECT_EQ(std::memcmp(out.GetData() + 12, "\x04\x03\x02\x01", 4), 0);

    CReadFile in;
    ASSERT_TRUE(in.SetData(out.GetData(), out.GetPosition()));
    std::int32_t v = 0;
    std::string text = "?";
    ASSERT_TRUE(in.ReadInt(v));
    EXPECT_EQ(v, -2);
    ASSERT_TRUE(in.ReadString(text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(in.ReadString(text));
    EXPECT_EQ(text, "ab");
    // Reads the 7, which the next line overwrites, to step to the second integer.
    ASSERT_TRUE(in.ReadInt(v));
    ASSERT_TRUE(in.ReadInt(v));
    EXPECT_EQ(v, 0x01020304);

    const int at = in.GetPosition();
    // A failed read must not move the position, or the three bytes left could not be read by
    // another call.
    EXPECT_FALSE(in.ReadString(text)); // no NUL before the end
    EXPECT_FALSE(in.ReadInt(v));       // 3 bytes left
    EXPECT_EQ(in.GetPosition(), at);
    char bytes[3];
    // Succeeds because both failures above left the position in place, at 16 of 19 bytes.
    EXPECT_TRUE(in.Read(bytes, 3));
    // With nothing left this is a failure and not an empty text, which would need its NUL byte.
    EXPECT_FALSE(in.ReadString(text)); // at the end
}

TEST(MemoryFile, WriterGrowsPastItsSlackKeepingTheBytes)
{
    CWriteFile out;
    std::vector<std::int32_t> words(100000);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<std::int32_t>(i);
    ASSERT_TRUE(out.WriteInts(words));
    // The second block of 400000 bytes must go behind the first, with the first intact after the
    // buffer has grown.
    ASSERT_TRUE(out.WriteInts(words));
    CReadFile in;
    ASSERT_TRUE(in.SetData(out.GetData(), out.GetPosition()));
    std::int32_t v = 0;
    for (int i = 0; i < 150000; ++i)
        ASSERT_TRUE(in.ReadInt(v));
    // Integer number 150000 lies in the second copy: 100000 are in the first, so it is the 50000th
    // there, with the value 49999.
    EXPECT_EQ(v, 49999);
    // Null data with a negative size is accepted and leaves an empty reader, in place of the
    // earlier contents.
    EXPECT_TRUE(in.SetData(nullptr, -1));
    EXPECT_EQ(in.GetSize(), 0);
}

class CompressedFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(compress_.Init()); }
    CMemoryFileCompress compress_;
    TempFolder folder_;
};

TEST_F(CompressedFile, RoundTripsThroughAContainer)
{
    const std::string path = folder_.Join("a.dat");
    // A long run of one letter compresses well, and the different tail shows that the end is
    // restored too.
    std::string payload(5000, 'q');
    payload += "tail";
    ASSERT_TRUE(compress_.Write(path, payload.data(), static_cast<int>(payload.size())));
    const auto bytes = testsupport::ReadBytes(path);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), std::string("GD\x01\x01"));
    // Bytes 4 to 7 hold the unpacked size, lowest byte first: 5000 + 4 = 5004. The packed stream
    // follows from byte 8.
    EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24, 5004);
    EXPECT_LT(bytes.size(), payload.size()); // it did compress

    CReadFile in;
    ASSERT_TRUE(compress_.Read(path, in));
    // Reading a container leaves the reader at its start, ready for the first record.
    EXPECT_EQ(in.GetPosition(), 0);
    ASSERT_EQ(in.GetSize(), 5004);
    EXPECT_EQ(std::memcmp(in.GetData(), payload.data(), payload.size()), 0);
    EXPECT_FALSE(compress_.Read(folder_.Join("missing.dat"), in));
}

TEST_F(CompressedFile, RefusesBrokenContainers)
{
    const std::string path = folder_.Join("a.dat");
    const std::string payload = "some payload bytes";
    ASSERT_TRUE(compress_.Write(path, payload.data(), static_cast<int>(payload.size())));
    const auto good = testsupport::ReadBytes(path);

    // The cases follow the layout of the file: two letters, two version bytes, four bytes of size,
    // then the stream. The two size cases differ in the top bit: the first declares 0x7FFFFFFF,
    // the largest signed 32-bit number, and the second sets bit 31, which as a signed number would
    // be negative.
    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> spoil;
    } cases[] = {
        {"starts GE", [](auto& b) { b[1] = 'E'; }},
        {"version byte 2 not 1", [](auto& b) { b[2] = 2; }},
        {"version byte 3 not 1", [](auto& b) { b[3] = 0; }},
        {"huge declared size", [](auto& b) { b[4] = b[5] = b[6] = 0xFF, b[7] = 0x7F; }},
        {"declared size above 2 GiB", [](auto& b) { b[7] = 0x80; }},
        {"short stream", [](auto& b) { b.resize(b.size() - 3); }},
        {"header only", [](auto& b) { b.resize(8); }},
        {"shorter than a header", [](auto& b) { b.resize(5); }},
        {"empty file", [](auto& b) { b.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy, so that the damage of one case does not carry over to the next.
        auto bytes = good;
        c.spoil(bytes);
        folder_.Write("a.dat", bytes);
        CReadFile in;
        EXPECT_FALSE(compress_.Read(path, in));
    }
}

TEST(CompressedFileObject, WithoutInitWritesNothing)
{
    TempFolder folder;
    CMemoryFileCompress compress;
    EXPECT_FALSE(compress.Write(folder.Join("a.dat"), "x", 1));
    // The refusal must come before the file is created, so not even an empty one is left.
    EXPECT_FALSE(std::filesystem::exists(folder.Join("a.dat")));
}

} // namespace
} // namespace kelp3vm
