// Activities as images: the part records and their links by name, the
// tables, the reader's failures and what it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "parts/activity/activity_data.h"
#include "parts/activity/activity_data_list.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_view.h"
#include "parts/engine/gui_engine.h"
#include "parts/widgets/gui_radio_button_box_view.h"
#include "tools/pact/pact_writer.h"

namespace partsengine {
namespace {

using Bytes = std::vector<unsigned char>;

// A parts engine on its own, as the tools run it.
struct Engine {
    Engine() { e.Stack().EnsureRoot(); }
    CGUIControllerStack& stack() { return e.Stack(); }
    CGUIComponent* part(int number)
    {
        return stack().IsComponentExists(number) ? stack().FindComponent(number) : nullptr;
    }
    std::vector<std::int32_t> numbers()
    {
        std::vector<std::int32_t> all;
        e.CollectAllComponentNumbers(all);
        std::sort(all.begin(), all.end());
        return all;
    }
    CGUIEngine e;
};

Bytes Save(const CActivityData& a, CGUIControllerStack& stack)
{
    fileimage::CFileImageMaker image;
    EXPECT_TRUE(a.Save(image, &stack));
    return image.GetBuffer();
}

bool Load(CActivityData& a, const Bytes& image, CGUIControllerStack& stack, std::size_t* stoppedAt = nullptr)
{
    fileimage::CFileImageAnalyser reader(image.data(), image.size());
    const bool ok = a.Load(reader, &stack);
    if (stoppedAt)
        *stoppedAt = reader.GetPosition();
    return ok;
}

// A plain part's own save image, as the engine writes it.
Bytes PartRecord(Engine& engine, int number)
{
    fileimage::CFileImageMaker image;
    EXPECT_TRUE(engine.stack().FindComponent(number)->Save(image));
    return image.GetBuffer();
}

TEST(ActivityData, NamesNumbersAndFunctionTables)
{
    CActivityData a;
    EXPECT_TRUE(a.AddPart(5, "zeta"));
    EXPECT_FALSE(a.AddPart(5, "alpha")); // the number is taken
    EXPECT_FALSE(a.AddPart(6, "zeta"));  // the name is taken
    EXPECT_TRUE(a.AddPart(6, "mid"));
    EXPECT_EQ(a.GetPartName(6), "mid");
    EXPECT_EQ(a.GetPartName(7), "");
    std::string name;
    int number = 0;
    EXPECT_TRUE(a.GetPartAt(1, name, number));
    EXPECT_EQ(name + std::to_string(number), "zeta5");
    for (int index : {-1, 2})
        EXPECT_FALSE(a.GetPartAt(index, name, number)) << index;

    CActivityFuncMap map;
    map.entries = {{"b", "2"}, {"a", "1"}};
    EXPECT_EQ(map.Get("a"), "1");
    EXPECT_EQ(map.Get("x"), "");
    std::string key = "keep", value = "keep";
    EXPECT_TRUE(map.GetAt(1, key, value));
    EXPECT_EQ(key + value, "b2");
    EXPECT_FALSE(map.GetAt(2, key, value));
}

TEST(ActivityData, AnEmptyActivityIsTwentyFourBytes)
{
    Engine engine;
    const Bytes image = Save(CActivityData(), engine.stack());
    EXPECT_EQ(image, pactfile::WriteImage({}));
    ASSERT_EQ(image.size(), 24u);
    EXPECT_EQ(image[0], 1);
    EXPECT_TRUE(std::all_of(image.begin() + 1, image.end(), [](unsigned char b) { return b == 0; }));
    CActivityData nothing;
    fileimage::CFileImageMaker out;
    EXPECT_FALSE(nothing.Save(out, nullptr)); // no engine
}

// An activity of five parts: "a" with the children "c" then "b" (not name
// order), "b" clipped by "a" and by a part outside on its scroll link, a
// radio box "r" over "y" then "x".
struct Dialog {
    explicit Dialog(Engine& engine)
    {
        CGUIControllerStack& s = engine.stack();
        for (auto [number, name] : {std::pair{10, "a"}, {11, "b"}, {12, "c"}, {13, "r"}, {14, "x"}, {15, "y"}}) {
            s.FindComponent(number)->Model().tag = number * 10;
            EXPECT_TRUE(activity.AddPart(number, name));
        }
        s.FindComponent(12)->SetParent(10);
        s.FindComponent(11)->SetParent(10);
        s.FindComponent(11)->SetAlphaClipperNumber(10);
        s.FindComponent(99);
        s.FindComponent(11)->SetHScrollLink(99);
        s.FindComponent(14)->MakeCheckBoxView();
        s.FindComponent(15)->MakeCheckBoxView();
        CGUIRadioButtonBoxView* box = s.FindComponent(13)->MakeRadioButtonBoxView();
        box->AddMember(15);
        box->AddMember(14);
        activity.nameSet = {"one", "two"};
        activity.intents["go"].strings = {"s1", "s2"};
        activity.intents["go"].value = 7;
        activity.funcMaps["b"][3].entries = {{"onClick", "start"}, {"empty", ""}};
        activity.intSet = {4, -1};
    }
    CActivityData activity;
};

TEST(ActivityData, RoundTripRebuildsPartsAndLinksUnderNewNumbers)
{
    Engine from;
    Dialog dialog(from);
    const Bytes image = Save(dialog.activity, from.stack());

    Engine to;
    CActivityData copy;
    copy.intSet = {100}; // added to, not replaced
    ASSERT_TRUE(Load(copy, image, to.stack()));
    auto n = [&](const char* name) { return copy.partNumbers.at(name); };
    for (const auto& [name, number] : copy.partNumbers)
        EXPECT_GE(number, CGUIControllerStack::kFirstAutomaticNumber) << name;
    EXPECT_EQ(to.part(n("b"))->Model().tag, 110);
    EXPECT_EQ(to.part(n("a"))->Model().children, (std::vector<std::int32_t>{n("c"), n("b")}));
    EXPECT_EQ(to.part(n("b"))->GetParent(), to.part(n("a")));
    EXPECT_EQ(to.part(n("b"))->Model().alphaClipper, n("a"));
    // The link that left the activity was not written: the part's own record holds it.
    EXPECT_EQ(to.part(n("b"))->Model().hScrollLink, 99);
    EXPECT_EQ(to.part(n("r"))->GetWidgetView()->model.members, (std::vector<int>{n("y"), n("x")}));
    std::vector<std::string> names;
    EXPECT_TRUE(copy.GetRadioMemberNames(n("r"), &to.stack(), names));
    EXPECT_EQ(names, (std::vector<std::string>{"y", "x"}));
    EXPECT_TRUE(copy.GetChildNames(n("a"), &to.stack(), names));
    EXPECT_EQ(names, (std::vector<std::string>{"c", "b"}));
    EXPECT_FALSE(copy.GetRadioMemberNames(n("a"), &to.stack(), names)); // not a radio box

    EXPECT_EQ(copy.nameSet, dialog.activity.nameSet);
    EXPECT_EQ(copy.GetIntent("go"), (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ(copy.intents.at("go").value, 7);
    // A function-map pair without a value is written but not read back.
    EXPECT_EQ(copy.funcMaps.at("b").at(3).entries, (std::map<std::string, std::string>{{"onClick", "start"}}));
    EXPECT_EQ(copy.intSet, (std::set<std::int32_t>{-1, 4, 100}));
}

// Records out of name order (the engine writes them in order) read the same.
TEST(ActivityData, AChildLinkWrittenByTheToolIsRestored)
{
    Engine from;
    pactfile::ActivityImage a;
    a.parts = {pactfile::Part("b", PartRecord(from, 2)), pactfile::Part("a", PartRecord(from, 1), {"b"})};
    Engine to;
    CActivityData copy;
    ASSERT_TRUE(Load(copy, pactfile::WriteImage(a), to.stack()));
    EXPECT_EQ(to.part(copy.partNumbers.at("b"))->GetParent(), to.part(copy.partNumbers.at("a")));
    EXPECT_LT(copy.partNumbers.at("b"), copy.partNumbers.at("a")); // numbered in the order read
}

TEST(ActivityData, HighCountsReadAsEmptyAndTheReadGoesOn)
{
    Engine from;
    pactfile::ActivityImage a;
    a.parts = {pactfile::Part("a", PartRecord(from, 1))};
    a.ints = {5};
    Bytes image = pactfile::WriteImage(a);
    const std::uint32_t high = 0x80000000u;
    std::memcpy(&image[8 + 2], &high, 4); // the children count of "a"
    Engine to;
    CActivityData copy;
    ASSERT_TRUE(Load(copy, image, to.stack()));
    EXPECT_EQ(copy.intSet, (std::set<std::int32_t>{5}));
}

TEST(ActivityData, AnActivityWithPartsReadsNothing)
{
    Engine engine;
    CActivityData a;
    a.AddPart(1, "a");
    std::size_t stopped = 99;
    EXPECT_FALSE(Load(a, pactfile::WriteImage({}), engine.stack(), &stopped));
    EXPECT_EQ(stopped, 0u);
    fileimage::CFileImageAnalyser empty(nullptr, 0);
    EXPECT_FALSE(CActivityData().Load(empty, nullptr)); // no engine
}

// A read that fails after making parts and linking them removes those parts
// and frees their numbers, and keeps nothing of the activity.
TEST(ActivityData, AFailedReadLeavesNoPartsOrNumbersBehind)
{
    Engine from;
    Dialog dialog(from);
    const Bytes good = Save(dialog.activity, from.stack());
    pactfile::ActivityImage repeated;
    repeated.parts = {pactfile::Part("a", PartRecord(from, 1), {"b"}), pactfile::Part("a", PartRecord(from, 2))};
    pactfile::ActivityImage badChild; // "b" is in no record: nothing to link, the read is fine up to the tables
    badChild.parts = {pactfile::Part("a", PartRecord(from, 1), {"b"}, {"", "", "a"})};
    Bytes cutRecord = pactfile::WriteImage(badChild);
    cutRecord.resize(cutRecord.size() - 30);
    const struct {
        const char* what;
        Bytes image;
    } cases[] = {
        {"cut in the tables, after the links", Bytes(good.begin(), good.end() - 3)},
        {"cut inside a part record", cutRecord},
        {"a repeated name", pactfile::WriteImage(repeated)},
        {"a part count beyond the records", Bytes(good.begin(), good.begin() + 8)},
    };
    for (const auto& c : cases) {
        Engine to;
        to.stack().FindComponent(5)->MakeCheckBoxView();
        const auto before = to.numbers();
        const int next = to.stack().AllocateNumber();
        to.stack().FreeNumber(next);
        CActivityData copy;
        copy.nameSet = {"kept"};
        EXPECT_FALSE(Load(copy, c.image, to.stack())) << c.what;
        EXPECT_EQ(to.numbers(), before) << c.what;
        EXPECT_EQ(to.stack().AllocateNumber(), next) << c.what;
        EXPECT_TRUE(copy.partNumbers.empty()) << c.what;
        EXPECT_EQ(copy.nameSet, (std::set<std::string>{"kept"})) << c.what;
        to.e.Update(16, false, true); // nothing dangles
    }
}

TEST(ActivityData, RemovingPartsReportsTagsAndKeepsIntentsAndInts)
{
    Engine engine;
    Dialog dialog(engine);
    CActivityData& a = dialog.activity;
    a.AddPart(77, "gone"); // no such part
    std::vector<std::int32_t> tags{1};
    a.RemoveParts(&engine.stack(), tags);
    // Name order: a, b, c, gone, r, x, y.
    EXPECT_EQ(tags, (std::vector<std::int32_t>{1, 100, 110, 120, -1, 130, 140, 150}));
    EXPECT_EQ(engine.numbers(), (std::vector<std::int32_t>{99}));
    EXPECT_TRUE(a.partNumbers.empty());
    EXPECT_TRUE(a.nameSet.empty());
    EXPECT_TRUE(a.funcMaps.empty());
    EXPECT_TRUE(a.HasIntent("go"));
    EXPECT_EQ(a.intSet.size(), 2u);
}

TEST(ActivityDataList, ReadWriteRemoveAndNames)
{
    Engine engine;
    CActivityDataList list;
    EXPECT_TRUE(list.Add("menu"));
    EXPECT_FALSE(list.Add("menu"));
    list.Find("menu")->AddPart(3, "p");
    engine.stack().FindComponent(3)->Model().tag = 30;
    fileimage::CFileImageMaker image;
    EXPECT_TRUE(list.WriteActivity("menu", image, &engine.stack()));
    EXPECT_FALSE(list.WriteActivity("none", image, &engine.stack()));
    fileimage::CFileImageAnalyser again(image.GetBuffer().data(), image.GetSize());
    EXPECT_FALSE(list.ReadActivity("menu", again, &engine.stack())); // the name exists
    EXPECT_EQ(again.GetPosition(), 0u);
    EXPECT_TRUE(list.ReadActivity("copy", again, &engine.stack()));
    std::vector<std::int32_t> tags;
    EXPECT_TRUE(list.Remove("copy", &engine.stack(), tags));
    EXPECT_EQ(tags, (std::vector<std::int32_t>{30}));
    EXPECT_FALSE(list.Remove("copy", &engine.stack(), tags));

    // Names: an activity of a name read is replaced by an empty one, the others stay.
    fileimage::CFileImageMaker names;
    names.WriteInt(2).WriteString("menu").WriteString("new");
    fileimage::CFileImageAnalyser reader(names.GetBuffer().data(), names.GetSize());
    list.Add("other");
    ASSERT_TRUE(list.LoadNames(reader));
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"menu", "new", "other"}));
    EXPECT_EQ(list.Find("menu")->PartCount(), 0u);
    // A list that runs past the end changes nothing.
    list.Find("menu")->AddPart(3, "p");
    fileimage::CFileImageAnalyser cut(names.GetBuffer().data(), names.GetSize() - 1);
    EXPECT_FALSE(list.LoadNames(cut));
    EXPECT_EQ(list.Find("menu")->PartCount(), 1u);
}

} // namespace
} // namespace partsengine
