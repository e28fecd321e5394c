/*
 * Runs small script programs that call native functions, then checks the words left on the script
 * stack and the reports raised. Two routes are covered: a built-in library name served by an
 * in-process dispatcher, and a library served by the exports of a shared object loaded from the
 * fixture directory. Most checks are table rows handed to RunCases, which builds a fresh machine
 * per row so that no row sees another's stack. The remaining tests drive a machine directly, to
 * look at reference counts or at a program that must fail to load.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "base/common/string_wrapper.h"
#include "platform/dynlib/dynlib.h"
#include "tests/support/message_capture.h"
#include "tests/support/script_machine.h"
#include "vm/heap/page.h"
#include "vm/image/hll_library_table.h"
#include "vm/jaffa_vm.h"
#include "tests/support/build_paths.h"

namespace kelp3vm {
namespace {

using testsupport::kMainEnded;
using testsupport::Lines;
using testsupport::ScriptMachine;

// Stack words are integers, so a float result is compared by its bit pattern; converting the value
// would turn 0.75 into 0.
std::int32_t Bits(float f) { return std::bit_cast<std::int32_t>(f); }

struct Case {
    // Not owned: the text must live until RunCases returns. The c_str() of a temporary built
    // inside the call's argument list does, because temporaries last to the end of the full
    // expression.
    const char* code;
    std::vector<std::int32_t> stack; // after the run, bottom first
    const char* error = nullptr;     // expected report; null: main ended normally
    bool continues = false;          // the report does not stop the script
};

// Wraps each row in a main with one int local, x, so that a row can pass x by reference. The
// closing PUSH 0 supplies main's return value and does not appear in the expected stacks.
void RunCases(const std::string& declarations, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ScriptMachine m(declarations + "func main int\nlocal int x\n" + Lines(c.code) + "PUSH 0\nRETURN\nend\n");
        m.RunSteps();
        EXPECT_EQ(m.Stack(), c.stack);
        EXPECT_NE(m.errors.find(c.error ? c.error : kMainEnded), std::string::npos) << m.errors;
        // A row with a report also checks whether main finished: the end marker must be absent, or
        // present if continues is set. The report text alone would not show whether the script was
        // stopped.
        if (c.error) {
            EXPECT_EQ(m.errors.find(kMainEnded) == std::string::npos, !c.continues) << m.errors;
        }
    }
}

// --- A component dispatcher behind a built-in name ---

common::CStringWrapper g_dispatcherText("abc");
// Written by case 7 so that a test can compare the two string views after the run.
IString* g_pairSeen[2] = {};

// Case numbers follow the order of the Math declarations in kDispatcherProgram. An argument is one
// word by position; a ref_int takes two script words, page and index, but arrives as one address.
// Returning false fails the call: Refused is number 8 and lands in default.
bool TestDispatcher(int function, std::intptr_t* args, std::intptr_t* result)
{
    switch (function) {
    case 0: // Store (ref int, int)
        *reinterpret_cast<int*>(args[0]) = static_cast<int>(args[1]);
        return true;
    // The script is expected to see 1, not 257, so the result has to be reduced to a truth value
    // before it is pushed.
    case 1: // Bool: the callee's word is wider than a bool
        *result = 0x101;
        return true;
    // A null string result must reach the script as an empty string: passing it on to Length is
    // expected to give 0, whereas -1 would mean that Get() returned null.
    case 2: // NullText
        *result = 0;
        return true;
    case 3: // Text
        *result = reinterpret_cast<std::intptr_t>(&g_dispatcherText);
        return true;
    case 4: { // Length (string)
        const char* text = reinterpret_cast<IString*>(args[0])->Get();
        *result = text ? static_cast<std::intptr_t>(std::strlen(text)) : -1;
        return true;
    }
    case 5: // Sub (int, int): argument order
        *result = static_cast<int>(args[0]) - static_cast<int>(args[1]);
        return true;
    // The float travels as its bit pattern in the low 32 bits, in both directions. A numeric cast
    // would read 1.5 as 1069547520.
    case 6: { // Half (float)
        const float f = std::bit_cast<float>(static_cast<std::int32_t>(args[0]));
        *result = std::bit_cast<std::int32_t>(f / 2);
        return true;
    }
    case 7: { // Pair (string, string)
        g_pairSeen[0] = reinterpret_cast<IString*>(args[0]);
        g_pairSeen[1] = reinterpret_cast<IString*>(args[1]);
        *result = static_cast<std::intptr_t>(std::strlen(g_pairSeen[0]->Get()) + std::strlen(g_pairSeen[1]->Get()));
        return true;
    }
    // Returning true gets the call past the refusal check, so the expected failure comes from
    // converting the result.
    case 12: // StructResult: served, but no script value fits the declared type
        *result = 1;
        return true;
    default: return false;
    }
}

// Puts the test dispatcher behind "Math" for the life of the object.
class ScopedDispatcher {
public:
    ScopedDispatcher() : previous_(ReplaceHLLDispatcher("Math", TestDispatcher)) {}
    ~ScopedDispatcher() { ReplaceHLLDispatcher("Math", previous_); }

private:
    // The dispatcher that served the name before, put back on destruction so that later tests in
    // the same process do not reach TestDispatcher.
    HLLDispatcher previous_;
};

// Holds no main function; each test appends its own. Order matters: g is global 0, and a
// function's place within Math is its case number, so a new entry in the middle shifts the later
// ones. Math is library 0 and Graph library 1, which makes the 2 in "CALLHLL 2 0" the first number
// past the end.
const char* const kDispatcherProgram = R"(main main
global string g = "xy"
struct S
  member int m
end
library Math
  function void Store ref_int int
  function bool Bool
  function string NullText
  function string Text
  function int Length string
  function int Sub int int
  function float Half float
  function int Pair string string
  function int Refused
  function int StructArg struct:S
  function int ArrayArg array_int
  function int DelegateArg delegate
  function struct:S StructResult
end
library Graph
  function int Line int
end
)";

TEST(NativeCall, DispatcherGetsArgumentWordsAndResultsConvertByType)
{
    ScopedDispatcher dispatcher;
    // The failing rows separate the stages of a call: finding the library or function, converting
    // arguments, the dispatcher's refusal, converting the result. For Store, page 9999 does not
    // exist, while index 1 on the local page fails because x at index 0 is its only variable.
    RunCases(kDispatcherProgram,
             {
                 {"PUSH_LOCALPAGE; PUSH 0; PUSH 7; CALLHLL Math Store; SH_LOCALREF x", {7}},
                 {"CALLHLL Math Bool", {1}},
                 {"CALLHLL Math NullText; CALLHLL Math Length", {0}},
                 {"CALLHLL Math Text; CALLHLL Math Length", {3}},
                 {"PUSH 50; PUSH 8; CALLHLL Math Sub", {42}},
                 {"F_PUSH 1.5; CALLHLL Math Half", {Bits(0.75f)}},
                 {"CALLHLL Math Refused", {}, "HLL関数【 Refused 】呼び出しに失敗しました"},
                 {"PUSH 3; CALLHLL Graph Line", {}, "HLL関数ポインタの取得に失敗しました"},
                 {"CALLHLL 2 0", {}, "HLL情報の取得に失敗しました"},
                 {"CALLHLL Math 40", {}, "HLL関数情報の取得に失敗：命令コード【 CALLHLL 】"},
                 {"PUSH 9999; CALLHLL Math Length", {}, "ページが見つからない：命令コード【 CALLHLL_STRING 】"},
                 // A page of another kind is no string: its bytes need not end in a NUL.
                 {"PUSH_LOCALPAGE; CALLHLL Math Length", {}, "ページが見つからない：命令コード【 CALLHLL_STRING 】"},
                 {"PUSH 9999; CALLHLL Math StructArg", {}, "構造体ページの取得に失敗：命令コード【 CALLHLL_STRUCT 】"},
                 {"PUSH -1; CALLHLL Math ArrayArg", {}, "配列ページの取得に失敗：命令コード【 CALLHLL_ARRAY 】"},
                 {"PUSH 9999; PUSH 0; PUSH 1; CALLHLL Math Store", {}, "ページが見つからない：命令コード【 CALLHLL 】"},
                 {"PUSH_LOCALPAGE; PUSH 1; PUSH 1; CALLHLL Math Store",
                  {},
                  "Int参照変数が見つからない：命令コード【 CALLHLL 】"},
                 {"PUSH 1; CALLHLL Math DelegateArg", {}, "対応してない形式のＨＬＬ引数 63：命令コード【 CALLHLL 】"},
                 {"CALLHLL Math StructResult", {}, "Hll関数戻り値の判定に失敗13：命令コード【 CALLHLL 】"},
             });
}

TEST(NativeCall, StringPassedTwiceByValueIsReleasedTwice)
{
    ScopedDispatcher dispatcher;
    // The endless loop keeps main from returning, so the stack and the global's page can still be
    // inspected once RunSteps gives up control.
    const std::string program = std::string(kDispatcherProgram) +
        "func main int\nSH_GLOBALREF g\nSH_GLOBALREF g\nCALLHLL Math Pair\nspin:\nJUMP spin\nPUSH 0\nRETURN\nend\n";
    {
        ScriptMachine m(program);
        const std::int32_t page = m.Global(0);
        CPage* text = m.vm->PageManager().GetPage(page);
        ASSERT_NE(text, nullptr);
        // One reference for the global and one for each by-value argument. The call releases two,
        // 3 - 2 = 1, so the global's text survives.
        text->SetRefCount(3);
        m.RunSteps();
        EXPECT_EQ(m.Stack(), (std::vector<std::int32_t>{4}));
        EXPECT_EQ(g_pairSeen[0], g_pairSeen[1]); // the page's one cached view
        EXPECT_EQ(text->GetRefCount(), 1);
    }
    {
        // Held once only: the second release finds no page.
        ScriptMachine m(program);
        m.RunSteps();
        EXPECT_NE(m.errors.find("存在しない文字列ページを削除しようとしている：命令コード【 CALLHLL 】"),
                  std::string::npos)
            << m.errors;
    }
}

// --- Exports of a loaded plug-in library ---

class PluginCall : public ::testing::Test {
protected:
    void SetUp() override
    {
        module_ = platform::dynlib::Open(testsupport::FixtureDir() + "/native_library.so");
        ASSERT_NE(module_, nullptr) << platform::dynlib::LastError();
    }
    void TearDown() override { platform::dynlib::Close(module_); }

    // Reads the counter through the fixture's own handle. Calls made by a script show up in it
    // because both handles refer to one loaded instance of the library.
    int Calls() { return reinterpret_cast<int (*)()>(platform::dynlib::Symbol(module_, "NativeCalls"))(); }

    platform::dynlib::Module module_ = nullptr;
};

// The 26 parameters must match the 26 values pushed by the test. That is more than common calling
// conventions pass in registers, so arguments passed on the native stack are covered too.
std::string WeightedDeclaration()
{
    std::string line = "  function int NativeWeighted";
    for (int i = 0; i < 26; ++i)
        line += " int";
    return line + "\n";
}

TEST_F(PluginCall, ExportsAreCalledWithTheirDeclaredTypes)
{
    const std::string program = "main main\nlibrary native_library\n"
                                "  function int NativeNone\n"
                                "  function int NativeTwice int\n" +
        WeightedDeclaration() +
        "  function float NativeScale float int\n"
        "  function void NativeStore ref_int int\n"
        "  function int NativeLength string\n"
        "  function string NativeText\n"
        "  function string NativeNull\n"
        "  function bool NativeIsPositive int\n"
        "  function functype NativeFuncType\n"
        "end\n";
    std::string pushes;
    for (int i = 1; i <= 26; ++i)
        pushes += "PUSH " + std::to_string(i) + "; ";
    // The counter may already have moved in this process, so only the difference is checked.
    const int before = Calls();
    RunCases(program,
             {
                 {"CALLHLL native_library NativeNone", {1234}},
                 {"PUSH 21; CALLHLL native_library NativeTwice", {42}},
                 {(pushes + "CALLHLL native_library NativeWeighted").c_str(), {6201}}, // sum of i * i
                 {"F_PUSH 1.5; PUSH 3; CALLHLL native_library NativeScale", {Bits(4.5f)}},
                 {"PUSH_LOCALPAGE; PUSH 0; PUSH 5; CALLHLL native_library NativeStore; SH_LOCALREF x", {5}},
                 {"CALLHLL native_library NativeText; CALLHLL native_library NativeLength", {12}},
                 {"CALLHLL native_library NativeNull; CALLHLL native_library NativeLength", {0}},
                 {"PUSH 5; CALLHLL native_library NativeIsPositive; PUSH -5; CALLHLL native_library NativeIsPositive",
                  {1, 0}},
                 {"CALLHLL native_library NativeFuncType",
                  {0},
                  "CCallDLL::DynaCall() Couldn't receive result object type [27]",
                  true},
             });
    EXPECT_EQ(Calls(), before + 1); // NativeNone ran; NativeFuncType never did
}

TEST_F(PluginCall, MissingLibrariesAndExportsAreReportedTogetherInOrder)
{
    // Must exist before the machine, since the message appears while the program loads.
    testsupport::MessageCapture capture;
    ScriptMachine m(
        "main main\n"
        "library absent_library\n  function int F\nend\n"
        "library native_library\n  function int Gone\n  function int NativeNone\n  function int AlsoGone\nend\n"
        "func main int\nPUSH 0\nRETURN\nend\n",
        {.expectLoaded = false});
    EXPECT_FALSE(m.loaded);
    ASSERT_FALSE(capture.texts.empty());
    // A library that cannot be opened is listed once by name, without its functions. One that
    // opens gets a line per missing export in declaration order, and NativeNone, which exists, is
    // left out.
    EXPECT_EQ(capture.texts[0],
              "以下のHLL関数アドレス取得に失敗しました\n\n"
              "absent_library\nnative_library.Gone()\nnative_library.AlsoGone()\n");
}

} // namespace
} // namespace kelp3vm
