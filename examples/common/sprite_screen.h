#pragma once
// The sprite engine's screen as an example sets it, by sprite number as a
// script does, and captures it.
#include "base/common/string_wrapper.h"
#include "base/interfaces/surface.h"
#include "render/sact_engine.h"

namespace examples {

class SpriteScreen {
public:
    explicit SpriteScreen(chipmunk::CSactEngine& engine) : engine_(engine) {}

protected:
    // The sprite shows the named CG, placed.
    void CG(int number, const char* name, int x, int y, int z)
    {
        common::CStringWrapper text(name);
        ChipmunkSetSpriteCG(&text, number);
        Place(number, x, y, z);
    }
    void Place(int number, int x, int y, int z)
    {
        if (chipmunk::CSprite* sprite = engine_.GetModel().GetCurrentScene().sprites.Find(number)) {
            sprite->x = float(x);
            sprite->y = float(y);
            sprite->z = z;
        }
    }
    // The screen captured into a hidden sprite, made at the frame's size the
    // first time; its surface, or null when the capture fails.
    ISurface* CaptureInto(int sprite, int width, int height)
    {
        chipmunk::CSpriteList& sprites = engine_.GetModel().GetCurrentScene().sprites;
        if (!sprites.Find(sprite) && ChipmunkCreateSpriteSurface(sprite, width, height))
            sprites.Find(sprite)->show = 0;
        if (!ChipmunkCaptureScreen(sprite))
            return nullptr;
        return engine_.GetModel().GetSprite(sprite)->GetSurface();
    }

    chipmunk::CSactEngine& engine_;
};

} // namespace examples
