/*
 * Checks CFile's sequential reading and writing of bytes, little-endian ints, tags and strings.
 * Reads must stay within the size found on opening, and a writer has no such size and cannot seek.
 * One object can be reopened, which closes what it held before. The last test probes the 32-bit
 * size limit with sparse files.
 */
#include "base/filesystem/file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/native_path.h"
#include "tests/support/test_support.h"

using filesystem::CFile;

class FileTest : public ::testing::Test {
protected:
    std::string Game(const std::string& name) const { return platform::fs::FromNativePath(tmp_.Join(name)); }
    testsupport::TempFolder tmp_;
};

TEST_F(FileTest, ReadsStayWithinTheSize)
{
    // The length is given because the data contains NULs. Tag at 0, the int 42 at 4, "ab" and its
    // NUL at 8, then T, two NULs and X from 11 to 14.
    tmp_.Write("data.bin",
               std::string("SFSF\x2A\0\0\0"
                           "ab\0"
                           "T\0\0X",
                           15));
    CFile f;
    ASSERT_TRUE(f.OpenRead(Game("DATA.BIN")));
    EXPECT_EQ(f.GetSize(), 15);
    std::string tag;
    ASSERT_TRUE(f.ReadFourCC(tag));
    EXPECT_EQ(tag, "SFSF");
    int32_t v = 0;
    ASSERT_TRUE(f.ReadInt(v));
    EXPECT_EQ(v, 42);
    std::string s;
    ASSERT_TRUE(f.ReadStringZ(s));
    EXPECT_EQ(s, "ab");
    ASSERT_TRUE(f.ReadFourCC(tag));
    // All four bytes are consumed, but the tag ends at the first NUL, so the X is dropped.
    EXPECT_EQ(tag, "T");
    EXPECT_EQ(f.GetPosition(), 15);

    char c;
    EXPECT_TRUE(f.Read(&c, 0)); // zero bytes at the end
    EXPECT_FALSE(f.Read(&c, 1));
    EXPECT_FALSE(f.ReadInt(v));
    EXPECT_FALSE(f.Read(&c, -1));
    EXPECT_FALSE(f.Seek(15)); // the size itself is past the end
    EXPECT_FALSE(f.Seek(-1));
    ASSERT_TRUE(f.Seek(14));
    ASSERT_TRUE(f.Read(&c, 1));
    EXPECT_EQ(c, 'X');

    // A string or tag cut off by the end of the file fails.
    ASSERT_TRUE(f.Seek(12));
    // Only three bytes remain from 12.
    EXPECT_FALSE(f.ReadFourCC(tag));
    ASSERT_TRUE(f.Seek(13));
    // Byte 13 is a NUL, so this reads an empty string; the X after it has no NUL and fails.
    EXPECT_TRUE(f.ReadStringZ(s));
    EXPECT_FALSE(f.ReadStringZ(s));
    EXPECT_TRUE(f.Close());
    // Zero bytes succeeded at the end of an open file, but a closed one refuses even that.
    EXPECT_FALSE(f.Read(&c, 0));
}

TEST_F(FileTest, WriteThenReadBack)
{
    CFile f;
    ASSERT_TRUE(f.OpenWrite(Game("out.bin")));
    EXPECT_EQ(f.GetSize(), -1);
    EXPECT_FALSE(f.Seek(0));
    ASSERT_TRUE(f.WriteInt(-2));
    ASSERT_TRUE(f.WriteString("hi", true));
    ASSERT_TRUE(f.WriteString("", false));
    ASSERT_TRUE(f.WriteString("yo", false));
    // The flag adds the NUL: 4 for the int, 3 for "hi", 0 for the empty string and 2 for "yo".
    EXPECT_EQ(f.GetPosition(), 9);
    ASSERT_TRUE(f.OpenRead(Game("out.bin"))); // closes the writer first
    EXPECT_EQ(testsupport::ReadWholeFile(tmp_.Join("out.bin")), std::string("\xFE\xFF\xFF\xFFhi\0yo", 9));
}

TEST_F(FileTest, OpenFailures)
{
    CFile f;
    EXPECT_FALSE(f.OpenRead(Game("missing")));
    std::filesystem::create_directory(tmp_.Join("dir"));
    EXPECT_FALSE(f.OpenRead(Game("dir")));
    EXPECT_FALSE(f.OpenWrite(Game("nodir\\x")));

    // Sizes are 32-bit: a file of 2 GiB does not open (sparse, takes no space).
    std::filesystem::path big = tmp_.Join("big");
    tmp_.Write("big", "");
    std::filesystem::resize_file(big, 0x80000000ull);
    EXPECT_FALSE(f.OpenRead(Game("big")));
    // One byte less is the largest signed 32-bit value, and opens.
    std::filesystem::resize_file(big, 0x7FFFFFFFull);
    ASSERT_TRUE(f.OpenRead(Game("big")));
    EXPECT_EQ(f.GetSize(), 0x7FFFFFFF);
    char c;
    // The last byte of the file; reading it moves the position to 0x7FFFFFFF, the worst starting
    // point for the next check.
    ASSERT_TRUE(f.Seek(0x7FFFFFFE));
    EXPECT_TRUE(f.Read(&c, 1));
    EXPECT_FALSE(f.Read(&c, 0x7FFFFFFF)); // position + n overflows 32 bits
}
