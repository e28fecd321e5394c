#pragma once

namespace partsengine {

// What the parts engine asks of the sprite engine, by sprite number: the
// sprites its part sprites own, the screen offset of the whole-screen shake,
// the screen capture and the CG sizes. Numbers are above 0; 0 is no sprite.
class IPartsSpriteEngine {
public:
    // A new sprite with a w x h picture of transparent black; 0 when it cannot be made.
    virtual int CreateSprite(int width, int height) = 0;
    virtual void DeleteSprite(int number) = 0;
    virtual bool ExistsSprite(int number) = 0;
    virtual int GetSpriteWidth(int number) = 0;
    virtual int GetSpriteHeight(int number) = 0;
    virtual void FillSprite(int number, int x, int y, int width, int height, int r, int g, int b, int a) = 0;
    // Shows the named CG in the sprite (the picture becomes the CG's size); false when the CG is missing.
    virtual bool SetSpriteCG(int number, const char* cgName) = 0;
    virtual void SetSpritePos(int number, int x, int y) = 0;
    virtual void SetSpriteZ(int number, int z) = 0;
    virtual void SetSpriteShow(int number, bool show) = 0;
    virtual void SetSpriteAlpha(int number, int alpha) = 0;
    // Offset of the whole scene on the screen.
    virtual void SetScreenOffset(int x, int y) = 0;
    // Copies the current screen into the sprite's picture.
    virtual bool CaptureScreen(int number) = 0;
    // Copies the whole picture of one sprite scaled onto the whole picture of another.
    virtual bool StretchCopy(int destination, int source) = 0;
    // Writes the sprite's picture as an image file.
    virtual bool SaveSpriteCG(int number, const char* fileName) = 0;
    // Deletes every sprite.
    virtual void ClearSprites() = 0;
    // Sizes of a CG from the CG manager; 0 when unknown.
    virtual int GetCGWidth(const char* cgName) = 0;
    virtual int GetCGHeight(const char* cgName) = 0;
    virtual bool ExistsCG(const char* cgName) = 0;

protected:
    ~IPartsSpriteEngine() = default;
};

} // namespace partsengine
