// Destructors that run while a frame is released, inside and after the script's code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/script_machine.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm {
namespace {

using testsupport::kMainEnded;
using testsupport::ScriptMachine;

using testsupport::kRunToHalt;

// Two levels of nesting are at work. Creating a in main runs A@0, and the release of that
// constructor's frame runs B@1 for its local b. Both returns must come back to where they were
// called from, or main's PUSH 5 is not reached or lands in the wrong frame. The 0 pushed last is
// taken at main's end, which leaves {5}.
TEST(NestedRunTest, DestructorOfAConstructorsLocalRunsAndTheCallerGoesOn)
{
    ScriptMachine run(R"(
main main
struct B dtor=B@1
  member int y
end
struct A ctor=A@0
  member int x
end
func B@1 void
  RETURN
end
func A@0 void
  local struct:B b
  SH_LOCALCREATE b B
  RETURN
end
func main void
  local struct:A a
  SH_LOCALCREATE a A
  PUSH 5
  PUSH 0
  RETURN
end
)",
                      kRunToHalt);
    ASSERT_TRUE(run.loaded);
    // Main went on in its own frame after the constructor: its pushes are there and it ended normally.
    EXPECT_EQ(run.vm->OperandStack().CopyUsed(), (std::vector<std::int32_t>{5}));
    // A normal end is reported through the same text as the errors, so a good run cannot be
    // checked by an empty string.
    EXPECT_NE(run.errors.find(kMainEnded), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("範囲外アクセスエラー"), std::string::npos) << run.errors;
}

// Main stands last in the program, so its RETURN is the last instruction. The destructor of s runs
// after it, with a return offset equal to the size of the code, and that offset must not be
// reported as outside the code area.
TEST(NestedRunTest, ACallAsTheLastInstructionMayReturnToTheEndOfTheCode)
{
    ScriptMachine run(R"(
main main
struct S dtor=S@1
  member int x
end
global struct:S s
func S@1 void
  RETURN
end
func main void
  PUSH 0
  RETURN
end
)",
                      kRunToHalt);
    ASSERT_TRUE(run.loaded);
    EXPECT_NE(run.errors.find(kMainEnded), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("コード領域の外"), std::string::npos) << run.errors;
}

// S@1 leaves one 7 behind per run, so the stack counts the runs: none would give {}, two would
// give {7, 7}.
TEST(NestedRunTest, AGlobalStructsDestructorRunsOnceAtTheEnd)
{
    ScriptMachine run(R"(
main main
struct S dtor=S@1
  member int x
end
global struct:S s
func S@1 void
  PUSH 7
  RETURN
end
func main void
  PUSH 0
  RETURN
end
)",
                      kRunToHalt);
    ASSERT_TRUE(run.loaded);
    EXPECT_NE(run.errors.find(kMainEnded), std::string::npos) << run.errors;
    EXPECT_EQ(run.vm->OperandStack().CopyUsed(), (std::vector<std::int32_t>{7})); // one run of the destructor
}

// The constructor of s runs before main and takes a reference to g, so the global page must be
// reachable by then.
TEST(NestedRunTest, GlobalConstructorsMayAddressTheGlobals)
{
    ScriptMachine run(R"(
main main
struct S ctor=S@0
  member int x
end
global int g
global struct:S s
func S@0 void
  SH_GLOBALREF g
  POP
  RETURN
end
func main void
  PUSH 0
  RETURN
end
)",
                      kRunToHalt);
    ASSERT_TRUE(run.loaded);
    EXPECT_EQ(run.errors.find("範囲外アクセスエラー"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(kMainEnded), std::string::npos) << run.errors;
}

TEST(NestedRunTest, AFailedCallWithStringsReleasesItsArgumentPages)
{
    ScriptMachine run("main main\nfunc main void\n  RETURN\nend\n", kRunToHalt);
    ASSERT_TRUE(run.loaded);
    CPageManager& pages = run.vm->PageManager();
    const int probe = pages.NewStringPage();
    ASSERT_GE(probe, 0);
    // Giving the page back frees its number, which is what lets the checks below predict the
    // numbers of the argument pages.
    pages.ReleasePage(probe);
    std::int32_t result = 0;
    EXPECT_FALSE(run.vm->CallFunctionNestedWithStrings(12345, "left", "right", result));
    // Both argument pages took the free numbers from here on and gave them back.
    EXPECT_EQ(pages.GetPage(probe), nullptr);
    EXPECT_EQ(pages.GetPage(probe + 1), nullptr);
}

} // namespace
} // namespace kelp3vm
