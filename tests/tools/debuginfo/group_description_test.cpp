// The group file's description.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/sjis.h"
#include "tools/debuginfo/group_file_writer.h"

namespace {

TEST(GroupFileDescription, RecordsAndDamage)
{
    std::vector<debuginfo::GroupRecord> records;
    debuginfo::GroupDamage damage;
    std::string error;
    // A semicolon inside quotes belongs to the text, and backslashes in the path stay as they are
    // instead of starting escapes.
    ASSERT_TRUE(debuginfo::ParseGroupDescription("; a comment\nvar \"ｶ\" \"a\\b;c\\d\" ; after\nversion 2\ncount -1\n"
                                                 "cut 0x10\nmagic \"JDG2\"\n",
                                                 records, damage, error))
        << error;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, platform::text::UTF8ToCP932("ｶ"));
    EXPECT_EQ(records[0].path, "a\\b;c\\d");
    EXPECT_EQ(damage.version, 2);
    EXPECT_EQ(damage.count, -1);
    EXPECT_EQ(damage.cut, 16u);
    EXPECT_EQ(damage.magic, "JDG2");
    const auto bytes = debuginfo::MakeGroupFile(records, damage);
    // The cut is the length that remains: 0x10 leaves 16 bytes, which still hold the magic and the
    // count.
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "JDG2");
    // Lowest byte of the count at offset 8, where -1 is stored as 0xFF bytes.
    EXPECT_EQ(bytes[8], 0xFF);

    // In turn: a missing path, an open quote, a word for a number and an unknown statement.
    for (const char* bad : {"var \"a\"\n", "var \"a\" \"b\n", "count x\n", "unknown 1\n"})
        EXPECT_FALSE(debuginfo::ParseGroupDescription(bad, records, damage, error)) << bad;
}

} // namespace
