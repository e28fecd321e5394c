// The PartsEngine library: its table, dispatch and defaults, the properties
// and motions of one part, function 0 with its arrays, and calls from an
// assembled script.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>
#include <memory>
#include <set>

#include "base/interfaces/string.h"
#include "base/interfaces/window_input.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_model.h"
#include "parts/core/gui_widget_view.h"
#include "parts/engine/library/parts_library.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_list_box_view.h"
#include "parts/widgets/gui_text_box_view.h"
#include "platform/text/sjis.h"
#include "startup/component_manager.h"
#include "tests/data/qvk/qvk_test_archives.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/fake_text_input.h"
#include "tests/support/parts_harness.h"
#include "tests/support/script_machine.h"
#include "tests/support/test_support.h"
#include "tools/flatc/flat_text.h"
#include "vm/image/hll_library_table.h"

namespace partsengine {
namespace {

using testsupport::FakeArray;
using testsupport::FakeString;

// Argument words for a row, every part argument naming `part`.
struct Words {
    Words(const PartsFunction& f, int part)
    {
        for (const char* k = f.arguments; *k; ++k) {
            const std::size_t i = words.size();
            switch (*k) {
            case 'p': words.push_back(part); break;
            case 'f': words.push_back(FloatWord(1.0f)); break;
            case 's':
            case 'S':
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
            default: words.push_back(1); break;
            }
        }
        words.push_back(0); // a valid address for rows without arguments
    }
    std::vector<std::intptr_t> words;
    std::int32_t slots[16] = {};
    std::vector<std::unique_ptr<FakeString>> texts;
    std::vector<std::unique_ptr<IVMArray>> arrays;
};

constexpr std::intptr_t kUntouched = 0x5A5A5A5A;

std::intptr_t Call(int number, std::vector<std::intptr_t> args = {})
{
    args.push_back(0);
    std::intptr_t result = kUntouched;
    EXPECT_TRUE(CallPartsEngineFunction(number, args.data(), &result)) << number;
    return result;
}

float CallFloat(int number, std::vector<std::intptr_t> args)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(Call(number, std::move(args))));
}

TEST(PartsLibraryTable, NumbersNamesAndKindsAreWellFormed)
{
    std::set<std::string> names;
    for (const PartsFunction& f : PartsFunctions()) {
        EXPECT_TRUE(f.number >= 0 && f.number <= 364) << f.number;
        EXPECT_EQ(std::strncmp(f.name, "Parts", 5), 0) << f.name;
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        EXPECT_NE(std::strchr("vifb", f.result), nullptr) << f.name;
        EXPECT_EQ(std::strspn(f.arguments, "pifbsSIFBaAGT"), std::strlen(f.arguments)) << f.name;
        EXPECT_NE(f.handler, nullptr) << f.name;
        const LibraryFunction* row = PartsEngineLibrary().Find(f.number);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->argumentWords, int(std::strlen(f.arguments))) << f.name;
        EXPECT_STREQ(row->name, f.name);
    }
}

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
    EXPECT_TRUE(h.main.scriptErrors.empty());
}

TEST(PartsLibraryTable, NumbersBelowOneAreReportedAndGiveTheRowsDefault)
{
    partstest::EngineHarness h;
    // These only look: an unknown number is no error for them.
    const std::set<int> lookOnly = {1, 5, 31};
    for (const PartsFunction& f : PartsFunctions()) {
        if (f.arguments[0] != 'p')
            continue;
        h.main.scriptErrors.clear();
        Words w(f, 0);
        std::intptr_t result = kUntouched;
        EXPECT_TRUE(CallPartsEngineFunction(f.number, w.words.data(), &result)) << f.name;
        if (f.result != 'v') {
            EXPECT_EQ(result, f.result == 'b' ? (f.failureWord != 0) : f.failureWord) << f.name;
        }
        if (!lookOnly.count(f.number) && f.number < 363) {
            EXPECT_EQ(h.main.scriptErrors, std::vector<std::string>{"無効なパーツ番号【 0 】です\n"}) << f.name;
        }
        EXPECT_FALSE(h.stack().IsComponentExists(0));
    }
    std::map<std::string, std::int32_t> defaults;
    for (const PartsFunction& f : PartsFunctions())
        defaults[f.name] = f.failureWord;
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
    partstest::EngineHarness h;
    Call(44, {5, FloatWord(12.5f), FloatWord(-3.0f)});
    EXPECT_EQ(CallFloat(46, {5}), 12.5f);
    EXPECT_EQ(CallFloat(47, {5}), -3.0f);
    Call(63, {5, 10, 300, -4});
    EXPECT_EQ(Call(64, {5}), 10);
    EXPECT_EQ(Call(65, {5}), 255);
    EXPECT_EQ(Call(66, {5}), 0);
    Call(83, {5, 1, 2, 3, 4});
    EXPECT_EQ((std::vector<std::intptr_t>{Call(84, {5}), Call(85, {5}), Call(86, {5}), Call(87, {5})}),
              (std::vector<std::intptr_t>{1, 2, 3, 4}));
    Call(348, {5, 77, 2}); // part, sound, state
    EXPECT_EQ(Call(357, {5, 2}), 77);
    EXPECT_EQ(Call(357, {5, 4}), 0);
    Call(343, {5, 1, 3}); // part, on, state
    EXPECT_EQ(Call(352, {5, 3}), 1);
    EXPECT_EQ(Call(352, {5, 1}), 0);
    Call(42, {5, 13, 2}); // part, type, state: slot 2 holds text
    EXPECT_EQ(Call(43, {5, 2}), 13);
    EXPECT_EQ(Call(43, {5, 4}), 0);
}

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
    EXPECT_EQ(Call(31, {9}), -1);
    Call(39, {9, 44});
    EXPECT_EQ(Call(31, {9}), 44);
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
    h.stack().ActivateInput();
    h.Frame({});
    h.Drain();
    Call(40, {10});
    Call(40, {11});
    EXPECT_EQ(h.Drain(), (std::vector<std::string>{"10:18()", "10:19()", "11:18()"}));
    // A part hidden while it holds the focus loses it all the same.
    Call(57, {11, 0});
    Call(40, {12});
    EXPECT_EQ(h.Drain(), (std::vector<std::string>{"11:19()", "12:18()"}));
    Call(57, {11, 1});
    EXPECT_EQ(std::tuple(Call(41, {10}), Call(41, {11}), Call(41, {12})), std::tuple(0, 0, 1));
    // The wheel goes to the one part that holds the focus.
    partstest::InputFrame wheel;
    wheel.wheelSecond = 1;
    h.Frame(wheel);
    EXPECT_EQ(h.Drain(), (std::vector<std::string>{"12:4(0,1)"}));
}

// A list the script shows and focuses in one go (a combo box's list opened
// by its click), before its inner parts are laid out, takes the wheel.
TEST(PartsProperties, AListShownAndFocusedAtOnceTakesTheWheel)
{
    partstest::EngineHarness h;
    CGUIListBoxView* list = h.stack().FindComponent(20)->MakeListBoxView();
    for (int i = 0; i < 40; ++i)
        list->InsertItem(1 << 30, "item" + std::to_string(i));
    h.stack().ActivateInput();
    Call(57, {20, 0});
    h.Frame({});
    Call(57, {20, 1});
    Call(40, {20});
    EXPECT_EQ(Call(41, {20}), 1);
    h.Frame({}); // lays the list out
    partstest::InputFrame wheel;
    wheel.wheelSecond = 1;
    h.Frame(wheel);
    EXPECT_EQ(list->GetFirstVisible(), 3);
}

