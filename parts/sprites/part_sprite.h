#pragma once
// The part sprite base, partsengine::CSprite, and what every part sprite kind
// shares: placement, look, change marks, records. The sprite engine's numbered
// sprite is chipmunk::CSprite in render/sprites/sprite.h.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/sprites/geometry.h"
#include "parts/sprites/ll_sprite.h"
#include "parts/sprites/sprite_numbers.h"

namespace partsengine {

struct PartsServices;

// Sprite kinds of a plain part's state slots.
enum SpriteKind {
    kCGSprite = 11,
    kLoopCGSprite = 12,
    kTextSprite = 13,
    kHGaugeSprite = 14,
    kVGaugeSprite = 15,
    kNumeralSprite = 16,
    kRectangleDetectionSprite = 17,
    kConstructionSprite = 18,
    kCGDetectionSprite = 19,
    kFlatSprite = 20,
    k3DLayerSprite = 21,
    kMovieSprite = 22,
};

// A change mark that also raises a mark of its owner's when it is set, so
// that the owner can tell that nothing changed without looking.
class CChangeFlag {
public:
    CChangeFlag(bool value) : value_(value) {}
    CChangeFlag(const CChangeFlag&) = delete;
    CChangeFlag& operator=(const CChangeFlag&) = delete;
    CChangeFlag& operator=(bool value)
    {
        value_ = value;
        if (value && sink_)
            *sink_ = true;
        return *this;
    }
    operator bool() const { return value_; }
    // Null: no owner. A set mark raises its new owner's at once.
    void SetSink(bool* sink)
    {
        sink_ = sink;
        if (value_ && sink_)
            *sink_ = true;
    }
    // The owner already saw this value: it is not raised again.
    void Adopt(bool* sink, bool value)
    {
        sink_ = sink;
        value_ = value;
    }

private:
    bool value_;
    bool* sink_ = nullptr;
};

// Where a part places its sprite: its total position, the point of the
// picture that lies there, its total scale and angles, and its projection.
struct CSpritePlacement {
    float x = 0;
    float y = 0;
    int originMode = 1;
    float scaleX = 1;
    float scaleY = 1;
    float angleX = 0;
    float angleY = 0;
    float angleZ = 0;
    const CProjection& projection;
};

// What a part pushes into its shown sprite besides the placement: its total
// alpha, draw type, total add and multiply colours and texture settings.
struct CSpriteLook {
    int alpha = 255;
    int drawType = 0;
    std::array<int, 3> addColor{0, 0, 0};
    std::array<int, 3> multiplyColor{255, 255, 255};
    int textureOption = 0;
    bool textureFlag = false;
};

// Places an engine sprite that shows the visible rectangle of its picture
// (its origin in the picture and its size): plainly when the placement is
// neither scaled nor partly turned, else as a quad through the projection.
void PlaceSprite(CLLSprite& sprite, const CRect& visible, const CSpritePlacement& p);
// As PlaceSprite, drawing only the part of the visible rectangle given
// relative to its origin, where that part lies in the whole; the origin
// mode still places the whole visible rectangle (a gauge's cut picture).
void PlaceSpritePart(CLLSprite& sprite, const CRect& visible, const CRect& drawn, const CSpritePlacement& p);
// The engine sprite's clip rectangle that shows the rectangle given, an empty
// one too: the sprite engine reads a clip of no width and no height as none
// and would draw the whole picture.
inline CRect EngineClip(const CRect& r) { return r.width <= 0 && r.height <= 0 ? CRect(r.x, r.y, 0, 1) : r; }

// Whether the point lies in a w × h box placed plainly at the placement's
// position and origin mode.
bool InPlacedBox(const CSpritePlacement& p, int w, int h, int x, int y);

// One state slot's sprite. It starts with one reference and deletes itself
// when the last one goes; its holder keeps exactly one. It keeps the settings
// it is given and writes them into its engine sprite when it has one.
class CSprite {
public:
    // The settings given last; those the engine sprites cannot take yet wait here.
    struct Settings {
        int z = 0;
        bool shown = false;
        int alpha = 255;
        int drawType = 0;
        int alphaClipper = -1;
        std::array<int, 4> addColor{0, 0, 0, 0};
        std::array<int, 4> multiplyColor{255, 255, 255, 255};
        int textureOption = 0;
        bool textureFlag = false;
        // The placement's scale and angles: x and y scale, angles about x, y, z.
        std::array<float, 5> transform{1, 1, 0, 0, 0};
        const CProjection* projection = nullptr;
    };

    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    virtual int AddRef() { return ++refCount_; }
    virtual int Release()
    {
        if (--refCount_ > 0)
            return refCount_;
        delete this;
        return 0;
    }
    virtual int GetType() const = 0;
    // Draw orders the sprite takes from SetZ on.
    virtual int GetDrawOrderCount() const { return 1; }
    virtual bool IsDirty() const { return dirty; }
    virtual void ClearDirty() { dirty = false; }
    virtual void Update(const CSpritePlacement& p);
    // The placement and the look together, as the holder pushes them each
    // frame: Update and the look's setters, which a sprite of many engine
    // sprites may write in one pass.
    virtual void Apply(const CSpritePlacement& p, const CSpriteLook& look);
    virtual void SetZ(int z);
    virtual void SetShow(bool shown);
    virtual void SetAlpha(int alpha);
    virtual void SetDrawType(int type);
    virtual void SetAlphaClipper(int spriteNumber);
    // Each component held to 0..255.
    virtual void SetAddColor(int r, int g, int b);
    virtual void SetMultiplyColor(int r, int g, int b);
    virtual void SetTextureOptions(int option, bool flag);
    // Whether the sprite has something to show: an engine sprite of its own.
    virtual bool IsCreated() const { return !engineSprites_.empty(); }
    // The engine sprite another part's sprite is clipped by, -1 without one.
    virtual int GetSpriteNumber() const { return engineSprites_.empty() ? -1 : engineSprites_.front(); }
    virtual void CollectSpriteNumbers(std::vector<int>& out) const
    {
        out.insert(out.end(), engineSprites_.begin(), engineSprites_.end());
    }
    // Placed as by Update first, as a hit test follows a move in the same frame.
    virtual bool HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest);
    // The screen edges of what is shown at that placement.
    virtual float GetLeft(const CSpritePlacement& p);
    virtual float GetTop(const CSpritePlacement& p);
    virtual int GetWidth() const { return 0; }
    virtual int GetHeight() const { return 0; }
    virtual void AdvanceTime(int) {}
    virtual void ResetTime() {}
    // Whether the part's rotation and scale apply to its corner points.
    virtual bool CanRotate() const = 0;
    virtual bool CanScale() const = 0;
    virtual bool Save(fileimage::CFileImageMaker&) const { return true; }
    virtual bool Load(fileimage::CFileImageAnalyser&) { return true; }

