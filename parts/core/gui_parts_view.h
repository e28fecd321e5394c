#pragma once
#include <array>
#include <string>
#include <vector>

#include "parts/core/gui_view.h"
#include "parts/core/ll_parts.h"
#include "parts/core/parts_controller.h"
#include "parts/sprites/char_sprite_property.h"

namespace partsengine {

// The view of a plain part: four state sprites and the part's input controller.
class CGUIPartsView final : public CGUIView {
public:
    CGUIPartsView(CGUIComponent* component, const PartsServices* services);
    ~CGUIPartsView() override;

    int GetType() const override { return kPartsView; }
    void Update(int elapsed, bool fast, bool messageWindow) override;
    void AssignZ(int& counter) override { parts_.AssignZ(counter); }
    void ClearChanges() override;
    void SetChangeSinks(bool* changed, bool* layoutChanged) override
    {
        CGUIView::SetChangeSinks(changed, layoutChanged);
        parts_.SetChangeSinks(changed, layoutChanged);
    }
    void CollectInputControllers(std::vector<CPartsController*>& out) override { out.push_back(&controller_); }
    void CollectAllInputControllers(std::vector<CPartsController*>& out) override { out.push_back(&controller_); }
    CPartsController* GetFocusController() override { return &controller_; }
    void CollectSpriteNumbers(int slot, std::vector<int>& out) override;
    // The state shown: the one selected, after the holder's fallback, which
    // the part's state lock turns off.
    int GetDisplayState() const override;
    void SetDisplayState(int state) override;
    bool HitTest(int x, int y, bool useState) override;
    int GetStateWidth(int slot) const override;
    int GetStateHeight(int slot) const override;
    bool CanRotate(int slot) const override;
    bool CanScale(int slot) const override;
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image, bool dropLinks) override;

    void ForgetEngineSprites() override { parts_.ForgetEngineSprites(); }
    // The view, or the sprites it holds.
    void PrefetchForLoad(bool sprites) const
    {
        if (sprites) {
            parts_.PrefetchSprites();
            return;
        }
        for (std::size_t offset = 0; offset < sizeof(*this); offset += 64)
            __builtin_prefetch(reinterpret_cast<const char*>(this) + offset, 1);
    }
    void DropHeldSounds() override { parts_.DropHeldSounds(); }

    CLLParts& Parts() { return parts_; }
    CPartsController& Controller() { return controller_; }
    // The kind of the slot's sprite (a CG for a slot never set); 0 outside 0-3.
    int GetStateType(int state) const;
    bool HasFocus() const { return controller_.hasFocus; }
    // Event 18, then focused; the part that held the focus is not told.
    void SetFocus() { controller_.SetFocus(); }
    // The view rebuilds nothing on a model change: these only pair with the widgets'.
    void BeginUpdate() {}
    void EndUpdate() {}
    // The state's picture edge placed as the part, after its sprites are
    // brought up to date; 0 outside 0-3.
    float GetLeft(int state);
    float GetTop(int state);
    // Back to a new view's state, its objects kept: every engine sprite and
    // held sound let go before the view is read again (the sprites' numbers
    // only forgotten when the sprite engine has dropped them).
    void Reset(bool spritesDropped = false);

    // The state whose sprite shows when this one is selected.
    int ShownState(int state) const;
    // Whether the part must be updated in a frame where nothing of it changed.
    bool IsTimed() const { return parts_.IsTimed(); }

