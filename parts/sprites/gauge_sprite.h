#pragma once
#include <string>
#include <vector>
#include "parts/sprites/sprite.h"

namespace partsengine {

class CGaugeSprite : public CSprite {
public:
    // Appends -1 while no CG is shown.
    void CollectSpriteNumbers(std::vector<int>& out) const override;
    void SetValues(float a, float b) { first = a, second = b, dirty = true; }
    void SetRate(float numerator, float denominator)
    {
        if (first != numerator || second != denominator)
            SetValues(numerator, denominator);
    }
    // Unchanged: true; a CG the archive lacks: false.
    bool SetCG(const std::string& name);

    std::string cgName;
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    float first = 100.0f;
    float second = 100.0f;
};

class CHGaugeSprite final : public CGaugeSprite {
public:
    int GetType() const override { return kHGaugeSprite; }
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
};

class CVGaugeSprite final : public CGaugeSprite {
public:
    int GetType() const override { return kVGaugeSprite; }
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
};

} // namespace partsengine
