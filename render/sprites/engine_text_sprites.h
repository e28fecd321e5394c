#pragma once
#include <string>

#include "render/sprites/text_pictures.h"

class IGraph;
class IString;
class ISurfaceFactory;

namespace chipmunk {

class ISpritePictureTarget;

// The sprite engine's text members (the current text property, the text
// sprite manager and the dash creator) and what the engine does with them:
// the style setters of its script library and the text, dash and measure
// operations the parts engine calls. The engine hands in its sprites as an
// ISpritePictureTarget.
class CEngineTextSprites {
public:
    // At the engine's initialisation: the factory and Graph go to the text
    // creator and the dash creator (each with its own reference); the pack
    // path is the base folder (ending in a backslash), the code name without
    // its extension and "Font.fnl".
    void Init(ISurfaceFactory* factory, IGraph* graph, const std::string& baseFolder, const std::string& codeName);
    // At the engine's destruction: buffers, cache, factory and Graph go.
    void Release();

    void SetFontType(int type) { property_.fontType = type; }
    void SetFontSize(int size) { property_.size = size; }
    // The low bytes of r, g, b with alpha 255.
    void SetTextColor(int r, int g, int b);
    void SetBoldWidth(float width) { property_.boldWidth = width; }
    void SetEdgeWidth(float width) { property_.edgeWidth = width; }
    void SetEdgeColor(int r, int g, int b);
    const CTextSpriteProperty& GetProperty() const { return property_; }
    // The parts engine writes a text style's fields here directly before it draws or measures.
    CTextSpriteProperty& GetProperty() { return property_; }

    // The text in the current property becomes the sprite's picture; false for
    // a null string or when no picture can be made.
    bool SetSpriteText(ISpritePictureTarget& sprites, IString* text, int spriteNumber);
    // The same from the text's characters (null: false).
    bool SetSpriteTextChars(ISpritePictureTarget& sprites, const char* text, int spriteNumber);
    // A dash picture of that size becomes the sprite's picture.
    bool SetSpriteDash(ISpritePictureTarget& sprites, int width, int height, int spriteNumber);
    // The text's width in the current property; false for a null string or
    // pointer, or as the measurement answers.
    bool GetTextSize(IString* text, int* width);

    CTextSpriteManager& GetManager() { return manager_; }

private:
    CTextSpriteManager manager_;
    CTextSpriteProperty property_;
    CDashTextSpriteCreater dash_;
};

} // namespace chipmunk
