#pragma once
#include <array>
#include <cstdint>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"

namespace chipmunk {
struct CTextSpriteProperty;
}

namespace partsengine {

struct CConstructionProcess;

// The text style of the parts engine: font, size, colours and the two stroke widths.
class CCharSpriteProperty {
public:
    CCharSpriteProperty() = default;
    // Colour components are held to 0..255; both alphas are 255.
    CCharSpriteProperty(int fontType, int size, int r, int g, int b, float charWidth, float edgeWidth, int edgeR,
                        int edgeG, int edgeB);
    // The twelve style words a construction step embeds, in order: font type,
    // size, text R, G, B, A, character width, edge width (each float as its
    // bits), edge R, G, B, A; copied as they are.
    static constexpr std::size_t kStepWordCount = 12;
    explicit CCharSpriteProperty(const std::array<std::int32_t, kStepWordCount>& stepWords);
    // The style a text construction step embeds, its twelve words as they are.
    explicit CCharSpriteProperty(const CConstructionProcess& step);
    virtual ~CCharSpriteProperty() = default;

    bool operator==(const CCharSpriteProperty& other) const;
    bool operator!=(const CCharSpriteProperty& other) const { return !(*this == other); }
    // Height of the cell in which one character is rendered.
    int GetCharCellSize() const;

    int fontType = 0;
    int size = 16;
    int textColor[4] = {255, 255, 255, 255};
    float charWidth = 0.0f;
    float edgeWidth = 0.0f;
    int edgeColor[4] = {0, 0, 0, 255};
};

bool ColorDiffers(const int a[4], const int b[4]);
// r, g, b each held to 0..255, alpha 255.
void MakeOpaqueColor(int color[4], int r, int g, int b);

void WriteCharSpriteProperty(fileimage::CFileImageMaker& image, const CCharSpriteProperty& style);
bool ReadCharSpriteProperty(fileimage::CFileImageAnalyser& image, CCharSpriteProperty& style);

// The style as the text and numeral records lay it out: font type, size,
// text colour blue first, the two widths, edge colour blue first; no alphas.
void WriteTextStyleRecord(fileimage::CFileImageMaker& image, const CCharSpriteProperty& style);
// Colours held to 0..255, both alphas 255.
bool ReadTextStyleRecord(fileimage::CFileImageAnalyser& image, CCharSpriteProperty& style);

// The style as the sprite engine draws with it: the low bytes of each
// colour, both alphas 255.
void WriteTextProperty(chipmunk::CTextSpriteProperty& property, const CCharSpriteProperty& style);

} // namespace partsengine
