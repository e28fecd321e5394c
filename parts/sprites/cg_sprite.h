#pragma once
#include <string>
#include <string_view>

#include "parts/sprites/ll_sprite.h"
#include "parts/sprites/part_sprite.h"

namespace partsengine {

// A state slot's CG: a named CG of the archive, or a picture file under the
// save folder ("<save>" names), optionally a rectangle of it, mirrored or
// flipped, or its small "サムネ／" companion enlarged on a grid.
class CCGSprite final : public CSprite {
public:
    // Without services only the sprite engine is reached: no flips or thumbnails.
    explicit CCGSprite(const PartsServices* services = nullptr);

    int GetType() const override { return kCGSprite; }
    void Update(const CSpritePlacement& p) override;
    // The placement and the look in one pass over the engine sprite.
    void Apply(const CSpritePlacement& p, const CSpriteLook& look) override;
    // Appends -1 without an engine sprite.
    void CollectSpriteNumbers(std::vector<int>& out) const override;
    bool HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest) override;
    float GetLeft(const CSpritePlacement& p) override;
    float GetTop(const CSpritePlacement& p) override;
    // The whole picture, unclipped.
    int GetWidth() const override;
    int GetHeight() const override;
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }
    void ForgetEngineSprites() override;
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;
    // The record of a new CG sprite, for a slot whose sprite is not made yet.
    static void SaveEmpty(fileimage::CFileImageMaker& image);

    // The same name and transform: true, nothing done; empty: the engine
    // sprite goes; else false, nothing stored, when the CG or the file is
    // missing or the transform cannot be made.
    bool SetCG(std::string_view name, int transform);
    // Nothing when a value is negative; a width or height of 0 shows the whole CG.
    void SetClipRect(int x, int y, int width, int height);
    bool SetReductionSize(int size);
    bool SetThumbnailMode(bool on);
    // Back to a new CG sprite's state; its engine sprite goes.
    void Reset();

    const std::string& GetCGName() const { return name_; }
    int GetTransform() const { return transform_; }
    int GetReductionSize() const { return reductionSize_; }
    bool IsThumbnailMode() const { return thumbnailMode_; }

private:
    chipmunk::CSprite* GetEngineSprite() const override { return sprite_.GetSprite(); }
    CRect GetClipRect() const { return CRect(clip[0], clip[1], clip[2], clip[3]); }
    // The part of the picture shown outside thumbnail mode.
    CRect Visible() const;
    void PlaceThumbnail(const CSpritePlacement& p);

    std::string name_;
    int transform_ = 0;
    // Asked for the thumbnail's size; the engine sprite holds it too.
    CSpriteEngineWrapper* engine_;
    CLLSprite sprite_;
    int reductionSize_ = 0;
    bool thumbnailMode_ = false;
    // The thumbnail without a reduction size was shown in a message box;
    // until the mode or the size changes the complaint only goes to the log.
    bool thumbnailWarned_ = false;
};

} // namespace partsengine