TEST(PartsProperties, TheOwnClipperIsAnsweredNotTheInheritedOne)
{
    partstest::EngineHarness h;
    Call(88, {20, 30});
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
    Call(15, {50, 0});
    Call(8, {16, 0, 1});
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
    EXPECT_EQ(Call(98, {6, reinterpret_cast<std::intptr_t>(&one), 0, 2000000000, 0, 10, c}), 1);
}

TEST(PartsMotion, ALockedWidgetRebuildsOnceWhenUnlocked)
{
    partstest::EngineHarness h;
    Call(110, {8, kTextBoxView});
    CGUIWidgetView* widget = h.stack().FindComponent(8)->GetWidgetView();
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->IsUpdateLocked());
    widget->dirty = false;
    for (int size : {10, 12, 14}) {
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
    FakeString out("old");
    Call(38, {0, reinterpret_cast<std::intptr_t>(&out)});
    EXPECT_EQ(out.text, "");
}

TEST(PartsEngineWide, InputActivationNests)
{
    partstest::EngineHarness h;
    Call(52, {1}); // a stacked layer
    auto active = [&] { return h.stack().GetRoot()->IsInputActive() && h.stack().Layers()[0]->IsInputActive(); };
    Call(9, {});
    Call(9, {});
    Call(10, {});
    EXPECT_TRUE(active());
    Call(10, {});
    EXPECT_FALSE(h.stack().GetRoot()->IsInputActive());
    Call(10, {});
    EXPECT_EQ(h.stack().GetActivationCount(), 0);
}

TEST(PartsEngineWide, LayersArePushedAbovePoppedWithTheirTagsAndTheLimitStillGivesAnId)
{
    partstest::EngineHarness h;
    const int first = int(Call(6, {0}));
    Call(39, {11, 7});
    const int second = int(Call(6, {first}));
    EXPECT_EQ(h.stack().GetCurrent()->GetId(), second);
    Call(39, {12, 8});
    FakeArray<int> tags;
    Call(7, {reinterpret_cast<std::intptr_t>(&tags), second});
    EXPECT_EQ(tags.values, std::vector<int>{8});
    EXPECT_EQ(h.stack().GetCurrent()->GetId(), first);
    EXPECT_EQ(Call(5, {11}), 1);
    EXPECT_EQ(Call(5, {12}), 0);
    while (int(h.stack().Layers().size()) < CGUIControllerStack::kLayerLimit)
        h.stack().PushLayer(h.stack().AllocateNumber(), -1);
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
    EXPECT_EQ(all.values, shown.values);
    Call(44, {15, FloatWord(9.0f), FloatWord(9.0f)});
    EXPECT_EQ(Call(362, {reinterpret_cast<std::intptr_t>(&all)}), 1);
    EXPECT_EQ(CallFloat(46, {15}), 3.0f);
}

// --- Function 0 ---

struct Ref {
    FakeArray<int> ints{std::vector<int>(16, 0)};
    FakeArray<float> floats{std::vector<float>(8)};
    FakeArray<FakeString> strings{{"", "", "", ""}};

    // Function 0 through the library's dispatch, as a script calls it.
    std::intptr_t Call(int sub, IVMArray* i, IVMArray* f, IVMArray* s)
    {
        std::intptr_t words[] = {sub, reinterpret_cast<std::intptr_t>(i), reinterpret_cast<std::intptr_t>(f),
                                 reinterpret_cast<std::intptr_t>(s)};
        std::intptr_t result = 0x5A5A;
        EXPECT_TRUE(CallPartsEngineFunction(0, words, &result));
        return result;
    }
    std::intptr_t Call(int sub, std::vector<int> in = {})
    {
        std::copy(in.begin(), in.end(), ints.values.begin());
        return Call(sub, &ints, &floats, &strings);
    }
    int& I(int k) { return ints.values[std::size_t(k)]; }
};

TEST(PartsRefTable, RowsAreInOrderAndNamed)
{
    int previous = -1;
    std::set<std::string> names;
    for (const PartsRefFunction& f : PartsRefFunctions()) {
        EXPECT_GT(f.number, previous);
        EXPECT_LE(f.number, 167);
        previous = f.number;
        EXPECT_EQ(std::strncmp(f.name, "Parts", 5), 0) << f.name;
        if (f.number != 147) { // the same reading as 140, under its name
            EXPECT_TRUE(names.insert(f.name).second) << f.name;
        }
        EXPECT_TRUE(f.ints >= 0 && f.floats >= 0 && f.strings >= 0 && f.ints + f.floats + f.strings > 0) << f.name;
    }
}

TEST(PartsRefDispatch, MissingArraysGiveMinusOneAndUnknownNumbersOne)
{
    partstest::EngineHarness h;
    Ref r;
    r.I(0) = 77;
    EXPECT_EQ(r.Call(5, &r.ints, nullptr, &r.strings), -1);
    EXPECT_EQ(r.Call(5, nullptr, &r.floats, &r.strings), -1);
    EXPECT_EQ(r.Call(5, &r.ints, &r.floats, nullptr), -1);
    EXPECT_EQ(r.I(0), 77);
    EXPECT_EQ(r.Call(200, &r.ints, &r.floats, &r.strings), 1);
    EXPECT_EQ(r.I(0), 77);
    EXPECT_TRUE(h.main.scriptErrors.empty());
}

// Each row, with each of its arrays one element short or of the wrong type,
// is refused with an error naming it, and nothing is read or written.
TEST(PartsRefDispatch, ShortOrMistypedArraysAreRefusedByNameAndLeftAlone)
{
    partstest::EngineHarness h;
    for (const PartsRefFunction& f : PartsRefFunctions()) {
        struct Variant {
            int ints, floats, strings;
            bool wrongType;
        };
        std::vector<Variant> variants;
        if (f.ints)
            variants.push_back({f.ints - 1, f.floats, f.strings, false});
        if (f.floats)
            variants.push_back({f.ints, f.floats - 1, f.strings, false});
        if (f.strings)
            variants.push_back({f.ints, f.floats, f.strings - 1, false});
        variants.push_back({f.ints, f.floats, f.strings, true});
        for (const Variant& v : variants) {
            h.main.scriptErrors.clear();
            FakeArray<int> ints(std::vector<int>(std::size_t(v.ints), 3));
            FakeArray<float> floats(std::vector<float>(std::size_t(v.floats)));
            FakeArray<FakeString> strings(std::vector<std::string>(std::size_t(v.strings), "s"));
            // The wrong type: a float array where integers are read, else an int array for floats or strings.
            FakeArray<int> intsForFloats(std::vector<int>(8, 3));
            IVMArray* i = &ints;
            IVMArray* fl = &floats;
            IVMArray* s = &strings;
            if (v.wrongType) {
                if (f.ints)
                    i = &floats, floats.values.assign(8, 0.0f);
                else if (f.floats)
                    fl = &intsForFloats;
                else
                    s = &intsForFloats;
            }
            Ref r;
            EXPECT_EQ(r.Call(f.number, i, fl, s), -1) << f.name;
            ASSERT_EQ(h.main.scriptErrors.size(), 1u) << f.name;
            EXPECT_NE(h.main.scriptErrors[0].find(f.name), std::string::npos);
            EXPECT_EQ(ints.values, std::vector<int>(std::size_t(v.ints), 3)) << f.name;
            EXPECT_EQ(intsForFloats.values, std::vector<int>(8, 3)) << f.name;
            for (const FakeString& t : strings.values)
                EXPECT_EQ(t.text, "s") << f.name;
        }
    }
}

