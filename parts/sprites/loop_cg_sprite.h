#pragma once
#include <memory>
#include <string>
#include <vector>

#include "parts/sprites/ll_sprite.h"
#include "parts/sprites/part_sprite.h"

namespace partsengine {

class CSpriteEngineWrapper;

// A numbered series of CGs, one engine sprite per frame, all placed together;
// the frame that is due with the time passed is shown.
class CLoopCGSprite final : public CSprite {
public:
    // Longer series are refused, as a series that does not load: each frame
    // is an engine sprite.
    static constexpr int kMaxFrames = 1024;

    // Without services only the default sprite engine wrapper is used.
    explicit CLoopCGSprite(const PartsServices* services = nullptr);
    ~CLoopCGSprite() override;

    int GetType() const override { return kLoopCGSprite; }
    bool CanRotate() const override { return true; }
    bool CanScale() const override { return true; }

    // Frame i shows the format filled with first + i, period milliseconds
    // each. The same series restarts it without loading; a frame that does
    // not load answers false and leaves no frames and no series.
    bool SetCG(const std::string& format, int first, int count, int period);
    // Stored as given, negative values too.
    void SetClipRect(int x, int y, int width, int height) { SetClip({x, y, width, height}); }
    // Appends every frame's CG name, in frame order.
    void GetCGNames(std::vector<std::string>& names) const;

    void Update(const CSpritePlacement& p) override;
    void SetZ(int z) override;
    void SetShow(bool shown) override;
    void SetAlpha(int alpha) override;
    void SetDrawType(int type) override;
    void SetAlphaClipper(int spriteNumber) override;
    void SetAddColor(int r, int g, int b) override;
    void SetMultiplyColor(int r, int g, int b) override;
    void SetTextureOptions(int option, bool flag) override;
    bool IsCreated() const override;
    // The current frame's, -1 without one.
    int GetSpriteNumber() const override;
    // Every frame's, -1 for a frame without an engine sprite.
    void CollectSpriteNumbers(std::vector<int>& out) const override;
    bool HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest) override;
    float GetLeft(const CSpritePlacement& p) override;
    float GetTop(const CSpritePlacement& p) override;
    // The current frame's whole picture.
    int GetWidth() const override;
    int GetHeight() const override;
    void AdvanceTime(int elapsed) override;
    void ResetTime() override;
    void ForgetEngineSprites() override;
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    int GetCurrentFrame() const { return current_; }
    int GetElapsed() const { return elapsed_; }
    int GetFrameCount() const { return int(frames_.size()); }

    // The series loaded last, read by the script functions; set through SetCG.
    std::string format;
    int first = 0;
    int count = 0;
    int period = 0;

private:
    chipmunk::CSprite* Frame(int i) const;
    CRect VisibleOf(int i) const;
    // Drops every frame and its engine sprite.
    void DropFrames();
    // Every frame of the series anew, or none when one does not load.
    bool LoadFrames(const std::string& format, int first, int count);
    // The settings given so far, into one frame's new engine sprite.
    void TakeSettings(int i);
    // Writes into every frame's engine sprite.
    template <class Write>
    void ForFrames(Write write);

    std::vector<std::unique_ptr<CLLSprite>> frames_;
    bool restart_ = true;
    int elapsed_ = 0;
    int current_ = 0;
    CSpriteEngineWrapper* sprites_;
};

} // namespace partsengine