    bool IsClickable() const { return button_; }
    bool IsPassCursor() const { return passThrough_; }
    bool IsDraggable() const { return draggable_; }
    bool IsReportClick() const { return reportClick_; }
    void SetClickable(bool on) { SetFlag(button_, on); }
    void SetPassCursor(bool on) { SetFlag(passThrough_, on); }
    void SetDraggable(bool on) { SetFlag(draggable_, on); }
    void SetReportClick(bool on) { SetFlag(reportClick_, on); }
    void SetAlphaHitTest(bool on) { SetFlag(alphaHitTest_, on); }
    bool IsAlphaHitTest() const { return alphaHitTest_; }
    // Slots outside 0-3 are ignored and read as false.
    void SetStateRestart(int state, bool on);
    bool IsStateRestart(int state) const { return state >= 0 && state < 4 && restartFlags_[state] == 1; }
    // Whether the point hits the picture of that state slot.
    bool HitTestState(int x, int y, int state);
    void SetStateSound(int state, int number);
    int GetStateSound(int state) const { return state >= 0 && state < 4 ? stateSounds_[state] : 0; }

    // State-slot helpers: each first makes the slot's sprite the kind it
    // names. A slot outside 0-3 changes nothing and answers false or empty.
    std::string GetCGName(int state);
    // The CG's clip rectangle; a negative value leaves that one as it was.
    bool SetCGRect(int state, int x, int y, int width, int height);
    // The same text: true and nothing rebuilt; else the text sprite's text is replaced.
    bool SetText(int state, const std::string& text);
    void AddTextHighlight(int state, int first, int count, int r, int g, int b);
    void ClearTextHighlights(int state);
    // Unchanged: true; a CG that does not load: false.
    bool SetHGaugeCGName(int state, const std::string& name);
    bool SetVGaugeCGName(int state, const std::string& name);
    std::string GetHGaugeCGName(int state);
    std::string GetVGaugeCGName(int state);
    // A CG per glyph, named by the format; rebuilt unless nothing changed.
    bool SetNumeralCGName(int state, const std::string& format);
    std::string GetNumeralCGName(int state);
    // The numeral's clip rectangle, all four as given.
    bool SetNumeralRect(int state, int x, int y, int width, int height);
    std::array<int, 8> GetRectangleDetectionPoints(int state);
    std::string GetCGDetectionName(int state);
    std::string GetFlatName(int state);
    // A sprite whose animation was let go: false; one with nothing to play
    // yet stands at its end; else whether its timeline is on its end frame.
    bool IsFlatAtEnd(int state);
    // False until the animation's data is read; an earlier frame is sought at once, a later one stepped to.
    bool SetFlatFrame(int state, int frame);
    std::string GetFlatInfoText(int state);
    // Construction steps 9 (gradation) and 12 (a CG's part copied); a CG
    // that does not exist adds nothing and answers false.
    bool AddGradationProcess(int state, int x, int y, int width, int height, int r, int g, int b, int endR, int endG,
                             int endB);
    bool AddCopyCGPartProcess(int state, const std::string& cgName, int x, int y, int width, int height, int sourceX,
                              int sourceY, int sourceWidth, int sourceHeight, int scaling);
    // Construction steps 7 (text blended) and 8 (text copied) with a copy of the style.
    bool AddBlendTextProcess(int state, const CCharSpriteProperty& style, int x, int y, const std::string& text,
                             int charSpace, int lineSpace);
    bool AddCopyTextProcess(int state, const CCharSpriteProperty& style, int x, int y, const std::string& text,
                            int charSpace, int lineSpace);

private:
    // Slots 1-3 are clipped by the state 1 sprite of the part's alpha clipper.
    void UpdateAlphaClipper();
    void SetFlag(bool& flag, bool on)
    {
        if (flag != on)
            flag = on, dirty = true;
    }
    // The flags and numbers after the holder's record.
    template <class Reader>
    bool ReadTail(Reader& image);

    CLLParts parts_;
    CPartsController controller_;
    // The condition of the last frame's update, which the edge getters
    // update with so as not to show a part its condition hides.
    bool lastCondition_ = true;
    bool button_ = false;
    bool reportClick_ = true;
    bool passThrough_ = false;
    bool draggable_ = false;
    bool alphaHitTest_ = false;
    int stateSounds_[4] = {0, 0, 0, 0};
    int restartFlags_[4] = {0, 0, 0, 0};
};

} // namespace partsengine
