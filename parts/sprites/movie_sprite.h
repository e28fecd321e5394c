#pragma once
#include <array>
#include "parts/sprites/ll_sprite.h"
#include "parts/sprites/part_sprite.h"

namespace partsengine {

struct PartsServices;

// A state slot that offers a sized picture filled with one colour, placed at
// the part's position; what draws into it is not the sprite's business.
class CMovieSprite final : public CSprite {
public:
    explicit CMovieSprite(const PartsServices* services = nullptr);
    int GetType() const override { return kMovieSprite; }
    bool CanRotate() const override { return false; }
    bool CanScale() const override { return false; }
    // The engine sprite goes to (x, y) exactly; nothing else of the placement applies.
    void Update(const CSpritePlacement& p) override;
    bool HitTest(int, int, const CSpritePlacement&, bool) override { return false; }
    float GetLeft(const CSpritePlacement& p) override { return p.x; }
    float GetTop(const CSpritePlacement& p) override { return p.y; }
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;
    void ForgetEngineSprites() override;

    // A new size makes a new picture; the same size is only filled again.
    // After a failed creation nothing is held and the size and colour are 0.
    bool CreateFilledSurface(int width, int height, int r, int g, int b);
    void ReleaseSurface();

    int width = 0;
    int height = 0;
    std::array<int, 3> color{};

private:
    chipmunk::CSprite* GetEngineSprite() const override { return sprite_.GetSprite(); }
    CLLSprite sprite_;
};

} // namespace partsengine
