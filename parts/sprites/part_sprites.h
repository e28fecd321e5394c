#pragma once
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/flat/flat.h"
#include "parts/sprites/char_sprite_property.h"
#include "parts/sprites/geometry.h"
#include "parts/sprites/ll_sprite.h"

namespace partsengine {

class CCGSprite;
class CSound;
class CTextSprite;
class CSoundManager;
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
    const std::vector<int>& GetSpriteNumbers() const { return engineSprites_; }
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
    std::vector<int> engineSprites_;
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

class CLoopCGSprite final : public CSprite {
public:
    int GetType() const override { return kLoopCGSprite; }
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
    bool SetCG(const std::string& format, int first, int count, int period);
    void AdvanceTime(int elapsed) override
    {
        // Held to an int rather than wrapping over a long run.
        time = int(std::clamp<std::int64_t>(std::int64_t(time) + elapsed, INT_MIN, INT_MAX));
    }
    void ResetTime() override { time = 0; }
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    std::string format;
    int first = 0;
    int count = 0;
    int period = 0;
    // Milliseconds since the cycle started.
    int time = 0;
};

class CGaugeSprite : public CSprite {
public:
    // Appends -1 while no CG is shown.
    void CollectSpriteNumbers(std::vector<int>& out) const override;
    void SetValues(float a, float b) { first = a, second = b, dirty = true; }
    void SetRate(float numerator, float denominator)
    {
        if (first != numerator || second != denominator)
            SetValues(numerator, denominator);
    }
    // Unchanged: true; a CG the archive lacks: false.
    bool SetCG(const std::string& name);

    std::string cgName;
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    float first = 100.0f;
    float second = 100.0f;
};

class CHGaugeSprite final : public CGaugeSprite {
public:
    int GetType() const override { return kHGaugeSprite; }
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
};

class CVGaugeSprite final : public CGaugeSprite {
public:
    int GetType() const override { return kVGaugeSprite; }
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
};

class CNumeralSprite final : public CSprite {
public:
    static constexpr int kGlyphCount = 12; // digits, minus sign, comma

    int GetType() const override { return kNumeralSprite; }
    // Drawn by several engine sprites, none of which stands for the whole.
    int GetSpriteNumber() const override { return -1; }
    bool CanRotate() const override { return false; }
    bool CanScale() const override { return false; }
    void Rebuild() { ++rebuilds, dirty = true; }
    // A CG per glyph, named by the format; rebuilt unless nothing changed.
    void SetCGFormat(const std::string& format);
    // Glyphs cut from one CG at these widths; rebuilt unless nothing changed.
    void SetCGStrip(const std::string& name, const std::vector<int>& widths);
    // Glyphs drawn as text in the style; rebuilt unless nothing changed.
    void SetCharSpriteProperty(const CCharSpriteProperty& s);
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    int value = 0;
    int rebuilds = 0;
    // Glyphs: 0 a CG each by a name format, 1 cut from one CG by their widths, 2 text in the style.
    int glyphMode = 0;
    std::string cgName;
    std::vector<int> glyphWidths; // empty until a strip sets them
    CCharSpriteProperty style;
    bool fullWidth = false;
    bool showComma = false;
    int spacing = 0;
    int minDigits = 0;
    bool showLeadingZeros = true;
};

// A hit area with nothing drawn: nothing to place or number, and always
// there to be hit.
class CDetectionSprite : public CSprite {
public:
    void Update(const CSpritePlacement&) override {}
    void SetZ(int) override {}
    void SetShow(bool) override {}
    void SetAlpha(int) override {}
    void SetDrawType(int) override {}
    void SetAlphaClipper(int) override {}
    void SetAddColor(int, int, int) override {}
    void SetMultiplyColor(int, int, int) override {}
    void SetTextureOptions(int, bool) override {}
    bool IsCreated() const override { return true; }
    int GetSpriteNumber() const override { return -1; }
    void CollectSpriteNumbers(std::vector<int>&) const override {}
};

class CRectangleDetectionSprite final : public CDetectionSprite {
public:
    int GetType() const override { return kRectangleDetectionSprite; }
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
    // Corners top-left, top-right, bottom-left, bottom-right, relative to the part's position.
    void SetPoints(const std::array<int, 8>& corners) { points = corners, isRectangle = false, dirty = true; }
    // The rectangle (0, 0)-(width, height), hit-tested at the part's placement.
    void SetRectangle(int width, int height)
    {
        points = {0, 0, width, 0, 0, height, width, height};
        isRectangle = true;
        dirty = true;
    }
    bool HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest) override;
    // The area is no setting to push: never dirty.
    bool IsDirty() const override { return false; }
    void ClearDirty() override {}
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    std::array<int, 8> points{};
    bool isRectangle = false;
};

