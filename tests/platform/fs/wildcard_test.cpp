/*
 * Checks MatchWildcard with a table of patterns and names, in which ASCII letter case is ignored
 * and a two-byte CP932 character counts as one.
 */
#include "platform/fs/wildcard.h"

#include <gtest/gtest.h>

TEST(WildcardTest, MatchesLikeAFolderSearch)
{
    // "*." takes only names without a dot. The long run of a's has no "b", so a matcher that
    // backtracks over every star would try a great many splits before failing.
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "anything.txt", true},
        {"*.*", "noext", true},
        {"*.*", "a.b.c", true},
        {"*.txt", "A.TXT", true},
        {"*.txt", "a.txt.bak", false},
        {"*.txt", "txt", false},
        {"save??.dat", "save01.dat", true},
        {"save??.dat", "save1.dat", false},
        {"*.", "noext", true},
        {"*.", "has.ext", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"?.txt", "\x83\x5C.txt", true},   // one two-byte character
        {"\x83\x41*", "\x83\x61x", false}, // trail bytes never fold case
        {"\x83\x41*", "\x83\x41x", true},
        {"", "", true},
        {"", "a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::fs::MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}
