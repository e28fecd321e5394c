// Points along quadratic Bezier curves by arc length.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "parts/flat/bezier_table.h"

namespace partsengine {
namespace {

void ExpectPoint(const CBezierPoint& p, float x, float y, float z, const char* what)
{
    EXPECT_FLOAT_EQ(p.x, x) << what;
    EXPECT_FLOAT_EQ(p.y, y) << what;
    EXPECT_FLOAT_EQ(p.z, z) << what;
}

TEST(BezierTable, PointsByArcLength)
{
    CBezierPoint table[1024];
    const CBezierPoint start{10, 20, 1}, control{50, 20, 1}, end{90, 20, 1}; // straight, evenly spaced
    BuildQuadraticBezierTable(start, control, end, table, 1024);
    ExpectPoint(table[512], 50, 20, 1, "table middle");
    ExpectPoint(table[1023], 10 + 80.0f * 1023 / 1024, 20, 1, "table end");

    ExpectPoint(SampleQuadraticBezier(start, control, end, 0), 10, 20, 1, "index 0: the start");
    const float length = 80.0f * 1023 / 1024; // the table ends at t = 1023 / 1024
    EXPECT_NEAR(SampleQuadraticBezier(start, control, end, 512).x, 10 + length / 2, 1e-3);
    // 1023 / 1024 of the length lies in the last segment, which gives its end.
    ExpectPoint(SampleQuadraticBezier(start, control, end, 1023), table[1023].x, 20, 1, "1023 / 1024");
    ExpectPoint(SampleQuadraticBezier(start, control, end, 1025), 0, 0, 0, "beyond the end");

    // From the origin the first point is skipped over.
    const CBezierPoint origin{}, right{8, 0, 0}, far{16, 0, 0};
    BuildQuadraticBezierTable(origin, right, far, table, 1024);
    ExpectPoint(SampleQuadraticBezier(origin, right, far, 0), table[1].x, 0, 0, "from the origin");

    // No length in x and y: every index gives the second table point.
    const CBezierPoint same{3, 4, 5}, up{0, 0, 9};
    for (int index : {0, 512, 1024}) {
        ExpectPoint(SampleQuadraticBezier(same, same, same, index), 3, 4, 5, "one point");
        BuildQuadraticBezierTable(origin, up, up, table, 1024);
        ExpectPoint(SampleQuadraticBezier(origin, up, up, index), 0, 0, table[1].z, "only z changes");
    }
}

TEST(BezierTable, TheFullLengthNeverFallsToTheOrigin)
{
    // Curves whose summed length rounds below index 1024's target give the table's end.
    for (float bend : {0.1f, 3.3f, 77.7f, 1234.5f}) {
        const CBezierPoint start{1, 2, 0}, control{bend, -bend, 0}, end{100.3f, 7.1f, 2};
        CBezierPoint table[1024];
        BuildQuadraticBezierTable(start, control, end, table, 1024);
        const CBezierPoint p = SampleQuadraticBezier(start, control, end, 1024);
        ExpectPoint(p, table[1023].x, table[1023].y, table[1023].z, "index 1024");
    }
}

// The walk a particle keeps answers every index, in any order, to the bit as
// the table built anew for each.
TEST(BezierTable, AWalkAnswersAsTheTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        CBezierPoint start, control, end;
    } curves[] = {
        {"bent", {300, 200, 0}, {520, 90, 0}, {100, 50, 0}},
        {"from the origin", {0, 0, 0}, {40, 300, 2}, {-80, 10, 5}},
        {"straight", {10, 20, 1}, {50, 20, 1}, {90, 20, 1}},
        {"a point", {7, 7, 7}, {7, 7, 7}, {7, 7, 7}},
        {"only in z", {1, 1, 0}, {1, 1, 5}, {1, 1, 9}},
        {"huge", {-3e38f, 0, 0}, {3e38f, 1e38f, 0}, {0, -3e38f, 0}},
        {"no number", {nan, 0, 0}, {1, 2, 3}, {4, 5, 6}},
    };
    std::vector<int> indexes;
    for (int i = 0; i <= 1025; i += 37)
        indexes.push_back(i);
    for (int i : {1024, 1024, 1023, 512, 512, 0, 1, 2, 1025, 3, 700, 1000, -5, 1024})
        indexes.push_back(i);
    const auto bits = [](const CBezierPoint& p) {
        return std::vector<std::uint32_t>{std::bit_cast<std::uint32_t>(p.x), std::bit_cast<std::uint32_t>(p.y),
                                          std::bit_cast<std::uint32_t>(p.z)};
    };
    for (const auto& c : curves) {
        CQuadraticBezierWalk walk;
        EXPECT_FALSE(walk.Follows(c.start, c.control, c.end)) << c.name;
        walk.Reset(c.start, c.control, c.end);
        EXPECT_EQ(walk.Follows(c.start, c.control, c.end), !std::isnan(c.start.x)) << c.name;
        for (int i : indexes)
            EXPECT_EQ(bits(walk.Sample(i)), bits(SampleQuadraticBezier(c.start, c.control, c.end, i)))
                << c.name << ", index " << i;
    }
}

} // namespace
} // namespace partsengine
