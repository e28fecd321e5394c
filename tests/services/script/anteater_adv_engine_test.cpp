/*
 * Calls a script library by function number and checks its two stores, a message log and a list of
 * scene structs. ADVEngineTest creates the component before a test and releases it afterwards.
 * Fakes play the script's strings, arrays and structs, and their Word() goes into the argument
 * list. Both stores are saved as arrays of ints and loaded back, also from images cut short or
 * damaged, and the state left behind is compared. ADVEngineScriptTest repeats the scene path with
 * structs that a running script machine owns.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "services/script/anteater_adv_engine.h"
#include "startup/component_manager.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/script_machine.h"
#include "vm/image/hll_library_table.h"
#include "vm/native/page_views.h"

using testsupport::FakeArray;
using testsupport::FakeString;
using testsupport::FakeStruct;

namespace {

// The enumerators are the numbers passed to the library's Call, so their order has to follow its
// function table: ClearLog is 0, GetNumofLog 7 and LoadScene 19, which makes 20 the first refused
// number.
enum Fn {
    ClearLog,
    AddLogText,
    AddLogLine,
    AddLogEntry,
    AddLogValue,
    SetLogEnabled,
    IsLogEnabled,
    GetNumofLog,
    GetNumofLogLine,
    GetLogLine,
    GetNumofLogValue,
    GetLogValue,
    SaveLog,
    LoadLog,
    AddScene,
    GetNumofScene,
    GetScene,
    ClearScene,
    SaveScene,
    LoadScene,
};

// Builds the innermost struct: twenty members, ints (type 10) except member 3, a string (type 12).
std::unique_ptr<FakeStruct> MakeElement()
{
    auto element = std::make_unique<FakeStruct>();
    for (int i = 0; i < 20; ++i)
        element->Add(i == 3 ? 12 : 10);
    return element;
}

std::unique_ptr<FakeStruct> MakeMessage()
{
    auto message = std::make_unique<FakeStruct>();
    message->Add(17).structs = std::make_unique<FakeArray<FakeStruct>>(MakeElement);
    return message;
}

// A scene struct of the script's layout, its values derived from seed.
std::unique_ptr<FakeStruct> MakeScene(int seed = 0, int messages = 0)
{
    // AddScene accepts this member order: an int, a string, the message array, five ints and two
    // int lists. MakeScene(3, 2) puts 3 into member 0, 33 to 37 into members 3 to 7 and {3, -3}
    // into member 8.
    auto scene = std::make_unique<FakeStruct>();
    scene->Add(10).value = seed;
    scene->Add(12).text.Set(("scene\xE8" + std::to_string(seed)).c_str());
    scene->Add(17).structs = std::make_unique<FakeArray<FakeStruct>>(MakeMessage);
    for (int i = 3; i < 8; ++i)
        scene->Add(10).value = seed * 10 + i;
    scene->Add(14).ints.values = {seed, -seed};
    scene->Add(14);
    FakeArray<FakeStruct>& list = *scene->members[2].structs;
    for (int m = 0; m < messages; ++m) {
        list.values.push_back(MakeMessage());
        FakeArray<FakeStruct>& elements = *list.values.back()->members[0].structs;
        // Message m gets m + 1 elements, so two messages hold 1 and 2. Unequal counts, and values
        // taken from m and e, show up elements that land in the wrong message.
        for (int e = 0; e <= m; ++e) {
            elements.values.push_back(MakeElement());
            FakeStruct& element = *elements.values.back();
            element.members[0].value = m;
            element.members[3].text.Set("\x82\xA0");
            element.members[19].value = -e;
        }
    }
    return scene;
}

class ADVEngineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kAnteaterADVEngineComponent.create({})); }
    void TearDown() override { kAnteaterADVEngineComponent.release(); }

    std::intptr_t Call(int function, std::vector<std::intptr_t> args = {})
    {
        // Arguments left out become 0, and the list is brought to three words, as many as
        // GetLogLine takes, the longest call here.
        args.resize(3);
        std::intptr_t result = 0;
        EXPECT_TRUE(kAnteaterADVEngineComponent.library->Call(function, args.data(), &result)) << function;
        return result;
    }
    void Text(const std::string& text, int number)
    {
        FakeString string(text);
        Call(AddLogText, {string.Word(), number});
    }
    std::string Line(int entry, int line)
    {
        // The starting text tells a call that writes an empty line from one that writes nothing.
        FakeString out("unchanged");
        Call(GetLogLine, {entry, line, out.Word()});
        return out.text;
    }
    std::vector<int> SavedLog()
    {
        FakeArray<int> array;
        EXPECT_EQ(Call(SaveLog, {array.Word()}), 1);
        return array.values;
    }
    bool LoadLogImage(std::vector<int> image)
    {
        image.shrink_to_fit(); // a read past the elements is a heap overflow
        FakeArray<int> array(image);
        return Call(LoadLog, {array.Word()}) == 1;
    }
};

// The number decides where text goes: the same number as before appends to the last line, a new
// one opens an entry. So x and y with 5 become "xy" in entry 0, and z with 6 starts entry 1.
TEST_F(ADVEngineTest, TextOfOneNumberStaysInOneEntry)
{
    EXPECT_EQ(Call(GetNumofLog), 0);
    Text("x", 5);
    EXPECT_EQ(Call(GetNumofLog), 1);
    Text("y", 5);
    EXPECT_EQ(Call(GetNumofLog), 1);
    EXPECT_EQ(Line(0, 0), "xy");
    Call(AddLogLine);
    EXPECT_EQ(Call(GetNumofLogLine, {0}), 1); // the new last line is empty
    Text("z", 6);
    EXPECT_EQ(Call(GetNumofLog), 2);
    EXPECT_EQ(Call(GetNumofLogLine, {0}), 1);
    EXPECT_EQ(Line(1, 0), "z");
    // Out-of-range indices answer 0 and the empty text.
    EXPECT_EQ(Line(9, 0), "");
    EXPECT_EQ(Line(0, 7), "");
    EXPECT_EQ(Call(GetLogValue, {0, 0}), 0);
}

TEST_F(ADVEngineTest, DisabledLogChangesNothing)
{
    Text("a", 1);
    Call(SetLogEnabled, {0});
    EXPECT_EQ(Call(IsLogEnabled), 0);
    // The image ends with the current number, so it would change from 1 to 2 if the disabled log
    // still took note of Text("b", 2).
    const std::vector<int> before = SavedLog();
    Text("b", 2);
    Call(AddLogLine);
    Call(AddLogEntry);
    Call(AddLogValue, {4});
    EXPECT_EQ(SavedLog(), before); // the current number included
    Call(ClearLog);
    EXPECT_EQ(Call(IsLogEnabled), 1);
    EXPECT_EQ(SavedLog().back(), 1); // the current number outlives a clear
}

TEST_F(ADVEngineTest, EntryNeedsTextAndTheLogKeepsAThousand)
{
    // A value goes to the current entry even before that has text. Element 5 of the image is the
    // entry count, and it stays 1 because AddLogEntry opens no new entry behind one without text.
    Call(AddLogValue, {7});
    Call(AddLogEntry);
    EXPECT_EQ(Call(GetNumofLogValue, {0}), 1);
    EXPECT_EQ(SavedLog()[5], 1); // still one entry: values alone are no text
    // The 1001 texts have 1001 different numbers. m0 fills the entry that is still without text,
    // the others open their own, and the last one pushes m0 out, so m1 to m1000 remain.
    for (int n = 0; n < 1001; ++n)
        Text("m" + std::to_string(n), n);
    EXPECT_EQ(Call(GetNumofLog), 1000);
    EXPECT_EQ(Line(0, 0), "m1");
    EXPECT_EQ(Line(999, 0), "m1000");
}

TEST_F(ADVEngineTest, FreshLogImageAndItsReload)
{
    // After the four leading ints come the version 0, one entry, its one line, the 0 that ends the
    // empty line, no values, the enabled flag 1 and the current number -99. The image counts the
    // empty last entry, which GetNumofLog leaves out: 2 against 1 after the reload.
    EXPECT_EQ(SavedLog(), (std::vector<int>{65, 68, 76, 0, 0, 1, 1, 0, 0, 1, -99}));
    EXPECT_TRUE(LoadLogImage(SavedLog()));
    // Kept as the format has it: the loaded entries follow a fresh empty one.
    EXPECT_EQ(SavedLog(), (std::vector<int>{65, 68, 76, 0, 0, 2, 1, 0, 0, 1, 0, 0, 1, -99}));
    EXPECT_EQ(Call(GetNumofLog), 1);
}

TEST_F(ADVEngineTest, LogRoundTripKeepsBytesValuesAndState)
{
    Text("\xE8\x81", 3);
    Call(AddLogValue, {-5});
    Call(AddLogLine);
    Text("b", 3);
    Call(SetLogEnabled, {0});
    const std::vector<int> image = SavedLog();
    // The text begins at element 7, behind the entry count and the line count. 0xE8 is 232, and
    // 232 - 256 = -24.
    EXPECT_EQ(image[7], -24); // 0xE8 as a signed byte
    Call(SetLogEnabled, {1});
    Call(ClearLog);
    ASSERT_TRUE(LoadLogImage(image));
    // The loaded entry has index 1, as entry 0 is the fresh empty one that loading puts first.
    EXPECT_EQ(Line(1, 0), "\xE8\x81");
    EXPECT_EQ(Line(1, 1), "b");
    EXPECT_EQ(Call(GetLogValue, {1, 0}), -5);
    EXPECT_EQ(Call(IsLogEnabled), 0);
}

// Images shorter than their counts, and damaged ones, are refused without
// reading past the array and leave the log as it was.
TEST_F(ADVEngineTest, DamagedLogImagesAreRefused)
{
    Text("keep", 1);
    Call(AddLogValue, {9});
    const std::vector<int> image = SavedLog();
    // Even an image that lacks just its last element, the current number, must fail, so the loader
    // has to reach the end before it replaces the log.
    for (std::size_t size = 0; size < image.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(LoadLogImage({image.begin(), image.begin() + std::ptrdiff_t(size)}));
    }
    const std::vector<std::vector<int>> damaged = {
        {65, 68, 76, 0, 1, 0, 1, 0},                   // another version
        {65, 68, 76, 0, 0, -1, 1, 0},                  // a negative count
        {65, 68, 76, 0, 0, 1, 0, 0, 1, 0},             // an entry without lines
        {65, 68, 76, 0, 0, 1, 1, 0, 0x7FFFFFFF, 1, 0}, // values the image does not hold
        {65, 68, 76, 0, 0, 1, 1, 5, 6, 0, 1},          // a text without its end
    };
    for (const std::vector<int>& bad : damaged)
        EXPECT_FALSE(LoadLogImage(bad));
    FakeArray<int> missing;
    EXPECT_EQ(Call(LoadLog, {0}), 0);
    EXPECT_EQ(Call(LoadLog, {missing.Word()}), 0);
    EXPECT_EQ(SavedLog(), image);
}

TEST_F(ADVEngineTest, SceneRoundTripThroughStructsAndImage)
{
    auto scene = MakeScene(3, 2);
    EXPECT_EQ(Call(AddScene, {scene->Word()}), 1);
    auto empty = MakeScene(4);
    EXPECT_EQ(Call(AddScene, {empty->Word()}), 1);
    FakeArray<int> image;
    ASSERT_EQ(Call(SaveScene, {image.Word()}), 1);
    EXPECT_EQ(std::vector<int>(image.values.begin(), image.values.begin() + 6),
              (std::vector<int>{65, 68, 83, 0, 3, 2}));

    Call(ClearScene);
    EXPECT_EQ(Call(GetNumofScene), 0);
    ASSERT_EQ(Call(LoadScene, {image.Word()}), 1);
    ASSERT_EQ(Call(GetNumofScene), 2);

    auto out = MakeScene(99, 1); // filled with other values that must go
    ASSERT_EQ(Call(GetScene, {0, out->Word()}), 1);
    EXPECT_EQ(out->members[0].value, 3);
    EXPECT_EQ(out->members[1].text.text,
              "scene\xE8"
              "3");
    ASSERT_EQ(out->members[2].structs->values.size(), 2u);
    // Element 1 of message 1 is the one element whose members 0 and 19 both differ from 0: m = 1
    // and -e = -1.
    FakeStruct& second = *out->members[2].structs->values[1];
    ASSERT_EQ(second.members[0].structs->values.size(), 2u);
    FakeStruct& element = *second.members[0].structs->values[1];
    EXPECT_EQ(element.members[0].value, 1);
    EXPECT_EQ(element.members[3].text.text, "\x82\xA0");
    EXPECT_EQ(element.members[19].value, -1);
    EXPECT_EQ(out->members[7].value, 37);
    EXPECT_EQ(out->members[8].ints.values, (std::vector<int>{3, -3}));
    EXPECT_TRUE(out->members[9].ints.values.empty());

    ASSERT_EQ(Call(GetScene, {1, out->Word()}), 1);
    EXPECT_TRUE(out->members[2].structs->values.empty()); // an empty list frees the array
    EXPECT_EQ(Call(GetScene, {-1, out->Word()}), 0);
    EXPECT_EQ(Call(GetScene, {2, out->Word()}), 0);
}

TEST_F(ADVEngineTest, ScenesOfTheWrongShapeAreNotAdded)
{
    std::vector<std::unique_ptr<FakeStruct>> bad;
    bad.push_back(MakeScene());
    bad.back()->members[1].type = 10; // member 1 an int
    bad.push_back(MakeScene());
    // The member keeps its type 14; what differs is the type the list itself reports.
    bad.back()->members[8].ints.type = 11; // a float list
    bad.push_back(MakeScene());
    bad.back()->members.pop_back(); // nine members
    // The wrong type sits in an element, two arrays below the scene, and it takes a message for
    // there to be an element at all. AddScene has to check the whole tree, not just the scene's
    // own members.
    bad.push_back(MakeScene(0, 1));
    bad.back()->members[2].structs->values[0]->members[0].structs->values[0]->members[3].type = 10;
    for (auto& scene : bad)
        EXPECT_EQ(Call(AddScene, {scene->Word()}), 0);
    EXPECT_EQ(Call(AddScene, {0}), 0);
    EXPECT_EQ(Call(GetNumofScene), 0);
    // A level of sub-arrays of the array type is taken too.
    auto scene = MakeScene();
    scene->members[8].ints.type = 14;
    scene->members[8].ints.rank = -1;
    EXPECT_EQ(Call(AddScene, {scene->Word()}), 1);
}

TEST_F(ADVEngineTest, TheKeeperHoldsFewerThanFiveHundred)
{
    // Adding goes on succeeding when the store is full: the 500th scene pushes out the oldest, so
    // 499 remain and index 0 holds seed 1 instead of 0.
    for (int i = 0; i < 500; ++i) {
        auto scene = MakeScene(i);
        ASSERT_EQ(Call(AddScene, {scene->Word()}), 1);
    }
    EXPECT_EQ(Call(GetNumofScene), 499);
    auto out = MakeScene();
    ASSERT_EQ(Call(GetScene, {0, out->Word()}), 1);
    EXPECT_EQ(out->members[0].value, 1);
}

TEST_F(ADVEngineTest, TruncatedSceneImagesKeepTheScenesReadBefore)
{
    for (int i = 0; i < 2; ++i) {
        auto scene = MakeScene(i, 2);
        Call(AddScene, {scene->Word()});
    }
    FakeArray<int> saved;
    Call(SaveScene, {saved.Word()});
    const std::vector<int> image = saved.values;
    // Seeds 0 and 1 both have one digit and both scenes have two messages, so halving what follows
    // the six header ints gives the end of the first scene.
    const std::size_t firstEnd = 6 + (image.size() - 6) / 2; // both scenes are of one size
    for (std::size_t size = 0; size < image.size(); ++size) {
        SCOPED_TRACE(size);
        std::vector<int> cut(image.begin(), image.begin() + std::ptrdiff_t(size));
        cut.shrink_to_fit();
        FakeArray<int> array(cut);
        EXPECT_EQ(Call(LoadScene, {array.Word()}), 0);
        // From six ints on the header is complete and the old scenes are replaced: none remains
        // until the first scene is whole, one from then on, though the load answers 0 in both
        // cases.
        if (size > 5) {
            EXPECT_EQ(Call(GetNumofScene), size >= firstEnd ? 1 : 0);
        }
        // Puts both scenes back, so the next cut image meets a full store and its outcome does not
        // come from this round.
        Call(LoadScene, {saved.Word()});
    }
    FakeArray<int> other({65, 68, 76, 0, 0, 0});
    EXPECT_EQ(Call(LoadScene, {other.Word()}), 0);
    EXPECT_EQ(Call(GetNumofScene), 2); // a wrong header changes nothing
}

// The scene structs of a script, handed over by the script machine itself:
// its arrays report their rank only once allocated.
class ADVEngineScriptTest : public ADVEngineTest {
protected:
    void SetUp() override
    {
        ADVEngineTest::SetUp();
        // The resolver is in place before the machine is built from a program that names
        // AnteaterADVEngine, and TearDown clears it after the machine is gone.
        kelp3vm::SetScriptLibraryResolver(&kelp0::CComponentManager::FindScriptLibrary);
        machine_ = std::make_unique<testsupport::ScriptMachine>(Program());
    }
    void TearDown() override
    {
        machine_.reset();
        kelp3vm::SetScriptLibraryResolver(nullptr);
        ADVEngineTest::TearDown();
    }

    // Globals 0-3 are scenes: `empty` and `full` are added, `out` takes scene 1
    // and `again` scene 0. The results stay on the stack.
    static std::string Program()
    {
        std::string element = "struct Element\n";
        for (int i = 0; i < 20; ++i)
            element += i == 3 ? "  member string text\n" : "  member int m" + std::to_string(i) + "\n";
        return "main main\n" + element +
            "end\n"
            "struct Message\n  member array_struct:Element elements 1\nend\n"
            "struct Scene\n  member int number\n  member string text\n  member array_struct:Message messages 1\n"
            "  member int v3\n  member int v4\n  member int v5\n  member int v6\n  member int v7\n"
            "  member array_int list8 1\n  member array_int list9 1\nend\n"
            "global struct:Scene empty\nglobal struct:Scene full\nglobal struct:Scene out\nglobal struct:Scene again\n"
            "library AnteaterADVEngine\n"
            "  function void ClearLog\n  function void AddLogText string int\n  function void AddLogLine\n"
            "  function void AddLogEntry\n  function void AddLogValue int\n  function void SetLogEnabled bool\n"
            "  function bool IsLogEnabled\n  function int GetNumofLog\n  function int GetNumofLogLine int\n"
            "  function void GetLogLine int int ref_string\n  function int GetNumofLogValue int\n"
            "  function int GetLogValue int int\n  function bool SaveLog ref_array_int\n"
            "  function bool LoadLog array_int\n  function bool AddScene struct:Scene\n"
            "  function int GetNumofScene\n  function bool GetScene int ref_struct:Scene\nend\n"
            "func main int\n" +
            testsupport::Lines("PUSH_GLOBALPAGE; PUSH 0; SR_REF Scene; CALLHLL AnteaterADVEngine AddScene; "
                               "PUSH_GLOBALPAGE; PUSH 1; SR_REF Scene; CALLHLL AnteaterADVEngine AddScene; "
                               "CALLHLL AnteaterADVEngine GetNumofScene; "
                               "PUSH 1; SH_GLOBALREF out; CALLHLL AnteaterADVEngine GetScene; "
                               "PUSH 0; SH_GLOBALREF again; CALLHLL AnteaterADVEngine GetScene; " +
                               std::string(testsupport::kSpin) + "; PUSH 0; RETURN") +
            "end\n";
    }

    IVMStruct* Scene(int slot) { return kelp3vm::GetStructView(machine_->vm->PageManager(), machine_->Global(slot)); }
    static std::vector<int> Ints(IVMArray* array)
    {
        std::vector<int> values;
        for (int i = 0; array && i < array->GetNumof(); ++i)
            values.push_back(*array->GetIntPointer(i));
        return values;
    }

    std::unique_ptr<testsupport::ScriptMachine> machine_;
};

TEST_F(ADVEngineScriptTest, ScenesWithEmptyListsAndFullOnesComeBackWhole)
{
    // The globals are filled from outside before the script runs. `empty` is left untouched, so
    // AddScene meets arrays that were not allocated.
    IVMStruct* full = Scene(1);
    ASSERT_NE(full, nullptr);
    ASSERT_TRUE(full->SetInt(0, 7) && full->SetString(1, "scene\xE8") && full->SetInt(7, 37));
    const int one = 1, two = 2;
    ASSERT_TRUE(full->GetArray(2)->Alloc(&one, 1));
    IVMStruct* message = full->GetArray(2)->GetStruct(0);
    ASSERT_TRUE(message && message->GetArray(0)->Alloc(&two, 1));
    // Element 0 stays at its defaults, and the check for 0 after the run relies on that.
    IVMStruct* element = message->GetArray(0)->GetStruct(1);
    ASSERT_TRUE(element && element->SetInt(0, 5) && element->SetString(3, "\x82\xA0") && element->SetInt(19, -1));
    ASSERT_TRUE(full->GetArray(8)->Alloc(&two, 1) && full->GetArray(8)->SetInt(0, 3) &&
                full->GetArray(8)->SetInt(1, -3));
    // Lists the empty scene must take away.
    IVMStruct* again = Scene(3);
    ASSERT_TRUE(again && again->GetArray(2)->Alloc(&one, 1) && again->GetArray(9)->Alloc(&one, 1));

    machine_->RunSteps();
    // From the bottom: both AddScene calls answer 1, GetNumofScene 2, and both GetScene calls 1.
    EXPECT_EQ(machine_->Stack(), (std::vector<std::int32_t>{1, 1, 2, 1, 1})) << machine_->errors;

    IVMStruct* out = Scene(2);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(*out->GetIntPointer(0), 7);
    EXPECT_STREQ(out->GetString(1)->Get(), "scene\xE8");
    EXPECT_EQ(*out->GetIntPointer(7), 37);
    ASSERT_EQ(out->GetArray(2)->GetNumof(), 1);
    IVMArray* elements = out->GetArray(2)->GetStruct(0)->GetArray(0);
    ASSERT_EQ(elements->GetNumof(), 2);
    EXPECT_EQ(*elements->GetStruct(1)->GetIntPointer(0), 5);
    EXPECT_STREQ(elements->GetStruct(1)->GetString(3)->Get(), "\x82\xA0");
    EXPECT_EQ(*elements->GetStruct(1)->GetIntPointer(19), -1);
    EXPECT_EQ(*elements->GetStruct(0)->GetIntPointer(0), 0);
    EXPECT_EQ(Ints(out->GetArray(8)), (std::vector<int>{3, -3}));
    EXPECT_TRUE(Ints(out->GetArray(9)).empty());

    // `again` received scene 0, whose lists are empty, so the single element allocated in both
    // lists before the run is gone.
    EXPECT_EQ(again->GetArray(2)->GetNumof(), 0);
    EXPECT_EQ(again->GetArray(9)->GetNumof(), 0);
}

// This test uses no fixture, so the component is not created. The valid numbers are 0 to 19.
TEST(ADVEngineLibrary, NumbersOutsideTheTableAreRefused)
{
    std::intptr_t args[3] = {}, result = 0;
    EXPECT_FALSE(kAnteaterADVEngineComponent.library->Call(20, args, &result));
    EXPECT_FALSE(kAnteaterADVEngineComponent.library->Call(-1, args, &result));
    // Without the component every function answers 0.
    EXPECT_TRUE(kAnteaterADVEngineComponent.library->Call(7, args, &result));
    EXPECT_EQ(result, 0);
}

} // namespace
