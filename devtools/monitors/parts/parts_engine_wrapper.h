#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "parts/sprites/construction_sprite.h"

class ISurface;

namespace partsengine {
class CCharSpriteProperty;
class CGUIComponent;
class CGUIPartsView;
} // namespace partsengine

namespace dpparts {

// Parts types as the inspector shows them: widget kinds 0-9, the plain
// part 10, the sprite kinds of a plain part's state 11-22.
enum PartsType {
    kTypeButton = 0,
    kTypeRadioButtonBox = 9,
    kTypePlainPart = 10,
    kTypeCG = 11,
    kTypeLoopCG = 12,
    kTypeText = 13,
    kTypeHGauge = 14,
    kTypeVGauge = 15,
    kTypeNumeral = 16,
    kTypeRectangleDetection = 17,
    kTypeConstruction = 18,
    kTypeCGDetection = 19,
    kTypeFlat = 20,
    kType3DLayer = 21,
    kTypeMovie = 22,
};

// A text style as the inspector reads it, with the text sprite's spacings.
struct STextStyle {
    int fontType = 0;
    int size = 16;
    int textColor[3] = {255, 255, 255};
    float charWidth = 0.0f;
    float edgeWidth = 0.0f;
    int edgeColor[3] = {0, 0, 0};
    int charSpace = 0;
    int lineSpace = 0;
};

// The style as the inspector reads it, with the given spacings.
STextStyle ToTextStyle(const partsengine::CCharSpriteProperty& style, int charSpace, int lineSpace);

// The part's own values the parts list shows, as one read.
struct SPartValues {
    bool shown = false;
    float x = 0.0f, y = 0.0f;
    int z = 0;
    int alpha = 0;
    int blendMode = 0;
    int originMode = 1;
    int cursorLinkPart = 0;
    bool messageWindowLink = false;
    int alphaClipper = -1;
    float scaleX = 0.0f, scaleY = 0.0f;
    float rotateX = 0.0f, rotateY = 0.0f, rotateZ = 0.0f;
    int speedRate = 0;
    int parent = 0;
};

// What the parts list reads of one part.
struct SPartReading {
    int type = 0;
    SPartValues values;
    int width = 0, height = 0;
    int addColor[3] = {0, 0, 0};
    int multiplyColor[3] = {0, 0, 0};
    bool passCursor = false, click = false, hitPixel = false;
    int onCursorSound = 0, clickSound = 0;
};

// The inspector's only way into the parts engine. Reading must never change
// the game: the engine's lookup makes a missing part and its sprite getters
// replace a sprite of another kind, so every operation checks first that the
// part exists and that the state holds the kind it reads.
class CPartsEngineWrapper {
public:
    virtual ~CPartsEngineWrapper() = default;

    // The parts page's part numbers; the other holders leave it empty.
    std::vector<std::int32_t> numbers;

    // Whether the number names a part of the stack; never makes one.
    static bool Exists(int number);
    // Every part's number, the root layer's first, then each layer's in the stack's order.
    static void CollectPartNumbers(std::vector<std::int32_t>& numbers);
    // 0 for a number below 1 or a missing part, -1 when the lookup yields none.
    static int GetPartsType(int number, int state);
    static int GetPartsType(int number) { return GetPartsType(number, 1); }
    static bool IsCGSprite(int number, int state) { return GetPartsType(number, state) == kTypeCG; }
    static bool IsLoopCGSprite(int number, int state) { return GetPartsType(number, state) == kTypeLoopCG; }
    static bool IsTextSprite(int number, int state) { return GetPartsType(number, state) == kTypeText; }
    static bool IsHGaugeSprite(int number, int state) { return GetPartsType(number, state) == kTypeHGauge; }
    static bool IsVGaugeSprite(int number, int state) { return GetPartsType(number, state) == kTypeVGauge; }
    static bool IsNumeralSprite(int number, int state) { return GetPartsType(number, state) == kTypeNumeral; }
    static bool IsRectangleDetectionSprite(int number, int state)
    {
        return GetPartsType(number, state) == kTypeRectangleDetection;
    }
    static bool IsConstructionSprite(int number, int state) { return GetPartsType(number, state) == kTypeConstruction; }
    static bool IsCGDetectionSprite(int number, int state) { return GetPartsType(number, state) == kTypeCGDetection; }
    static bool IsFlatSprite(int number, int state) { return GetPartsType(number, state) == kTypeFlat; }
    // The first engine sprite number the part shows for the state (a
    // widget: its inner parts'); 0 for a missing part or none.
    static int GetFirstSpriteNumber(int number, int state);
    // Every engine sprite number the part shows for the state, in order.
    static std::vector<int> GetSpriteNumbers(int number, int state);

