// Motion curves read from the main EX file: the tables are compiled from EX
// text and written by the project's binary EX writer.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

#include "base/filesystem/base_folder.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/main_system_services.h"
#include "base/mainsystem/main_system_registry.h"
#include "data/ex/ex_text_compile.h"
#include "data/main_ex_file.h"
#include "parts/core/gui_model.h"
#include "parts/sprites/part_motion.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/test_support.h"
#include "tools/exc/ex_binary_writer.h"

namespace partsengine {
namespace {

using Points = std::vector<CMotionCurvePoint>;

// Two pieces of equal length ((0, 0) to (0, 1) to (1, 1)): the first row is
// pinned to (0, 0), two (1, 1) points are added.
const char kTables[] = R"(
    Ease(float x, float y) { 5.0, 5.0; 0.0, 0.5; 0.0, 1.5; 0.0, 1.0; 0.5, 0.5; }
    Two(float x, float y) { 0.2, 0.3; 0.4, 0.6; }
    Plain = 7
    Texts(string x, string y) { "a", "b"; "c", "d"; "e", "f"; "g", "h"; }
    OneColumn(float x) { 0.5; 0.5; 0.5; 0.5; }
    Huge(float x, float y) { 0.0, 0.0; 0.0, 10000000000000000000000000000000000000.0; 0.0, 0.0; 1.0, 1.0; }
    Overflowing(float x, float y) { 0.0, 0.0; 0.0, 300000000000000000000000000000000000000.0; 0.0, 0.0; 1.0, 1.0; }
)";

class MotionCurveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        system_.codeName = "Game.qin";
        previousBase_ = filesystem::GetBaseFolder();
        filesystem::SetBaseFolder(folder_.Path());
        ASSERT_TRUE(CreateMainSystemRegistry());
        ASSERT_TRUE(RegisterMainSystemObject(&system_));
        ASSERT_TRUE(kMainEXFileComponent.create({}));
        WriteTables(kTables);
    }
    void TearDown() override
    {
        kMainEXFileComponent.release();
        ReleaseMainSystemRegistry();
        filesystem::SetBaseFolder(previousBase_);
    }

    void WriteTables(const std::string& text)
    {
        exfile::CDefineDataList list;
        std::string log, error;
        ASSERT_TRUE(exfile::CompileEXTextMemory(text.data(), text.size(), list, log)) << log;
        std::vector<unsigned char> file;
        ASSERT_TRUE(exc::WriteEXBinary(list, file, error)) << error;
        folder_.Write("Game.ex", file);
        ASSERT_TRUE(LoadMainEXFile());
    }

    testsupport::TempFolder folder_;
    testsupport::FakeMainSystem system_{{guids::IKelp0Ini2, guids::IDebugMode}};
    std::string previousBase_;
};

TEST_F(MotionCurveTest, FiveRowsMakeSevenPointsInTwoPiecesAndShapeTheValue)
{
    CMotionDataFloatList f;
    f.Add(CMotionDataFloat(0, 100, 0, 1000, "Ease"));
    // Piece 1 (y 0, 0.5, 1.5, 1) at s = 0.5 is 7/8; piece 2 (y 1, 0.5, 1, 1) 13/16.
    const struct {
        int t;
        float value;
    } quarters[] = {{0, 0}, {250, 87.5f}, {500, 100}, {750, 81.25f}, {1000, 100}};
    for (const auto& q : quarters)
        EXPECT_FLOAT_EQ(f.GetValue(q.t), q.value) << "t=" << q.t;
    const CMotionDataFloat& s = f.Segments()[0];
    EXPECT_EQ(s.Curve().points, (Points{{0, 0}, {0, 0.5f}, {0, 1.5f}, {0, 1}, {0.5f, 0.5f}, {1, 1}, {1, 1}}));
    EXPECT_EQ(s.Curve().weights, (std::vector<float>{0.5f, 0.5f}));

    CMotionDataIntList i;
    i.Add(CMotionDataInt(0, 10, 0, 1000, "Ease"));
    EXPECT_EQ(i.GetValue(250), 8); // trunc(10 * 0.875)
    EXPECT_FLOAT_EQ(i.GetValueAsFloat(750), 8.125f);
    EXPECT_EQ(i.GetIndexValue(750), 8);

    // Two rows: padded with (1, 1) to one piece, then its ends pinned.
    CMotionDataFloat two(0, 1, 0, 100, "Two");
    GetMotionCurveFactor(50, two);
    EXPECT_EQ(two.Curve().points, (Points{{0, 0}, {0.4f, 0.6f}, {1, 1}, {1, 1}}));
    ASSERT_EQ(two.Curve().weights.size(), 1u);
    EXPECT_FLOAT_EQ(two.Curve().weights[0], 1.0f);
}

