#include "parts/sprites/engine_wrappers.h"

namespace partsengine {
namespace {
IPartsSpriteEngine* g_engine = nullptr;
} // namespace

IPartsSpriteEngine* GetPartsSpriteEngine() { return g_engine; }

void SetPartsSpriteEngine(IPartsSpriteEngine* engine) { g_engine = engine; }

bool CLLSprite::CreateSurface(int width, int height)
{
    Release();
    IPartsSpriteEngine* engine = GetPartsSpriteEngine();
    const int number = engine ? engine->CreateSprite(width, height) : 0;
    number_ = number > 0 ? number : 0;
    return number_ > 0;
}

void CLLSprite::FillWithAlpha(int x, int y, int width, int height, int r, int g, int b, int a)
{
    if (IPartsSpriteEngine* engine = GetPartsSpriteEngine(); engine && number_ > 0)
        engine->FillSprite(number_, x, y, width, height, r, g, b, a);
}

void CLLSprite::Release()
{
    CSpriteEngineWrapper().DeleteSprite(number_);
    number_ = 0;
}

} // namespace partsengine