    // Part-wide values. Missing part: nothing written; lookup without a part: zeros.
    static void GetAddColor(int number, int& r, int& g, int& b);
    static void GetMultiplyColor(int number, int& r, int& g, int& b);
    // False for a missing part; otherwise the part's own values.
    static bool GetPartValues(int number, SPartValues& values);
    // The list's reads of state 1 in one lookup, as the single reads give
    // them; false, nothing written, for a missing part.
    static bool ReadPart(int number, SPartReading& reading);
    static bool IsShown(int number);
    static int GetParent(int number);
    // The view's width and height for the state; 0 for a missing part.
    static int GetWidth(int number, int state);
    static int GetHeight(int number, int state);
    // A plain part's model; 0 or false for a missing part or a widget.
    static int GetOnCursorSound(int number);
    static int GetClickSound(int number);
    static bool GetClick(int number);
    static bool GetPassCursor(int number);
    static bool GetHitPixel(int number);

    // State sprites: empty, unchanged, 0 or false unless the state holds the kind.
    static std::string GetCGName(int number, int state);
    // The transform kept with the CG name (0 none to 5 bicubic stretch).
    static int GetCGParameter(int number, int state);
    static void GetLoopCGNames(int number, int state, std::vector<std::string>& names);
    static int GetLoopCGPeriod(int number, int state);
    static bool GetTextStyle(int number, int state, STextStyle& style);
    // The piece at index (list order) with its style and the sprite's spacings.
    static bool GetDecoratedText(int number, int state, int index, STextStyle& style, std::string& text);
    static std::string GetHGaugeCGName(int number, int state);
    static float GetHGaugeNumerator(int number, int state);
    static float GetHGaugeDenominator(int number, int state);
    static std::string GetVGaugeCGName(int number, int state);
    static float GetVGaugeNumerator(int number, int state);
    static float GetVGaugeDenominator(int number, int state);
    static int GetNumeralValue(int number, int state);
    static int GetNumeralMode(int number, int state);
    static int GetNumeralSpacing(int number, int state);
    static std::string GetNumeralCGName(int number, int state);
    // True with the strip's glyph widths once a strip was given.
    static bool GetNumeralCGStripWidths(int number, int state, std::vector<int>& widths);
    static std::string GetCGDetectionCGName(int number, int state);
    static std::string GetFlatName(int number, int state);
    static bool IsFlatAtEnd(int number, int state);
    // Stopped: an animation is attached and the script's playing flag is clear.
    static bool IsFlatStopped(int number, int state);
    // The main timeline's end frame (-1 without an animation) and current
    // frame (with a later frame asked for counted; 0 without an animation).
    static int GetFlatEndFrame(int number, int state);
    static int GetFlatCurrentFrame(int number, int state);
    static int GetConstructionProcessCount(int number, int state);
    // A copy of the step, or a default step (kind -1) out of range or of another kind.
    static partsengine::CConstructionProcess GetConstructionProcess(int number, int state, int index);

private:
    // Guard steps 1, 2 and 4: the part, or null without creating one.
    static partsengine::CGUIComponent* Find(int number);
    // The plain parts view of a part whose state holds the kind, else null.
    static partsengine::CGUIPartsView* PlainViewHolding(int number, int state, int kind);
};

// An engine sprite's values as the sprite list shows them.
struct SSpriteValues {
    int x = 0, y = 0; // truncated toward zero
    int width = 0, height = 0;
    int alpha = 0;
    int z = 0;
    bool shown = false;
    int blend = 0;
    bool alphaMap = false; // a picture with an alpha plane
};

// Engine sprites by number, read from the sprite engine's own map.
class CSpriteEngine {
public:
    virtual ~CSpriteEngine() = default;

    std::vector<std::int32_t> numbers;

    // x and y truncated toward zero; 0 for an unknown number.
    static int GetSpriteX(int number);
    static int GetSpriteY(int number);
    static bool IsSpriteShown(int number);
    // Whether the sprite engine holds the number.
    static bool Exists(int number);
    // False, nothing written, for a number the map does not hold.
    static bool GetSpriteValues(int number, SSpriteValues& values);
    // The sprite's picture, or null; it stays the sprite's (no reference taken).
    static ISurface* GetSpriteSurface(int number);
    // The sprite engine's sprite numbers in its order; false when it has none or cannot say.
    static bool GetSpriteList(std::vector<std::int32_t>& numbers);
};

} // namespace dpparts