// One construction step. Its 21 integers are the kind (-1 when default), the
// scaling mode and the nineteen parameter words, in the order of Word.
struct CConstructionProcess {
    enum Word {
        kKind,
        kScaling,
        kSourceX,
        kSourceY,
        kSourceWidth,
        kSourceHeight,
        kX,
        kY,
        kX2,
        kY2,
        kWidth,
        kHeight,
        kRed,
        kGreen,
        kBlue,
        kAlpha,
        kEndRed,
        kEndGreen,
        kEndBlue,
        kCharSpace,
        kLineSpace,
        kWordCount,
    };
    int Kind() const { return values[kKind]; }

    std::array<int, kWordCount> values{-1, 1};
    CCharSpriteProperty style;
    std::string cgName;
    std::string text;
    bool final = false; // filters: the whole surface, the rectangle ignored
};

class CConstructionSprite final : public CSprite {
public:
    int GetType() const override { return kConstructionSprite; }
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
    // The step adders: each appends one step with its words in argument
    // order; the create steps start a new list. Only the CG steps can fail:
    // false, with nothing added, when the CG does not exist.
    bool AddCreateProcess(int width, int height);
    bool AddCreatePixelOnlyProcess(int width, int height);
    bool AddCreateFromCGProcess(const std::string& cgName);
    bool AddFillProcess(int x, int y, int width, int height, int r, int g, int b);
    bool AddBlendFillProcess(int x, int y, int width, int height, int r, int g, int b, int a);
    bool AddFillAlphaOnlyProcess(int x, int y, int width, int height, int a);
    bool AddFillWithAlphaProcess(int x, int y, int width, int height, int r, int g, int b, int a);
    bool AddBlendTextProcess(int x, int y, const std::string& text, const CCharSpriteProperty& style, int charSpace,
                             int lineSpace);
    bool AddCopyTextProcess(int x, int y, const std::string& text, const CCharSpriteProperty& style, int charSpace,
                            int lineSpace);
    bool AddGradationProcess(int x, int y, int width, int height, int r, int g, int b, int endR, int endG, int endB);
    bool AddRectangleProcess(int x, int y, int width, int height, int r, int g, int b);
    bool AddBlendCGPartProcess(const std::string& cgName, int x, int y, int width, int height, int sourceX, int sourceY,
                               int sourceWidth, int sourceHeight, int scaling);
    bool AddCopyCGPartProcess(const std::string& cgName, int x, int y, int width, int height, int sourceX, int sourceY,
                              int sourceWidth, int sourceHeight, int scaling);
    bool AddGrayscaleFilterProcess(int x, int y, int width, int height, bool whole);
    bool AddAddFilterProcess(int x, int y, int width, int height, int r, int g, int b, bool whole);
    bool AddMultiplyFilterProcess(int x, int y, int width, int height, int r, int g, int b, bool whole);
    bool AddLineProcess(int x, int y, int x2, int y2, int r, int g, int b, int a);
    // A step as given, unchecked; a create step starts a new list.
    void Append(const CConstructionProcess& step);
    // Runs the list; an empty list succeeds.
    bool Build()
    {
        ++builds, dirty = true;
        return true;
    }
    // The steps and the clip rectangle; a load builds the picture anew.
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    std::vector<CConstructionProcess> processes;
    int builds = 0;

private:
    // The step of the kind with the adder's integers in its words; null,
    // with nothing added, when its CG does not exist.
    CConstructionProcess* Add(int kind, std::initializer_list<int> words, const std::string* cgName = nullptr);
    bool AddText(int kind, int x, int y, const std::string& text, const CCharSpriteProperty& style, int charSpace,
                 int lineSpace);
};

class CCGDetectionSprite final : public CDetectionSprite {
public:
    int GetType() const override { return kCGDetectionSprite; }
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
    bool SetCG(const std::string& name);
    bool HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest) override;
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    std::string name;
    int width = 0;
    int height = 0;
};

class CFlatSprite final : public CSprite {
public:
    int GetType() const override { return kFlatSprite; }
    // Drawn by several engine sprites, none of which stands for the whole.
    int GetSpriteNumber() const override { return -1; }
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    // The same name: true; empty: released; else attached when the engine has the animation.
    bool SetFlatName(const std::string& flatName, const CFlatEngine& engine);
    // Whether an animation is attached.
    bool HasView() const { return !name.empty(); }
    // Back to the start; false without an animation.
    bool Rewind();
    // The shown area; nothing when a value is negative.
    void SetRect(int x, int y, int width, int height) { SetClipUnlessNegative({x, y, width, height}); }
    // The view's clock grows by the elapsed time times the speed factor, cut to whole milliseconds.
    void AdvanceTime(int elapsed) override;
    void ResetTime() override { view.time = 0; }
    // The replacements go and the layers take their library textures or sounds again.
    void RemoveTextureProxy(const std::string& textureName);
    void ClearTextureProxies();
    void ClearSoundProxies();

