// The variable watch's document and editor over a real script machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools/debugger/variable/var_dialogs.h"
#include "devtools/debugger/variable/var_document.h"
#include "platform/text/sjis.h"
#include "tests/support/script_machine.h"
#include "tools/debuginfo/group_file_writer.h"

namespace {

using dpvariable::CVarDocument;
using dpvariable::EditTarget;
using platform::text::Sjis;

// Globals: score, speed, title, pos, table, fn, on, grid (two levels), list (of Pos);
// main's locals count and label.
const std::string kProgram = "main main\nstruct Pos\nmember int x\nmember string name\nend\n"
                             "global int score = 5\nglobal float speed\nglobal string title = \"hello\"\n"
                             "global struct:Pos pos\nglobal array_int table\nglobal functype fn\nglobal bool on\n"
                             "global array_int grid rank=2\nglobal array_struct:Pos list\n"
                             "func main int\nlocal int count\nlocal string label\n" +
    testsupport::Lines("PUSH_GLOBALPAGE; PUSH 4; PUSH 3; PUSH 1; A_ALLOC; "
                       "PUSH_GLOBALPAGE; PUSH 7; PUSH 2; PUSH 3; PUSH 2; A_ALLOC; "
                       "PUSH_GLOBALPAGE; PUSH 8; PUSH 2; PUSH 1; A_ALLOC; "
                       "PUSH_LOCALPAGE; PUSH 0; PUSH 7; ASSIGN; POP; " +
                       std::string(testsupport::kSpin)) +
    "end\n";

// The tests here start from one state: a running script machine, a document attached to it and its
// rows built from a group file written on the spot. Attach comes before Build, and both are
// asserted, because a fatal failure in SetUp keeps the test body from running on a half-made
// document.
class VarWatchMachine : public testing::Test {
protected:
    void SetUp() override
    {
        // These steps let main allocate table, grid and list and store 7 in count before the
        // document reads anything; main then stays the running function.
        m.RunSteps(100);
        ASSERT_TRUE(doc.Attach(m.vm));
        std::vector<debuginfo::GroupRecord> records;
        // The names stand in the order the script declares its globals, so the tests can use one
        // number as row and as global index: 2 is title both in Value(2) and in m.Global(2).
        for (const char* name : {"score", "speed", "title", "pos", "table", "fn", "on", "grid", "list"})
            records.push_back({name, "src\\Game\\main.jaf"});
        folder.Write("Game.DebugV", debuginfo::MakeGroupFile(records));
        ASSERT_TRUE(doc.Build(folder.Join("Game.DebugV")));
    }
    // A missing row gives a text no real value matches, so a comparison fails with a message
    // instead of reading through null.
    std::string Value(int row) { return doc.GetGlobalRow(row) ? doc.GetGlobalRow(row)->value : "(no row)"; }

