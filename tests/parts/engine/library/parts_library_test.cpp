// The PartsEngine library: its table, dispatch and defaults, the properties
// and motions of one part, the engine-wide calls, and calls from an
// assembled script.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_model.h"
#include "parts/core/gui_widget_view.h"
#include "parts/engine/library/parts_library.h"
#include "parts/widgets/gui_list_box_view.h"
#include "parts/widgets/gui_text_box_view.h"
#include "startup/component_manager.h"
#include "tests/parts/engine/library/parts_library_calls.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/parts_harness.h"
#include "tests/support/script_machine.h"
#include "vm/image/hll_library_table.h"

namespace partsengine {
namespace {

using namespace librarycalls;

// Argument words for a row, every part argument naming `part`.
struct Words {
    // Walks the row's argument letters and appends one word per letter, so words[i] belongs to
    // f.arguments[i]. Pointer words aim at objects this struct owns, so it must outlive the call
    // it feeds.
    Words(const PartsFunction& f, int part)
    {
        for (const char* k = f.arguments; *k; ++k) {
            // Taken before the push, so i is the position of the word about to be added and each
            // output argument gets a slot of its own. With 16 slots, an output letter has to sit
            // among the first 16 arguments.
            const std::size_t i = words.size();
            switch (*k) {
            case 'p': words.push_back(part); break;
            case 'f': words.push_back(FloatWord(1.0f)); break;
            case 's':
            case 'S':
                // Held through a pointer, so the string's address, already stored as a word, stays
                // good when the vector grows.
                texts.push_back(std::make_unique<FakeString>("x"));
                words.push_back(reinterpret_cast<std::intptr_t>(texts.back().get()));
                break;
            case 'I':
            case 'F':
            case 'B': words.push_back(reinterpret_cast<std::intptr_t>(&slots[i])); break;
            case 'a':
            case 'A':
                arrays.push_back(std::make_unique<FakeArray<int>>(std::vector<int>(16, 0)));
                words.push_back(reinterpret_cast<std::intptr_t>(arrays.back().get()));
                break;
            case 'G':
                arrays.push_back(std::make_unique<FakeArray<float>>(std::vector<float>(8)));
                words.push_back(reinterpret_cast<std::intptr_t>(arrays.back().get()));
                break;
            case 'T':
                arrays.push_back(std::make_unique<FakeArray<FakeString>>(std::vector<std::string>(4, "")));
                words.push_back(reinterpret_cast<std::intptr_t>(arrays.back().get()));
                break;
            // Plain integers and flags both land here; 1 is a valid value for either.
            default: words.push_back(1); break;
            }
        }
        words.push_back(0); // a valid address for rows without arguments
    }
    std::vector<std::intptr_t> words;
    // Targets of the I, F and B words. Their addresses point into this very object, so moving a
    // Words would leave its words aimed at the old one.
    std::int32_t slots[16] = {};
    std::vector<std::unique_ptr<FakeString>> texts;
    // Kept by their common interface so that integer, float and string arrays share one list of
    // owners.
    std::vector<std::unique_ptr<IVMArray>> arrays;
};

// Checks the table's own rows first, then that the library built from them finds each number with
// the same name and one argument word per letter.
TEST(PartsLibraryTable, NumbersNamesAndKindsAreWellFormed)
{
    std::set<std::string> names;
    for (const PartsFunction& f : PartsFunctions()) {
        EXPECT_TRUE(f.number >= 0 && f.number <= 364) << f.number;
        EXPECT_EQ(std::strncmp(f.name, "Parts", 5), 0) << f.name;
        // insert reports false for a name already in the set, so a duplicate fails here.
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        EXPECT_NE(std::strchr("vifb", f.result), nullptr) << f.name;
        // strspn counts the leading letters that belong to the set; reaching the full length means
        // no letter is unknown.
        EXPECT_EQ(std::strspn(f.arguments, "pifbsSIFBaAGT"), std::strlen(f.arguments)) << f.name;
        EXPECT_NE(f.handler, nullptr) << f.name;
        const LibraryFunction* row = PartsEngineLibrary().Find(f.number);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->argumentWords, int(std::strlen(f.arguments))) << f.name;
        EXPECT_STREQ(row->name, f.name);
    }
}

// One engine serves the whole loop, so part 7 carries the effects of earlier rows into later ones.
// The marker word tells a written result from one left alone: 'v' rows must keep it, the others
// must replace it.
TEST(PartsLibraryTable, EveryFunctionIsServedAndWritesAResultOnlyWhenItHasOne)
{
    partstest::EngineHarness h;
    for (const PartsFunction& f : PartsFunctions()) {
        Words w(f, 7);
        std::intptr_t result = kUntouched;
        EXPECT_TRUE(CallPartsEngineFunction(f.number, w.words.data(), &result)) << f.name;
        if (f.result == 'v')
            EXPECT_EQ(result, kUntouched) << f.name;
        else
            EXPECT_NE(result, kUntouched) << f.name;
        if (f.result == 'b') {
            EXPECT_TRUE(result == 0 || result == 1) << f.name;
        }
    }
    // The errors are not cleared between rows, so one report from any call shows up here.
    EXPECT_TRUE(h.main.scriptErrors.empty());
}

// Calls the rows that begin with a part number with 0 in each part argument. Each must still be
// served, answer its failure word, and create no part 0.
TEST(PartsLibraryTable, NumbersBelowOneAreReportedAndGiveTheRowsDefault)
{
    partstest::EngineHarness h;
    // These only look: an unknown number is no error for them.
    const std::set<int> lookOnly = {1, 5, 31};
    for (const PartsFunction& f : PartsFunctions()) {
        // A row without arguments has the terminator here and is skipped as well.
        if (f.arguments[0] != 'p')
            continue;
        h.main.scriptErrors.clear();
        Words w(f, 0);
        std::intptr_t result = kUntouched;
        EXPECT_TRUE(CallPartsEngineFunction(f.number, w.words.data(), &result)) << f.name;
        if (f.result != 'v') {
            // A 'b' row answers a clean 0 or 1, so its failure word is folded first: any nonzero
            // word counts as 1.
            EXPECT_EQ(result, f.result == 'b' ? (f.failureWord != 0) : f.failureWord) << f.name;
        }
        // Numbers 363 and 364, which save and load a part, are left out of the error check along
        // with the rows that only look.
        if (!lookOnly.count(f.number) && f.number < 363) {
            EXPECT_EQ(h.main.scriptErrors, std::vector<std::string>{"無効なパーツ番号【 0 】です\n"}) << f.name;
        }
        EXPECT_FALSE(h.stack().IsComponentExists(0));
    }
    std::map<std::string, std::int32_t> defaults;
    for (const PartsFunction& f : PartsFunctions())
        defaults[f.name] = f.failureWord;
    // None of the expected words is 0. Indexing the map with a missing name would insert 0, so
    // these lines also prove that the five names exist.
    EXPECT_EQ(defaults["PartsGetType"], -1);
    EXPECT_EQ(defaults["PartsGetOriginMode"], 1);
    EXPECT_EQ(defaults["PartsGetAlphaClipper"], -1);
    EXPECT_EQ(defaults["PartsGetTextureOption"], 1);
    EXPECT_EQ(defaults["PartsGetTag"], -1);
}

TEST(PartsLibraryTable, NumbersOutsideTheTableAreRefusedWithoutTouchingTheResult)
{
    partstest::EngineHarness h;
    std::intptr_t args[4] = {};
    // 365 is one past the highest number in the table, and -1 is just below the lowest.
    for (int number : {365, -1, 1000}) {
        std::intptr_t result = kUntouched;
        EXPECT_FALSE(CallPartsEngineFunction(number, args, &result)) << number;
        EXPECT_EQ(result, kUntouched);
    }
    FakeArray<int> array;
    std::intptr_t load[] = {reinterpret_cast<std::intptr_t>(&array), 0};
    std::intptr_t result = kUntouched;
    EXPECT_TRUE(CallPartsEngineFunction(364, load, &result)); // a failed load is still served
    EXPECT_EQ(result, 0);
}

// No harness is made here, so no engine exists; the call must return false before it writes a
// result.
TEST(PartsLibraryTable, WithoutTheEngineEveryCallIsRefused)
{
    std::intptr_t args[16] = {};
    std::intptr_t result = kUntouched;
    EXPECT_FALSE(CallPartsEngineFunction(4, args, &result));
    EXPECT_EQ(result, kUntouched);
}

// --- One part ---

TEST(PartsProperties, ArgumentsArriveInScriptOrder)
{
    // The values in a call differ from one another, so two swapped arguments would come back in
    // the wrong getter.
    partstest::EngineHarness h;
    Call(44, {5, FloatWord(12.5f), FloatWord(-3.0f)});
    EXPECT_EQ(CallFloat(46, {5}), 12.5f);
    EXPECT_EQ(CallFloat(47, {5}), -3.0f);
    // Colour parts are clamped one by one to 0..255: 10 stays, 300 becomes 255 and -4 becomes 0.
    Call(63, {5, 10, 300, -4});
    EXPECT_EQ(Call(64, {5}), 10);
    EXPECT_EQ(Call(65, {5}), 255);
    EXPECT_EQ(Call(66, {5}), 0);
    Call(83, {5, 1, 2, 3, 4});
    EXPECT_EQ((std::vector<std::intptr_t>{Call(84, {5}), Call(85, {5}), Call(86, {5}), Call(87, {5})}),
              (std::vector<std::intptr_t>{1, 2, 3, 4}));
    Call(348, {5, 77, 2}); // part, sound, state
    EXPECT_EQ(Call(357, {5, 2}), 77);
    // State 4 is past the last slot, so the getter answers 0 and not the 77 stored for state 2.
    EXPECT_EQ(Call(357, {5, 4}), 0);
    Call(343, {5, 1, 3}); // part, on, state
    EXPECT_EQ(Call(352, {5, 3}), 1);
    EXPECT_EQ(Call(352, {5, 1}), 0);
    Call(42, {5, 13, 2}); // part, type, state: slot 2 holds text
    EXPECT_EQ(Call(43, {5, 2}), 13);
    EXPECT_EQ(Call(43, {5, 4}), 0);
}

// Tells the two kinds of reader apart: 5 and 31 leave an unknown part unmade, while an ordinary
// getter such as 52 creates it and then answers the default of a new part.
TEST(PartsProperties, NewPartsAnswerTheirDefaultsAndGettersCreateThem)
{
    partstest::EngineHarness h;
    EXPECT_EQ(Call(5, {9}), 0);
    EXPECT_EQ(Call(31, {9}), -1);
    EXPECT_FALSE(h.stack().IsComponentExists(9)); // neither looks create
    EXPECT_EQ(Call(52, {9}), 1);
    EXPECT_TRUE(h.stack().IsComponentExists(9));
    EXPECT_EQ(Call(91, {9}), 1);
    EXPECT_EQ(Call(95, {9}), 3);
    EXPECT_EQ(Call(62, {9}), 255);
    EXPECT_EQ(CallFloat(75, {9}), 1.0f);
    EXPECT_EQ(Call(58, {9}), 1);
    // The same -1 as before the part existed: a new part has no tag until 39 sets one.
    EXPECT_EQ(Call(31, {9}), -1);
    Call(39, {9, 44});
    EXPECT_EQ(Call(31, {9}), 44);
    // A state outside the slots answers 0, and the next check shows that asking made no sprite for
    // it.
    EXPECT_EQ(Call(55, {9, 4}), 0);
    EXPECT_EQ(h.stack().FindComponent(9)->GetPartsView()->Parts().GetSprite(4), nullptr);
}

TEST(PartsProperties, AlphaIsClampedAndEqualValuesMarkNothing)
{
    partstest::EngineHarness h;
    for (auto [in, out] : {std::pair{300, 255}, {-5, 0}, {128, 128}}) {
        Call(61, {3, in});
        EXPECT_EQ(Call(62, {3}), out);
    }
    CGUIModel& m = h.stack().FindComponent(3)->Model();
    // Cleared by hand so that only the calls below can set it. Alpha is 128 after the loop, and
    // the position and scale passed next equal what the part already has, so all three calls must
    // leave the mark down.
    m.dirty = false;
    Call(61, {3, 128});
    Call(44, {3, FloatWord(0), FloatWord(0)});
    Call(73, {3, FloatWord(1.0f)});
    EXPECT_FALSE(m.dirty);
    Call(73, {3, FloatWord(2.0f)});
    EXPECT_TRUE(m.dirty);
    m.dirty = false;
    Call(39, {3, 5}); // the tag is no drawing change
    EXPECT_FALSE(m.dirty);
}

// Function 43 reads the button type without changing it, but 351 belongs to plain parts: it
// answers 0 and the part comes out with a plain view. Values set after that are kept.
TEST(PartsProperties, PlainPartGettersTurnAWidgetIntoAPlainPart)
{
    partstest::EngineHarness h;
    Call(42, {4, kButtonView, 1});
    EXPECT_EQ(Call(43, {4, 1}), kButtonView);
    EXPECT_EQ(Call(351, {4}), 0);
    EXPECT_EQ(h.stack().FindComponent(4)->GetViewType(), kPartsView);
    Call(342, {4, 1});
    Call(349, {4, 1});
    EXPECT_EQ(Call(351, {4}), 1);
    EXPECT_EQ(Call(358, {4}), 1);
}

TEST(PartsProperties, SetFocusTakesTheFocusFromThePartThatHadIt)
{
    partstest::EngineHarness h;
    for (int part : {10, 11, 12})
        h.MakeCGPart(part, float(100 * part), 0, 50, 50);
    // Input is switched on and one frame run and drained first, so that messages from the setup
    // don't mix with those of the focus calls.
    h.stack().ActivateInput();
    h.Frame({});
    h.Drain();
    Call(40, {10});
    Call(40, {11});
    // Each entry is part:message. 18 marks focus gained and 19 focus lost, and the old holder's
    // loss is queued before the new holder's gain.
    EXPECT_EQ(h.Drain(), (std::vector<std::string>{"10:18()", "10:19()", "11:18()"}));
    // A part hidden while it holds the focus loses it all the same.
    Call(57, {11, 0});
    Call(40, {12});
    EXPECT_EQ(h.Drain(), (std::vector<std::string>{"11:19()", "12:18()"}));
    // Showing part 11 again does not hand the focus back; 12 keeps it.
    Call(57, {11, 1});
    EXPECT_EQ(std::tuple(Call(41, {10}), Call(41, {11}), Call(41, {12})), std::tuple(0, 0, 1));
    // The wheel goes to the one part that holds the focus.
    partstest::InputFrame wheel;
    wheel.wheelSecond = 1;
    h.Frame(wheel);
    // The single wheel step arrives as the second value of message 4, and neither 10 nor 11 gets a
    // copy.
    EXPECT_EQ(h.Drain(), (std::vector<std::string>{"12:4(0,1)"}));
}

// A list the script shows and focuses in one go (a combo box's list opened
// by its click), before its inner parts are laid out, takes the wheel.
TEST(PartsProperties, AListShownAndFocusedAtOnceTakesTheWheel)
{
    partstest::EngineHarness h;
    CGUIListBoxView* list = h.stack().FindComponent(20)->MakeListBoxView();
    // Forty items, so the list has somewhere to scroll; the index lies far past the end.
    for (int i = 0; i < 40; ++i)
        list->InsertItem(1 << 30, "item" + std::to_string(i));
    h.stack().ActivateInput();
    Call(57, {20, 0});
    // This frame runs while the list is hidden. Showing and focusing then follow with no frame
    // between them, which is the case under test.
    h.Frame({});
    Call(57, {20, 1});
    Call(40, {20});
    EXPECT_EQ(Call(41, {20}), 1);
    h.Frame({}); // lays the list out
    partstest::InputFrame wheel;
    wheel.wheelSecond = 1;
    h.Frame(wheel);
    // One wheel step moves the first visible row from 0 to 3.
    EXPECT_EQ(list->GetFirstVisible(), 3);
}

TEST(PartsProperties, TheOwnClipperIsAnsweredNotTheInheritedOne)
{
    partstest::EngineHarness h;
    Call(88, {20, 30});
    // Ties 21 to 20, as 354 reads back below. Part 20 has clipper 30, yet 21 must answer 0 because
    // it was given none itself.
    Call(345, {21, 20});
    EXPECT_EQ(Call(89, {20}), 30);
    EXPECT_EQ(Call(89, {21}), 0);
    EXPECT_EQ(Call(354, {21}), 20);
}

TEST(PartsProperties, HitTestGoesThroughTheClipperFirst)
{
    partstest::EngineHarness h;
    h.MakeCGPart(40, 0, 0, 100, 100);
    h.MakeCGPart(41, 50, 50, 100, 100); // the clipper
    h.Frame({});
    // The part covers 0 to 100 and the clipper starts at 50. Point 10,10 hits until the clipper is
    // set and then misses, while 60,60 lies in both and still hits.
    EXPECT_EQ(Call(359, {40, 10, 10, 1}), 1);
    Call(88, {40, 41});
    EXPECT_EQ(Call(359, {40, 10, 10, 1}), 0);
    EXPECT_EQ(Call(359, {40, 60, 60, 1}), 1);
    EXPECT_EQ(Call(359, {40, 60, 60, 0}), 0); // nothing drawn in state 0
}

TEST(PartsMotion, SegmentsReachTheirListsInArgumentOrder)
{
    partstest::EngineHarness h;
    FakeString curve("");
    const auto c = reinterpret_cast<std::intptr_t>(&curve);
    Call(97, {6, 10, 200, 0, 100, c});
    Call(103, {6, FloatWord(1.0f), FloatWord(3.0f), 0, 100, c});
    Call(96, {6, FloatWord(0), FloatWord(0), FloatWord(100), FloatWord(50), 0, 100, c});
    Call(11, {});
    // Puts the motion clock at 50, halfway through the segments that run from 0 to 100; the update
    // after it applies them to the part.
    Call(15, {50, 0});
    Call(8, {16, 0, 1});
    // Halfway from 10 to 200 is 10 + 190 * 50 / 100 = 105. In the same way 1 to 3 gives 2, and 0,0
    // to 100,50 gives 50,25.
    EXPECT_EQ(Call(62, {6}), 105);
    EXPECT_EQ(CallFloat(75, {6}), 2.0f);
    EXPECT_EQ(CallFloat(46, {6}), 50.0f);
    EXPECT_EQ(CallFloat(47, {6}), 25.0f);
    EXPECT_EQ(Call(13, {}), 1);
    Call(12, {});
    EXPECT_EQ(Call(13, {}), 0);
    FakeString missing("none%d");
    EXPECT_EQ(Call(99, {6, 10}), 1);
    Call(98, {6, reinterpret_cast<std::intptr_t>(&missing), 0, 0, 0, 10, c});
    // A name without a number is one CG for every index: checked once, however many.
    h.MakeCGPart(7, 0, 0, 4, 4);
    FakeString one("cg4x4");
    // With two thousand million indices, a lookup for each one would keep this call from ending in
    // reasonable time.
    EXPECT_EQ(Call(98, {6, reinterpret_cast<std::intptr_t>(&one), 0, 2000000000, 0, 10, c}), 1);
}

// While a widget is locked, changes to its model are held back from the dirty mark; unlocking sets
// the mark if something changed in between, and leaves it down otherwise.
TEST(PartsMotion, ALockedWidgetRebuildsOnceWhenUnlocked)
{
    partstest::EngineHarness h;
    Call(110, {8, kTextBoxView});
    CGUIWidgetView* widget = h.stack().FindComponent(8)->GetWidgetView();
    ASSERT_NE(widget, nullptr);
    // Function 110 hands the new widget over already locked, so the script can set it up before
    // the first rebuild.
    EXPECT_TRUE(widget->IsUpdateLocked());
    widget->dirty = false;
    for (int size : {10, 12, 14}) {
        // The cast holds because 110 was asked for a text box view. Each size differs from the
        // last, so each pass is a real change.
        static_cast<CGUITextBoxView*>(widget)->Model().SetTextStyle(
            CCharSpriteProperty(0, size, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0));
    }
    EXPECT_FALSE(widget->dirty);
    Call(111, {8});
    EXPECT_TRUE(widget->dirty);
    widget->dirty = false;
    Call(109, {8});
    Call(111, {8});
    EXPECT_FALSE(widget->dirty); // nothing came in while locked
    Call(109, {9});              // a plain part ignores the lock
    EXPECT_EQ(h.stack().FindComponent(9)->GetViewType(), kPartsView);
}

// --- Engine-wide ---

TEST(PartsEngineWide, AnEmptyQueueAnswersItsDefaults)
{
    partstest::EngineHarness h;
    EXPECT_EQ(Call(29, {}), 0);
    EXPECT_EQ(Call(30, {}), -1);
    EXPECT_EQ(Call(32, {}), 0);
    EXPECT_EQ(Call(33, {}), 0);
    EXPECT_EQ(Call(35, {3}), 0);
    // Starts with text in it to show that the call overwrites the string, not merely leaves an
    // empty one empty.
    FakeString out("old");
    Call(38, {0, reinterpret_cast<std::intptr_t>(&out)});
    EXPECT_EQ(out.text, "");
}

TEST(PartsEngineWide, InputActivationNests)
{
    partstest::EngineHarness h;
    // Creating a part on an empty stack also creates a layer for it, which is what Layers()[0]
    // below relies on.
    Call(52, {1}); // a stacked layer
    auto active = [&] { return h.stack().GetRoot()->IsInputActive() && h.stack().Layers()[0]->IsInputActive(); };
    // Two activations need two releases: after the first 10 input is still on, after the second it
    // is off.
    Call(9, {});
    Call(9, {});
    Call(10, {});
    EXPECT_TRUE(active());
    Call(10, {});
    EXPECT_FALSE(h.stack().GetRoot()->IsInputActive());
    // One release too many leaves the count at 0 and does not take it to -1, so the next
    // activation would still work.
    Call(10, {});
    EXPECT_EQ(h.stack().GetActivationCount(), 0);
}

TEST(PartsEngineWide, LayersArePushedAbovePoppedWithTheirTagsAndTheLimitStillGivesAnId)
{
    partstest::EngineHarness h;
    const int first = int(Call(6, {0}));
    // New parts join the current layer, so 11 belongs to the first layer and 12, made after the
    // second push, to the second.
    Call(39, {11, 7});
    const int second = int(Call(6, {first}));
    EXPECT_EQ(h.stack().GetCurrent()->GetId(), second);
    Call(39, {12, 8});
    FakeArray<int> tags;
    // Popping the second layer destroys its parts and returns their tags. Only 12's tag 8 comes
    // back; part 11 stays and the first layer is current again.
    Call(7, {reinterpret_cast<std::intptr_t>(&tags), second});
    EXPECT_EQ(tags.values, std::vector<int>{8});
    EXPECT_EQ(h.stack().GetCurrent()->GetId(), first);
    EXPECT_EQ(Call(5, {11}), 1);
    EXPECT_EQ(Call(5, {12}), 0);
    // Fills the stack directly up to its limit, so that the next push from the script side must be
    // refused.
    while (int(h.stack().Layers().size()) < CGUIControllerStack::kLayerLimit)
        h.stack().PushLayer(h.stack().AllocateNumber(), -1);
    // A refused push still answers a positive id, but as the loop below shows, no layer on the
    // stack carries it.
    const int refused = int(Call(6, {0}));
    EXPECT_GT(refused, 0);
    bool held = false;
    for (CGUIController* layer : h.stack().Layers())
        held = held || layer->GetId() == refused;
    EXPECT_FALSE(held);
}

TEST(PartsEngineWide, SavedStateComesBackThroughTheArrays)
{
    partstest::EngineHarness h;
    Call(44, {15, FloatWord(3.0f), FloatWord(4.0f)});
    FakeArray<int> all;
    EXPECT_EQ(Call(360, {reinterpret_cast<std::intptr_t>(&all)}), 1);
    FakeArray<int> shown;
    EXPECT_EQ(Call(361, {reinterpret_cast<std::intptr_t>(&shown)}), 1);
    // The two saves give the same image here, where the one part made is visible.
    EXPECT_EQ(all.values, shown.values);
    // Moves the part away after saving, so that reading 3 again can only come from the load.
    Call(44, {15, FloatWord(9.0f), FloatWord(9.0f)});
    EXPECT_EQ(Call(362, {reinterpret_cast<std::intptr_t>(&all)}), 1);
    EXPECT_EQ(CallFloat(46, {15}), 3.0f);
}

// --- From a script ---

class PartsScript : public ::testing::Test {
protected:
    // The machine finds a script's library calls through this resolver, so it must be set before a
    // program runs.
    void SetUp() override { kelp3vm::SetScriptLibraryResolver(&kelp0::CComponentManager::FindScriptLibrary); }
    // The resolver is global to the process; clearing it keeps later tests from inheriting it.
    void TearDown() override { kelp3vm::SetScriptLibraryResolver(nullptr); }
};

TEST_F(PartsScript, AScriptMakesAPartMovesItPushesALayerAndReadsTheQueue)
{
    partstest::EngineHarness h;
    // Each getter leaves its answer on the stack, in call order. The new layer's id is popped
    // because its value is not part of the check.
    const std::string body = "PUSH 5; F_PUSH 12.5; F_PUSH 7.0; CALLHLL PartsEngine PartsSetPos; "
                             "PUSH 5; CALLHLL PartsEngine PartsGetPosX; "
                             "PUSH 5; CALLHLL PartsEngine PartsGetPosY; "
                             "PUSH 5; CALLHLL PartsEngine PartsExists; "
                             "PUSH 0; CALLHLL PartsEngine PartsPushLayer; POP; "
                             "PUSH 16; PUSH 0; PUSH 1; CALLHLL PartsEngine PartsUpdate; "
                             "CALLHLL PartsEngine PartsGetMessageType; "
                             "CALLHLL PartsEngine PartsGetMessageTag; "
                             "PUSH 5; CALLHLL PartsEngine PartsGetTag";
    testsupport::Outcome outcome = testsupport::RunProgram(testsupport::MainProgram(body, PartsEngineDeclaration()));
    // The stack holds plain 32-bit words, so the two floats are compared by their bits. After them
    // come 1 for the existing part, 0 and -1 for the empty queue, and -1 for the unset tag.
    EXPECT_EQ(outcome.stack,
              (std::vector<std::int32_t>{std::bit_cast<std::int32_t>(12.5f), std::bit_cast<std::int32_t>(7.0f), 1, 0,
                                         -1, -1}))
        << outcome.errors;
    // One layer was made along with part 5 and one was pushed by the script.
    EXPECT_EQ(h.stack().Layers().size(), 2u);
}

TEST_F(PartsScript, WidgetAndSpriteFunctionsTakeTheirArgumentsInScriptOrder)
{
    partstest::EngineHarness h;
    const std::string body = "PUSH 7; PUSH 10; CALLHLL PartsEngine PartsSetVScrollbarTotal; "
                             "PUSH 7; PUSH 50; CALLHLL PartsEngine PartsSetVScrollbarPos; "
                             "PUSH 7; CALLHLL PartsEngine PartsGetVScrollbarPos; "
                             "PUSH 8; PUSH 0; S_PUSH \"b\"; CALLHLL PartsEngine PartsInsertListBoxItem; "
                             "PUSH 8; S_PUSH \"a\"; CALLHLL PartsEngine PartsAddListBoxItem; "
                             "PUSH 8; CALLHLL PartsEngine PartsGetListBoxItemCount; "
                             "PUSH 9; PUSH 40; PUSH 30; PUSH 1; CALLHLL PartsEngine PartsSetRectangleDetection; "
                             "PUSH 9; PUSH 3; PUSH 1; CALLHLL PartsEngine PartsSetNumeralMinDigits; "
                             "PUSH 9; PUSH 5; PUSH 4; CALLHLL PartsEngine PartsSetNumeralMinDigits";
    testsupport::Outcome outcome = testsupport::RunProgram(testsupport::MainProgram(body, PartsEngineDeclaration()));
    // Position 50 is held to 9, the last one for a total of 10. Then come the item count 2, a 1
    // for each setter on state 1, and 0 for state 4, which has no slot.
    EXPECT_EQ(outcome.stack, (std::vector<std::int32_t>{9, 2, 1, 1, 0})) << outcome.errors;
    // "b" went in at index 0 of an empty list and "a" was added after it, so this order shows that
    // the index and the text were not mixed up.
    EXPECT_EQ(h.stack().FindComponent(8)->GetWidgetView()->model.items, (std::vector<std::string>{"b", "a"}));
    // The numeral call came after the rectangle call on the same state, and its sprite replaced
    // the rectangle's.
    EXPECT_EQ(h.stack().FindComponent(9)->GetPartsView()->Parts().GetSprite(1)->GetType(), kNumeralSprite);
}

} // namespace
} // namespace partsengine
