#pragma once
#include <array>
#include <initializer_list>
#include <string>
#include <vector>
#include "parts/sprites/char_sprite_property.h"
#include "parts/sprites/part_sprite.h"

class ISurface;

namespace partsengine {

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
    // Declared so that a braced list of words is never read as a step.
    CConstructionProcess() = default;
    int Kind() const { return values[kKind]; }
    // Every field takes part, those the step's kind does not use too.
    bool operator==(const CConstructionProcess& other) const = default;

    std::array<int, kWordCount> values{-1, 1};
    CCharSpriteProperty style;
    std::string cgName;
    std::string text;
    bool final = false; // filters: the whole surface, the rectangle ignored
};

// Steps run first to last; two lists are equal when their steps are, in order.
using CConstructionProcessList = std::vector<CConstructionProcess>;

class CConstructionSurfaceMaker;

// A picture described by construction steps: the adders queue steps, and
// Build has the parts engine's surface maker run them into the picture.
class CConstructionSprite final : public CSprite {
public:
    // The services give the sprite engine wrapper and the surface maker;
    // without a maker nothing builds.
    explicit CConstructionSprite(const PartsServices* services = nullptr);
    ~CConstructionSprite() override;

    int GetType() const override { return kConstructionSprite; }
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
    // Nothing without a picture; else the clip rectangle and the placement.
    void Update(const CSpritePlacement& p) override;
    // Exactly one number: the picture's engine sprite, or -1.
    void CollectSpriteNumbers(std::vector<int>& out) const override { out.push_back(GetSpriteNumber()); }
    bool HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest) override;
    // The edges of the clipped picture.
    float GetLeft(const CSpritePlacement& p) override;
    float GetTop(const CSpritePlacement& p) override;
    // The whole built picture, unclipped.
    int GetWidth() const override;
    int GetHeight() const override;
    void ForgetEngineSprites() override;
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
    // Builds the picture from the list. An empty list answers true and keeps
    // the picture; otherwise the old picture goes first, and a failed step
    // leaves the sprite showing nothing.
    bool Build();
    // A copy of the step at the index, or a default step (kind -1).
    CConstructionProcess GetProcess(int index) const;
    // The steps and the clip rectangle; a load builds the picture anew.
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    CConstructionProcessList processes;

private:
    chipmunk::CSprite* GetEngineSprite() const override { return sprite_.GetSprite(); }
    // The picture's rectangle that the clip rectangle leaves.
    CRect Visible() const;

    // The step of the kind with the adder's integers in its words; null,
    // with nothing added, when its CG does not exist.
    CConstructionProcess* Add(int kind, std::initializer_list<int> words, const std::string* cgName = nullptr);
    bool AddText(int kind, int x, int y, const std::string& text, const CCharSpriteProperty& style, int charSpace,
                 int lineSpace);
    // Gives the built surface back to the maker, whose cache drops it when
    // nobody else shows it; after the engine sprite went.
    void GiveBackSurface();

    CSpriteEngineWrapper* engine_;
    CConstructionSurfaceMaker* maker_;
    CLLSprite sprite_;
    // The maker's surface that the last build showed, with a reference.
    ISurface* built_ = nullptr;
};

} // namespace partsengine
