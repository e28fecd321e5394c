#pragma once
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include "parts/sprites/sprite.h"

namespace partsengine {

class CLoopCGSprite final : public CSprite {
public:
    int GetType() const override { return kLoopCGSprite; }
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
    bool SetCG(const std::string& format, int first, int count, int period);
    void AdvanceTime(int elapsed) override
    {
        // Held to an int rather than wrapping over a long run.
        time = int(std::clamp<std::int64_t>(std::int64_t(time) + elapsed, INT_MIN, INT_MAX));
    }
    void ResetTime() override { time = 0; }
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    std::string format;
    int first = 0;
    int count = 0;
    int period = 0;
    // Milliseconds since the cycle started.
    int time = 0;
};

} // namespace partsengine
