#pragma once
#include <string>
#include <vector>

#include "parts/sprites/ll_sprite.h"
#include "parts/sprites/part_sprite.h"

namespace partsengine {

class CSpriteEngineWrapper;

// A CG cut by the ratio value / maximum: the horizontal gauge keeps the left
// part of the picture (under its clip rectangle), the vertical gauge the
// bottom part. Placed as the CG sprite is, plainly or through the projection.
class CGaugeSprite : public CSprite {
public:
    void Update(const CSpritePlacement& p) override;
    // Appends -1 while no CG is shown.
    void CollectSpriteNumbers(std::vector<int>& out) const override { out.push_back(GetSpriteNumber()); }
    bool HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest) override;
    // Of the picture under the clip rectangle, whatever the ratio cuts off.
    float GetLeft(const CSpritePlacement& p) override;
    float GetTop(const CSpritePlacement& p) override;
    // The whole picture, 0 without one.
    int GetWidth() const override;
    int GetHeight() const override;
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
    void ForgetEngineSprites() override;
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    // The same name: true, nothing done; empty: the picture goes. A CG that
    // cannot be had answers false and keeps the name and picture held.
    bool SetCG(const std::string& name);
    const std::string& GetCGName() const { return name_; }
    // All four stored; a width and height of 0 use the whole picture.
    void SetClipRect(int x, int y, int width, int height) { SetClip({x, y, width, height}); }
    // Dirty when either changed.
    void SetRate(float value, float maximum)
    {
        Keep(value_, value);
        Keep(maximum_, maximum);
    }
    float GetValue() const { return value_; }
    float GetMaximum() const { return maximum_; }

protected:
    CGaugeSprite(const PartsServices* services, bool vertical);

private:
    chipmunk::CSprite* GetEngineSprite() const override { return sprite_.GetSprite(); }
    // The part of the picture the clip rectangle leaves.
    CRect Visible() const;

    bool vertical_;
    std::string name_;
    float value_ = 100.0f;
    float maximum_ = 100.0f;
    CSpriteEngineWrapper* engine_;
    CLLSprite sprite_;
};

class CHGaugeSprite final : public CGaugeSprite {
public:
    explicit CHGaugeSprite(const PartsServices* services = nullptr) : CGaugeSprite(services, false) {}
    int GetType() const override { return kHGaugeSprite; }
};

class CVGaugeSprite final : public CGaugeSprite {
public:
    explicit CVGaugeSprite(const PartsServices* services = nullptr) : CGaugeSprite(services, true) {}
    int GetType() const override { return kVGaugeSprite; }
};

} // namespace partsengine
