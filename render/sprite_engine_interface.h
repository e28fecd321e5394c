#pragma once
#include <string_view>

class ISurface;

namespace chipmunk {

class CSprite;
struct CTextSpriteProperty;

// The sprite engine as another subsystem (the parts engine) works it: the
// current scene's sprites by number, the pictures it makes for them and its
// current text property. Arguments go number first; texts and names are
// Shift-JIS, up to their first NUL. Nothing is owned through it.
class ISpriteEngine {
public:
    // Pictures, each becoming sprite n's (made when absent); false when no
    // picture can be had (a null or unknown name, a size out of range).
    virtual bool SetSpriteCG(int number, const char* cgName) = 0;
    // The rectangle of the CG, clipped to it.
    virtual bool SetSpriteCGRect(int number, const char* cgName, int x, int y, int width, int height) = 0;
    virtual bool SetSpriteCGFromFile(int number, const char* path) = 0;
    // The text in the current text property.
    virtual bool SetSpriteText(int number, const char* text) = 0;
    // A dash box of that size in the current text property.
    virtual bool SetSpriteDash(int number, int width, int height) = 0;
    // A blank 32-bit picture.
    virtual bool CreateSpriteSurface(int number, int width, int height) = 0;
    // A picture with colour and alpha, filled with the colour.
    virtual bool CreateFilledSprite(int number, int width, int height, int r, int g, int b, int a) = 0;
    // Sprite n's picture encoded into the file; false without a picture.
    virtual bool SaveSpriteCG(int number, const char* fileName) = 0;
    // The current screen drawn into sprite n's picture.
    virtual bool CaptureScreenToSprite(int number) = 0;

    // The current scene's sprite n without a reference added, never made here; null when absent.
    virtual CSprite* FindSprite(int number) = 0;
    // The same, made with the defaults when absent; null only when that fails.
    virtual CSprite* GetSprite(int number) = 0;
    // Sprite n's picture made unshared for writing; no reference added.
    virtual ISurface* GetUniqueSurface(int number) = 0;
    // 1 when sprite 1 is absent, else one past the unbroken run 1, 2, 3, ...
    virtual int GetFreeNumber() = 0;
    virtual bool RemoveSprite(int number) = 0;
    // Every sprite of the current scene goes.
    virtual void ClearSprites() = 0;
    // Where the whole scene is drawn.
    virtual void SetScreenOffset(int x, int y) = 0;

    // The current text property, which a client's text styles write directly.
    virtual CTextSpriteProperty& GetTextProperty() = 0;
    // The text's width in pixels in the property, written in every case;
    // false for a glyph the pack lacks (counted as the blank cell it is drawn
    // as) and for a size out of range.
    virtual bool MeasureText(const CTextSpriteProperty& property, std::string_view text, int& width) = 0;

protected:
    ~ISpriteEngine() = default;
};

// The sprite engine component's, or null while there is none.
ISpriteEngine* FindSpriteEngine();

} // namespace chipmunk
