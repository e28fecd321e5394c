#pragma once
#include <cstddef>
#include <vector>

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

// One curve sampled at indexes that mostly grow, as a particle flies it: the
// length up to each table point is summed once, when the curve is measured,
// and each sample looks on from where the last one stopped; it answers
// exactly as SampleQuadraticBezier.
class CQuadraticBezierWalk {
public:
    // Whether the walk is over exactly this curve.
    bool Follows(const CBezierPoint& start, const CBezierPoint& control, const CBezierPoint& end) const;
    // Measures the curve and starts at its beginning.
    void Reset(const CBezierPoint& start, const CBezierPoint& control, const CBezierPoint& end);
    CBezierPoint Sample(int index);

private:
    CBezierPoint Point(int i) const;

    CBezierPoint start_, control_, end_;
    bool measured_ = false;
    float unit_ = 0;  // the table's length / 1024
    int segment_ = 0; // every segment before it ends short of the last target
    float lastTarget_ = 0;
    // reached_[k]: the length from the first table point to point k.
    std::vector<float> reached_;
};

} // namespace partsengine
