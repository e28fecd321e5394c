#include "parts/flat/bezier_table.h"

#include <cmath>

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
    float length = 0;
    CBezierPoint p = Point(0);
    for (int k = 0; k + 1 < kTableSize; ++k) {
        const CBezierPoint q = Point(k + 1);
        length += PlaneDistance(p, q);
        p = q;
    }
    unit_ = length * 0.0009765625f;
    measured_ = true;
    segment_ = 0;
    reached_ = 0;
    lastTarget_ = 0;
}

CBezierPoint CQuadraticBezierWalk::Sample(int index)
{
    if (index > kTableSize)
        return {};
    const float target = float(index) * unit_;
    // A shorter target (or one that is no number) walks from the start again.
    if (!(target >= lastTarget_)) {
        segment_ = 0;
        reached_ = 0;
    }
    lastTarget_ = target;
    // Each point is made once: a segment's end is the next one's start.
    CBezierPoint q = Point(segment_);
    for (int k = segment_; k + 1 < kTableSize; ++k) {
        const CBezierPoint p = q;
        q = Point(k + 1);
        const float d = PlaneDistance(p, q);
        const float reached = reached_ + d;
        if (reached == target || reached > target) {
            segment_ = k;
            if (reached == target || k == kTableSize - 2 || (p.x == 0 && p.y == 0 && p.z == 0))
                return q;
            const float f = (target - (reached - d)) / d;
            return {p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f, p.z + (q.z - p.z) * f};
        }
        reached_ = reached;
    }
    segment_ = kTableSize - 1;
    return Point(kTableSize - 1);
}

} // namespace partsengine
