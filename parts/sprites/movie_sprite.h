#pragma once
#include <array>
#include "parts/sprites/ll_sprite.h"
#include "parts/sprites/sprite.h"

namespace partsengine {

struct PartsServices;

class CMovieSprite final : public CSprite {
public:
    explicit CMovieSprite(const PartsServices* services = nullptr);
    int GetType() const override { return kMovieSprite; }
    bool CanRotate() const override { return false; }
    bool CanScale() const override { return false; }
    // Until the movie plays, the picture is placed plainly.
    void Update(const CSpritePlacement& p) override;
    void ForgetEngineSprites() override;
    bool CreateFilledSurface(int width, int height, int r, int g, int b);
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    void ReleaseSurface();

    int width = 0;
    int height = 0;
    std::array<int, 3> color{};

private:
    chipmunk::CSprite* GetEngineSprite() const override { return sprite_.GetSprite(); }
    CLLSprite sprite_;
};

} // namespace partsengine
