#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "parts/sprites/part_sprite.h"

namespace partsengine {

class CSpriteEngineWrapper;
class CSurfaceFactory;
class CGraph;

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
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
};

// Whether p lies in the triangle a, b, c, its edges included; a triangle
// without area holds no point.
bool PointInTriangle(const float a[2], const float b[2], const float c[2], const float p[2]);

// A rectangle placed as the part is (origin mode, scale, turns, projection),
// or four free points relative to the part's whole-pixel position.
class CRectangleDetectionSprite final : public CDetectionSprite {
public:
    int GetType() const override { return kRectangleDetectionSprite; }
    // Points 0-3 (x, y each); points 0, 1, 2 and 2, 1, 3 are the two triangles.
    void SetPoints(const std::array<float, 8>& corners)
    {
        points = corners;
        isRectangle = false;
    }
    // The rectangle (0, 0)-(width, height).
    void SetRectangle(int width, int height)
    {
        const float w = float(width), h = float(height);
        points = {0, 0, w, 0, 0, h, w, h};
        isRectangle = true;
    }
    // Stored as given: the area is no setting to push.
    void SetClipRect(int x, int y, int width, int height) { clip = {x, y, width, height}; }
    bool HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest) override;
    float GetLeft(const CSpritePlacement& p) override;
    float GetTop(const CSpritePlacement& p) override;
    int GetWidth() const override;
    int GetHeight() const override;
    // The area is no setting to push: never dirty.
    bool IsDirty() const override { return false; }
    void ClearDirty() override {}
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;
    // The points cut to whole pixels, as scripts read them.
    std::array<int, 8> GetWholePoints() const;

    std::array<float, 8> points{};
    bool isRectangle = true;
};

// An area given by the opaque pixels of a CG, of which it keeps only the
// alpha bytes.
class CCGDetectionSprite final : public CDetectionSprite {
public:
    // Without services only the sprite engine is reached.
    explicit CCGDetectionSprite(const PartsServices* services = nullptr);
    int GetType() const override { return kCGDetectionSprite; }
    // The same name: true, nothing done. Empty: no area. A CG that does not
    // load answers false and leaves the name and the area as they were.
    bool SetCG(const std::string& name);
    bool HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest) override;
    float GetLeft(const CSpritePlacement& p) override;
    float GetTop(const CSpritePlacement& p) override;
    // The whole CG, unclipped.
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    const std::string& GetCGName() const { return name_; }
    const std::vector<std::uint8_t>& GetAlpha() const { return alpha_; }

private:
    bool Opaque(std::int64_t column, std::int64_t row) const;

    std::string name_;
    // width_ x height_ bytes, row after row, top row first; empty for a CG
    // without an alpha map.
    std::vector<std::uint8_t> alpha_;
    int width_ = 0;
    int height_ = 0;
    CSpriteEngineWrapper* sprites_;
    CSurfaceFactory* surfaces_;
    CGraph* graph_;
};

} // namespace partsengine
