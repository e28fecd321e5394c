#include "engine3d/render3d/draw_order.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine3d/render3d/drawable.h"

namespace sealengine {
namespace {

// Farther first. NaN is placed after every number; comparing a plain '>'
// would make NaN equal to everything and break the sort's ordering contract.
bool IsFarther(float a, float b)
{
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a > b;
}

} // namespace

bool CompareDrawInstances(CDrawInstance* a, CDrawInstance* b)
{
    const bool aTransparent = a->IsTransparent();
    const bool bTransparent = b->IsTransparent();
    if (aTransparent)
        return bTransparent && IsFarther(a->GetDepth(), b->GetDepth());
    if (bTransparent)
        return true;

    const auto aDefault = a->GetSortKey(false);
    const auto bDefault = b->GetSortKey(false);
    if (aDefault != 0 && bDefault != 0 && aDefault != bDefault)
        return aDefault < bDefault;
    return a->GetSortKey(true) < b->GetSortKey(true);
}

// A bottom-up merge sort of our own rather than std::stable_sort: the order
// above is not transitive when opaque drawables mix null and non-null default
// keys, and the standard sorts promise nothing for such an order. This one
// stays stable and in bounds for any answers.
void SortDrawInstances(CDrawInstanceList& list)
{
    std::vector<CDrawInstance*>& items = list.Items();
    const std::size_t count = items.size();
    if (count < 2)
        return;
    std::vector<CDrawInstance*> buffer(count);
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t left = 0; left < count; left += 2 * width) {
            const std::size_t middle = std::min(left + width, count);
            const std::size_t right = std::min(left + 2 * width, count);
            std::size_t i = left, j = middle, out = left;
            while (i < middle && j < right) {
                // Take from the right only when it strictly goes first: stability.
                if (CompareDrawInstances(items[j], items[i]))
                    buffer[out++] = items[j++];
                else
                    buffer[out++] = items[i++];
            }
            while (i < middle)
                buffer[out++] = items[i++];
            while (j < right)
                buffer[out++] = items[j++];
        }
        items.swap(buffer);
    }
}

} // namespace sealengine