    std::string name;
    CFlatProxyData proxies;
    CFlatLayerView view{&proxies};
};

class C3DLayerSprite final : public CSprite {
public:
    int GetType() const override { return k3DLayerSprite; }
    int GetWidth() const override { return 0; }
    int GetHeight() const override { return 0; }
    bool CanRotate() const override { return false; }
    bool CanScale() const override { return false; }
    // Needs the 3D engine's draw plug-ins, which the parts engine cannot reach yet: releases the old layer and fails.
    bool CreateLayer()
    {
        ReleaseLayer();
        return false;
    }
    void ReleaseLayer() { pluginNumber = -1, dirty = true; }
    int pluginNumber = -1;
};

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

// A fresh sprite of a kind, with its one reference (any code outside 11-22
// gives a CG sprite); its engine sprites reach the engine through the services.
CSprite* MakePartsSprite(int kind, const PartsServices* services = nullptr);

// The sprite holder of a plain part: four state slots and the state sounds.
class CLLParts {
public:
    // The sprites reach the engine, and the state sounds the sound manager,
    // through the services (none: the sprite engine alone, no sounds).
    explicit CLLParts(const PartsServices* services = nullptr);
    virtual ~CLLParts();
    CLLParts(const CLLParts&) = delete;
    CLLParts& operator=(const CLLParts&) = delete;

    // Slot 0-3 holds a sprite of the kind and is returned; an index above 3 does nothing (null).
    CSprite* SetSpriteType(int kind, int index);
    // Without a new reference. An empty slot gets its CG sprite here.
    CSprite* GetSprite(int index) const { return index >= 0 && index < 4 ? Slot(index) : nullptr; }
    // The slot's sprite, first made the named kind when it holds another.
    template <class Sprite, int Kind>
    Sprite* GetSpriteAs(int index)
    {
        if (index < 0 || index > 3)
            return nullptr;
        if (SlotType(index) != Kind)
            SetSpriteType(Kind, index);
        return static_cast<Sprite*>(Slot(index));
    }
    CCGSprite* GetCGSprite(int i);
    CLoopCGSprite* GetLoopCGSprite(int i) { return GetSpriteAs<CLoopCGSprite, kLoopCGSprite>(i); }
    CTextSprite* GetTextSprite(int i);
    CHGaugeSprite* GetHGaugeSprite(int i) { return GetSpriteAs<CHGaugeSprite, kHGaugeSprite>(i); }
    CVGaugeSprite* GetVGaugeSprite(int i) { return GetSpriteAs<CVGaugeSprite, kVGaugeSprite>(i); }
    CNumeralSprite* GetNumeralSprite(int i) { return GetSpriteAs<CNumeralSprite, kNumeralSprite>(i); }
    CRectangleDetectionSprite* GetRectangleDetectionSprite(int i)
    {
        return GetSpriteAs<CRectangleDetectionSprite, kRectangleDetectionSprite>(i);
    }
    CConstructionSprite* GetConstructionSprite(int i)
    {
        return GetSpriteAs<CConstructionSprite, kConstructionSprite>(i);
    }
    CCGDetectionSprite* GetCGDetectionSprite(int i) { return GetSpriteAs<CCGDetectionSprite, kCGDetectionSprite>(i); }
    CFlatSprite* GetFlatSprite(int i) { return GetSpriteAs<CFlatSprite, kFlatSprite>(i); }
    C3DLayerSprite* Get3DLayerSprite(int i) { return GetSpriteAs<C3DLayerSprite, k3DLayerSprite>(i); }
    CMovieSprite* GetMovieSprite(int i) { return GetSpriteAs<CMovieSprite, kMovieSprite>(i); }

    // Stores the state's sound number; states 2 and 3 also hold the sound (0 releases it).
    void SetStateSound(int state, int number);
    // Drops the held sound of state 2 or 3 and, for a number other than 0, loads that one.
    void LoadStateSound(int state, int number);
    int GetStateSoundNumber(int state) const { return state >= 0 && state < 4 ? soundNumbers_[state] : 0; }
    int GetHeldSoundNumber(int state) const;
    // Plays the sound of state 2 or 3 when its number is not 0 and it is loaded.
    void PlayStateSound(int state);