// Every sub-function on arrays of the size its row gives: for a new part and
// for part 0, on each state slot, it serves the call and reports nothing but the
// invalid part number.
TEST(PartsRefDispatch, EverySubFunctionServesItsRowsArrays)
{
    // Sub-functions that write a file write it under the name "a", here.
    const testsupport::TempFolder folder;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    struct Back {
        std::filesystem::path path;
        ~Back() { std::filesystem::current_path(path); }
    } back{before};
    partstest::EngineHarness h;
    for (const PartsRefFunction& f : PartsRefFunctions()) {
        for (int part : {7, 0}) {
            for (int slot = 0; slot < 5; ++slot) {
                h.main.scriptErrors.clear();
                FakeArray<int> ints(std::vector<int>(std::size_t(f.ints), slot));
                if (f.ints)
                    ints.values[0] = part;
                FakeArray<float> floats(std::vector<float>(std::size_t(f.floats)));
                FakeArray<FakeString> strings(std::vector<std::string>(std::size_t(f.strings), "a"));
                Ref r;
                EXPECT_EQ(r.Call(f.number, &ints, &floats, &strings), 1) << f.name;
                for (const std::string& e : h.main.scriptErrors)
                    EXPECT_EQ(e, "無効なパーツ番号【 0 】です\n") << f.name;
            }
        }
    }
}

TEST(PartsRefLayers, CurrentRootIndexAndPosition)
{
    partstest::EngineHarness h;
    Ref r;
    r.Call(2);
    const int root = r.I(0);
    EXPECT_EQ(root, h.stack().GetRoot()->GetId());
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        h.stack().PushLayer(h.stack().AllocateNumber(), -1);
        ids.push_back(h.stack().GetCurrent()->GetId());
    }
    r.Call(5);
    EXPECT_EQ(r.I(0), 3);
    r.Call(0, {ids[1]});
    r.Call(1);
    EXPECT_EQ(r.I(0), ids[1]);
    r.Call(4, {-1});
    EXPECT_EQ(r.I(1), ids[1]);
    r.Call(4, {99});
    EXPECT_EQ(r.I(1), ids[2]);
    r.Call(3, {ids[2]});
    EXPECT_EQ(r.I(1), 2);
    r.Call(3, {12345});
    EXPECT_EQ(r.I(1), -1);
    r.Call(0, {root});
    EXPECT_EQ(h.stack().GetCurrent(), h.stack().GetRoot());
}

TEST(PartsRefParts, SaveFlagLocksLinksAndTree)
{
    partstest::EngineHarness h;
    Ref r;
    r.Call(8, {31, 9});
    EXPECT_EQ(r.I(1), 1); // a new part saves
    EXPECT_TRUE(h.stack().IsComponentExists(31));
    r.Call(7, {31, 2}); // only 1 sets
    r.Call(8, {31});
    EXPECT_EQ(r.I(1), 0);
    r.Call(50, {31, 40});
    r.Call(52, {31});
    EXPECT_EQ(r.I(1), 40);
    r.Call(60, {31, 32});
    r.Call(60, {31, 33});
    r.Call(61, {31, 34, 99}); // beyond the end: appended
    r.Call(61, {31, 35, 0});
    r.Call(63, {31});
    EXPECT_EQ(r.I(1), 4);
    EXPECT_EQ(h.stack().FindComponent(31)->Model().children, (std::vector<int>{35, 32, 33, 34}));
    r.Call(64, {31, 33});
    EXPECT_EQ(r.I(2), 2);
    r.Call(65, {31, 9});
    EXPECT_EQ(r.I(2), 0);
    r.Call(62, {31, 32});
    EXPECT_EQ(h.stack().FindComponent(32)->Model().parent, 0);
    r.Call(58, {31, 32});
    EXPECT_EQ(r.I(2), 0);
    // Getters of a number below 1 write their neutral value; corners stay untouched.
    r.floats.values.assign(8, 5.0f);
    r.Call(47, {0, 1});
    EXPECT_EQ(r.floats.values, std::vector<float>(8, 5.0f));
    r.Call(43, {0});
    EXPECT_EQ(r.floats.values[0], 0.0f);
}

TEST(PartsRefActivities, PartsByNameAndNumber)
{
    partstest::EngineHarness h;
    Ref r;
    r.strings.values[0].text = "menu";
    r.Call(10);
    EXPECT_EQ(r.I(0), 0);
    r.Call(11);
    EXPECT_EQ(r.I(0), 1);
    r.Call(11);
    EXPECT_EQ(r.I(0), 0); // exists already
    r.strings.values[1].text = "start";
    r.Call(12, {100});
    EXPECT_EQ(r.I(1), 1);
    r.strings.values[1].text = "again";
    r.Call(12, {100});
    EXPECT_EQ(r.I(1), 0); // the number is taken
    r.Call(20, {100});
    EXPECT_EQ(r.strings.values[1].text, "start");
    r.Call(16, {0, 0, 0});
    EXPECT_EQ(r.I(1), 100);
    EXPECT_EQ(r.I(2), 1);
    r.Call(16, {5, 7, 7});
    EXPECT_EQ(r.I(1), 7);
    EXPECT_EQ(r.I(2), 0);
    r.Call(14);
    r.Call(15);
    EXPECT_EQ(r.I(0), 0);
}

TEST(PartsNumeral, SettersReachTheSlotsNumeralAndSubFunctionsReadThemBack)
{
    partstest::EngineHarness h;
    FakeString strip("num");
    std::vector<std::intptr_t> args{50, reinterpret_cast<std::intptr_t>(&strip)};
    for (int w = 10; w < 22; ++w)
        args.push_back(w);
    args.push_back(2);
    EXPECT_EQ(Call(292, args), 1);
    EXPECT_EQ(Call(297, {50, -3, 2}), 1);
    EXPECT_EQ(Call(294, {50, 1234, 2}), 1);
    EXPECT_EQ(Call(294, {50, 1, 4}), 0); // no slot 4
    Ref r;
    r.Call(125, {50, 2});
    EXPECT_EQ(r.strings.values[0].text, "num");
    r.Call(126, {50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2});
    EXPECT_EQ(std::vector<int>(r.ints.values.begin() + 1, r.ints.values.begin() + 13),
              (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}));
    r.Call(134, {50, 2});
    EXPECT_EQ(r.I(2), 0);
    r.Call(131, {50, 2});
    EXPECT_EQ(r.I(2), 1234);
    // Style words in script order: font, size, r, g, b, width, edge r, g, b, edge width.
    EXPECT_EQ(Call(293, {50, 1, 20, 300, 2, 3, FloatWord(1.5f), 4, 5, 6, FloatWord(2.5f), 1, 2}), 1);
    r.Call(128, {50, 0, 0, 0, 0, 0, 0, 0, 0, 2});
    EXPECT_EQ(std::vector<int>(r.ints.values.begin() + 1, r.ints.values.begin() + 9),
              (std::vector<int>{1, 20, 255, 2, 3, 4, 5, 6}));
    EXPECT_EQ(r.floats.values[0], 1.5f);
    EXPECT_EQ(r.floats.values[1], 2.5f);
    r.Call(130, {50, 2});
    EXPECT_EQ(r.I(2), 1);
    // The numeral's settings travel with the part's save.
    FakeArray<int> saved;
    EXPECT_EQ(Call(363, {50, reinterpret_cast<std::intptr_t>(&saved)}), 1);
    Call(294, {50, 7, 2});
    EXPECT_EQ(Call(364, {50, reinterpret_cast<std::intptr_t>(&saved)}), 1);
    r.Call(131, {50, 2});
    EXPECT_EQ(r.I(2), 1234);
}