// Each segment looks its curve up once, found or not; a load looks again.
TEST_F(MotionCurveTest, MissingCurveJumpsToTheEndAndIsLookedUpAgainOnlyAfterALoad)
{
    CMotionDataFloatList f;
    f.Add(CMotionDataFloat(0, 100, 0, 1000, "Later"));
    EXPECT_EQ(f.GetValue(0), 100.0f);
    EXPECT_EQ(f.GetValue(250), 100.0f);
    EXPECT_TRUE(f.Segments()[0].CurveLoaded());
    EXPECT_TRUE(f.Segments()[0].Curve().points.empty());

    WriteTables(std::string(kTables) +
                "Later(float x, float y) { 0.0, 0.0; 0.0, 0.5; 0.0, 1.5; 0.0, 1.0; 0.5, 0.5; }\n");
    EXPECT_EQ(f.GetValue(250), 100.0f); // the cached miss stands

    fileimage::CFileImageMaker image;
    f.Save(image);
    CMotionDataFloatList back;
    fileimage::CFileImageAnalyser reader(image.GetBuffer().data(), image.GetSize());
    ASSERT_TRUE(back.Load(reader));
    EXPECT_FALSE(back.Segments()[0].CurveLoaded());
    EXPECT_FLOAT_EQ(back.GetValue(250), 87.5f);

    // A segment read over one with a cache starts without it.
    CMotionDataFloat over(0, 1, 0, 10, "Ease");
    GetMotionCurveFactor(5, over);
    ASSERT_TRUE(over.CurveLoaded());
    fileimage::CFileImageAnalyser again(image.GetBuffer().data() + 4, image.GetSize() - 4);
    ASSERT_TRUE(over.Load(again));
    EXPECT_FALSE(over.CurveLoaded());
    EXPECT_EQ(over.CurveName(), "Later");
}

// Segments that read the same table share one curve; a copy keeps its
// segment's; a changed table read later gives a curve of its own.
TEST_F(MotionCurveTest, SegmentsShareEqualCurvesAndKeepTheirsAcrossTableChanges)
{
    CMotionDataFloat a(0, 1, 0, 10, "Ease"), b(5, 6, 0, 20, "Ease");
    GetMotionCurveFactor(1, a);
    GetMotionCurveFactor(1, b);
    EXPECT_EQ(a.LoadedCurve(), b.LoadedCurve());
    const CMotionDataFloat copy = a;
    EXPECT_EQ(copy.LoadedCurve(), a.LoadedCurve());

    WriteTables("Ease(float x, float y) { 0.0, 0.0; 0.0, 0.0; 1.0, 1.0; 1.0, 1.0; }\n");
    CMotionDataFloat changed(0, 1, 0, 10, "Ease");
    GetMotionCurveFactor(1, changed);
    EXPECT_NE(changed.LoadedCurve(), a.LoadedCurve());
    EXPECT_EQ(changed.Curve().points, (Points{{0, 0}, {0, 0}, {1, 1}, {1, 1}}));
    EXPECT_EQ(a.Curve().points.size(), 7u);
    EXPECT_EQ(copy.Curve().points.size(), 7u);
}

// Tables the curve reader cannot use as given still give a curve from 0 to 1,
// and no factor reaches a value as a non-number or an out-of-range integer.
TEST_F(MotionCurveTest, OddTablesAndShortPiecesGiveUsableValues)
{
    const struct {
        const char* name;
        Points points;
    } odd[] = {
        {"Plain", {{0, 0}, {1, 1}, {1, 1}, {1, 1}}},           // not a table: no rows
        {"Texts", {{0, 0}, {0, 0}, {0, 0}, {1, 1}}},           // cells without floats read 0
        {"OneColumn", {{0, 0}, {0.5f, 0}, {0.5f, 0}, {1, 1}}}, // a missing y cell reads 0
    };
    for (const auto& c : odd) {
        CMotionDataFloat s(0, 1, 0, 100, c.name);
        const float f = GetMotionCurveFactor(0, s);
        EXPECT_EQ(s.Curve().points, c.points) << c.name;
        EXPECT_EQ(f, 0.0f) << c.name;
        EXPECT_GT(GetMotionCurveFactor(99, s), 0.9f) << c.name;
    }

    // A 1 ms segment over two pieces: each piece is under a millisecond long
    // and counts as done.
    CMotionDataFloatList shortFloat;
    shortFloat.Add(CMotionDataFloat(0, 100, 0, 1, "Ease"));
    EXPECT_EQ(shortFloat.GetValue(0), 100.0f);
    CMotionDataIntList shortInt;
    shortInt.Add(CMotionDataInt(0, 10, 0, 1, "Ease"));
    EXPECT_EQ(shortInt.GetValue(0), 10);
    EXPECT_EQ(shortInt.GetIndexValue(0), 10);

    // A factor far beyond 1 holds integers at their range; one past the
    // floats finishes the segment.
    CMotionDataIntList huge;
    huge.Add(CMotionDataInt(0, 10, 0, 100, "Huge"));
    EXPECT_EQ(huge.GetValue(50), INT_MAX);
    EXPECT_EQ(huge.GetIndexValue(50), INT_MAX);
    CMotionDataIntList overflowing;
    overflowing.Add(CMotionDataInt(0, 10, 0, 100, "Overflowing"));
    EXPECT_EQ(overflowing.GetValue(50), 10);
    CMotionDataFloatList overflowingFloat;
    overflowingFloat.Add(CMotionDataFloat(0, 10, 0, 100, "Overflowing"));
    EXPECT_EQ(overflowingFloat.GetValue(50), 10.0f);
}

