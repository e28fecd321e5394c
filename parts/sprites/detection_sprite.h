#pragma once
#include <array>
#include <string>
#include "parts/sprites/sprite.h"

namespace partsengine {

// A hit area with nothing drawn: nothing to place or number, and always
// there to be hit.
class CDetectionSprite : public CSprite {
public:
    void Update(const CSpritePlacement&) override {}
    void SetZ(int) override {}
    void SetShow(bool) override {}
    void SetAlpha(int) override {}
    void SetDrawType(int) override {}
    void SetAlphaClipper(int) override {}
    void SetAddColor(int, int, int) override {}
    void SetMultiplyColor(int, int, int) override {}
    void SetTextureOptions(int, bool) override {}
    bool IsCreated() const override { return true; }
    int GetSpriteNumber() const override { return -1; }
    void CollectSpriteNumbers(std::vector<int>&) const override {}
};

class CRectangleDetectionSprite final : public CDetectionSprite {
public:
    int GetType() const override { return kRectangleDetectionSprite; }
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
    // Corners top-left, top-right, bottom-left, bottom-right, relative to the part's position.
    void SetPoints(const std::array<int, 8>& corners) { points = corners, isRectangle = false, dirty = true; }
    // The rectangle (0, 0)-(width, height), hit-tested at the part's placement.
    void SetRectangle(int width, int height)
    {
        points = {0, 0, width, 0, 0, height, width, height};
        isRectangle = true;
        dirty = true;
    }
    bool HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest) override;
    // The area is no setting to push: never dirty.
    bool IsDirty() const override { return false; }
    void ClearDirty() override {}
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    std::array<int, 8> points{};
    bool isRectangle = false;
};

class CCGDetectionSprite final : public CDetectionSprite {
public:
    int GetType() const override { return kCGDetectionSprite; }
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
    bool SetCG(const std::string& name);
    bool HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest) override;
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    std::string name;
    int width = 0;
    int height = 0;
};

} // namespace partsengine
