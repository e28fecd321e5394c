/*
 * Checks ParseDescription, which turns a text of one statement a line into a key, debug records
 * and a separate set of damage. The first test fills the same structures in code and compares the
 * bytes MakeFile writes for both, so a value put in the wrong field shows up. The second feeds
 * faulty texts and compares the whole error message.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text/sjis.h"
#include "tools/debuginfo/debug_info_writer.h"

namespace debuginfo {
namespace {

// The description writes the same bytes as the records set by hand.
TEST(DebugInfoDescription, WritesWhatTheRecordsSay)
{
    // The doubled backslashes hand the parser the escapes themselves, so turning \r, \n and \x82
    // into single bytes is its work, not the C++ compiler's.
    const std::string text = "key 7\n"
                             "file \"ソース.src\" \"a\\r\\n\\x82\" ; a lead byte at the end\n"
                             "map 0 -\n"
                             "func \"main\" \"ソース.src\" 1 ret=10 mark=1\n"
                             "param 13 \"v\" rank=1 struct=Vec\n"
                             "struct \"Vec\" \"ソース.src\" 2\n"
                             "member \"Vec@len\" \"ソース.src\" 2 ret=11\n"
                             "vars\n"
                             "var 2 \"K\" 0 1 2 type=11 c=0 float=2.5 string=s\n"
                             "section \"JDGX\"\n"
                             "unpacked 9\n"
                             "count entry 4\n";
    std::int32_t key = 0;
    DebugInfo info;
    Damage damage;
    std::string error;
    ASSERT_TRUE(ParseDescription(text, key, info, damage, error)) << error;

    DebugInfo expected;
    // The records hold names in Shift-JIS, so the expected name is converted before it is
    // compared.
    const std::string name = platform::text::Sjis("ソース.src");
    expected.files = {{name, "a\r\n\x82"}};
    // The '-' in "map 0 -" is read as -1.
    expected.maps = {{0, -1}};
    // mark=1 and ret=10 land in the third and fourth fields and the line number in the last; the
    // member below has no mark and gets 0.
    Function main{0, "main", 1, 10, -1, "", {{13, 1, "Vec", "v"}}, name, 1};
    expected.functions = {main};
    expected.structs = {{"Vec", name, 2, {{0, "Vec@len", 0, 11, -1, "", {}, name, 2}}}};
    VarSource k;
    k.kind = 2, k.name = "K", k.line = 0, k.start = 1, k.end = 2, k.type = 11, k.c = 0, k.floatConstant = 2.5f;
    k.stringConstant = "s";
    expected.varLists = {{k}};
    Damage expectedDamage;
    expectedDamage.sectionTag = "JDGX";
    expectedDamage.unpackedSize = 9;
    expectedDamage.entryCount = 4;
    EXPECT_EQ(key, 7);
    // Damage takes effect in MakeFile, so both sides need the same tag, size and count for the
    // bytes to agree.
    EXPECT_EQ(MakeFile(key, info, damage), MakeFile(7, expected, expectedDamage));
}

TEST(DebugInfoDescription, NamesTheFaultyLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"key 1\nbogus 2\n", "line 2: unknown statement 'bogus'"},
        {"var 0 \"x\" 1 2 3\n", "line 1: 'var' before any 'vars'"},
        {"func \"f\" \"a\" 1 colour=3\n", "line 1: unknown option 'colour'"},
        {"file \"a\n", "line 1: unterminated text"},
        {"count things 3\n", "line 1: unknown count 'things'"},
        {"map 1 x\n", "line 1: bad number 'x'"},
    };
    for (const auto& c : cases) {
        std::int32_t key = 0;
        DebugInfo info;
        Damage damage;
        std::string error;
        EXPECT_FALSE(ParseDescription(c.text, key, info, damage, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
} // namespace debuginfo
