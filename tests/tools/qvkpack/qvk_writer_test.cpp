/*
 * Checks that ToSafeHostPath turns an entry's Shift-JIS name into a relative UTF-8 path with
 * forward slashes, and refuses names that are empty, absolute, start with a drive, or hold an
 * empty, "." or ".." part.
 */
#include <gtest/gtest.h>

#include "tools/qvkpack/qvk_writer.h"

namespace {

TEST(QVKPackExtraction, OnlyNamesThatStayBelowTheTargetFolderAreWritten)
{
    struct Case {
        const char* name;
        const char* hostPath; // null: refused
    } const cases[] = {
        {"BG\\Room01.qnt", "BG/Room01.qnt"},
        {"a/b\\c", "a/b/c"},
        {"\x95\x5C\\x", "\xE8\xA1\xA8/x"}, // the trail byte 0x5C is not a separator
        {"..\\x", nullptr},
        {"a\\..\\..\\x", nullptr},
        {"a/./b", nullptr},
        {"\\etc\\passwd", nullptr},
        {"/etc/passwd", nullptr},
        {"C:\\x", nullptr},
        {"a\\\\b", nullptr},
        {"a\\", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        std::string hostPath;
        EXPECT_EQ(qvkpack::ToSafeHostPath(c.name, hostPath), c.hostPath != nullptr) << c.name;
        // What a refusal leaves in hostPath is not fixed here.
        if (c.hostPath) {
            EXPECT_EQ(hostPath, c.hostPath) << c.name;
        }
    }
}

} // namespace
