/*
 * Makes text and dash surfaces and hands them to numbered sprites. The style setters only fill one
 * shared property, which is read when a picture is made or a text measured, so a style has to be
 * set before the call it should affect. Init gives both creators the factory and Graph, and
 * Release resets them and empties the manager's cache.
 */
#include "render/sprites/engine_text_sprites.h"

#include "base/component/ref_ptr.h"
#include "base/interfaces/sprite_picture_target.h"
#include "base/interfaces/string.h"

namespace chipmunk {

void CEngineTextSprites::Init(ISurfaceFactory* factory, IGraph* graph, const std::string& baseFolder,
                              const std::string& codeName)
{
    CTextSpriteCreater& creater = manager_.GetCreater();
    creater.SetFontPackPath(MakeFontPackPath(baseFolder, codeName));
    creater.SetSurfaceFactory(factory);
    creater.SetGraph(graph);
    dash_.SetSurfaceFactory(factory);
    dash_.SetGraph(graph);
}

// The style in property_ is left as it was; only the creators and the cache are reset.
void CEngineTextSprites::Release()
{
    dash_.Reset();
    manager_.GetCreater().Reset();
    manager_.ClearCache();
}

void CEngineTextSprites::SetTextColor(int r, int g, int b)
{
    // The cast keeps the low byte, so 300 is stored as 44 and -1 as 255; nothing is clamped.
    property_.textColor[0] = static_cast<std::uint8_t>(r);
    property_.textColor[1] = static_cast<std::uint8_t>(g);
    property_.textColor[2] = static_cast<std::uint8_t>(b);
    property_.textColor[3] = 255;
}

void CEngineTextSprites::SetEdgeColor(int r, int g, int b)
{
    property_.edgeColor[0] = static_cast<std::uint8_t>(r);
    property_.edgeColor[1] = static_cast<std::uint8_t>(g);
    property_.edgeColor[2] = static_cast<std::uint8_t>(b);
    property_.edgeColor[3] = 255;
}

bool CEngineTextSprites::SetSpriteText(ISpritePictureTarget& sprites, IString* text, int spriteNumber)
{
    return SetSpriteTextChars(sprites, text ? text->Get() : nullptr, spriteNumber);
}

bool CEngineTextSprites::SetSpriteTextChars(ISpritePictureTarget& sprites, const char* text, int spriteNumber)
{
    if (!text)
        return false;
    // Adopt takes over the returned reference, so it is dropped on leaving the function whether or
    // not the sprite accepted the picture.
    auto picture = RefPtr<ISurface>::Adopt(manager_.GetTextSurface(text, property_));
    return picture && sprites.SetSpritePicture(spriteNumber, picture.Get());
}

bool CEngineTextSprites::SetSpriteDash(ISpritePictureTarget& sprites, int width, int height, int spriteNumber)
{
    auto picture = RefPtr<ISurface>::Adopt(dash_.Create(property_, width, height));
    return picture && sprites.SetSpritePicture(spriteNumber, picture.Get());
}

bool CEngineTextSprites::GetTextSize(IString* text, int* width)
{
    const char* chars = text ? text->Get() : nullptr;
    // Checked first because the width is passed on by reference below.
    if (!chars || !width)
        return false;
    return manager_.GetCreater().MeasureText(property_, chars, *width);
}

} // namespace chipmunk
