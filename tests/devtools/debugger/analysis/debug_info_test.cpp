/*
 * Checks the reading of debug information: tables describing sources, code offsets, functions,
 * structs and variable uses. Most tests describe the content as a DebugInfo value, turn it into
 * file bytes with the writer and load those into a CDebugImage, which fills a separate
 * CSourceFileTable with the file names. Lookups between offsets and lines are then checked against
 * fixed cases and against a plain walk of the tables. Other tests cover damaged input, the
 * splitting of Shift-JIS text into lines, and the file the assembler produces, which ties the
 * reader to a second producer.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "devtools/debugger/analysis/debug_info.h"
#include "devtools/debugger/analysis/source_view.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "tests/support/script_machine.h"
#include "tools/debuginfo/debug_info_writer.h"

namespace dpanalysis {
namespace {

using debuginfo::Damage;
using debuginfo::DebugInfo;

// Two sources: the first with lines without code between and after lines with code.
DebugInfo TwoFiles()
{
    DebugInfo info;
    info.maps = {{0, -1, 10, -1, -1, 30, 40, -1}, {50, 60, 70}};
    info.files = {{"main.src", "a\nb\nc\nd\ne\nf\ng\nh"}, {"sub.src", "x\r\ny\r\nz\r\n"}};
    debuginfo::Function f{7, "Foo@Bar@1", 1, 10, 3, "", {{10, 0, "", "n"}, {13, 1, "Vec", "v"}}, "main.src", 3};
    // Two records share the name "twice" but differ in file, which lets a test tell which one a
    // lookup by name returns.
    info.functions = {f, {0, "twice", 0, 0, -1, "", {}, "main.src", 5}, {0, "twice", 0, 12, -1, "", {}, "sub.src", 2}};
    info.structs = {{"Vec", "sub.src", 1, {{0, "Vec@len", 0, 11, -1, "", {}, "sub.src", 2}}}};
    debuginfo::VarSource g;
    g.kind = 0, g.name = "score", g.start = 4, g.line = 2, g.end = 9, g.index = 3, g.type = 10;
    g.c = 5, g.intConstant = 77, g.floatConstant = 1.5f, g.stringConstant = "k";
    // One list per source. The second is empty but still counts, so only index 2 is out of range.
    info.varLists = {{g}, {}};
    return info;
}

bool Load(const std::vector<unsigned char>& file, CDebugImage& image, CSourceFileTable& files)
{
    return image.Load(file.data(), file.size(), files);
}

TEST(DebugImage, ReadsEveryTable)
{
    CDebugImage image;
    CSourceFileTable files;
    ASSERT_TRUE(Load(debuginfo::MakeFile(9, TwoFiles()), image, files));

    ASSERT_EQ(image.AddressMaps().size(), 2u);
    EXPECT_EQ(image.AddressMaps()[0].Lowest(), 0u);
    EXPECT_EQ(image.AddressMaps()[0].Highest(), 0xFFFFFFFFu); // a line without code counts as the largest
    EXPECT_EQ(image.AddressMaps()[1].Lowest(), 50u);
    EXPECT_EQ(image.AddressMaps()[1].Highest(), 70u);

    ASSERT_EQ(files.Count(), 2);
    EXPECT_EQ(files.GetSourceFileName(1), "sub.src");
    // An index past the end reads as an empty name, while a failed search by name gives -1.
    EXPECT_EQ(files.GetSourceFileName(2), "");
    EXPECT_EQ(files.FindSourceFile("sub.src"), 1);
    EXPECT_EQ(files.FindSourceFile("sub.sr"), -1);
    EXPECT_TRUE(files.IsShown(0) && files.IsShown(1));

    ASSERT_EQ(image.Texts().size(), 2u);
    const CTextMemory& sub = image.Texts()[1];
    ASSERT_EQ(sub.LineCount(), 4); // ends in LF: one more, empty line
    EXPECT_EQ(sub.Line(0), "x");
    EXPECT_EQ(sub.Line(2), "z");
    EXPECT_EQ(sub.Line(3), "");
    EXPECT_EQ(sub.Unsplit(), "x\r\ny\r\nz\r\n");
    // Eight letters with no line end after the last, so no extra empty line as in sub.src.
    EXPECT_EQ(image.Texts()[0].LineCount(), 8);

    ASSERT_EQ(image.Functions().size(), 3u); // the list keeps both records of a name
    const SFunctionInfo& f = image.Functions()[0];
    EXPECT_EQ(f.name, "Foo@Bar@1");
    EXPECT_EQ(f.mark, 1);
    ASSERT_EQ(f.params.size(), 2u);
    EXPECT_EQ(f.params[1].typeName, "Vec");
    EXPECT_EQ(f.params[1].rank, 1);
    EXPECT_EQ(f.line, 3);
    ASSERT_NE(image.FunctionList().Find("twice"), nullptr);
    EXPECT_EQ(image.FunctionList().Find("twice")->file, "sub.src"); // the map the later one
    EXPECT_EQ(image.FunctionList().Find("none"), nullptr);

    ASSERT_EQ(image.Structs().size(), 1u);
    ASSERT_EQ(image.Structs()[0].members.size(), 1u);
    EXPECT_EQ(image.Structs()[0].members[0].name, "Vec@len");

    ASSERT_EQ(image.VarSources().Lists().size(), 2u);
    const SVarSource& v = image.VarSources().List(0)->entries.at(0);
    EXPECT_EQ(v.name, "score");
    EXPECT_EQ(v.startColumn, 4);
    EXPECT_EQ(v.endColumn, 9);
    EXPECT_EQ(v.line, 2);
    EXPECT_EQ(v.intConstant, 77);
    EXPECT_EQ(v.floatConstant, 1.5f);
    EXPECT_EQ(v.stringConstant, "k");
    EXPECT_EQ(image.VarSources().List(2), nullptr);
}

// The description still carries 5, 77 and "k" for these fields, so the defaults seen here prove
// that they are not read at level 0. The default of valueC is -1, not 0.
TEST(DebugImage, ExtensionLevelZeroHasNoConstants)
{
    DebugInfo info = TwoFiles();
    info.extension = 0;
    CDebugImage image;
    CSourceFileTable files;
    ASSERT_TRUE(Load(debuginfo::MakeFile(1, info), image, files));
    const SVarSource& v = image.VarSources().List(0)->entries.at(0);
    EXPECT_EQ(v.valueC, -1);
    EXPECT_EQ(v.intConstant, 0);
    EXPECT_EQ(v.stringConstant, "");
}

TEST(DebugImage, RefusesDamagedFiles)
{
    const DebugInfo info = TwoFiles();
    // Size of the undamaged block. The stream cases declare one byte more or less than this, so
    // even the smallest mismatch must be refused.
    const std::size_t blockSize = debuginfo::MakeBlock(info).size();
    // Builds a Damage in which just the fields touched by the given function differ from the
    // default, so each case breaks one thing in an otherwise valid file.
    auto with = [](auto set) {
        Damage d;
        set(d);
        return d;
    };
    // The cut inside the first name depends on the layout of TwoFiles: its 8*4 and 3*4 are the
    // offsets of the two maps, and the whole sum is 67 bytes, the last 3 of them falling in
    // "main.src". Changing the maps there means changing this sum. The entry count case is off by
    // just one: the first list has one entry and claims two.
    const struct {
        const char* what;
        Damage damage;
    } cases[] = {
        {"magic", with([](Damage& d) { d.magic = "JDBX"; })},
        {"version 2", with([](Damage& d) { d.version = 2; })},
        {"key tag", with([](Damage& d) { d.keyTag = "KEYX"; })},
        {"packed size 0", with([](Damage& d) { d.packedSize = 0; })},
        {"unpacked size 0", with([](Damage& d) { d.unpackedSize = 0; })},
        {"packed size past the file", with([](Damage& d) { d.packedSize = 1 << 20; })},
        {"unpacked size past the cap", with([](Damage& d) { d.unpackedSize = 0x7FFFFFFF; })},
        {"short stream", with([&](Damage& d) { d.unpackedSize = static_cast<std::int32_t>(blockSize + 1); })},
        {"long stream", with([&](Damage& d) { d.unpackedSize = static_cast<std::int32_t>(blockSize - 1); })},
        {"no JDG2", with([](Damage& d) { d.sectionTag = ""; })},
        {"other section tag", with([](Damage& d) { d.sectionTag = "JDG3"; })},
        {"cut inside the first name", with([](Damage& d) { d.cutBlock = 4 + 4 + 8 * 4 + 4 + 4 + 3 * 4 + 4 + 3; })},
        {"cut file", with([](Damage& d) { d.cutFile = 30; })},
        {"header only", with([](Damage& d) { d.cutFile = 24; })},
        {"map count past the data", with([](Damage& d) { d.mapCount = 0x10000000; })},
        {"negative map count", with([](Damage& d) { d.mapCount = -1; })},
        {"line count past the data", with([](Damage& d) { d.lineCount = 0x3FFFFFFF; })},
        {"file count past the data", with([](Damage& d) { d.fileCount = 1000000; })},
        {"text length past the data", with([](Damage& d) { d.textLength = 100000; })},
        {"negative text length", with([](Damage& d) { d.textLength = -2; })},
        {"function count past the data", with([](Damage& d) { d.functionCount = 1000; })},
        {"parameter count past the data", with([](Damage& d) { d.paramCount = 0x7FFFFFFF; })},
        {"struct count past the data", with([](Damage& d) { d.structCount = -5; })},
        {"member count past the data", with([](Damage& d) { d.memberCount = 99; })},
        {"list count past the data", with([](Damage& d) { d.listCount = 0x40000000; })},
        {"entry count past the data", with([](Damage& d) { d.entryCount = 2; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new image and table for each case, so nothing loaded earlier can affect the result.
        CDebugImage image;
        CSourceFileTable files;
        EXPECT_FALSE(Load(debuginfo::MakeFile(1, info, c.damage), image, files));
    }
}

TEST(DebugImage, ReadsTheFileBesideTheImage)
{
    testsupport::TempFolder folder;
    folder.Write("code.DebugA", debuginfo::MakeFile(3, TwoFiles()));
    folder.Write("empty.DebugA", std::string());
    // LoadFile is given a game path with backslashes, so the host's folder path is converted
    // before the file name is added.
    const std::string game = platform::fs::FromNativePath(folder.Path());
    CDebugImage image;
    CSourceFileTable files;
    EXPECT_TRUE(image.LoadFile(game + "\\code.DebugA", files));
    EXPECT_EQ(files.Count(), 2);
    EXPECT_FALSE(image.LoadFile(game + "\\empty.DebugA", files));
    EXPECT_FALSE(image.LoadFile(game + "\\missing.DebugA", files));
}

// The lookups over the two sources of TwoFiles.
TEST(DebugImage, FindsTheLineOfAnOffset)
{
    CDebugImage image;
    CSourceFileTable files;
    ASSERT_TRUE(Load(debuginfo::MakeFile(1, TwoFiles()), image, files));
    const struct {
        std::uint32_t offset;
        SSourcePosition at;
    } cases[] = {
        {0, {0, 0}},          {9, {0, 0}},   {10, {0, 2}},
        {29, {0, 2}},         // lines without code in between belong to the line above
        {30, {0, 5}},         {39, {0, 5}},
        {40, {-1, -1}},       // the last line with code of a file never matches
        {50, {1, 0}},         {65, {1, 1}},  {70, {-1, -1}},
        {0xFFFFFFFF, {-1, -1}}, {1000, {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(image.FindSourcePosition(c.offset), c.at);
    }
}

// The lookup as the tables define it: files in order, lines in order, each
// line's code up to the next line with code.
SSourcePosition WalkTables(const CDebugImage& image, std::uint32_t offset)
{
    const auto& maps = image.AddressMaps();
    for (std::size_t file = 0; file < maps.size(); ++file) {
        const auto& lines = maps[file].Lines();
        // The empty check comes first, so the bounds are not asked of a map without lines. A map
        // holding a line without code has the largest value as its upper bound, so this test
        // rejects nothing above its code; the line ranges below decide.
        if (lines.empty() || offset < maps[file].Lowest() || offset > maps[file].Highest())
            continue;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Without this skip, the marker for no code would be taken as a real start.
            if (lines[i] == 0xFFFFFFFF)
                continue;
            for (std::size_t j = i + 1; j < lines.size(); ++j)
                if (lines[j] != 0xFFFFFFFF) {
                    // The end is exclusive. With starts 10, 10, 30, the first line's range is
                    // empty and offset 10 goes to the second. A following line placed at a lower
                    // offset also leaves the range empty.
                    if (lines[i] <= offset && offset < lines[j])
                        return {static_cast<int>(file), static_cast<int>(i)};
                    // Only the nearest following line with code ends the range, so the scan stops
                    // there whether or not it matched. The last line with code finds no such line
                    // and never matches.
                    break;
                }
        }
    }
    // The default position means no match; it must compare equal to the {-1, -1} of the fixed
    // cases.
    return {};
}

// Code laid out file after file, and code placed out of order (one line's
// code inside another's, files interleaved): the same answers as the walk.
TEST(DebugImage, LookupAgreesWithTheTableWalk)
{
    // A fixed seed, and raw generator output rather than library distributions, make the rounds
    // identical on every standard library, so a failing round number can be repeated.
    std::mt19937 random(53);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const bool ordered = round % 2 == 0;
        DebugInfo info;
        // Declared outside the file loop, so in ordered rounds each file's code carries on where
        // the previous file's ended.
        std::int32_t next = 0;
        const int fileCount = 1 + static_cast<int>(random() % 6);
        for (int f = 0; f < fileCount; ++f) {
            std::vector<std::int32_t> map;
            // 0 to 11 lines, so maps without any line occur too.
            const int lineCount = static_cast<int>(random() % 12);
            for (int l = 0; l < lineCount; ++l) {
                if (random() % 3 == 0) {
                    map.push_back(-1);
                } else if (ordered) {
                    next += static_cast<std::int32_t>(random() % 9); // equal offsets too
                    map.push_back(next);
                } else {
                    // Offsets stay below 80, while the lookups run to 99, so offsets past all the
                    // code are tried as well.
                    map.push_back(static_cast<std::int32_t>(random() % 80));
                }
            }
            info.maps.push_back(std::move(map));
        }
        CDebugImage image;
        CSourceFileTable files;
        // The description has maps but no sources; such a file must still load.
        ASSERT_TRUE(Load(debuginfo::MakeFile(1, info), image, files));
        for (std::uint32_t offset = 0; offset < 100; ++offset)
            ASSERT_EQ(image.FindSourcePosition(offset), WalkTables(image, offset)) << offset;
        // This offset equals the marker for a line without code and must not be mistaken for one.
        EXPECT_EQ(image.FindSourcePosition(0xFFFFFFFF), WalkTables(image, 0xFFFFFFFF));
    }
}

TEST(DebugImage, MapsALineToTheCodeAboveIt)
{
    DebugInfo info = TwoFiles();
    info.maps.push_back({-1, -1, 5});
    info.maps.push_back({});
    CDebugImage image;
    CSourceFileTable files;
    ASSERT_TRUE(Load(debuginfo::MakeFile(1, info), image, files));
    const struct {
        int line, file;
        bool found;
        std::uint32_t offset;
    } cases[] = {
        {0, 0, true, 0},   {1, 0, true, 0},  {4, 0, true, 10}, {7, 0, true, 40}, // the last line: the last code above
        {8, 0, false, 0},  {-1, 0, false, 0}, {0, 2, false, 0}, {2, 2, true, 5}, // no code above the first code
        {0, 3, false, 0},  {0, 4, false, 0}, {0, -1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << ":" << c.line);
        std::uint32_t offset = 12345;
        EXPECT_EQ(image.LineToCodeOffset(c.line, c.file, offset), c.found);
        // The offset is compared only on success; what it holds after a failed lookup is left
        // open.
        if (c.found) {
            EXPECT_EQ(offset, c.offset);
        }
    }
}

TEST(TextMemory, SplitsLinesAndMeasuresTheWidest)
{
    // LF ends a line and CR is dropped from it, but a CR alone at the end opens no new line:
    // "ab\r\ncd\r" gives two lines, not three. Its width is 3 although neither line reads longer
    // than two characters. In the tab case, the two-byte character fills columns 0 and 1, the tab
    // runs to column 4 and z makes it 5.
    const struct {
        std::string text;
        std::vector<std::string> lines;
        int widest;
    } cases[] = {
        {"", {}, 0},
        {"abc", {"abc"}, 3},
        {"a\n", {"a", ""}, 1},
        {"ab\r\ncd\r", {"ab", "cd"}, 3},
        {"\x82\xa0\tz", {"\x82\xa0\tz"}, 5},          // a two-byte character 2 columns, the tab to column 4
        {"\x82\n", {"\x82\n"}, 2},                    // a lead byte takes its pair, even a line end
        {"ab\n\x82", {"ab", "\x82"}, 2},              // a lead byte at the end stands alone
        {"\x81", {"\x81"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        CTextMemory text;
        text.Assign("f", c.text);
        ASSERT_EQ(text.LineCount(), static_cast<int>(c.lines.size()));
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(text.Line(static_cast<int>(i)), c.lines[i]);
        // Reading one past the last line gives an empty string, also for a text with no lines.
        EXPECT_EQ(text.Line(static_cast<int>(c.lines.size())), "");
        EXPECT_EQ(text.WidestLine(), c.widest);
        EXPECT_EQ(text.Unsplit(), c.text);
    }
}

// Sources ending in a lead byte, from a file: the split and the comment scan
// stay inside the text (the lead byte never takes the appended NUL).
TEST(TextMemory, SourceEndingInALeadByteStaysInsideTheText)
{
    DebugInfo info;
    info.maps = {{0}, {0}};
    info.files = {{"cut.src", "x\n\x83"}, {"comment.src", "a //\x83"}};
    info.varLists = {{}, {}};
    CDebugImage image;
    CSourceFileTable files;
    ASSERT_TRUE(Load(debuginfo::MakeFile(1, info), image, files));
    ASSERT_EQ(image.Texts()[0].LineCount(), 2);
    EXPECT_EQ(image.Texts()[0].Line(1), "\x83");
    // The comment's text as the source view scans it: the line and its NUL.
    const std::string_view line = image.Texts()[1].Line(0);
    ASSERT_EQ(line, "a //\x83");
    // Reaches one byte past the line's own view, which is valid only because the text keeps a NUL
    // there, and only while the image is alive.
    const std::string_view split(line.data(), line.size() + 1);
    // The slashes start at 2, the lead byte is at 4 and the NUL at 5, so the area ends at 6,
    // exactly the size of the scanned text.
    EXPECT_EQ(FindCommentAreas(split), (std::vector<std::pair<std::size_t, std::size_t>>{{2, 6}}));
}

TEST(SourceFileTable, KeepsNamesAndShownFlags)
{
    CSourceFileTable files;
    files.SetSourceFileCount(2);
    files.SetSourceFileName(0, "a");
    files.SetSourceFileName(1, "a");
    files.SetSourceFileName(5, "x"); // outside: nothing
    // Both files are named "a"; the lowest index wins.
    EXPECT_EQ(files.FindSourceFile("a"), 0);
    files.SetShown(1, false);
    EXPECT_FALSE(files.IsShown(1));
    // An index outside the table counts as not shown, whereas files inside it start out shown.
    EXPECT_FALSE(files.IsShown(2));
    files.SetSourceFileCount(1);
    EXPECT_TRUE(files.IsShown(0));
    EXPECT_EQ(files.Count(), 1);
}

// The assembler's debug file describes its source: one file, each line's
// first instruction, the functions with their arguments, the structs with
// their methods, and the named slot operands.
TEST(DebugImage, ReadsWhatTheAssemblerWrites)
{
    // The checks below depend on this text's exact line numbers and columns, so an added line or a
    // changed indent shifts them.
    const std::string source = "key 4\n"
                               "main main\n"
                               "global int score\n"
                               "struct P\n  member int x\nend\n"
                               "func P@get int\n  PUSH 1\n  RETURN\nend\n"
                               "func main int\n"
                               "  arg int n\n"
                               "  local int count\n"
                               "  PUSH 3\n"
                               "  SH_LOCALASSIGN count 2\n"
                               "\n"
                               "  SH_GLOBALREF score\n"
                               "spin:\n"
                               "  JUMP spin\n"
                               "end\n";
    const qinasm::AssembleOutput out = testsupport::AssembleScript(source);
    CDebugImage image;
    CSourceFileTable files;
    ASSERT_TRUE(Load(out.debugFile, image, files));
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(files.GetSourceFileName(0), "main.qasm");
    ASSERT_EQ(image.Texts().size(), 1u);
    EXPECT_EQ(image.Texts()[0].Unsplit(), source);
    EXPECT_EQ(image.Texts()[0].Line(13), "  PUSH 3");

    // Lines from 0: PUSH 1 on 7, RETURN on 8, PUSH 3 on 13, SH_LOCALASSIGN 14, SH_GLOBALREF 16, JUMP 18;
    // the text ends in LF, so one more line follows.
    std::vector<std::uint32_t> expected(21, 0xFFFFFFFF);
    // The gaps follow from the operands: two bytes for the instruction and four for each operand.
    // PUSH takes 6, RETURN 2 and SH_LOCALASSIGN with its two operands 10, which gives 0, 6, 8, 14,
    // 24 and 30.
    expected[7] = 0, expected[8] = 6, expected[13] = 8, expected[14] = 14, expected[16] = 24, expected[18] = 30;
    ASSERT_EQ(image.AddressMaps().size(), 1u);
    EXPECT_EQ(image.AddressMaps()[0].Lines(), expected);
    // PUSH 3 occupies offsets 8 to 13, so 10 falls inside the instruction and still maps to its
    // line.
    EXPECT_EQ(image.FindSourcePosition(10), (SSourcePosition{0, 13}));

    ASSERT_EQ(image.Functions().size(), 2u);
    const SFunctionInfo* main = image.FunctionList().Find("main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->line, 11);
    EXPECT_EQ(main->returnType, 10);
    ASSERT_EQ(main->params.size(), 1u);
    EXPECT_EQ(main->params[0].name, "n");
    ASSERT_EQ(image.Structs().size(), 1u);
    EXPECT_EQ(image.Structs()[0].name, "P");
    ASSERT_EQ(image.Structs()[0].members.size(), 1u);
    // The method is listed here under its struct and is also one of the two functions counted
    // above.
    EXPECT_EQ(image.Structs()[0].members[0].name, "P@get");

    const SVarSourceList* vars = image.VarSources().List(0);
    ASSERT_NE(vars, nullptr);
    ASSERT_EQ(vars->entries.size(), 2u);
    const SVarSource& local = vars->entries[0];
    EXPECT_EQ(local.kind, SVarSource::kLocal);
    EXPECT_EQ(local.name, "count");
    EXPECT_EQ(local.line, 14);
    // Columns count from 0 with an exclusive end: two spaces, 14 letters of SH_LOCALASSIGN and one
    // space put "count" at 17 to 22.
    EXPECT_EQ(local.startColumn, 17);
    EXPECT_EQ(local.endColumn, 22);
    // The argument n takes slot 0, so the first local gets 1.
    EXPECT_EQ(local.index, 1);
    // Position of main in the function list, after P@get at 0.
    EXPECT_EQ(local.function, 1);
    const SVarSource& global = vars->entries[1];
    EXPECT_EQ(global.kind, SVarSource::kGlobal);
    EXPECT_EQ(global.line, 16);
    EXPECT_EQ(global.startColumn, 15);
    EXPECT_EQ(global.index, 0);
    EXPECT_EQ(global.type, 10);
}

} // namespace
} // namespace dpanalysis
