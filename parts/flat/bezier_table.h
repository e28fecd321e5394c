#pragma once
#include <cstddef>

// Points along a quadratic Bezier curve by arc length rather than by its
// parameter, for particles that fly curved paths.
namespace partsengine {

struct CBezierPoint {
    float x = 0, y = 0, z = 0;
};

// Entry i of the table is the curve point at t = i / count.
void BuildQuadraticBezierTable(const CBezierPoint& start, const CBezierPoint& control, const CBezierPoint& end,
                               CBezierPoint* table, std::size_t count);

// The point at index / 1024 of the curve's length, measured in x and y over
// a 1024-point table; (0, 0, 0) above 1024. A target the table's summed
// length misses by rounding gives the table's last point.
CBezierPoint SampleQuadraticBezier(const CBezierPoint& start, const CBezierPoint& control, const CBezierPoint& end,
                                   int index);

} // namespace partsengine