    // Declared before doc, the machine is destroyed after it, so the document never outlives the
    // machine it is attached to.
    testsupport::ScriptMachine m{kProgram, testsupport::WithSystem(5)};
    CVarDocument doc;
    testsupport::TempFolder folder;
};

TEST_F(VarWatchMachine, OnlyADebugModeMachineHandsOutTheViews)
{
    testsupport::ScriptMachine plain("key 9\n" + kProgram, testsupport::WithSystem());
    CVarDocument other;
    EXPECT_FALSE(other.Attach(plain.vm));
}

TEST_F(VarWatchMachine, RowsShowTheLiveHeap)
{
    ASSERT_EQ(doc.GetVisibleGlobalCount(), 9);
    // The null entries skip pos and table, which are checked by type name and by their pages
    // below; rows 7 and 8 lie past the end of this list.
    const char* values[] = {"5", "0.00000", "\"hello\"", nullptr, nullptr, "NULL", "false"};
    for (int row = 0; row < 7; ++row)
        if (values[row]) {
            EXPECT_EQ(Value(row), values[row]) << row;
        }
    EXPECT_EQ(doc.GetGlobalRow(3)->typeName, "Pos");
    EXPECT_EQ(doc.GetGlobalRow(4)->typeName, "array@int");
    EXPECT_EQ(doc.GetGlobalRow(7)->typeName, "array@int@2");
    EXPECT_EQ(doc.GetGlobalRow(8)->typeName, "array@Pos");
    // The word of an array or struct row is a page number, which the detail calls take. The script
    // allocated grid as 2 by 3, so its own page has two rows, each again an array with one level
    // less.
    const int grid = *doc.GetGlobalRow(7)->word;
    ASSERT_EQ(doc.GetDetailRowCount(grid), 2);
    EXPECT_EQ(doc.GetElementRow(grid, 1)->typeName, "array@int");
    const int list = *doc.GetGlobalRow(8)->word;
    ASSERT_EQ(doc.GetDetailRowCount(list), 2);
    EXPECT_EQ(doc.GetElementRow(list, 0)->typeName, "Pos");
    // A struct inside an array takes two steps: the list's page gives the element, and the
    // element's word is the page of the Pos.
    EXPECT_EQ(doc.GetPageText(*doc.GetElementRow(list, 0)->word), "Pos");

    const int table = *doc.GetGlobalRow(4)->word;
    EXPECT_EQ(doc.GetPageKind(table), dpvariable::kArrayPage);
    EXPECT_EQ(doc.GetPageText(table), "array@int");
    ASSERT_EQ(doc.GetDetailRowCount(table), 3);
    EXPECT_EQ(doc.GetElementRow(table, 2)->value, "0");

    const int pos = *doc.GetGlobalRow(3)->word;
    EXPECT_EQ(doc.GetPageText(pos), "Pos");
    ASSERT_EQ(doc.GetDetailRowCount(pos), 2);
    EXPECT_EQ(doc.GetMemberRow(pos, 1)->name, "name");
    EXPECT_EQ(doc.GetMemberRow(pos, 1)->value, "\"\"");

    const int local = doc.GetCurrentLocalPage();
    EXPECT_EQ(doc.GetPageText(local), "main()");
    ASSERT_EQ(doc.GetLocalCount(local), 2);
    // The 7 was assigned by main itself, so this reads the live local page and not a default.
    EXPECT_EQ(doc.GetLocalRow(local, 0)->value, "7");
    ASSERT_EQ(doc.GetCallStackRowCount(), 1);
    EXPECT_EQ(doc.GetStackFunctionName(0), "main");
    EXPECT_EQ(doc.GetPageText(m->GlobalPageNumber()), platform::text::Sjis("ｸﾞﾛｰﾊﾞﾙﾍﾟｰｼﾞ"));
    EXPECT_GT(doc.GetMemoryUse(), 0);
    // The use was just found to be above zero, yet it prints as 0 KB: the status text is coarser
    // than GetMemoryUse.
    EXPECT_EQ(dpvariable::MakeStatusText(doc, ""),
              std::string(platform::text::Sjis("ﾒﾓﾘ使用量 0 KB, ｶﾚﾝﾄ関数 = main")));
}

TEST_F(VarWatchMachine, EditsReachTheScript)
{
    // The target's second field is a page number and the third an index. Globals and locals need
    // no page and pass -1, a string page needs no index, and a page word needs both.
    EXPECT_TRUE(dpvariable::ApplyEdit(doc, {EditTarget::Global, -1, 0}, kelp3vm::valuetype::kInt, "12"));
    EXPECT_EQ(m.Global(0), 12);
    EXPECT_TRUE(dpvariable::ApplyEdit(doc, {EditTarget::Global, -1, 1}, kelp3vm::valuetype::kFloat, "1.5"));
    EXPECT_EQ(Value(1), "1.50000");
    // Text that is no number is refused, and the 12 stored before must survive the attempt.
    EXPECT_FALSE(dpvariable::ApplyEdit(doc, {EditTarget::Global, -1, 0}, kelp3vm::valuetype::kInt, "many"));
    EXPECT_EQ(m.Global(0), 12);
    EXPECT_TRUE(dpvariable::ApplyEdit(doc, {EditTarget::Local, -1, 0}, kelp3vm::valuetype::kInt, "-4"));
    EXPECT_EQ(doc.GetLocalRow(doc.GetCurrentLocalPage(), 0)->value, "-4");

    const int title = m.Global(2);
    // The editor starts with the bare text, while the row shows the same string in quotes.
    EXPECT_EQ(dpvariable::EditStartText(doc, kelp3vm::valuetype::kString, title), "hello");
    EXPECT_TRUE(
        dpvariable::ApplyEdit(doc, {EditTarget::StringPage, title, -1}, kelp3vm::valuetype::kString, "a longer title"));
    // The edit goes into the string's existing page, so the page number taken before it still
    // finds the text, though it grew from 5 to 14 characters.
    EXPECT_EQ(m.Text(title), "a longer title");
    EXPECT_EQ(Value(2), "\"a longer title\"");
    // The array's last element, then one past it.
    const int table = m.Global(4);
    EXPECT_TRUE(dpvariable::ApplyEdit(doc, {EditTarget::PageWord, table, 2}, kelp3vm::valuetype::kInt, "9"));
    EXPECT_EQ(m.Words(4), (std::vector<std::int32_t>{0, 0, 9}));
    EXPECT_FALSE(dpvariable::ApplyEdit(doc, {EditTarget::PageWord, table, 3}, kelp3vm::valuetype::kInt, "9"));
    // The script goes on with what was written.
    m.RunSteps(50);
    EXPECT_EQ(m.Global(0), 12);
}

TEST_F(VarWatchMachine, PageCheckAgreesWithTheMachine)
{
    std::string report;
    EXPECT_TRUE(doc.CheckPageReferences(report)) << report;
    EXPECT_EQ(report, "");
    EXPECT_EQ(dpvariable::PageCheckMessage(doc), platform::text::Sjis("エラーは見つかりませんでした"));
    // References the machine does not count show in the message: pos names the array for a while.
    const int table = m.Global(4);
    const int pos = m.Global(3);
    // The raw write changes the slot but no reference count. The old Pos page keeps its count of 1
    // with nothing naming it, and the array's page keeps 1 while slots 3 and 4 both name it.
    ASSERT_TRUE(doc.WriteGlobal(3, table));
    const std::string message = dpvariable::PageCheckMessage(doc);
    // The count the machine keeps stands on the left, the references found on the right. These are
    // EXPECTs so that a mismatch still lets the slot be restored below.
    EXPECT_NE(message.find("Page " + std::to_string(pos) + " : Ref 1 != 0\r\n"), std::string::npos) << message;
    EXPECT_NE(message.find("Page " + std::to_string(table) + " : Ref 1 != 2\r\n"), std::string::npos) << message;
    // Puts the Pos page back, so that the counts agree again before the machine is torn down.
    ASSERT_TRUE(doc.WriteGlobal(3, pos));
}

TEST_F(VarWatchMachine, PauseAndResumeDriveTheDebugLoop)
{
    dpvariable::PauseButtons buttons;
    EXPECT_FALSE(buttons.resumeEnabled);
    EXPECT_TRUE(buttons.OnCommand(doc, dpvariable::kCmdPause));
    EXPECT_EQ(m->RunState(), kelp3vm::CJaffaVM::kDebugLoop);
    EXPECT_TRUE(buttons.resumeEnabled);
    EXPECT_FALSE(buttons.pauseEnabled);
    EXPECT_TRUE(buttons.OnCommand(doc, dpvariable::kCmdResume));
    EXPECT_TRUE(buttons.pauseEnabled);
    EXPECT_FALSE(buttons.resumeEnabled);
    // A command that is neither pause nor resume is answered with false, as not handled here.
    EXPECT_FALSE(buttons.OnCommand(doc, dpvariable::kCmdTypeNames));
}

// The assembler's group file lists every global: by its group= option, the
// root group without one.
TEST(VarWatchGroups, TheAssemblersGroupFileGroupsEveryGlobal)
{
    const std::string program = "main main\ngroup Title\ngroup 表示\nglobal int a group=Title\nglobal int b\n"
                                "global int c group=表示\nfunc main int\n" +
        testsupport::Lines(testsupport::kSpin) + "end\n";
    testsupport::ScriptMachine m{program, testsupport::WithSystem(5)};
    m.RunSteps(10);
    testsupport::TempFolder folder;
    // The group file is made from the same text the machine runs, so its names match that
    // machine's globals.
    folder.Write("Game.DebugV", testsupport::AssembleScript(program).groupFile);
    CVarDocument doc;
    ASSERT_TRUE(doc.Attach(m.vm));
    ASSERT_TRUE(doc.Build(folder.Join("Game.DebugV")));
    std::vector<std::string> groups;
    for (int i = 0; i < doc.GetGroupCount(); ++i)
        groups.push_back(doc.GetGroupName(i));
    // These positions are the indexes SetGroupShown takes below: 1 is the root group, 2 is Title.
    EXPECT_EQ(groups, (std::vector<std::string>{"System", Sjis("ルート"), "Title", Sjis("表示")}));
    const auto shown = [&] {
        std::string names;
        for (int row = 0; row < doc.GetVisibleGlobalCount(); ++row)
            names += doc.GetGlobalRow(row) ? doc.GetGlobalRow(row)->name : "?";
        return names;
    };
    EXPECT_EQ(shown(), "abc");
    // Hiding Title removes a, its only global. SetFilter with null follows each change before the
    // rows are read again.
    doc.SetGroupShown(2, false);
    doc.SetFilter(nullptr);
    EXPECT_EQ(shown(), "bc");
    // Hidden groups add up: with Title still off, hiding the root group also drops b, which has no
    // group= option, and leaves c.
    doc.SetGroupShown(1, false);
    doc.SetFilter(nullptr);
    EXPECT_EQ(shown(), "c");
}

} // namespace
