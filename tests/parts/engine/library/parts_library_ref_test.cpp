// The PartsEngine library's function 0: its table, its dispatch over the
// script's arrays and the rows of each sub-function.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "parts/core/gui_parts_view.h"
#include "parts/engine/library/parts_library.h"
#include "platform/text/sjis.h"
#include "tests/parts/engine/library/parts_library_calls.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/parts_harness.h"
#include "tests/support/test_support.h"

namespace partsengine {
namespace {

using namespace librarycalls;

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

} // namespace
} // namespace partsengine
