/*
 * Maps a composition point and font height from view coordinates to client coordinates and hands
 * the result to the platform as a one-unit-wide text-input rectangle. Setters skip unchanged
 * values; a changed transform recomputes whatever was set before. Typed bytes and the collecting
 * and composing flags are plain state kept beside this.
 */
#pragma once
#include <string>
#include <vector>

#include "base/interfaces/i_input_string.h"
#include "platform/window/window.h"

namespace kelp0 {

// The window's text-input service: typed bytes, the composing flag, and where
// the composition appears, in view coordinates mapped onto the client area.
class CInputString : public IInputString {
public:
    // Stores the handle without sending a rectangle; Reapply or the next changed position or
    // transform tells the new window where to compose.
    void SetWindow(platform::window::Handle window) { window_ = window; }
    platform::window::Handle GetWindow() override { return window_; }
    void SetCompositionFont(const std::string& face, int size, int weight) override;
    void SetCompositionPos(int x, int y) override;
    void SetTransform(int offsetX, int offsetY, float scaleX, float scaleY);
    // Font goes first, so that the position step sends its rectangle with the new height.
    void Reapply();
    bool UpdateCandidateList() override;

    bool IsCollecting() override { return collecting_; }
    void SetCollecting(bool on) override { collecting_ = on; }
    bool IsComposing() override { return composing_; }
    void SetComposing(bool on) { composing_ = on; }
    void AppendTyped(char byte) { typed_.push_back(byte); }
    std::string& GetTyped() override { return typed_; }
    const std::vector<std::string>& GetCandidates() const { return candidates_; }
    // The composition point in client coordinates, as last applied.
    int GetAppliedX() const { return appliedX_; }
    int GetAppliedY() const { return appliedY_; }
    int GetAppliedFontHeight() const { return appliedFontHeight_; }

private:
    void ApplyFont();
    void ApplyPos();

    std::string typed_;
    std::vector<std::string> candidates_;
    bool collecting_ = false;
    bool composing_ = false;
    int offsetX_ = 0, offsetY_ = 0;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    bool fontSet_ = false;
    int fontSize_ = 0;
    std::string faceName_;
    int weight_ = 0;
    bool posSet_ = false;
    int posX_ = 0, posY_ = 0;
    platform::window::Handle window_ = nullptr;
    // Point 100 with scale 1.5 and offset 20 gives 170.
    int appliedX_ = 0, appliedY_ = 0, appliedFontHeight_ = 0;
};

} // namespace kelp0
