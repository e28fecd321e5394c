#pragma once

namespace sealengine {

class CDrawInstance;
class CDrawInstanceList;

// True when a goes before b: every opaque drawable before every transparent
// one; opaque ones grouped by texture (default key, then indexed key);
// transparent ones back to front. A NaN depth counts as the nearest.
bool CompareDrawInstances(CDrawInstance* a, CDrawInstance* b);

// Stable sort by CompareDrawInstances: equal drawables keep the order in
// which they were added. An empty list is left alone.
void SortDrawInstances(CDrawInstanceList& list);

} // namespace sealengine
