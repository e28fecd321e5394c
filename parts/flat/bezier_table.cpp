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

} // namespace

void BuildQuadraticBezierTable(const CBezierPoint& start, const CBezierPoint& control, const CBezierPoint& end,
                               CBezierPoint* table, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const float t = float(i) / float(count);
        const float a = (1 - t) * (1 - t), b = t * 2 * (1 - t), c = t * t;
        table[i] = {a * start.x + b * control.x + c * end.x, a * start.y + b * control.y + c * end.y,
                    a * start.z + b * control.z + c * end.z};
    }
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

} // namespace partsengine
