#include "parts/flat/bezier_table.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace partsengine {

namespace {

constexpr int kTableSize = 1024;

float PlaneDistance(const CBezierPoint& a, const CBezierPoint& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The one formula both the table and the walk use, so that they agree to the bit.
CBezierPoint CurvePoint(const CBezierPoint& start, const CBezierPoint& control, const CBezierPoint& end, float t)
{
    const float a = (1 - t) * (1 - t), b = t * 2 * (1 - t), c = t * t;
    return {a * start.x + b * control.x + c * end.x, a * start.y + b * control.y + c * end.y,
            a * start.z + b * control.z + c * end.z};
}

// Each value's square root in place, four at a time where the processor can
// (the same correctly rounded roots as std::sqrt); count is a multiple of 4.
void SquareRoots(float* v, int count)
{
#if defined(__SSE2__)
    for (int i = 0; i < count; i += 4)
        _mm_storeu_ps(v + i, _mm_sqrt_ps(_mm_loadu_ps(v + i)));
#else
    for (int i = 0; i < count; ++i)
        v[i] = std::sqrt(v[i]);
#endif
}

bool Same(const CBezierPoint& a, const CBezierPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

} // namespace

void BuildQuadraticBezierTable(const CBezierPoint& start, const CBezierPoint& control, const CBezierPoint& end,
                               CBezierPoint* table, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        table[i] = CurvePoint(start, control, end, float(i) / float(count));
}

CBezierPoint SampleQuadraticBezier(const CBezierPoint& start, const CBezierPoint& control, const CBezierPoint& end,
                                   int index)
{
    if (index > kTableSize)
        return {};
    CBezierPoint table[kTableSize];
    BuildQuadraticBezierTable(start, control, end, table, kTableSize);
    float length = 0;
    for (int k = 0; k + 1 < kTableSize; ++k)
        length += PlaneDistance(table[k], table[k + 1]);
    const float target = float(index) * (length * 0.0009765625f);
    float reached = 0;
    for (int k = 0; k + 1 < kTableSize; ++k) {
        const float d = PlaneDistance(table[k], table[k + 1]);
        reached += d;
        if (reached == target)
            return table[k + 1];
        if (reached > target) {
            const CBezierPoint& p = table[k];
            if (k == kTableSize - 2 || (p.x == 0 && p.y == 0 && p.z == 0))
                return table[k + 1];
            const float f = (target - (reached - d)) / d;
            const CBezierPoint& q = table[k + 1];
            return {p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f, p.z + (q.z - p.z) * f};
        }
    }
    // The full length summed again can fall just short of index 1024's
    // target: that is the end of the table, not the stage's origin.
    return table[kTableSize - 1];
}

CBezierPoint CQuadraticBezierWalk::Point(int i) const
{
    return CurvePoint(start_, control_, end_, float(i) / float(kTableSize));
}

bool CQuadraticBezierWalk::Follows(const CBezierPoint& start, const CBezierPoint& control,
                                   const CBezierPoint& end) const
{
    return measured_ && Same(start, start_) && Same(control, control_) && Same(end, end_);
}

void CQuadraticBezierWalk::Reset(const CBezierPoint& start, const CBezierPoint& control, const CBezierPoint& end)
{
    start_ = start;
    control_ = control;
    end_ = end;
    // The segments' lengths side by side, as PlaneDistance gives them; their
    // sum in table order.
    float d[kTableSize];
    for (int k = 0; k + 1 < kTableSize; ++k) {
        const CBezierPoint p = Point(k), q = Point(k + 1);
        const float dx = q.x - p.x, dy = q.y - p.y;
        d[k] = dx * dx + dy * dy;
    }
    d[kTableSize - 1] = 0;
    SquareRoots(d, kTableSize);
    reached_.resize(kTableSize);
    float length = 0;
    reached_[0] = 0;
    for (int k = 0; k + 1 < kTableSize; ++k) {
        length += d[k];
        reached_[std::size_t(k + 1)] = length;
    }
    unit_ = length * 0.0009765625f;
    measured_ = true;
    segment_ = 0;
    lastTarget_ = 0;
}

CBezierPoint CQuadraticBezierWalk::Sample(int index)
{
    if (index > kTableSize)
        return {};
    const float target = float(index) * unit_;
    // A shorter target (or one that is no number) looks from the start again.
    if (!(target >= lastTarget_))
        segment_ = 0;
    lastTarget_ = target;
    // The first segment whose end reaches the target; the sums only grow
    // (or turn to no number, when the target is no number either).
    int k = segment_;
    while (k + 1 < kTableSize && !(reached_[std::size_t(k + 1)] >= target))
        ++k;
    if (k + 1 >= kTableSize) {
        segment_ = kTableSize - 1;
        return Point(kTableSize - 1);
    }
    segment_ = k;
    const CBezierPoint p = Point(k), q = Point(k + 1);
    const float reached = reached_[std::size_t(k + 1)];
    if (reached == target || k == kTableSize - 2 || (p.x == 0 && p.y == 0 && p.z == 0))
        return q;
    const float d = PlaneDistance(p, q);
    const float f = (target - (reached - d)) / d;
    return {p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f, p.z + (q.z - p.z) * f};
}

} // namespace partsengine