// Fewer than twelve widths (a numeral never given a strip, or one loaded
// short): those present, then 0, and nothing past the list is read.
TEST(PartsNumeral, GlyphWidthsOfAShortListAreFollowedByZeros)
{
    partstest::EngineHarness h;
    Ref r;
    r.ints.values.assign(16, 9);
    r.I(0) = 51;
    r.I(13) = 1;
    r.Call(126, &r.ints, &r.floats, &r.strings);
    EXPECT_EQ(std::vector<int>(r.ints.values.begin() + 1, r.ints.values.begin() + 13), std::vector<int>(12, 0));
    h.stack().FindComponent(51)->GetPartsView()->Parts().GetNumeralSprite(1)->glyphWidths = {4, 5, 6};
    r.Call(126, &r.ints, &r.floats, &r.strings);
    EXPECT_EQ(std::vector<int>(r.ints.values.begin() + 1, r.ints.values.begin() + 13),
              (std::vector<int>{4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.I(14), 9); // past the row's elements
    r.ints.values.assign(16, 9);
    r.I(0) = 51;
    r.I(13) = 4; // no slot 4: untouched
    r.Call(126, &r.ints, &r.floats, &r.strings);
    EXPECT_EQ(r.I(1), 9);
}

// --- Buttons, check boxes, scroll bars ---

// Each getter on a fresh part makes it the widget and answers the widget's default.
TEST(PartsWidgets, GettersMakeTheWidgetAndAnswerItsDefaults)
{
    partstest::EngineHarness h;
    struct Case {
        int function;
        int view;
        std::intptr_t expected;
    };
    const Case cases[] = {
        {114, kButtonView, 0},       {116, kButtonView, 1},      {118, kButtonView, 0},
        {120, kButtonView, 200},     {122, kButtonView, 200},    {127, kButtonView, 0},
        {135, kCheckBoxView, 0},     {137, kCheckBoxView, 0},    {141, kCheckBoxView, 200},
        {154, kVScrollbarView, 0},   {159, kVScrollbarView, 24}, {160, kVScrollbarView, 24},
        {166, kVScrollbarView, 100}, {167, kVScrollbarView, 1},  {168, kVScrollbarView, 0},
        {170, kVScrollbarView, 1},   {181, kHScrollbarView, 24}, {187, kHScrollbarView, 100},
        {191, kHScrollbarView, 1},
    };
    int part = 100;
    for (const Case& c : cases) {
        Call(44, {++part, FloatWord(0), FloatWord(0)}); // a plain part first
        EXPECT_EQ(Call(c.function, {part}), c.expected) << c.function;
        EXPECT_EQ(h.stack().FindComponent(part)->GetViewType(), c.view) << c.function;
    }
    Call(114, {200});
    const CGUIWidgetModel& button = h.stack().FindComponent(200)->GetWidgetView()->model;
    EXPECT_EQ(std::pair(button.width, button.height), std::pair(200, 30));
    Call(135, {201});
    const CGUIWidgetModel& box = h.stack().FindComponent(201)->GetWidgetView()->model;
    EXPECT_EQ(std::pair(box.width, box.height), std::pair(16, 16));
    EXPECT_EQ(box.style.textColor[0], 255); // check box text is white, button text black
    EXPECT_EQ(button.style.textColor[0], 0);
}

TEST(PartsWidgets, ValuesArriveInArgumentOrderAndEqualValuesTellNothing)
{
    partstest::EngineHarness h;
    Call(119, {3, 1, 300, -2}); // unclamped
    EXPECT_EQ((std::vector{Call(120, {3}), Call(121, {3}), Call(122, {3})}), (std::vector<std::intptr_t>{1, 300, -2}));
    Call(125, {3, 11});
    Call(126, {3, 12});
    EXPECT_EQ(Call(127, {3}), 11);
    EXPECT_EQ(Call(128, {3}), 12);
    Call(112, {3, 40, 50});
    CGUIWidgetView* w = h.stack().FindComponent(3)->GetWidgetView();
    EXPECT_EQ(std::pair(w->model.width, w->model.height), std::pair(40, 50));
    w->dirty = false;
    Call(112, {3, 40, 50});
    Call(119, {3, 1, 300, -2});
    Call(113, {3, 0});
    EXPECT_FALSE(w->dirty);
    Call(113, {3, 1});
    EXPECT_TRUE(w->dirty);
    EXPECT_EQ(Call(114, {3}), 1);
    // Sounds of a check box, and a scroll bar's place and step, are stored without a rebuild.
    Call(144, {4, 5});
    CGUIWidgetView* box = h.stack().FindComponent(4)->GetWidgetView();
    box->dirty = false;
    Call(145, {4, 6});
    Call(152, {5, 7});
    CGUIWidgetView* bar = h.stack().FindComponent(5)->GetWidgetView();
    bar->dirty = false;
    Call(153, {5, 8});
    Call(165, {5, 3});
    EXPECT_FALSE(box->dirty || bar->dirty);
    EXPECT_EQ((std::vector{Call(146, {4}), Call(147, {4}), Call(154, {5}), Call(155, {5}), Call(170, {5})}),
              (std::vector<std::intptr_t>{5, 6, 7, 8, 3}));
}

TEST(PartsWidgets, CGNamesDeriveTheKindsPartNames)
{
    partstest::EngineHarness h;
    FakeString base("box");
    const auto b = reinterpret_cast<std::intptr_t>(&base);
    Call(148, {6, b});
    Call(192, {7, b});
    Call(129, {8, b});
    auto names = [&](int part) { return h.stack().FindComponent(part)->GetWidgetView()->model.partNames; };
    const std::string s = platform::text::Sjis("box／");
    EXPECT_EQ(names(6).size(), 6u);
    EXPECT_EQ(names(6)[3], s + platform::text::Sjis("チェック／通常"));
    EXPECT_EQ(names(7),
              (std::vector<std::string>{s + platform::text::Sjis("左ボタン"), s + platform::text::Sjis("右ボタン"),
                                        s + platform::text::Sjis("バー"), s + platform::text::Sjis("背景")}));
    EXPECT_EQ(names(8).back(), s + platform::text::Sjis("無効"));
    FakeString out("old");
    Call(193, {7, reinterpret_cast<std::intptr_t>(&out)});
    EXPECT_EQ(out.text, "box");
    Call(151, {6, reinterpret_cast<std::intptr_t>(&out)});
    EXPECT_EQ(out.text, "");
}

TEST(PartsWidgets, ScrollBarPositionsAndRatiosStayInRange)
{
    partstest::EngineHarness h;
    Call(163, {9, 50});
    EXPECT_EQ(Call(168, {9}), 50);
    Call(161, {9, 10}); // total 10, visible 1: the position is held to 9
    EXPECT_EQ(Call(168, {9}), 9);
    EXPECT_EQ(CallFloat(169, {9}), 1.0f);
    Call(164, {9, FloatWord(1.5f)});
    EXPECT_EQ(Call(168, {9}), 9);
    EXPECT_EQ(CallFloat(169, {9}), 1.0f);
    Call(164, {9, FloatWord(0.5f)});
    EXPECT_EQ(Call(168, {9}), 4);
    Call(163, {9, -3});
    EXPECT_EQ(Call(168, {9}), 0);
    Call(183, {10, 200}); // visible beyond the total: no range, position 0, ratio 1
    Call(184, {10, 5});
    EXPECT_EQ(Call(189, {10}), 0);
    EXPECT_EQ(CallFloat(190, {10}), 1.0f);
    Call(185, {10, FloatWord(std::numeric_limits<float>::quiet_NaN())});
    EXPECT_EQ(CallFloat(190, {10}), 1.0f);
    EXPECT_EQ(Call(167, {10}), 1); // reading the vertical kind replaced the horizontal bar
}

TEST(PartsWidgets, CheckingSendsEventTwentyTwoOnlyOnAChange)
{
    partstest::EngineHarness h;
    Call(136, {12, 1});
    Call(136, {12, 1});
    Call(136, {12, 0});
    EXPECT_EQ(h.Drain(), (std::vector<std::string>{"12:22(1)", "12:22(0)"}));
    EXPECT_EQ(Call(137, {12}), 0);
}

TEST(PartsWidgets, TextStyleGettersWriteAllTenOrNone)
{
    partstest::EngineHarness h;
    Call(142, {13, 1, 20, 300, 2, 3, FloatWord(1.5f), 4, 5, 6, FloatWord(2.5f)});
    std::int32_t slots[10];
    std::fill(std::begin(slots), std::end(slots), 77);
    std::vector<std::intptr_t> refs{13};
    for (auto& slot : slots)
        refs.push_back(reinterpret_cast<std::intptr_t>(&slot));
    Call(143, refs);
    EXPECT_EQ((std::vector<std::int32_t>(slots, slots + 5)), (std::vector<std::int32_t>{1, 20, 255, 2, 3}));
    EXPECT_EQ(std::bit_cast<float>(slots[5]), 1.5f);
    EXPECT_EQ((std::vector<std::int32_t>(slots + 6, slots + 9)), (std::vector<std::int32_t>{4, 5, 6}));
    EXPECT_EQ(std::bit_cast<float>(slots[9]), 2.5f);
    std::fill(std::begin(slots), std::end(slots), 77);
    refs[7] = 0; // one ref missing
    Call(124, refs);
    EXPECT_EQ(std::count(std::begin(slots), std::end(slots), 77), 10);
}

// --- Text, list, combo, multi-line and layout boxes ---

TEST(PartsBoxes, GettersMakeTheBoxAndAnswerItsDefaults)
{
    partstest::EngineHarness h;
    const std::tuple<int, int, std::intptr_t> cases[] = {
        {200, kTextBoxView, 2000},     {202, kTextBoxView, 200}, {211, kListBoxView, 16},
        {213, kListBoxView, 8},        {214, kListBoxView, 2},   {218, kListBoxView, 0},
        {222, kListBoxView, 0},        {226, kListBoxView, -1},  {231, kListBoxView, -1},
        {234, kComboBoxView, 8},       {235, kComboBoxView, 2},  {248, kMultiTextBoxView, 2000},
        {252, kMultiTextBoxView, 200}, {256, kLayoutBoxView, 1}, {258, kLayoutBoxView, 0},
        {259, kLayoutBoxView, 200},    {261, kLayoutBoxView, 1},
    };
    int part = 300;
    for (const auto& [function, view, expected] : cases) {
        EXPECT_EQ(Call(function, {++part}), expected) << function;
        EXPECT_EQ(h.stack().FindComponent(part)->GetViewType(), view) << function;
    }
    Call(194, {400, 100, 40});
    EXPECT_EQ(h.stack().FindComponent(400)->GetWidgetView()->model.innerHeight, 34); // height less the margin
}

TEST(PartsBoxes, OpeningAndClosingATextBoxsIMELeavesTheCollectedText)
{
    partstest::EngineHarness h;
    testsupport::FakeTextInput input;
    input.typed = "typed";
    h.main.Provide(guids::InputStringService, static_cast<IInputString*>(&input));
    Call(207, {400});
    EXPECT_EQ(h.stack().FindComponent(400)->GetViewType(), kTextBoxView);
    Call(208, {400});
    EXPECT_FALSE(input.collecting);
    EXPECT_EQ(input.typed, "typed");
}

TEST(PartsBoxes, TextsAreCutToTheirLengthInCharacters)
{
    partstest::EngineHarness h;
    const std::string four = platform::text::Sjis("あいうえ");
    FakeString text(four);
    FakeString out;
    const auto t = reinterpret_cast<std::intptr_t>(&text);
    const auto o = reinterpret_cast<std::intptr_t>(&out);
    for (auto [set, setMax, get] : {std::tuple{197, 199, 198}, {245, 247, 246}}) {
        Call(set, {20, t});
        Call(setMax, {20, 3});
        Call(get, {20, o});
        EXPECT_EQ(out.text, four.substr(0, 6)) << set;
        Call(set, {20, t}); // a new text is cut as it is stored
        Call(get, {20, o});
        EXPECT_EQ(out.text, four.substr(0, 6)) << set;
        Call(setMax, {20, 0});
        Call(get, {20, o});
        EXPECT_EQ(out.text, "") << set;
        Call(setMax, {20, 2000});
    }
}

TEST(PartsBoxes, ListItemsSelectionAndScrollPosition)
{
    partstest::EngineHarness h;
    FakeString a("a"), b("b"), c("c"), out("old");
    auto word = [](FakeString& t) { return reinterpret_cast<std::intptr_t>(&t); };
    Call(219, {21, word(b)});
    Call(220, {21, -5, word(a)}); // the index is held to 0..count
    Call(220, {21, 99, word(c)});
    EXPECT_EQ(h.stack().FindComponent(21)->GetWidgetView()->model.items, (std::vector<std::string>{"a", "b", "c"}));
    Call(223, {21, 5, word(out)});
    EXPECT_EQ(out.text, "");
    Call(221, {21, 7, word(a)}); // out of range: nothing
    Call(230, {21, 10});
    EXPECT_EQ(Call(231, {21}), 2);
    EXPECT_EQ(h.Drain(), std::vector<std::string>{"21:24(10)"});
    Call(224, {21, 1});
    EXPECT_EQ(Call(222, {21}), 2);
    EXPECT_EQ(Call(231, {21}), 0); // the item before the removed one
    Call(227, {21, word(out)});
    EXPECT_EQ(out.text, ""); // no item under the cursor
    Call(210, {21, 0});
    EXPECT_EQ(Call(211, {21}), 1);
    Call(209, {21, -1, 500});
    EXPECT_EQ(h.stack().FindComponent(21)->GetWidgetView()->model.height, 150);
    Call(217, {21, 500}); // kept as given, though the bar holds its own position to its range
    EXPECT_EQ(Call(218, {21}), 500);
    Call(225, {21});
    EXPECT_EQ(Call(222, {21}), 0);
}

TEST(PartsBoxes, ComboNamesAndLayoutSettings)
{
    partstest::EngineHarness h;
    FakeString first("box"), second("label"), out;
    Call(236, {22, reinterpret_cast<std::intptr_t>(&first)});
    Call(238, {22, reinterpret_cast<std::intptr_t>(&second)});
    Call(237, {22, reinterpret_cast<std::intptr_t>(&out)});
    EXPECT_EQ(out.text, "box");
    Call(239, {22, reinterpret_cast<std::intptr_t>(&out)});
    EXPECT_EQ(out.text, "label");
    Call(233, {22, 3, 4});
    EXPECT_EQ(std::pair(Call(234, {22}), Call(235, {22})), std::pair(std::intptr_t(3), std::intptr_t(4)));
    Call(257, {23, 1, 50});
    EXPECT_EQ(Call(258, {23}), 1);
    EXPECT_EQ(Call(259, {23}), 50);
    Call(260, {23, 9});
    EXPECT_EQ(Call(261, {23}), 9);
    FakeString base("multi");
    Call(253, {24, reinterpret_cast<std::intptr_t>(&base)});
    EXPECT_EQ(h.stack().FindComponent(24)->GetWidgetView()->model.partNames.back(),
              std::string("multi") + platform::text::Sjis("／背景"));
}

// --- Sprite kinds of state slots ---

TEST(PartsSprites, CGsLoadOnceAndMissingOnesFail)
{
    partstest::EngineHarness h;
    h.AddCG("pic", 30, 20);
    FakeString pic("pic"), missing("nothing"), out;
    const auto p = reinterpret_cast<std::intptr_t>(&pic);
    EXPECT_EQ(Call(262, {30, p, 0, 1}), 1);
    CGUIPartsView* view = h.stack().FindComponent(30)->GetPartsView();
    const std::vector<int> sprites = view->Parts().GetSprite(1)->GetSpriteNumbers();
    EXPECT_EQ(Call(262, {30, p, 0, 1}), 1);
    EXPECT_EQ(view->Parts().GetSprite(1)->GetSpriteNumbers(), sprites); // not loaded again
    EXPECT_EQ(Call(262, {30, reinterpret_cast<std::intptr_t>(&missing), 0, 2}), 0);
    Call(263, {30, reinterpret_cast<std::intptr_t>(&out), 1});
    EXPECT_EQ(out.text, "pic");
    EXPECT_EQ(Call(264, {30, 1, -1, 3, 4, 1}), 1); // a negative value keeps that one
    Ref r;
    r.ints.values.assign(16, 9);
    r.Call(106, {30, 0, 0, 0, 0, 1});
    EXPECT_EQ(std::vector<int>(r.ints.values.begin() + 1, r.ints.values.begin() + 5), (std::vector<int>{1, 0, 3, 4}));
    EXPECT_EQ(Call(285, {30, p, 2}), 1);
    // A loop's frames must all exist; a format without a number names one
    // frame for every count, each an engine sprite, so a huge count fails.
    h.AddCG("f0", 8, 8);
    FakeString frames("f%d");
    EXPECT_EQ(Call(265, {30, reinterpret_cast<std::intptr_t>(&frames), 0, 1, 100, 0}), 1);
    EXPECT_EQ(Call(265, {30, reinterpret_cast<std::intptr_t>(&frames), 0, 2, 100, 0}), 0);
    EXPECT_EQ(Call(265, {30, p, 0, 3, 100, 0}), 1);
    EXPECT_EQ(Call(265, {30, p, 0, 2000000000, 100, 0}), 0);
    EXPECT_EQ(Call(287, {30, reinterpret_cast<std::intptr_t>(&missing), 3}), 0);
}

TEST(PartsSprites, TextSlotsTakeTextStylesAndHighlights)
{
    partstest::EngineHarness h;
    h.MakeCGPart(31, 0, 0, 10, 10);
    FakeString line("one\ntwo"), more("!"), out;
    EXPECT_EQ(Call(267, {31, reinterpret_cast<std::intptr_t>(&line), 1}), 1);
    EXPECT_EQ(h.stack().FindComponent(31)->GetPartsView()->Parts().GetSprite(1)->GetType(), kTextSprite);
    Call(268, {31, reinterpret_cast<std::intptr_t>(&more), 1});
    Call(269, {31, 1});
    Ref r;
    r.Call(112, {31, 1});
    EXPECT_EQ(r.strings.values[0].text, "two!");
    EXPECT_EQ(Call(279, {31, 300, -1, 128, 1}), 1);
    EXPECT_EQ(Call(277, {31, 1, 1}), 1);
    Call(283, {31, 4, 1});
    r.Call(114, {31, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(std::vector<int>(r.ints.values.begin() + 1, r.ints.values.begin() + 6),
              (std::vector<int>{1, 16, 255, 0, 128}));
    r.Call(115, {31, 1});
    EXPECT_EQ(r.I(2), 4);
    Call(271, {31, 0, 2, 1, 2, 3, 1});
    Call(272, {31, 3, 1, 4, 5, 6, 1});
    CTextSprite* text = h.stack().FindComponent(31)->GetPartsView()->Parts().GetTextSprite(1);
    EXPECT_EQ(text->GetHighlights().size(), 2u);
    Call(273, {31, 1});
    EXPECT_TRUE(text->GetHighlights().empty());
    Call(274, {31, 1, 1});
    EXPECT_EQ(Call(275, {31, 1}), 1);
}

TEST(PartsSprites, ConstructionStepsQueueUntilTheBuild)
{
    partstest::EngineHarness h;
    EXPECT_EQ(Call(319, {32, 64, 32, 1}), 1);
    EXPECT_EQ(Call(322, {32, 1, 2, 3, 4, 5, 6, 7, 1}), 1);
    CConstructionSprite* s = h.stack().FindComponent(32)->GetPartsView()->Parts().GetConstructionSprite(1);
    EXPECT_FALSE(s->IsCreated());
    Ref r;
    r.Call(161, {32, 1});
    EXPECT_EQ(r.I(2), 2);
    FakeArray<int> ints(std::vector<int>(40, 0));
    ints.values[0] = 32, ints.values[1] = 1, ints.values[2] = 1;
    r.Call(163, &ints, &r.floats, &r.strings);
    // Kind, scaling mode, source rectangle, x, y, x2, y2, width, height, colour.
    EXPECT_EQ(std::vector<int>(ints.values.begin() + 3, ints.values.begin() + 18),
              (std::vector<int>{3, 1, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4, 5, 6, 7}));
    ints.values[1] = 2; // one past the last: a default step
    r.Call(163, &ints, &r.floats, &r.strings);
    EXPECT_EQ(ints.values[3], -1);
    EXPECT_EQ(Call(320, {32, 8, 8, 1}), 1); // a create step starts a new list
    EXPECT_EQ(s->processes.size(), 1u);
    FakeString missing("nothing");
    EXPECT_EQ(Call(321, {32, reinterpret_cast<std::intptr_t>(&missing), 1}), 0);
    EXPECT_TRUE(s->processes.empty()); // the refused create step still started a new list
    EXPECT_EQ(Call(334, {32, 1}), 1); // nothing to build
    EXPECT_FALSE(s->IsCreated());
    Call(337, {32, 1, 2, 3, 4, 1});
    EXPECT_EQ(Call(337, {32, 9, 9, -1, 9, 1}), 1); // one negative value keeps all four
    EXPECT_EQ(s->clip, (std::array<int, 4>{1, 2, 3, 4}));
    // A step added through the arrays comes back through them, colours held to 0..255.
    FakeArray<int> add(std::vector<int>(40, 0));
    add.values[0] = 32, add.values[1] = 1, add.values[2] = 3, add.values[3] = 11, add.values[25] = 400;
    add.values[31] = 7;
    r.strings.values[0].text = "cg";
    r.Call(162, &add, &r.floats, &r.strings);
    ints.values[1] = 0;
    r.strings.values[0].text = "";
    r.Call(163, &ints, &r.floats, &r.strings);
    EXPECT_EQ(ints.values[3], 3);
    EXPECT_EQ(ints.values[4], 11);
    EXPECT_EQ(ints.values[26], 255);
    EXPECT_EQ(ints.values[32], 1);
    EXPECT_EQ(r.strings.values[0].text, "cg");
}

// A slot outside 0-3: nothing done, false or 0, no sprite made.
TEST(PartsSprites, SlotFourDoesNothing)
{
    partstest::EngineHarness h;
    FakeString name("x");
    const auto n = reinterpret_cast<std::intptr_t>(&name);
    const std::vector<std::pair<int, std::vector<std::intptr_t>>> calls = {
        {262, {33, n, 0, 4}}, {264, {33, 1, 1, 1, 1, 4}},
        {267, {33, n, 4}},    {276, {33, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 4}},
        {286, {33, 0, 0, 4}}, {299, {33, 5, 5, 4}},
        {303, {33, n, 4}},    {305, {33, 4}},
        {313, {33, 4}},       {319, {33, 5, 5, 4}},
        {334, {33, 4}},       {338, {33, 4}},
        {339, {33, 4}},       {340, {33, 4}},
    };
    for (const auto& [function, args] : calls)
        EXPECT_EQ(Call(function, args), 0) << function;
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(h.stack().FindComponent(33)->GetPartsView()->Parts().GetSprite(slot)->GetType(), kCGSprite);
}

TEST(PartsSprites, GaugesDetectionFlatAnd3DLayers)
{
    partstest::EngineHarness h;
    Ref r;
    h.MakeCGPart(34, 0, 0, 10, 10);
    r.Call(118, {34, 1}); // a CG slot read as a gauge becomes a new gauge
    EXPECT_EQ(r.floats.values[0], 100.0f);
    EXPECT_EQ(h.stack().FindComponent(34)->GetPartsView()->Parts().GetSprite(1)->GetType(), kHGaugeSprite);
    Call(286, {34, FloatWord(30.0f), FloatWord(60.0f), 1});
    r.Call(119, {34, 1});
    EXPECT_EQ(r.floats.values[0], 60.0f);
    r.floats.values[0] = 5.0f;
    r.Call(118, {34, 4});
    EXPECT_EQ(r.floats.values[0], 0.0f);
    EXPECT_EQ(Call(299, {35, 40, 30, 1}), 1);
    r.Call(142, {35, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(std::vector<int>(r.ints.values.begin() + 1, r.ints.values.begin() + 9),
              (std::vector<int>{0, 0, 40, 0, 0, 30, 40, 30}));
    EXPECT_TRUE(h.stack().FindComponent(35)->GetPartsView()->Parts().GetRectangleDetectionSprite(1)->isRectangle);
    r.Call(141, {35, 1, 1, 9, 1, 1, 9, 9, 9, 1});
    EXPECT_FALSE(h.stack().FindComponent(35)->GetPartsView()->Parts().GetRectangleDetectionSprite(1)->isRectangle);
    FakeString flat("anim");
    EXPECT_EQ(Call(314, {reinterpret_cast<std::intptr_t>(&flat)}), 0);
    EXPECT_EQ(Call(303, {36, reinterpret_cast<std::intptr_t>(&flat), 1}), 0); // no such animation
    EXPECT_EQ(Call(310, {36, 1}), 0);                                         // no view to play
    EXPECT_EQ(Call(313, {36, 1}), -1); // a view without data
    r.Call(159, {0, 1});
    EXPECT_EQ(r.floats.values[0], 1.0f);
    r.Call(158, {36, 1});
    EXPECT_EQ(Call(338, {37, 1}), 0); // no 3D engine to give a plug-in
    EXPECT_EQ(Call(339, {37, 1}), -1);
}

// The current frame a script reads is the one the playing animation stands
// on; the part changes in nothing else, so only time moves it.
TEST(PartsSprites, FlatCurrentFrameFollowsPlayback)
{
    partstest::EngineHarness h;
    std::vector<unsigned char> file;
    std::string error;
    ASSERT_TRUE(flatc::CompileFlat("header short fps 30\ntimeline\n layer \"p\" \"pic\" kind 3\n  key repeat 20\n"
                                   "end\nlibrary\n picture \"pic\" png 8 8\nend",
                                   file, error))
        << error;
    const std::string archive = qvktest::Archive({{"anim", std::string(file.begin(), file.end())}});
    h.sprites.WriteFile("codeFlat.qvk", std::vector<unsigned char>(archive.begin(), archive.end()));
    h.engine().Flat().Init();
    FakeString flat("anim");
    EXPECT_EQ(Call(305, {36, 1}), 0); // no view yet
    ASSERT_EQ(Call(309, {36, reinterpret_cast<std::intptr_t>(&flat), 1}), 1);
    h.Frame({});
    const std::intptr_t first = Call(305, {36, 1});
    h.Frame({}, 100); // three frames of 33 ms
    EXPECT_EQ(Call(305, {36, 1}), first + 3);
    EXPECT_EQ(Call(311, {36, 1}), 1);
    h.Frame({}, 100);
    EXPECT_EQ(Call(305, {36, 1}), first + 3); // stopped: it stays
}

// Seeking by frame and the end-frame questions, with and without data and view.
TEST(PartsSprites, FlatFramesAndTheEnd)
{
    partstest::EngineHarness h;
    std::vector<unsigned char> file;
    std::string error;
    ASSERT_TRUE(flatc::CompileFlat("header short fps 30\ntimeline\n layer \"p\" \"pic\" kind 3\n  key repeat 20\n"
                                   "end\nlibrary\n picture \"pic\" png 8 8\nend",
                                   file, error))
        << error;
    const std::string archive = qvktest::Archive({{"anim", std::string(file.begin(), file.end())}});
    h.sprites.WriteFile("codeFlat.qvk", std::vector<unsigned char>(archive.begin(), archive.end()));
    h.engine().Flat().Init();
    FakeString flat("anim"), none("");
    const std::intptr_t name = reinterpret_cast<std::intptr_t>(&flat);

    // A flat slot without data: at its end, end frame -1, nothing to seek in.
    EXPECT_EQ(Call(304, {40, 1}), 1);
    EXPECT_EQ(Call(313, {40, 1}), -1);
    EXPECT_EQ(Call(312, {40, 5, 1}), 0);

    ASSERT_EQ(Call(309, {40, name, 1}), 1);
    h.Frame({}, 0);
    EXPECT_EQ(Call(313, {40, 1}), 19);
    EXPECT_EQ(Call(304, {40, 1}), 0);
    // The frame asked for, the frame a script reads before and after the
    // next update (a later frame counts as soon as it is asked for), and
    // whether the animation then stands on its end.
    struct Case {
        const char* what;
        int frame;
        bool stop;
        int before, after;
        bool atEnd;
    };
    const Case cases[] = {
        {"forward runs at the next update", 12, false, 12, 12, false},
        {"to the end", 19, false, 19, 19, true},
        {"back seeks at once", 3, false, 3, 3, false},
        {"forward while stopped", 8, true, 8, 8, false},
        {"below 0 seeks to 0", -5, false, 0, 0, false},
        {"past the end stops there", 1000, false, 1000, 19, true},
    };
    for (const Case& c : cases) {
        if (c.stop) {
            EXPECT_EQ(Call(311, {40, 1}), 1);
        }
        EXPECT_EQ(Call(312, {40, c.frame, 1}), 1) << c.what;
        EXPECT_EQ(Call(305, {40, 1}), c.before) << c.what;
        h.Frame({}, 0);
        EXPECT_EQ(Call(305, {40, 1}), c.after) << c.what;
        EXPECT_EQ(Call(304, {40, 1}), c.atEnd ? 1 : 0) << c.what;
    }

    // No view after an empty name; a state outside 0-3 answers nothing.
    EXPECT_EQ(Call(313, {40, 5}), 0);
    EXPECT_EQ(Call(304, {40, 5}), 0);
    ASSERT_EQ(Call(303, {40, reinterpret_cast<std::intptr_t>(&none), 1}), 1);
    EXPECT_EQ(Call(304, {40, 1}), 0);
    EXPECT_EQ(Call(312, {40, 5, 1}), 0);
    EXPECT_EQ(Call(313, {40, 1}), 0);
}

TEST(PartsSprites, NumeralModesAndLeadingZeros)
{
    partstest::EngineHarness h;
    Ref r;
    r.Call(139, {38, 1});
    EXPECT_EQ(r.I(2), 1);
    r.Call(130, {38, 1});
    EXPECT_EQ(r.I(2), 0);
    r.Call(136, {38, 3, 1}); // not a mode: unchanged
    r.Call(137, {38, 1});
    EXPECT_EQ(r.I(2), 0);
    r.Call(136, {38, 2, 1});
    r.Call(137, {38, 1});
    EXPECT_EQ(r.I(2), 2);
    r.Call(138, {38, 0, 1});
    r.Call(139, {38, 1});
    EXPECT_EQ(r.I(2), 0);
}

TEST(PartsRefActivities, IntentsFunctionMapsNamesAndNumbers)
{
    partstest::EngineHarness h;
    Ref r;
    r.strings.values[0].text = "menu";
    r.Call(11);
    r.strings.values[1].text = "go";
    r.strings.values[2].text = "first";
    r.Call(24, {7});
    r.strings.values[2].text = "second";
    r.Call(25);
    r.Call(27);
    EXPECT_EQ(r.I(0), 2);
    r.Call(28, {-1});
    EXPECT_EQ(r.strings.values[2].text, "");
    r.Call(28, {1});
    EXPECT_EQ(r.strings.values[2].text, "second");
    r.Call(29);
    EXPECT_EQ(r.I(0), 7);
    // Function maps by (part name, key); reading one that is missing makes it empty.
    r.strings.values[2].text = "onClick";
    r.strings.values[3].text = "start";
    r.Call(30, {3});
    r.Call(32, {3});
    EXPECT_EQ(r.I(1), 1);
    r.Call(32, {4});
    EXPECT_EQ(r.I(1), 0);
    r.Call(33, {3, 0});
    EXPECT_EQ(std::pair(r.strings.values[2].text, r.strings.values[3].text),
              std::pair(std::string("onClick"), std::string("start")));
    r.Call(33, {3, 1});
    EXPECT_EQ(std::pair(r.strings.values[2].text, r.strings.values[3].text), std::pair(std::string(), std::string()));
    for (int n : {5, 2, 9})
        r.Call(38, {n});
    r.Call(42, {1});
    EXPECT_EQ(r.I(1), 5);
    r.Call(42, {3});
    EXPECT_EQ(r.I(1), 0);
    r.Call(39, {5});
    r.Call(41);
    EXPECT_EQ(r.I(0), 2);
    r.strings.values[1].text = "b";
    r.Call(34);
    r.Call(37);
    EXPECT_EQ(r.I(0), 1);
    r.Call(36);
    r.Call(37);
    EXPECT_EQ(r.I(0), 0);
    // The sets travel with the activity's exported image.
    FakeArray<int> image;
    FakeString menu("menu"), copy("copy");
    EXPECT_EQ(Call(25, {reinterpret_cast<std::intptr_t>(&menu), reinterpret_cast<std::intptr_t>(&image)}), 1);
    EXPECT_EQ(Call(26, {reinterpret_cast<std::intptr_t>(&copy), reinterpret_cast<std::intptr_t>(&image)}), 1);
    EXPECT_EQ(h.engine().FindActivity("copy")->intSet, (std::set<int>{2, 9}));
    // Without the activity nothing is made and outputs are neutral.
    r.strings.values[0].text = "none";
    r.Call(32, {3});
    EXPECT_EQ(r.I(1), 0);
    r.Call(21);
    EXPECT_EQ(r.I(0), 0);
}

TEST(PartsRefWidgets, SettingsAndRadioMembers)
{
    partstest::EngineHarness h;
    Ref r;
    r.Call(67, {40});
    EXPECT_EQ(r.I(1), 5);
    r.Call(75, {41});
    EXPECT_EQ(r.I(1), 4);
    r.Call(66, {40, 7});
    r.Call(67, {40});
    EXPECT_EQ(r.I(1), 7);
    r.Call(82, {42, 2}); // only 1 sets a flag
    r.Call(83, {42});
    EXPECT_EQ(r.I(1), 0);
    r.Call(92, {43, 11});
    r.Call(93, {43});
    EXPECT_EQ(r.I(1), 11);
    r.Call(94, {44, 1, 2, 3, 4});
    r.Call(97, {44});
    EXPECT_EQ(r.I(1), 3);
    // The check box's size is its normal CG's when that CG exists.
    h.AddCG(std::string("cb") + platform::text::Sjis("／通常"), 30, 12);
    FakeString cb("cb");
    Call(148, {45, reinterpret_cast<std::intptr_t>(&cb)});
    r.Call(72, {45});
    EXPECT_EQ(r.I(1), 30);
    r.Call(73, {41});
    EXPECT_EQ(r.I(1), 16);
    // Members must exist and be check boxes; a checked newcomer is unchecked when one is checked.
    Call(136, {46, 1});
    Call(136, {47, 1});
    r.Call(101, {50, 46});
    r.Call(101, {50, 47});
    r.Call(101, {50, 48}); // no such part
    r.Call(101, {50, 50}); // the box itself
    r.Call(103, {50});
    EXPECT_EQ(r.I(1), 2);
    EXPECT_EQ(Call(137, {47}), 0);
    r.Call(104, {50, 1});
    EXPECT_EQ(r.I(2), 47);
    r.Call(102, {50, 99});
    r.Call(102, {50, 50}); // the box itself stays a box
    EXPECT_EQ(h.stack().FindComponent(50)->GetViewType(), kRadioButtonBoxView);
    r.Call(103, {50});
    EXPECT_EQ(r.I(1), 2);
    r.Call(102, {50, 46});
    r.Call(99, {50, 46});
    EXPECT_EQ(r.I(2), 0);
    r.Call(100, {50});
    r.Call(103, {50});
    EXPECT_EQ(r.I(1), 0);
}

// --- From a script ---

class PartsScript : public ::testing::Test {
protected:
    void SetUp() override { kelp3vm::SetScriptLibraryResolver(&kelp0::CComponentManager::FindScriptLibrary); }
    void TearDown() override { kelp3vm::SetScriptLibraryResolver(nullptr); }
};

TEST_F(PartsScript, AScriptMakesAPartMovesItPushesALayerAndReadsTheQueue)
{
    partstest::EngineHarness h;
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
    EXPECT_EQ(outcome.stack,
              (std::vector<std::int32_t>{std::bit_cast<std::int32_t>(12.5f), std::bit_cast<std::int32_t>(7.0f), 1, 0,
                                         -1, -1}))
        << outcome.errors;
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
    EXPECT_EQ(outcome.stack, (std::vector<std::int32_t>{9, 2, 1, 1, 0})) << outcome.errors;
    EXPECT_EQ(h.stack().FindComponent(8)->GetWidgetView()->model.items, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(h.stack().FindComponent(9)->GetPartsView()->Parts().GetSprite(1)->GetType(), kNumeralSprite);
}

} // namespace
} // namespace partsengine
