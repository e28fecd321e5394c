#pragma once
#include <cstddef>
#include <cstdint>

#include "base/component/ref_ptr.h"
#include "parts/flat/flat_data.h"

namespace partsengine {

// Limits on what a flat file may claim. Unpacked timelines above this size
// are refused before anything of them is allocated.
inline constexpr std::size_t kMaxFlatTimeLineBytes = std::size_t(256) << 20;
// Nested timelines deeper than this are refused: playing them recurses.
inline constexpr int kMaxFlatNesting = 64;
// Layers a main or nested timeline may expand to through its nested ones;
// playing builds a view for each, so a small file must not ask for millions.
inline constexpr std::int64_t kMaxFlatLayerInstances = std::int64_t(1) << 20;

// A timeline from the bytes of an "MTLC" chunk or a library record: packed
// from data version 4 (an unpacked size, then a zlib stream that must fill it
// exactly). Null when they do not read as one.
RefPtr<CFlatTimeLineData> ReadFlatTimeLine(const CFlatData& data, const unsigned char* bytes, std::size_t size);

} // namespace partsengine
