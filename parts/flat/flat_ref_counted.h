#pragma once
#include "base/component/ref_counted.h"
#include "base/interfaces/interface.h"

namespace partsengine {

// The reference count of the flat objects: one reference at creation, gone
// when the last is released. The engine's cache reads the count to find the
// animations only it still holds.
using CFlatRefCounted = CRefCounted<IInterface>;

} // namespace partsengine
