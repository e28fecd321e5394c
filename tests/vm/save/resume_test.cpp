/*
 * Tests writing and reading a machine's resume save: call frames, stacks, heap pages, function
 * values and comments. Program supplies script text that ends up in an endless loop, Prepare
 * brings the machine there and fills its globals, and Shot copies the state so that two moments
 * can be compared with ==. The usual path is Prepare, Shot, save, Disturb, load, Shot again. A
 * load that succeeds must bring the saved state back, and one that is refused must leave the
 * disturbed state as it was. Saves go to a temporary folder or to slots whose names start with
 * <memory>.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "tests/vm/save/old_resume_writer.h"
#include "platform/text/sjis.h"
#include "tests/support/script_machine.h"
#include "vm/heap/page_manager.h"
#include "vm/image/jab_file.h"
#include "vm/save/memory_file.h"
#include "vm/save/memory_file_compress.h"
#include "vm/save/resume.h"
#include "vm/save/resume_manager.h"

namespace kelp3vm {
namespace {

using testsupport::ScriptMachine;
using testsupport::TempFolder;

// main calls inner through a method of P, which spins; `other` never runs.
std::string Program(const std::string& innerCrc = "1", const std::string& otherCrc = "5", const std::string& extra = "",
                    bool withGone = true)
{
    // The parameters make images that differ in one respect. A changed CRC alters only the number
    // declared for inner or other, extra goes in just before main, and withGone false drops gonef.
    // The loop in inner never returns, so main, P@m and inner are all on the call stack whenever a
    // test stops the machine.
    return "main main\n"
           "struct P\nmember int x\nmember functype cb\nend\n"
           "global int g = 5\nglobal string gs = \"abc\"\nglobal functype gf\nglobal functype gone\n"
           "global array_functype gfa\nglobal struct:P gp\nglobal delegate gd\nglobal string grown\n"
           "global string roomy\n" +
        extra +
        "func main int crc=7\nlocal int l0\nPUSH 7\nPUSH 3\nCALLFUNC P@m\nRETURN\nend\n"
        "func P@m int crc=8\narg int a\nPUSH 4\nCALLFUNC inner\nRETURN\nend\n"
        "func other int crc=" +
        otherCrc +
        "\nPUSH 0\nRETURN\nend\n"
        "func target int crc=9\nPUSH 0\nRETURN\nend\n" +
        (withGone ? "func gonef int crc=3\nPUSH 0\nRETURN\nend\n" : "") + "func inner int crc=" + innerCrc +
        "\narg int a\nlocal string ls\nPUSH 1\nPOP\nspin:\nJUMP spin\nend\n";
}

// One page's header fields, slot types and bytes, copied by value so that they outlast the page.
// The defaulted comparison covers each member, so a field added here is checked by the tests once
// Shot fills it.
struct SPageShot {
    int kind, ref, serial, layout, thisPage, level, arrayType, element, rank;
    bool allocated;
    std::vector<std::int32_t> types;
    std::vector<unsigned char> bytes;
    bool operator==(const SPageShot&) const = default;
};

// The index in pages is the page number, and an empty optional marks an unused number. Two shots
// are therefore equal only if the pages have the same numbers and the holes are in the same
// places.
struct SShot {
    std::int32_t ip;
    std::vector<std::int32_t> operands, returns, locals, kinds, structs;
    std::int32_t global;
    std::vector<std::optional<SPageShot>> pages;
    bool operator==(const SShot&) const = default;
};

// At counts its depth from the top of the stack, so walking from the greatest depth down to 0
// lists the bottom entry first. The tests rely on this when they take back() as the current frame.
std::vector<std::int32_t> Entries(const CIntStack& s)
{
    std::vector<std::int32_t> out;
    for (std::size_t d = s.Size(); d-- > 0;) {
        std::int32_t v = 0;
        s.At(d, v);
        out.push_back(v);
    }
    return out;
}

SShot Shot(CJaffaVM& vm)
{
    // Both shots are filled by position, so the order of these values must follow the order of the
    // members. Many neighbours share a type, and the compiler would not notice two that were
    // swapped.
    SShot s{vm.CodeOffset(),
            vm.OperandStack().CopyUsed(),
            Entries(vm.ReturnOffsets()),
            Entries(vm.LocalPages()),
            Entries(vm.CallKinds()),
            Entries(vm.StructPages()),
            vm.PageManager().GetGlobalPageNumber(),
            {}};
    // The machine and its page manager each report a global page number. Only the manager's goes
    // into the shot, so their agreement is checked here, after a load as well.
    EXPECT_EQ(vm.GlobalPageNumber(), s.global);
    CPageManager& pm = vm.PageManager();
    for (int n = 0; n < pm.GetTableSize(); ++n) {
        const CPage* p = pm.GetPage(n);
        if (!p) {
            // A free number still gets an entry, or the later pages would move down and no longer
            // sit at their own numbers.
            s.pages.emplace_back();
            continue;
        }
        SPageShot ps{p->GetKind(),
                     p->GetRefCount(),
                     p->GetSerial(),
                     p->GetLayoutIndex(),
                     p->GetThisPage(),
                     p->GetDimensionLevel(),
                     p->GetArrayType(),
                     p->GetElementStruct(),
                     p->GetRank(),
                     p->IsAllocated(),
                     {},
                     {}};
        for (int i = 0; i < p->GetSlotTypes().GetCount(); ++i)
            ps.types.push_back(p->GetSlotTypes()[i]);
        // GetData is called through a non-const page, hence the cast. The bytes are only read.
        const unsigned char* data = const_cast<CPage*>(p)->GetData();
        ps.bytes.assign(data, data + p->GetSize());
        s.pages.push_back(ps);
    }
    return s;
}

// Counts the used numbers of the page table, leaving out holes. The serial counter checks need it
// because a load moves the counter on by one for each of these pages.
int LivePages(CJaffaVM& vm)
{
    int n = 0;
    for (int i = 0; i < vm.PageManager().GetTableSize(); ++i)
        n += vm.PageManager().GetPage(i) != nullptr;
    return n;
}

// Gives the slot number of a global in the global page, or -1 for an unknown name. Callers hand
// the result straight to GetSlot or SetSlot, so the name must be one that Program declares.
int GlobalIndex(CJaffaVM& vm, const std::string& name)
{
    const auto& list = vm.Image().GetGlobals();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// A string global's slot holds the number of its page, not the text, so the lookup takes two
// steps: name to slot, then slot to page.
CPage* GlobalStringPage(CJaffaVM& vm, const std::string& name)
{
    std::int32_t number = -1;
    vm.GlobalPage()->GetSlot(GlobalIndex(vm, name), number);
    return vm.PageManager().GetPage(number);
}

// The texts Prepare leaves in the string pages of grown and roomy, and the
// bytes a save holds of them: the used block, as before pages knew their
// text's length (never the room kept for further appends).
constexpr int kAppends = 1000;
// Joins the decimal numbers 0 to 999 without separators: 10 numbers of one digit, 90 of two and
// 900 of three give 10 + 180 + 2700 = 2890 characters.
std::string GrownText()
{
    std::string text;
    for (int i = 0; i < kAppends; ++i)
        text += std::to_string(i);
    return text;
}
// The block ends with a terminating zero, so the page is 2891 bytes for 2890 characters.
std::vector<unsigned char> GrownBytes()
{
    const std::string text = GrownText();
    std::vector<unsigned char> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}
// Prepare first stores 40 x's and a zero, 41 bytes. Writing "short" and then "+1" covers bytes 0
// to 7 including the new zero, which leaves 32 x's and the old zero behind it: 8 + 32 + 1 = 41.
std::vector<unsigned char> RoomyBytes()
{
    // The zeros are added as single characters because a string built from a literal would stop at
    // the first one.
    const std::string block = std::string("short+1") + '\0' + std::string(32, 'x') + '\0';
    return std::vector<unsigned char>(block.begin(), block.end());
}

// The two pages hold their bytes and read their texts from them, not from what a page knew before a load.
void ExpectStringPages(CJaffaVM& vm)
{
    const CPage* grown = GlobalStringPage(vm, "grown");
    const CPage* roomy = GlobalStringPage(vm, "roomy");
    // Stops before a null page is used. An ASSERT leaves only this function, so the calling test
    // goes on.
    ASSERT_TRUE(grown && roomy);
    const auto* g = reinterpret_cast<const unsigned char*>(grown->GetText());
    EXPECT_EQ(std::vector<unsigned char>(g, g + grown->GetSize()), GrownBytes());
    EXPECT_EQ(grown->GetTextLength(), static_cast<int>(GrownText().size()));
    EXPECT_EQ(grown->CharLength(), static_cast<int>(GrownText().size()));
    const auto* r = reinterpret_cast<const unsigned char*>(roomy->GetText());
    EXPECT_EQ(std::vector<unsigned char>(r, r + roomy->GetSize()), RoomyBytes());
    // The text ends at the first zero, so the length is 7 although the block has 41 bytes.
    EXPECT_EQ(roomy->GetTextLength(), 7);
    EXPECT_EQ(roomy->CharLength(), 7);
}

// Gives each test its own folder and the helpers to set up, disturb, save and load a machine.
// Prepare must run before Disturb or a save, as it builds the frames and heap values that the
// checks look for.
class Resume : public testing::Test {
protected:
    // A machine spinning inside inner, three frames deep, with heap values set.
    static void Prepare(CJaffaVM& vm)
    {
        // RunSteps returns false while the script has not ended. The step limit is what stops the
        // endless loop in inner.
        ASSERT_FALSE(vm.RunSteps(500));        // still spinning
        ASSERT_EQ(vm.LocalPages().Size(), 4u); // the bottom entry, main, P@m, inner
        int target = -1, gone = -1;
        ASSERT_TRUE(vm.Image().FindFunction("target", target));
        // The result is not asserted because Program can leave gonef out.
        vm.Image().FindFunction("gonef", gone);
        vm.GlobalPage()->SetSlot(GlobalIndex(vm, "gf"), target);
        vm.GlobalPage()->SetSlot(GlobalIndex(vm, "gone"), gone);
        std::int32_t gp = -1;
        vm.GlobalPage()->GetSlot(GlobalIndex(vm, "gp"), gp);
        // Slot 1 of P is cb, since x takes slot 0. This puts a function value inside a struct
        // page, where a load has to find and renumber it too.
        vm.PageManager().GetPage(gp)->SetSlot(1, target);
        std::int32_t gfa = -1, gd = -1;
        vm.GlobalPage()->GetSlot(GlobalIndex(vm, "gfa"), gfa);
        const int sizes[1] = {2};
        // Two elements, of which only the first is set. The other stays 0, so the renumbering test
        // can see that an empty function value remains empty.
        ASSERT_TRUE(vm.PageManager().GetPage(gfa)->AllocArray(1, sizes, false));
        vm.PageManager().GetPage(gfa)->SetSlot(0, target);
        vm.GlobalPage()->GetSlot(GlobalIndex(vm, "gd"), gd);
        ASSERT_TRUE(vm.PageManager().GetPage(gd)->AddDelegate(gp, target, 1));
        // String pages as the string instructions leave them: one grown by
        // appends of both kinds (S_PLUSA2's and S_PUSHBACK2's), with room to
        // spare behind its text, and one whose block is longer than its text.
        CPage* grown = GlobalStringPage(vm, "grown");
        const int tailNumber = vm.PageManager().NewStringPage();
        CPage* tail = vm.PageManager().GetPage(tailNumber);
        // Even numbers are appended as raw characters and odd ones through the tail page, so the
        // two ways of appending alternate on the same block.
        for (int i = 0; i < kAppends; ++i) {
            const std::string number = std::to_string(i);
            if (i % 2) {
                ASSERT_TRUE(tail->SetText(number.c_str()));
                ASSERT_TRUE(grown->AppendString(tail));
            } else {
                ASSERT_TRUE(grown->AppendText(number.data(), static_cast<int>(number.size())));
            }
        }
        // The tail was only needed for the appends and no global refers to it, so it is given back
        // here.
        vm.PageManager().ReleasePage(tailNumber);
        CPage* roomy = GlobalStringPage(vm, "roomy");
        ASSERT_TRUE(roomy->SetText(std::string(40, 'x').c_str()));
        ASSERT_TRUE(roomy->SetText("short"));
        ASSERT_TRUE(roomy->AppendText("+1", 2));
        // Checks the texts before any save, so that a later failure points to the save or load and
        // not to the setup.
        ExpectStringPages(vm);
        // A hole in the page table.
        const int hole = vm.PageManager().NewStringPage();
        // This page stays while the one made before it is released, so the table has an empty
        // entry among those Shot records.
        vm.PageManager().NewStringPage();
        vm.PageManager().ReleasePage(hole);
    }

    // Changes every part of the state a load replaces.
    static void Disturb(CJaffaVM& vm)
    {
        // Program starts g at 5, so 99 is a value that only a load can undo.
        vm.GlobalPage()->SetSlot(GlobalIndex(vm, "g"), 99);
        vm.PageManager().NewStringPage();
        vm.OperandStack().Push(1234);
        vm.CallKinds().Push(1);
        vm.RunSteps(3);
    }

    // Returns whether the load succeeded and keeps the mismatch state and standard error in the
    // fixture, because the CResume ends with this call. Tests print shown_ when a load they
    // expected to work fails.
    bool Read(CJaffaVM& vm, const std::string& name, const std::string& key = "key")
    {
        CResume resume(vm.ResumeManager());
        testing::internal::CaptureStderr();
        const bool ok = resume.Read(vm, folder_.Path(), name, key);
        shown_ = testing::internal::GetCapturedStderr();
        mismatch_ = resume.IsCrcMismatch();
        mismatchText_ = resume.GetMismatchText();
        return ok;
    }
    bool Write(CJaffaVM& vm, const std::string& name, const std::string& key = "key")
    {
        CResume resume(vm.ResumeManager());
        return resume.Write(vm, folder_.Path(), name, key);
    }
    // Stores raw bytes as a save without going through CResume, which lets tests load old or
    // damaged data. The folder is empty because the callers use only <memory> names.
    static void PutSlot(CJaffaVM& vm, const std::string& name, const std::vector<unsigned char>& bytes)
    {
        CWriteFile out;
        ASSERT_TRUE(out.Write(bytes.data(), static_cast<int>(bytes.size())));
        ASSERT_TRUE(vm.ResumeManager().Save("", name, out, false));
    }
    static std::vector<unsigned char> GetSlot(CJaffaVM& vm, const std::string& name)
    {
        CReadFile in;
        EXPECT_TRUE(vm.ResumeManager().Load("", name, in, false));
        return std::vector<unsigned char>(in.GetData(), in.GetData() + in.GetSize());
    }

    TempFolder folder_;
    std::string shown_;
    bool mismatch_ = false;
    std::string mismatchText_;
};

// Runs the same round trip for a memory slot and a file. Each gets a new machine, so nothing from
// the first pass can help the second.
TEST_F(Resume, SameImageResumesWithIdenticalStateFromFileAndMemory)
{
    for (const std::string name : {"<memory>slot", "save.dat"}) {
        SCOPED_TRACE(name);
        ScriptMachine vm(Program());
        Prepare(*vm);
        const SShot before = Shot(*vm);
        ASSERT_TRUE(Write(*vm, name));
        // Read before Disturb makes another page. After the load the counter must be this value
        // plus one per live page, whatever Disturb did to it in between.
        const int counter = vm->PageManager().GetSerialCounter();
        Disturb(*vm);
        // Without a visible change, a load that did nothing would pass the comparison below.
        ASSERT_NE(Shot(*vm), before);
        ASSERT_TRUE(Read(*vm, name)) << shown_;
        EXPECT_EQ(Shot(*vm), before);
        ExpectStringPages(*vm);
        EXPECT_EQ(vm->PageManager().GetSerialCounter(), counter + LivePages(*vm));
        // The machine hands out its current local page as a pointer. After a load it must be the
        // page in the new table that the top entry of the local stack names.
        EXPECT_EQ(vm->LocalPage(), vm->PageManager().GetPage(before.locals.back()));
        // The struct stack may be empty, and then there is no current struct page.
        EXPECT_EQ(vm->StructPage(),
                  before.structs.empty() ? nullptr : vm->PageManager().GetPage(before.structs.back()));
        // The free numbers match the table: a new page takes a hole or the end.
        const int fresh = vm->PageManager().NewStringPage();
        // A fresh number is valid if it lies past the saved table or falls on one of its holes.
        // Any other number would overwrite a loaded page.
        EXPECT_TRUE(fresh >= static_cast<int>(before.pages.size()) || !before.pages[static_cast<std::size_t>(fresh)]);
        // Appending to the loaded texts goes on from their ends; the longer block stays.
        CPage* roomy = GlobalStringPage(*vm, "roomy");
        ASSERT_TRUE(roomy->AppendText("z", 1));
        EXPECT_STREQ(roomy->GetText(), "short+1z");
        // "short+1z" and its zero need 9 bytes, which fit in the 41 already there, so the size
        // does not change.
        EXPECT_EQ(roomy->GetSize(), 41);
        CPage* grown = GlobalStringPage(*vm, "grown");
        ASSERT_TRUE(grown->AppendText("z", 1));
        EXPECT_EQ(grown->GetText(), GrownText() + "z");
        // Here the text fills its block, so the size grows with it: 2890 characters, the new z and
        // the zero make 2892.
        EXPECT_EQ(grown->GetSize(), static_cast<int>(GrownText().size()) + 2);
        // And the machine runs on where it stood.
        EXPECT_FALSE(vm->RunSteps(10));
        EXPECT_FALSE(vm->ScriptFailed());
        EXPECT_EQ(std::filesystem::exists(folder_.Join(name)), name == "save.dat");
    }
}

// The load compares the CRC of functions on the call stack with those in the save. inner is on it
// and goes from 1 to 2, so the load must refuse and name that function.
TEST_F(Resume, ChangedFunctionOnTheCallStackRefusesAndLeavesTheMachine)
{
    ScriptMachine old(Program());
    Prepare(*old);
    ASSERT_TRUE(Write(*old, "save.dat"));
    const SShot saved = Shot(*old);

    ScriptMachine changed(Program("2"));
    Prepare(*changed);
    // Moves this machine away from the saved state, so that a load which changed something before
    // refusing would show in the comparison.
    Disturb(*changed);
    const SShot before = Shot(*changed);
    EXPECT_FALSE(Read(*changed, "save.dat"));
    EXPECT_TRUE(mismatch_);
    // The image's CRC comes first and the saved one second. The expected text is converted to
    // Shift JIS to match the bytes of the message.
    EXPECT_EQ(mismatchText_, std::string(platform::text::Sjis("inner 元CRC 00000002 セーブデータCRC 00000001")));
    EXPECT_EQ(Shot(*changed), before);

    // A changed function that is not on the call stack does not matter; code positions move with their functions.
    ScriptMachine other(Program("1", "6", "", true));
    Prepare(*other);
    EXPECT_TRUE(Read(*other, "save.dat")) << shown_;
    EXPECT_FALSE(mismatch_);
    // Only the CRC number of other differs between the two programs, so the code has the same
    // layout and the offset stays equal.
    EXPECT_EQ(Shot(*other).ip, saved.ip);
}

// Function values are numbers into the image's function list, which change when functions are
// added or removed. The load must find each by name in the new image, wherever the value is
// stored: global, struct member, array or delegate.
TEST_F(Resume, FunctionValuesAreRenumberedByName)
{
    ScriptMachine old(Program());
    Prepare(*old);
    ASSERT_TRUE(Write(*old, "save.dat"));

    // A newer image: two functions in front of the rest, gonef removed.
    ScriptMachine vm("main main\nfunc new1 int\nPUSH 0\nRETURN\nend\nfunc new2 int\nPUSH 0\nRETURN\nend\n" +
                     Program("1", "5", "", false).substr(std::string("main main\n").size()));
    // This machine was not prepared, so the heap values checked below can only come from the save.
    ASSERT_TRUE(Read(*vm, "save.dat")) << shown_;
    int target = -1;
    ASSERT_TRUE(vm->Image().FindFunction("target", target));
    int oldTarget = -1;
    old->Image().FindFunction("target", oldTarget);
    // If target had kept its number, the checks below would pass without any renumbering.
    ASSERT_NE(target, oldTarget);
    auto global = [&](const char* name) {
        std::int32_t v = -1;
        vm->GlobalPage()->GetSlot(GlobalIndex(*vm, name), v);
        return v;
    };
    EXPECT_EQ(global("gf"), target);
    // A function that the new image lacks becomes 0.
    EXPECT_EQ(global("gone"), 0);
    std::int32_t v = -1, object = 0, function = 0, serial = 0;
    vm->PageManager().GetPage(global("gp"))->GetSlot(1, v);
    EXPECT_EQ(v, target);
    vm->PageManager().GetPage(global("gfa"))->GetSlot(0, v);
    EXPECT_EQ(v, target);
    vm->PageManager().GetPage(global("gfa"))->GetSlot(1, v);
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(vm->PageManager().GetPage(global("gd"))->GetDelegate(0, object, function, serial));
    EXPECT_EQ(function, target);
}

// Builds a save in each of the versions 0 to 8 and loads it. What a version does not store must
// come back as a fixed default, so the expected shot is adjusted before the comparison.
TEST_F(Resume, OlderVersionsLoadWithTheirDefaults)
{
    for (int version = 0; version <= 8; ++version) {
        SCOPED_TRACE(version);
        ScriptMachine vm(Program());
        Prepare(*vm);
        SShot expected = Shot(*vm);
        PutSlot(*vm, "<memory>old", savetest::MakeOldResume(*vm, version, "key", {"c1"}));
        Disturb(*vm);
        ASSERT_TRUE(Read(*vm, "<memory>old")) << shown_;
        for (auto& p : expected.pages) {
            if (!p)
                continue;
            // None of these versions brings page serials back. Reference counts are kept from
            // version 1 and a page's own number from version 8; before that they load as 1 and -1.
            p->serial = 0;
            if (version < 1)
                p->ref = 1;
            if (version < 8)
                p->thisPage = -1;
        }
        EXPECT_EQ(Shot(*vm), expected);
        ExpectStringPages(*vm);
        // With no counter to restore, counting starts at 1 and moves on by one for each loaded
        // page.
        EXPECT_EQ(vm->PageManager().GetSerialCounter(), 1 + LivePages(*vm));
        std::vector<std::string> comments;
        CResume resume(vm->ResumeManager());
        // Comments exist from version 7. For older saves the call fails and the list stays empty.
        EXPECT_EQ(resume.ReadComments("", "<memory>old", "key", comments), version >= 7);
        EXPECT_EQ(comments, version >= 7 ? std::vector<std::string>{"c1"} : std::vector<std::string>{});
    }
}

// Each damaged save must be refused before anything in the machine is replaced, so the state is
// compared after the refusals.
TEST_F(Resume, BrokenOrForeignSavesLeaveTheMachineUntouched)
{
    ScriptMachine vm(Program());
    Prepare(*vm);
    // Version 3 keeps every stack as plain words: easy offsets to spoil.
    const auto good = savetest::MakeOldResume(*vm, 3, "key");
    // The offsets add up the fields in front: four words and the zero word give 20. Each stack is
    // a count followed by its entries, so the next one starts 4 + 4 * size bytes later.
    const std::size_t operandsAt = 4 + 4 + 4 + 4 + 4; // "RSM", version, "key", ip, 0
    const std::size_t returnsAt = operandsAt + 4 + 4 * vm->OperandStack().Size();
    const std::size_t localsAt = returnsAt + 4 + 4 * vm->ReturnOffsets().Size();
    auto put = [](std::vector<unsigned char>& b, std::size_t at, std::int32_t v) { std::memcpy(&b[at], &v, 4); };
    // Done after the good bytes were made, so the machine differs from what they hold and even a
    // partial load would be noticed.
    Disturb(*vm);
    const SShot before = Shot(*vm);

    struct Case {
        const char* what;
        // Changes a copy of the good bytes in place. An offset of 8 into a stack reaches its
        // second entry, behind the count and the bottom entry; offset 12 is the instruction
        // pointer and offset 4 the version.
        std::function<void(std::vector<unsigned char>&)> spoil;
    } cases[] = {
        {"operand count above the capacity", [&](auto& b) { put(b, operandsAt, 16385); }},
        {"negative operand count", [&](auto& b) { put(b, operandsAt, -1); }},
        {"return stack above 256", [&](auto& b) { put(b, returnsAt, 257); }},
        {"local page out of range", [&](auto& b) { put(b, localsAt + 8, 9999); }},
        {"local entry naming no local page", [&](auto& b) { put(b, localsAt + 8, 0); }},
        {"instruction pointer past the code", [&](auto& b) { put(b, 12, 1 << 20); }},
        {"return offset past the code", [&](auto& b) { put(b, returnsAt + 8, 1 << 20); }},
        {"version 10", [&](auto& b) { put(b, 4, 10); }},
        {"not RSM", [&](auto& b) { b[0] = 'X'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = good;
        c.spoil(bytes);
        PutSlot(*vm, "<memory>bad", bytes);
        EXPECT_FALSE(Read(*vm, "<memory>bad"));
        EXPECT_EQ(Shot(*vm), before);
    }
    // Cuts 1, 8, 15, 22 and so on from the end. A step of 7 against words of 4 bytes makes the
    // cuts fall inside words as well as between them.
    for (std::size_t cut = 1; cut < good.size(); cut += 7) {
        PutSlot(*vm, "<memory>bad",
                std::vector<unsigned char>(good.begin(), good.end() - static_cast<std::ptrdiff_t>(cut)));
        EXPECT_FALSE(Read(*vm, "<memory>bad")) << cut;
    }
    EXPECT_EQ(Shot(*vm), before);

    PutSlot(*vm, "<memory>good", good);
    EXPECT_FALSE(Read(*vm, "<memory>good", "other key"));
    // A wrong key is a plain failure and must not be reported as a CRC mismatch.
    EXPECT_FALSE(mismatch_);
    EXPECT_FALSE(Read(*vm, "<memory>missing"));
    EXPECT_FALSE(Read(*vm, "missing.dat"));
    EXPECT_EQ(Shot(*vm), before);
}

// WriteComments takes the key before the name and ReadComments the name before the key. All are
// strings, so the compiler does not catch a swap.
TEST_F(Resume, CommentsTravelWithTheSave)
{
    ScriptMachine vm(Program());
    Prepare(*vm);
    const SShot saved = Shot(*vm);
    CResume resume(vm->ResumeManager());
    std::vector<std::string> comments;

    // Comments for a name without a save: readable, carried into the next save, not loadable.
    ASSERT_TRUE(resume.WriteComments(folder_.Path(), "key", "s.dat", {"first", ""}));
    EXPECT_TRUE(resume.ReadComments(folder_.Path(), "s.dat", "key", comments));
    EXPECT_EQ(comments, (std::vector<std::string>{"first", ""}));
    // The file exists by now but holds only comments, so there is no machine state to load.
    EXPECT_FALSE(Read(*vm, "s.dat"));
    // Write is given no comments. It has to take over those already stored under this name.
    ASSERT_TRUE(Write(*vm, "s.dat"));
    EXPECT_TRUE(resume.ReadComments(folder_.Path(), "s.dat", "key", comments));
    EXPECT_EQ(comments, (std::vector<std::string>{"first", ""}));

    // Replacing them keeps the save loadable.
    ASSERT_TRUE(resume.WriteComments(folder_.Path(), "key", "s.dat", {"second"}));
    EXPECT_TRUE(resume.ReadComments(folder_.Path(), "s.dat", "key", comments));
    EXPECT_EQ(comments, std::vector<std::string>{"second"});
    EXPECT_FALSE(resume.ReadComments(folder_.Path(), "s.dat", "other", comments));
    Disturb(*vm);
    ASSERT_TRUE(Read(*vm, "s.dat")) << shown_;
    EXPECT_EQ(Shot(*vm), saved);

    // Another key's comments replace the save with a comments-only file.
    ASSERT_TRUE(resume.WriteComments(folder_.Path(), "other", "s.dat", {"x"}));
    // The key fits this time, so the refusal shows that the saved state itself is gone.
    EXPECT_FALSE(Read(*vm, "s.dat", "other"));
}

// Covers the manager's own operations on both kinds of slot: existence, copying in each direction
// and deletion.
TEST_F(Resume, ManagerKeepsMemorySlotsOffTheDiskAndCopiesBetweenKinds)
{
    ScriptMachine vm(Program());
    Prepare(*vm);
    CResumeManager& manager = vm->ResumeManager();
    const std::string folder = folder_.Path();
    ASSERT_TRUE(Write(*vm, "<memory>a"));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_TRUE(manager.Exists(folder, "<memory>a"));
    EXPECT_FALSE(manager.Exists(folder, "<memory>b"));

    // Memory slot to file: a compressed file the load accepts.
    ASSERT_TRUE(manager.Copy(folder, "f1.dat", "<memory>a"));
    EXPECT_EQ(testsupport::ReadBytes(folder_.Join("f1.dat"))[0], 'G');
    // File to file: the same bytes.
    ASSERT_TRUE(manager.Copy(folder, "f2.dat", "f1.dat"));
    EXPECT_EQ(testsupport::ReadBytes(folder_.Join("f2.dat")), testsupport::ReadBytes(folder_.Join("f1.dat")));
    // File to memory slot: the plain payload.
    ASSERT_TRUE(manager.Copy(folder, "<memory>c", "f2.dat"));
    // The data has gone from memory to a file, to a second file and back. Equal bytes show that
    // compressing and unpacking lose nothing.
    EXPECT_EQ(GetSlot(*vm, "<memory>c"), GetSlot(*vm, "<memory>a"));
    EXPECT_FALSE(manager.Copy(folder, "x.dat", "<memory>none"));

    const SShot saved = Shot(*vm);
    Disturb(*vm);
    ASSERT_TRUE(Read(*vm, "f2.dat")) << shown_;
    EXPECT_EQ(Shot(*vm), saved);

    EXPECT_TRUE(manager.Delete(folder, "<memory>a"));
    EXPECT_FALSE(manager.Exists(folder, "<memory>a"));
    // Deleting a save that is no longer there still counts as success, for memory slots and,
    // below, for files.
    EXPECT_TRUE(manager.Delete(folder, "<memory>a"));
    EXPECT_TRUE(manager.Exists(folder, "f1.dat"));
    EXPECT_TRUE(manager.Delete(folder, "f1.dat"));
    EXPECT_FALSE(manager.Exists(folder, "f1.dat"));
    EXPECT_TRUE(manager.Delete(folder, "f1.dat"));
    std::filesystem::create_directory(folder_.Join("dir"));
    // A folder with the requested name is not a save.
    EXPECT_FALSE(manager.Exists(folder, "dir"));
}

} // namespace
} // namespace kelp3vm
