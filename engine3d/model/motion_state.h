#pragma once
#include <cstdint>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"

namespace sealengine {

// The playback tracker of one motion: a frame that advances with time inside
// [minFrame, maxFrame], and stops at the end (mode 1), wraps in the loop range
// (mode 2) or stands still (mode 0). Other modes advance and clamp like 1
// without ever stopping.
// Plain data, copied and swapped whole.
class CMotionState {
public:
    // step in milliseconds, rate in frames per second.
    void Advance(std::int32_t step, float rate);
    // Mode 0 and every value 0.
    void Reset() { *this = CMotionState(); }

    // The six fields as 4-byte little-endian words; always true.
    bool Save(fileimage::CFileImageMaker& image) const;
    // False as soon as a word is missing; the fields read before it keep
    // their new values.
    bool Load(fileimage::CFileImageAnalyser& image);

    std::int32_t mode = 0;
    float frame = 0.0f;
    float minFrame = 0.0f;
    float maxFrame = 0.0f;
    float loopStart = 0.0f;
    float loopEnd = 0.0f;
};

} // namespace sealengine
