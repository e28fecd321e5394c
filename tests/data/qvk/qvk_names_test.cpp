#include <gtest/gtest.h>

#include "base/filesystem/base_folder.h"
#include "data/qvk/qvk_names.h"

namespace {

using qvkfactory::MakeArchivePath;
using qvkfactory::NormalizeEntryName;

TEST(QVKNames, KeysIgnoreCaseExtensionAndSeparator)
{
    struct Case {
        const char* name;
        const char* key;
    } const cases[] = {
        {"BG/Room01.PNG", "bg\\room01"},
        {"bg\\room01.qnt", "bg\\room01"},
        {"A.bmp", "a"},
        {"noext", "noext"},
        {"dir.v2\\file", "dir.v2\\file"}, // a dot before the last '\' is no extension
        {"a.b/c", "a"},                   // '/' is converted only after the extension is cut
        {"x.tar.gz", "x.tar"},
        {"", ""},
        // 0x95 0x5C is one character: its trail byte is neither '\' nor cut.
        {"\x95\x5C.PNG", "\x95\x5C"},
        {"\x95\x5C"
         "A.B",
         "\x95\x5C"
         "a"},
        // A trail byte in 'A'..'Z' stays as it is.
        {"\x82\x41Z", "\x82\x41z"},
        // A trail byte 0x2E is not a dot.
        {"\x81\x2E"
         "b",
         "\x81\x2E"
         "b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeEntryName(c.name), c.key) << c.name;
}

TEST(QVKNames, ArchivePathIsInTheBaseFolderWithTheQvkExtension)
{
    const std::string previous = filesystem::GetBaseFolder();
    struct Case {
        const char* base;
        const char* name;
        const char* path;
    } const cases[] = {
        {"C:\\Game", "CG", "C:\\Game\\CG.qvk"},
        {"C:\\Game\\", "CG.qvk", "C:\\Game\\CG.qvk"},
        {"C:\\Game", "CG.dat", "C:\\Game\\CG.qvk"},
        {"C:\\", "Sub\\Music.x", "C:\\Sub\\Music.qvk"},
        {"C:\\Game", "v1.0\\Data", "C:\\Game\\v1.0\\Data.qvk"},
    };
    for (const Case& c : cases) {
        filesystem::SetBaseFolder(c.base);
        EXPECT_EQ(MakeArchivePath(c.name), c.path) << c.base << " + " << c.name;
    }
    filesystem::SetBaseFolder(previous);
}

} // namespace