    const Settings& GetSettings() const { return settings_; }
    // The engine sprites this sprite owns.
    const CSpriteNumbers& GetSpriteNumbers() const { return engineSprites_; }
    // The clip rectangle x, y, width, height: all four stored, dirty when one changed.
    void SetClip(const std::array<int, 4>& rect)
    {
        if (clip != rect)
            clip = rect, dirty = true;
    }
    // As SetClip, but a negative value leaves that one as it was.
    void SetClipEach(const std::array<int, 4>& rect);
    // As SetClip, but one negative value leaves all four as they were.
    void SetClipUnlessNegative(const std::array<int, 4>& rect);
    // The sprite engine dropped every sprite: the numbers held are forgotten
    // unasked, since they may soon name other sprites.
    virtual void ForgetEngineSprites()
    {
        engineSprites_.clear();
        ForgetDrawOrder();
    }

    // A new sprite is dirty; the holder's mark is raised with it.
    CChangeFlag dirty = true;
    std::array<int, 4> clip{};

protected:
    CSprite() = default;
    virtual ~CSprite();
    template <class T>
    void Keep(T& field, const T& value)
    {
        if (field != value)
            field = value, dirty = true;
    }
    // The look's setters in one pass, writing into that engine sprite (null:
    // none), for a kind that overrides none of them.
    void ApplyLook(const CSpriteLook& look, chipmunk::CSprite* s);
    // Back to a new sprite's settings, its engine sprites gone.
    void ResetSettings();
    void DropEngineSprites();
    // The engine sprite the settings are written into, or null.
    virtual chipmunk::CSprite* GetEngineSprite() const { return nullptr; }
    // The engine sprite held changed: its number is noted and a new one
    // takes the settings given so far.
    void NoteEngineSprite(const CLLSprite& sprite);
    // Engine sprites change: the next draw order is written whatever it is,
    // and the holder may no longer skip its slots.
    void ForgetDrawOrder()
    {
        zWritten_ = false;
        if (holderLayoutChanged_)
            *holderLayoutChanged_ = true;
    }
    CSpriteNumbers engineSprites_;
    Settings settings_;

private:
    friend class CLLParts;
    int refCount_ = 1;
    // Whether settings_.z is what the engine sprites have; an unchanged
    // draw order is not written again.
    bool zWritten_ = false;
    // The holder's mark of a change to its slots' engine sprites, or null.
    bool* holderLayoutChanged_ = nullptr;
};

// A fresh sprite of a kind, with its one reference (any code outside 11-22
// gives a CG sprite); its engine sprites reach the engine through the services.
CSprite* MakePartsSprite(int kind, const PartsServices* services = nullptr);

} // namespace partsengine