// Every list's value through the part's walk is its GetValue to the bit, for
// straight and curved segments, gaps, overlaps and extreme values and times,
// and stays so after each kind of change to the lists.
TEST_F(MotionCurveTest, WalkGivesEachListsValueThroughEveryChange)
{
    const float nan = std::nanf("");
    const struct {
        int begin, end, beginTime, endTime;
        const char* curve;
    } shapes[] = {
        {0, 100, 0, 1000, "Ease"},     {-50, 7, 1000, 1300, ""},           {5, -5, 1200, 1600, "Two"},
        {3, 9, 1400, 1401, "Ease"},    {0, 10, 1500, 1600, "Huge"},        {0, 10, 1600, 1700, "Overflowing"},
        {1, 2, 1700, 1800, "Missing"}, {INT_MAX, INT_MIN, 1800, 1900, ""}, {0, 1, INT_MIN, INT_MAX, "Ease"},
        {9, 9, 2000, 2000, ""},        {4, 8, 1950, 2100, "Plain"},        {2, 6, 2100, 2050, ""},
    };
    CGUIMotionLists m;
    int next = 0;
    auto fill = [&](auto& list, int count) {
        using Segment = typename std::decay_t<decltype(list)>::Segment;
        using Value = decltype(Segment::beginValue);
        for (int k = 0; k < count; ++k, ++next) {
            const auto& s = shapes[std::size_t(next) % std::size(shapes)];
            Value begin = Value(s.begin), end = Value(s.end);
            if constexpr (std::is_same_v<Value, float>)
                if (next % 11 == 5)
                    end = nan;
            list.Add(Segment(begin, end, s.beginTime, s.endTime, s.curve, next % 3 ? "" : "text"));
        }
    };
    int count = 0;
    m.ForEach([&](auto& list) { fill(list, count++ % 5); }); // some lists empty

    const int times[] = {INT_MIN, -1,   0,    1,    250,  999,  1000, 1001, 1300, 1350, 1400, 1401,
                         1450,    1550, 1650, 1750, 1850, 1900, 1999, 2000, 2075, 2100, 5000, INT_MAX};
    auto check = [&](CGUIMotionLists& lists, const char* step) {
        for (int t : times) {
            std::uint32_t seen = 0;
            int index = 0;
            std::vector<std::uint32_t> walked(16, 0), direct(16, 0);
            lists.Walk(t, ~0u, [&](int k, auto value) {
                seen |= 1u << k;
                walked[std::size_t(k)] = std::bit_cast<std::uint32_t>(value);
            });
            std::uint32_t used = 0;
            lists.ForEach([&](auto& list) {
                if (!list.IsEmpty())
                    used |= 1u << index;
                direct[std::size_t(index++)] = std::bit_cast<std::uint32_t>(list.GetValue(t));
            });
            EXPECT_EQ(seen, used) << step << " t=" << t;
            for (int k = 0; k < 16; ++k)
                if (used >> k & 1) {
                    EXPECT_EQ(walked[std::size_t(k)], direct[std::size_t(k)]) << step << " list " << k << " t=" << t;
                }
        }
        // Only the lists asked for that have segments.
        const std::uint32_t wanted = 1u << CGUIMotionLists::kX | 1u << CGUIMotionLists::kCG;
        std::uint32_t asked = 0, expected = 0;
        lists.Walk(0, wanted, [&](int k, auto) { asked |= 1u << k; });
        if (!lists.xMotion.IsEmpty())
            expected |= 1u << CGUIMotionLists::kX;
        if (!lists.cgMotion.IsEmpty())
            expected |= 1u << CGUIMotionLists::kCG;
        EXPECT_EQ(asked, expected) << step;
    };
    check(m, "built");

    fileimage::CFileImageMaker image;
    m.xMotion.Save(image);
    const std::function<void()> changes[] = {
        [&] { fill(m.cgMotion, 3); },
        [&] { m.xMotion.SortByBeginTime(); },
        [&] { m.scaleXMotion.EraseAll(); },
        [&] { m.yMotion.Push(); },
        [&] { m.yMotion.Pop(); },
        [&] {
            fileimage::CFileImageAnalyser reader(image.GetBuffer().data(), image.GetSize());
            ASSERT_TRUE(m.rotateZMotion.Load(reader));
        },
        [&] { m.hGaugeMotion1 = m.xMotion; },
        [&] { m.vGaugeMotion2 = CMotionDataFloatList(m.rotateZMotion); },
        [&] { m.shakeXMotion = std::move(m.cgMotion); },
    };
    for (const auto& change : changes) {
        change();
        check(m, "changed");
    }
    CGUIMotionLists copy = m;
    check(copy, "copy");
    fill(copy.yMotion, 2);
    check(copy, "copy changed");
    CGUIMotionLists moved = std::move(copy);
    fill(moved.numeralMotion, 2);
    check(moved, "moved");
    m = moved;
    check(m, "assigned");
}

} // namespace
} // namespace partsengine
