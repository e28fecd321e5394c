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

// What the order reads of a drawable, asked once per sort rather than at
// every comparison.
struct SortEntry {
    CDrawInstance* drawable;
    bool transparent;
    float depth;
    std::uintptr_t defaultKey, indexedKey;
};

SortEntry EntryOf(CDrawInstance* d)
{
    const bool transparent = d->IsTransparent();
    return {d, transparent, transparent ? d->GetDepth() : 0.0f, transparent ? 0 : d->GetSortKey(false),
            transparent ? 0 : d->GetSortKey(true)};
}

bool Before(const SortEntry& a, const SortEntry& b)
{
    if (a.transparent)
        return b.transparent && IsFarther(a.depth, b.depth);
    if (b.transparent)
        return true;
    if (a.defaultKey != 0 && b.defaultKey != 0 && a.defaultKey != b.defaultKey)
        return a.defaultKey < b.defaultKey;
    return a.indexedKey < b.indexedKey;
}

} // namespace

bool CompareDrawInstances(CDrawInstance* a, CDrawInstance* b) { return Before(EntryOf(a), EntryOf(b)); }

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
    std::vector<SortEntry> entries(count), buffer(count);
    for (std::size_t i = 0; i < count; ++i)
        entries[i] = EntryOf(items[i]);
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t left = 0; left < count; left += 2 * width) {
            const std::size_t middle = std::min(left + width, count);
            const std::size_t right = std::min(left + 2 * width, count);
            std::size_t i = left, j = middle, out = left;
            while (i < middle && j < right) {
                // Take from the right only when it strictly goes first: stability.
                if (Before(entries[j], entries[i]))
                    buffer[out++] = entries[j++];
                else
                    buffer[out++] = entries[i++];
            }
            while (i < middle)
                buffer[out++] = entries[i++];
            while (j < right)
                buffer[out++] = entries[j++];
        }
        entries.swap(buffer);
    }
    for (std::size_t i = 0; i < count; ++i)
        items[i] = entries[i].drawable;
}

} // namespace sealengine