    bool SetCGReductionSize(int size);
    bool SetCGThumbnailMode(bool on);
    // Slots 1-3 take their draw orders from the counter, in turn.
    void AssignZ(int& counter);
    // The engine sprite that clips slots 1-3, -1 for none.
    void SetAlphaClipper(int spriteNumber);
    // Time-driven slots 1-3 move on.
    void AdvanceTime(int elapsed);
    // Whether a slot shown in turn moves with time, so that the part is
    // updated every frame. Kept as the slots change: every part is asked
    // every frame, and its sprites lie apart.
    bool IsTimed() const { return timed_; }
    // Whether a sprite shown in turn changed since it was last brought up to date.
    bool IsSpriteDirty() const;
    // The state that shows for the one selected: with fallback, a state whose
    // sprite has nothing to show gives way (3 to 2 when 2 has something, else
    // to 1; any other to 1), so a part given only its normal picture stays
    // visible under the cursor and while pressed.
    int ResolveState(int state, bool fallback) const;
    // Shows the slot of the state (after ResolveState) when the part is
    // shown and hides the others; a shown slot that is dirty, or whose part
    // changed, takes the placement and the look.
    void Update(const CSpritePlacement& placement, const CSpriteLook& look, int shownState, bool shown,
                bool partChanged);
    // Pushes the placement and the look into the slot's sprite.
    void ApplyModel(int index, const CSpritePlacement& placement, const CSpriteLook& look);
    void ClearChanges();

    bool Save(fileimage::CFileImageMaker& image) const;
    bool Load(fileimage::CFileImageAnalyser& image);

    // Back to a new holder's state (four empty CG sprites, no sounds); CG
    // sprites are reset in place, sprites of other kinds replaced. When the
    // sprite engine has dropped every sprite, their numbers are forgotten.
    void Reset(bool spritesDropped = false);
    void ForgetEngineSprites();
    void DropHeldSounds();
    void PrefetchSprites() const
    {
        for (const CSprite* slot : slots_) {
            if (!slot)
                continue;
            __builtin_prefetch(slot, 1);
            __builtin_prefetch(reinterpret_cast<const char*>(slot) + 64, 1);
        }
    }

    // The owner's marks raised when this holder changes and when a slot's
    // engine sprites change; null for none.
    void SetChangeSinks(bool* changed, bool* layoutChanged);

    CChangeFlag dirty = true;

private:
    void DropSound(int state);
    // The slot takes the sprite's reference and releases the one it held.
    void Install(int index, CSprite* sprite);
    // Lets go of the sprite: it no longer raises this holder's marks.
    void Unhook(CSprite* sprite);
    void NoteTimed();
    int SlotType(int index) const { return slots_[std::size_t(index)] ? slots_[std::size_t(index)]->GetType() : kCGSprite; }
    // The slot's sprite, an empty one made a CG sprite with the settings it was given.
    CSprite* Slot(int index) const { return slots_[std::size_t(index)] ? slots_[std::size_t(index)] : Materialize(index); }
    CSprite* Materialize(int index) const;
    // An empty slot's part of the settings the holder gives every slot, kept
    // as a new CG sprite would keep them until it is made (most parts use
    // one slot, and a CG sprite without a CG shows nothing).
    struct EmptySlot {
        int z = 0;
        bool zWritten = false;
        bool shown = false;
        int alphaClipper = -1;
        bool dirty = true;
    };
    // A setting of an empty slot changed: it is dirty, as a sprite would be.
    void RaiseEmpty(EmptySlot& e) const;
    // Null: empty, as a new CG sprite.
    mutable std::array<CSprite*, 4> slots_{};
    mutable std::array<EmptySlot, 4> empty_{};
    // The draw orders written last; while no slot's engine sprites changed,
    // the same first draw order means nothing needs writing. The change mark
    // is the owner's when there is one.
    int firstDrawOrder_ = -1;
    int drawOrderCount_ = 0;
    bool ownLayoutChanged_ = true;
    bool* layoutChanged_ = &ownLayoutChanged_;
    // The owner's mark of any change, or null.
    bool* changed_ = nullptr;
    bool timed_ = false;
    // The alpha clipper given to every slot last, pushed again only when it
    // changes: the slots keep it and write it into their new engine sprites.
    // Forgotten whenever a slot is replaced, reset or loaded.
    static constexpr int kNoClipperPushed = INT_MIN;
    int pushedClipper_ = kNoClipperPushed;
    std::array<int, 4> soundNumbers_{};
    std::array<CSound*, 4> sounds_{};
    const PartsServices* services_;
    CSoundManager* soundManager_;
};

} // namespace partsengine
