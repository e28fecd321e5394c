/*
 * Runs small script programs that save and load machine state through CALLSYS 8 and 9, comments
 * through 22 and 23, and group globals through 24 and 25. Tests point the machine at a temporary
 * folder, initialise its memory compressor and run a bounded number of steps. They then judge the
 * operand stack, the reported messages and, where it matters, the files or pages left behind. Many
 * scripts end in a spin loop, so the machine is still in the middle of main when the test reads
 * its stack and pages.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/script_machine.h"
#include "vm/save/memory_file_compress.h"

namespace kelp3vm {
namespace {

using testsupport::MainProgram;
using testsupport::ScriptMachine;
using testsupport::WithSystem;

// Saves with l0 = 10, sets l0 = 20 and loads: the save call then answers 0 and l0 is 10 again.
std::string SaveChangeLoad(const std::string& name)
{
    // CALLSYS 8 is reached once but answered twice. The first answer is 1, so the jump is not
    // taken, l0 becomes 20 and CALLSYS 9 loads. Control then reappears behind the save with 0 on
    // the stack, jumps to the label and pushes the restored 10. A load that merely returned would
    // run PUSH 99 and leave that word on the stack too.
    return MainProgram("SH_LOCALASSIGN 0 10; S_PUSH \"key\"; S_PUSH \"" + name +
                       "\"; PUSH_LOCALPAGE; PUSH 1; CALLSYS 8; JUMP_IF_ZERO loaded; SH_LOCALASSIGN 0 20; "
                       "S_PUSH \"key\"; S_PUSH \"" +
                       name + "\"; CALLSYS 9; PUSH 99; loaded: SH_LOCALREF 0");
}

TEST(ResumeCalls, LoadContinuesAfterTheSaveWithZero)
{
    // The round with the memory name must leave no s.sav on disk. Each round has its own temporary
    // folder, so the file written by the first one cannot satisfy or spoil the check in the
    // second.
    for (const std::string name : {"s.sav", "<memory>slot"}) {
        SCOPED_TRACE(name);
        testsupport::TempFolder folder;
        ScriptMachine m(SaveChangeLoad(name), WithSystem());
        m.system.folder = folder.Path();
        ASSERT_TRUE(m.vm->MemoryCompress().Init());
        m.RunSteps();
        EXPECT_TRUE(m.Reported(testsupport::kMainEnded)) << m.errors;
        EXPECT_EQ(m.Stack(), (std::vector<std::int32_t>{10}));
        struct stat info {};
        EXPECT_EQ(stat(folder.Join("SaveData/s.sav").c_str(), &info) == 0, name == "s.sav");
    }
}

TEST(ResumeCalls, ChangedFunctionRefusesTheLoadAndLeavesTheMachine)
{
    testsupport::TempFolder folder;
    {
        // The saver lives in its own block and is gone before a loader starts, so only the file in
        // the shared folder connects them. Both programs give main the same two locals, but the
        // save is made under crc=1 and loaded under crc=2.
        ScriptMachine saver(
            "func main int crc=1\nlocal int l0\nlocal int l1\n" +
                testsupport::Lines("S_PUSH \"key\"; S_PUSH \"s.sav\"; PUSH_LOCALPAGE; PUSH 1; CALLSYS 8; "
                                   "spin: JUMP spin") +
                "end\nmain main\n",
            WithSystem());
        saver.system.folder = folder.Path();
        ASSERT_TRUE(saver.vm->MemoryCompress().Init());
        saver.RunSteps(100);
        ASSERT_EQ(saver.Stack(), (std::vector<std::int32_t>{1})) << saver.errors;
    }
    // The key decides how much the report tells: with -1 it leaves the function unnamed, with 3 it
    // names main.
    for (int debugKey : {-1, 3}) {
        SCOPED_TRACE(debugKey);
        ScriptMachine loader(
            "func main int crc=2\nlocal int l0\nlocal int l1\n" +
                testsupport::Lines("SH_LOCALASSIGN 0 30; PUSH 5; S_PUSH \"key\"; S_PUSH \"s.sav\"; CALLSYS 9; "
                                   "PUSH 6; spin: JUMP spin") +
                "end\nmain main\n",
            WithSystem(debugKey));
        loader.system.folder = folder.Path();
        ASSERT_TRUE(loader.vm->MemoryCompress().Init());
        loader.RunSteps(100);
        const std::string report = debugKey < 0
            ? "セーブファイル【 s.sav 】\nの関数CRCが一致していないのでロードできません"
            : "セーブファイル【 s.sav 】\nの【 main 】関数CRCが一致していないのでロードできません";
        EXPECT_TRUE(loader.Reported(report)) << loader.errors;
        // The headless dialog answers "stop": halted right after the call, nothing restored.
        EXPECT_EQ(loader.Stack(), (std::vector<std::int32_t>{5}));
        // PUSH 5 ran before the refused load and PUSH 6 after it did not. The 30 still in l0 shows
        // that the local page was not replaced either.
        std::int32_t l0 = 0;
        ASSERT_TRUE(loader.vm->LocalPage() && loader.vm->LocalPage()->GetSlot(0, l0));
        EXPECT_EQ(l0, 30);
    }
}

TEST(ResumeCalls, MissingSaveStopsTheProgram)
{
    testsupport::TempFolder folder;
    ScriptMachine m(MainProgram("S_PUSH \"key\"; S_PUSH \"none.sav\"; CALLSYS 9"), WithSystem());
    m.system.folder = folder.Path();
    ASSERT_TRUE(m.vm->MemoryCompress().Init());
    m.RunSteps();
    EXPECT_TRUE(m.Reported("セーブファイル【 none.sav 】のロードに失敗しました\nプログラムを停止します")) << m.errors;
    EXPECT_FALSE(m.Reported(testsupport::kMainEnded));
}

TEST(ResumeCalls, CommentsRoundTripThroughAStringArray)
{
    testsupport::TempFolder folder;
    // Global slot 0 holds the page number of ga and slot 1 that of gb. The save's own answer is
    // popped, so the three words left are the answers of the comment write from ga, the read into
    // gb and the read of a file that does not exist.
    const std::string source =
        "main main\nglobal array_string ga\nglobal array_string gb\nfunc main int\nlocal int n\n" +
        testsupport::Lines("S_PUSH \"key\"; S_PUSH \"c.sav\"; PUSH_LOCALPAGE; PUSH 0; CALLSYS 8; POP; "
                           "S_PUSH \"key\"; S_PUSH \"c.sav\"; SH_GLOBALREF 0; CALLSYS 22; "
                           "S_PUSH \"key\"; S_PUSH \"c.sav\"; SH_GLOBALREF 1; CALLSYS 23; "
                           "S_PUSH \"key\"; S_PUSH \"missing.sav\"; SH_GLOBALREF 0; CALLSYS 23; "
                           "spin: JUMP spin") +
        "end\n";
    ScriptMachine m(source, WithSystem());
    m.system.folder = folder.Path();
    ASSERT_TRUE(m.vm->MemoryCompress().Init());
    CPageManager& pages = m.vm->PageManager();
    std::int32_t a = -1, b = -1;
    // The arrays have their pages before the first step, so the test can fill ga from outside.
    // Each element slot holds in turn the number of a string page, which is where the text goes.
    ASSERT_TRUE(m.vm->GlobalPage()->GetSlot(0, a) && m.vm->GlobalPage()->GetSlot(1, b));
    const int two = 2;
    ASSERT_TRUE(pages.GetPage(a)->AllocArray(1, &two, false));
    const char* texts[] = {"one", "two"};
    for (int i = 0; i < 2; ++i) {
        std::int32_t element = -1;
        ASSERT_TRUE(pages.GetPage(a)->GetSlot(i, element));
        ASSERT_TRUE(pages.GetPage(element)->SetText(texts[i]));
    }
    m.RunSteps(200);
    EXPECT_EQ(m.Stack(), (std::vector<std::int32_t>{1, 1, 0})) << m.errors;
    const CPage* read = pages.GetPage(b);
    ASSERT_EQ(read->GetSlotCount(), 2);
    for (int i = 0; i < 2; ++i) {
        std::int32_t element = -1;
        ASSERT_TRUE(read->GetSlot(i, element));
        EXPECT_EQ(m.Text(element), texts[i]);
    }
    EXPECT_EQ(pages.GetPage(a)->GetSlotCount(), 0); // a failed read empties the array
}

} // namespace
} // namespace kelp3vm

namespace kelp3vm {
namespace {

TEST(GroupCalls, SaveAndLoadMoveTheGroupsGlobals)
{
    testsupport::TempFolder folder;
    // The page and slot pair before the last argument names a local that receives a count: n for
    // the save, k for both loads. Both globals change after the save, g to 8 and h to 9, so g
    // returning to 5 comes from the load and h staying 9 shows the group filter. At the end n
    // reads 1 and k reads 0, the latter after the load with the wrong key.
    const std::string source = "main main\ngroup G\ngroup H\nglobal int g group=G\nglobal int h group=H\nfunc main "
                               "int\nlocal int n\nlocal int k\n" +
        testsupport::Lines("SH_GLOBALASSIGN 0 5; SH_GLOBALASSIGN 1 6; "
                           "S_PUSH \"key\"; S_PUSH \"g.sav\"; S_PUSH \"G\"; PUSH_LOCALPAGE; PUSH 0; CALLSYS 24; "
                           "SH_GLOBALASSIGN 0 8; SH_GLOBALASSIGN 1 9; "
                           "S_PUSH \"key\"; S_PUSH \"g.sav\"; S_PUSH \"G\"; PUSH_LOCALPAGE; PUSH 1; CALLSYS 25; "
                           "S_PUSH \"other\"; S_PUSH \"g.sav\"; S_PUSH \"G\"; PUSH_LOCALPAGE; PUSH 1; CALLSYS 25; "
                           "SH_LOCALREF 0; SH_LOCALREF 1; SH_GLOBALREF 0; SH_GLOBALREF 1; spin: JUMP spin") +
        "end\n";
    ScriptMachine m(source, WithSystem());
    m.system.folder = folder.Path();
    ASSERT_TRUE(m.vm->MemoryCompress().Init());
    m.RunSteps(300);
    // saved 1, loaded 1, the wrong key loads nothing; counts 1 and 1; g back to 5, h untouched.
    EXPECT_EQ(m.Stack(), (std::vector<std::int32_t>{1, 1, 0, 1, 0, 5, 9})) << m.errors;
}

} // namespace
} // namespace kelp3vm
