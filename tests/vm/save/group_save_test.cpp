/*
 * Saves the globals of a group from a running script machine and loads them back, into the same
 * image or a newer one. A test usually fills a machine, saves it to the fixture's one file, then
 * either loads that file into a machine or reads its records without one. Each save replaces the
 * file that the next load sees. For layouts the saver would not write, payloads are built by hand
 * with the separate writer and stored in the same place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "tests/vm/save/group_payload_writer.h"
#include "tests/support/script_machine.h"
#include "vm/heap/page_manager.h"
#include "vm/image/jab_file.h"
#include "vm/save/global_loader.h"
#include "vm/save/global_saver.h"
#include "vm/save/memory_file_compress.h"

namespace kelp3vm {
namespace {

using testsupport::ScriptMachine;
using testsupport::TempFolder;

// Both images start with this, so they differ in their structs and globals and not in their code.
constexpr const char* kMain = "main main\nfunc main int\nPUSH 0\nRETURN\nend\n";

// The image that writes the saves.
const std::string kOld = std::string(kMain) +
    "group A\ngroup B\n"
    "struct S\nmember int x\nmember string t\nmember int gone\nend\n"
    "global int a group=A = 5\nglobal float f group=A\nglobal string s group=A\nglobal string e group=A\n"
    "global struct:S st group=A\nglobal array_int m rank=2 group=A\nglobal functype fn group=A\n"
    "global int b group=B = 9\nglobal int keep group=A\nglobal ref_int r group=A\n";

// A newer image: a renamed (a2), f retyped to int, S gained a member in front and lost one.
const std::string kNew = std::string(kMain) +
    "group A\ngroup B\n"
    "struct S\nmember int added\nmember string t\nmember int x\nend\n"
    "global int a2 group=A = 50\nglobal int f group=A = 60\nglobal string s group=A\nglobal string e group=A\n"
    "global struct:S st group=A\nglobal array_int m rank=2 group=A\nglobal functype fn group=A\n"
    "global int b group=B = 90\nglobal int keep group=A\nglobal ref_int r group=A\n";

// Holds what a save and the following load share: the compressor, the path of the file and the
// messages of the latest load.
class GroupSave : public testing::Test {
protected:
    // The compressor refuses to write before Init, so a failure here ends the test early.
    void SetUp() override { ASSERT_TRUE(compress_.Init()); }

    // The position in the image's list is also the slot in the global page. An unknown name fails
    // the test and gives -1, which the slot calls then have to turn down.
    static int Global(CJaffaVM& vm, const std::string& name)
    {
        const auto& list = vm.Image().GetGlobals();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name)
                return static_cast<int>(i);
        ADD_FAILURE() << name;
        return -1;
    }
    static std::int32_t Slot(CJaffaVM& vm, const std::string& name)
    {
        std::int32_t v = 0;
        EXPECT_TRUE(vm.GlobalPage()->GetSlot(Global(vm, name), v));
        return v;
    }
    static void SetSlot(CJaffaVM& vm, const std::string& name, std::int32_t v)
    {
        // A failed ASSERT leaves this helper alone and not the calling test, which is marked as
        // failed but goes on.
        ASSERT_TRUE(vm.GlobalPage()->SetSlot(Global(vm, name), v));
    }
    // For strings, structs and arrays the global's slot holds a page number, and this follows it.
    // It is not meant for plain values such as a or keep.
    static CPage* Page(CJaffaVM& vm, const std::string& name) { return vm.PageManager().GetPage(Slot(vm, name)); }
    static std::int32_t Member(CJaffaVM& vm, int index)
    {
        std::int32_t v = 0;
        EXPECT_TRUE(Page(vm, "st")->GetSlot(index, v));
        return v;
    }
    static std::string MemberText(CJaffaVM& vm, int index)
    {
        // A string member is stored in two steps: the struct's slot holds the number of the page
        // that holds the text.
        return vm.PageManager().GetPage(Member(vm, index))->GetText();
    }

    // Fills the old image's group A with values.
    static void Fill(CJaffaVM& vm)
    {
        float f = 2.5f;
        std::int32_t bits;
        // Slots are 32-bit integers, so the float goes in as its bit pattern. Assigning it would
        // convert 2.5 to 2.
        std::memcpy(&bits, &f, 4);
        SetSlot(vm, "f", bits);
        ASSERT_TRUE(Page(vm, "s")->SetText("text"));
        SetSlot(vm, "keep", 77);
        // Not zero, so that the save test can tell a stored function value from the 0 that is
        // written in its place.
        SetSlot(vm, "fn", 1);
        CPage* st = Page(vm, "st");
        ASSERT_TRUE(st->SetSlot(0, 11));
        std::int32_t t = -1;
        ASSERT_TRUE(st->GetSlot(1, t));
        ASSERT_TRUE(vm.PageManager().GetPage(t)->SetText("member"));
        // The inner size comes first: this is two rows of three elements.
        const int sizes[2] = {3, 2};
        CPage* m = Page(vm, "m");
        ASSERT_TRUE(m->AllocArray(2, sizes, false));
        for (int outer = 0; outer < 2; ++outer) {
            std::int32_t sub = -1;
            ASSERT_TRUE(m->GetSlot(outer, sub));
            // Element values show their place: row 0 gets 0, 1, 2 and row 1 gets 10, 11, 12.
            // Swapped rows or columns would be noticed.
            for (int inner = 0; inner < 3; ++inner)
                ASSERT_TRUE(vm.PageManager().GetPage(sub)->SetSlot(inner, outer * 10 + inner));
        }
    }

    bool Save(CJaffaVM& vm, const std::string& group, bool filter, int& count, const std::string& key = "k")
    {
        CGlobalSaver saver(compress_);
        saver.SetGroupName(group);
        // With the filter off, globals outside the group are written too.
        saver.SetFilter(filter);
        return saver.SaveGroup(path_, vm.PageManager(), key, count, vm.Image());
    }
    bool Load(CJaffaVM& vm, const std::string& group, int& count, const std::string& key = "k")
    {
        CGlobalLoader loader(compress_);
        loader.SetGroupName(group);
        // The loader reports problems on stderr. They are caught here so that tests can look for a
        // message in shown_, and the capture must be ended before returning.
        testing::internal::CaptureStderr();
        const bool ok = loader.LoadGroup(key, path_, count, vm.Image(), vm.PageManager());
        shown_ = testing::internal::GetCapturedStderr();
        return ok;
    }
    // The saved file's sections.
    SGroupSaveData ReadBack()
    {
        CReadFile in;
        EXPECT_TRUE(compress_.Read(path_, in));
        CGlobalLoader loader(compress_);
        // Stops at the parsed records, so no machine is changed. The key is fixed, so this fits
        // files saved with the default key.
        EXPECT_TRUE(loader.ReadPayload("k", path_, in));
        return loader.Data();
    }

    CMemoryFileCompress compress_;
    TempFolder folder_;
    // Uses folder_ for its initial value, so it must stay declared after it.
    std::string path_ = folder_.Join("g.sav");
    std::string shown_;
};

TEST_F(GroupSave, FileHoldsTheGroupsValuesInTheirRecords)
{
    ScriptMachine vm(kOld);
    Fill(*vm);
    int count = -1;
    ASSERT_TRUE(Save(*vm, "A", true, count));
    EXPECT_EQ(count, 9); // every global of A, b of B left out

    const SGroupSaveData d = ReadBack();
    ASSERT_EQ(d.globals.size(), 9u);
    // Returns a copy. A missing name fails the test and gives an empty record, so the checks that
    // follow can still run.
    auto record = [&](const std::string& name) {
        for (const auto& g : d.globals)
            if (g.name == name)
                return g;
        ADD_FAILURE() << name;
        return SGroupSaveData::Global{};
    };
    // What a record's value means depends on its type. For the int it is the number itself, for a
    // text an index into the strings or the mark for an empty one, for a struct a block index and
    // for an array an array index.
    EXPECT_EQ(record("a").value, 5);
    EXPECT_EQ(record("e").value, SGroupSaveData::kEmptyString);
    EXPECT_EQ(d.strings[static_cast<std::size_t>(record("s").value)], "text");
    // Fill set fn to 1, but function values are written as 0.
    EXPECT_EQ(record("fn").value, 0);
    EXPECT_EQ(record("r").value, -1);

    // at() throws on a bad index, which fails the test where plain indexing would read past the
    // end.
    const auto& m = d.arrays.at(static_cast<std::size_t>(record("m").value));
    EXPECT_EQ(m.rank, 2);
    EXPECT_EQ(m.sizes, (std::vector<std::int32_t>{3, 2}));
    // One run is stored for each innermost row, in row order, so the sizes {3, 2} give two runs of
    // three values.
    ASSERT_EQ(m.runs.size(), 2u);
    EXPECT_EQ(m.runs[0].values, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(m.runs[1].values, (std::vector<std::int32_t>{10, 11, 12}));
    EXPECT_EQ(m.runs[1].elementType, 10);

    const auto& st = d.blocks.at(static_cast<std::size_t>(record("st").value));
    ASSERT_EQ(d.structTypes.size(), 1u);
    EXPECT_EQ(d.structTypes[0].name, "S");
    ASSERT_EQ(st.words.size(), 3u);
    // A block holds indexes and not values: words[0] picks an entry of d.values, and that entry is
    // the 11 set in Fill.
    EXPECT_EQ(d.values[static_cast<std::size_t>(st.words[0])], 11);

    // The test's own writer lays the same sections out byte for byte the same.
    savetest::SGroupPayload p;
    p.key = "k";
    // All ten globals of the image are counted here, although nine were saved, because b belongs
    // to B.
    p.globalCount = 10;
    p.data = d;
    CReadFile in;
    ASSERT_TRUE(compress_.Read(path_, in));
    // Comparing bytes also covers the header's positions and counts, which the parsed records do
    // not show.
    EXPECT_EQ(savetest::MakeGroupPayload(p), std::vector<unsigned char>(in.GetData(), in.GetData() + in.GetSize()));
}

TEST_F(GroupSave, LoadIntoANewerImageMatchesByNameAndType)
{
    {
        ScriptMachine old(kOld);
        Fill(*old);
        int count = 0;
        ASSERT_TRUE(Save(*old, "A", true, count));
    }
    ScriptMachine vm(kNew);
    // Set to something other than the saved 0, so an overwritten function value would show.
    SetSlot(*vm, "fn", 3);
    // A saved empty text must clear what is there. If the load skipped it, this text would remain.
    ASSERT_TRUE(Page(*vm, "e")->SetText("not empty"));
    ASSERT_TRUE(Page(*vm, "st")->SetSlot(0, 123)); // the added member
    int count = -1;
    ASSERT_TRUE(Load(*vm, "A", count));
    // Nine records were saved. The ones for a and f find no global with the same name and type,
    // which leaves seven. fn counts as matched although its value stays as it was.
    EXPECT_EQ(count, 7);            // s, e, st, m, fn, keep, r
    EXPECT_EQ(Slot(*vm, "a2"), 50); // renamed: not loaded
    EXPECT_EQ(Slot(*vm, "f"), 60);  // retyped: not loaded
    EXPECT_EQ(Slot(*vm, "b"), 90);  // another group
    EXPECT_EQ(Slot(*vm, "keep"), 77);
    EXPECT_EQ(Slot(*vm, "fn"), 3); // function values are not stored
    EXPECT_STREQ(Page(*vm, "s")->GetText(), "text");
    EXPECT_STREQ(Page(*vm, "e")->GetText(), "");
    // Struct members are matched by name too. The new member in slot 0 keeps its 123, while x
    // moves from slot 0 in the old layout to slot 2. The saved member that the new struct lacks is
    // dropped.
    EXPECT_EQ(Member(*vm, 0), 123);
    EXPECT_EQ(MemberText(*vm, 1), "member");
    EXPECT_EQ(Member(*vm, 2), 11);

    CPage* m = Page(*vm, "m");
    // Nothing allocated this array in the new machine, so its shape must come from the file.
    ASSERT_TRUE(m->IsAllocated());
    ASSERT_EQ(m->GetSlotCount(), 2);
    std::int32_t sub = -1, v = -1;
    ASSERT_TRUE(m->GetSlot(1, sub));
    ASSERT_EQ(vm->PageManager().GetPage(sub)->GetSlotCount(), 3);
    ASSERT_TRUE(vm->PageManager().GetPage(sub)->GetSlot(2, v));
    // Row 1, element 2 was filled with 1 * 10 + 2.
    EXPECT_EQ(v, 12);
}

// A text grown by many appends (room to spare behind it) and a text shorter
// than its page's block save up to the NUL, and load back as such texts.
TEST_F(GroupSave, GrownAndShortenedTextsSaveUpToTheirNul)
{
    std::string grownText;
    {
        ScriptMachine old(kOld);
        CPage* grown = Page(*old, "s");
        // The numbers 0 to 2999 add up to 10 + 180 + 2700 + 8000 = 10890 characters, added in
        // small pieces.
        for (int i = 0; i < 3000; ++i) {
            const std::string number = std::to_string(i);
            grownText += number;
            ASSERT_TRUE(grown->AppendText(number.data(), static_cast<int>(number.size())));
        }
        CPage* shortened = Page(*old, "e");
        ASSERT_TRUE(shortened->SetText(std::string(40, 'x').c_str()));
        ASSERT_TRUE(shortened->SetText("short"));
        int count = 0;
        ASSERT_TRUE(Save(*old, "A", true, count));

        const SGroupSaveData d = ReadBack();
        std::vector<std::string> saved;
        // The records keep the order of the globals in the image, so s comes before e in the
        // expected list.
        for (const auto& g : d.globals)
            if (g.name == "s" || g.name == "e")
                saved.push_back(d.strings.at(static_cast<std::size_t>(g.value)));
        EXPECT_EQ(saved, (std::vector<std::string>{grownText, "short"}));
    }
    // Loaded over a longer text, the shorter one reads as itself.
    ScriptMachine vm(kNew);
    ASSERT_TRUE(Page(*vm, "e")->SetText(std::string(40, 'y').c_str()));
    int count = -1;
    ASSERT_TRUE(Load(*vm, "A", count)) << shown_;
    EXPECT_EQ(Page(*vm, "s")->GetText(), grownText);
    EXPECT_EQ(Page(*vm, "s")->GetTextLength(), static_cast<int>(grownText.size()));
    EXPECT_STREQ(Page(*vm, "e")->GetText(), "short");
    // Byte and character lengths must follow the loaded text and not stay at the 40 of the text it
    // replaced.
    EXPECT_EQ(Page(*vm, "e")->GetTextLength(), 5);
    EXPECT_EQ(Page(*vm, "e")->CharLength(), 5);
}

TEST_F(GroupSave, GroupNamesDecideWhatLoads)
{
    ScriptMachine old(kOld);
    int count = -1;
    // A group the image lacks: block 0 is empty.
    ASSERT_TRUE(Save(*old, "Nope", true, count));
    EXPECT_EQ(count, 0);
    // Block 0 lists the saved globals, so it is present but has no words when nothing matched.
    EXPECT_TRUE(ReadBack().blocks.at(0).words.empty());
    ASSERT_TRUE(Load(*old, "Nope", count));
    EXPECT_EQ(count, 0);

    SetSlot(*old, "a", 6);
    ASSERT_TRUE(Save(*old, "A", true, count));
    // Saved as 6 and now 7, so the value tells whether a load wrote to it.
    SetSlot(*old, "a", 7);
    // A file written for another group is not an error: the load succeeds, counts 0 and changes
    // nothing.
    ASSERT_TRUE(Load(*old, "B", count)); // written for A
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Slot(*old, "a"), 7);
    ASSERT_TRUE(Load(*old, "", count));
    EXPECT_EQ(count, 9);
    EXPECT_EQ(Slot(*old, "a"), 6);

    // Without the filter every global is written.
    ASSERT_TRUE(Save(*old, "A", false, count));
    // The nine of group A plus b.
    EXPECT_EQ(count, 10);
}

TEST_F(GroupSave, WrongKeyOrVersionLoadsNothing)
{
    ScriptMachine vm(kOld);
    int count = -1;
    SetSlot(*vm, "a", 1);
    ASSERT_TRUE(Save(*vm, "A", true, count));
    // Differs from the saved 1, so a load that fails after writing values would be caught.
    SetSlot(*vm, "a", 2);
    EXPECT_FALSE(Load(*vm, "A", count, "other"));
    EXPECT_NE(shown_.find("キーが違います"), std::string::npos) << shown_;
    EXPECT_EQ(Slot(*vm, "a"), 2);

    savetest::SGroupPayload p;
    p.key = "k";
    // The saver writes version 7, so an older file has to be made by hand.
    p.version = 6;
    auto bytes = savetest::MakeGroupPayload(p);
    ASSERT_TRUE(compress_.Write(path_, bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_FALSE(Load(*vm, "A", count));
    // The message must name the version found in the file.
    EXPECT_NE(shown_.find("このセーブデータのバージョン【 6 】は未対応です"), std::string::npos) << shown_;
}

TEST_F(GroupSave, BrokenFilesAreRefused)
{
    ScriptMachine vm(kOld);
    const int m = Global(*vm, "m");
    // A file with one struct global and one array global, spoilt in turn.
    auto good = [&] {
        savetest::SGroupPayload p;
        p.key = "k";
        // Block 0 lists the records of the saved globals, 0 and 1. Block 1 is the struct: its type
        // is entry 0 of structTypes, and its three words are indexes into values.
        p.data.blocks = {{-1, {0, 1}}, {0, {0, 1, 2}}};
        // Each entry is type, value and name. For st the value 1 means block 1, and for m the
        // value 0 means the first array.
        p.data.globals = {{13, 1, "st"}, {14, 0, "m"}};
        p.data.arrays = {{1, {2}, {{10, {4, 5}}}}};
        // Values of the members in order: x is 1, t is the mark for an empty text, gone is 0.
        p.data.values = {1, SGroupSaveData::kEmptyString, 0};
        p.data.structTypes = {{"S", {{10, "x"}, {12, "t"}, {10, "gone"}}}};
        return p;
    };
    // Each case changes a fresh copy of the sound payload in one respect. The unchanged one must
    // load, which shows that a refusal comes from the change and not from the hand-made file.
    struct Case {
        const char* what;
        std::function<void(savetest::SGroupPayload&)> spoil;
        bool loads;
    } cases[] = {
        {"sound", [](auto&) {}, true},
        {"array rank above 4",
         [](auto& p) {
             // Five sizes go with the rank of 5, so the bytes behind them still line up for a
             // reader.
             p.data.arrays[0] = {5, {1, 1, 1, 1, 2}, {{10, {4, 5}}}};
         },
         false},
        {"struct block index out of range", [](auto& p) { p.data.globals[0].value = 9; }, false},
        {"array index out of range", [](auto& p) { p.data.globals[1].value = 3; }, false},
        {"block 0 names no global",
         [](auto& p) {
             // There are two records, 0 and 1, so 5 points past them.
             p.data.blocks[0].words = {0, 5};
         },
         false},
        {"member value index out of range", [](auto& p) { p.data.blocks[1].words[0] = 8; }, false},
        {"struct-type index out of range", [](auto& p) { p.data.blocks[1].structType = 1; }, false},
        {"member count differs", [](auto& p) { p.data.blocks[1].words.pop_back(); }, false},
        {"run longer than the array", [](auto& p) { p.data.arrays[0].runs[0].values.push_back(6); }, false},
        {"string index out of range", [](auto& p) { p.data.values[1] = 4; }, false},
        {"magic", [](auto& p) { p.magic = 999; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = good();
        c.spoil(p);
        auto bytes = savetest::MakeGroupPayload(p);
        ASSERT_TRUE(compress_.Write(path_, bytes.data(), static_cast<int>(bytes.size())));
        int count = -1;
        EXPECT_EQ(Load(*vm, "A", count), c.loads) << shown_;
        if (c.loads) {
            EXPECT_EQ(count, 2);
            EXPECT_EQ(Member(*vm, 0), 1);
            std::int32_t sub = -1;
            ASSERT_TRUE(vm->GlobalPage()->GetSlot(m, sub));
            // The array had no elements before, and takes its length of 2 from the file.
            EXPECT_EQ(vm->PageManager().GetPage(sub)->GetSlotCount(), 2);
        }
    }

    // Counts and sizes beyond the bytes of the payload.
    auto bytes = savetest::MakeGroupPayload(good());
    // Cuts 1, 4, 7 and so on bytes off the end, until a few or none of the first fields remain.
    // Even the smallest cut counts, because it removes the NUL of the last member name. The bytes
    // go straight to the payload reader, so the container's own checks cannot hide a missing one
    // here.
    for (std::size_t cut = 1; cut < bytes.size(); cut += 3) {
        std::vector<unsigned char> shorter(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cut));
        CReadFile in;
        ASSERT_TRUE(in.SetData(shorter.data(), static_cast<int>(shorter.size())));
        CGlobalLoader loader(compress_);
        EXPECT_FALSE(loader.ReadPayload("k", path_, in)) << cut;
    }
}

} // namespace
} // namespace kelp3vm
