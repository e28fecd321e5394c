#pragma once
#include <string>
#include <vector>

#include "base/win32only/dib_surface.h"
#include "devtools/kit/cell_text.h"
#include "devtools/debugger/kit/kit_window.h"

namespace debuggerkit {

// What the flavours of the tab window differ in; the debugger's by default.
struct TabWindowOptions {
    std::string className = "DPAnalysis_TabWindow";
    // Key under HKEY_CURRENT_USER of "TabWndWidth" (read at creation, written at
    // destruction); empty: none.
    std::string registryKey = "Software\\Marrowind\\Kelp2IDE\\DPAnalysis";
    int width = 160, height = 400;
    // The log viewer's: the timer selects a lone tab, the area below an empty strip shows the face colour.
    bool selectLoneTab = false;
    bool fillWhenEmpty = false;
    // The variable watch's selection leaves the keyboard focus where it is.
    bool focusOnSelect = true;
};

// An owner-drawn strip of tabs over the active tab's window (a pane of this
// one, moved below the strip); the others are hidden.
class CTabWindow : public CWindow {
public:
    static constexpr int kStripHeight = 23, kTabHeight = 20, kTopMargin = 2, kCaptionMargin = 2;
    static constexpr int kHoverTimer = 1, kHoverPeriodMs = 100;

    explicit CTabWindow(TabWindowOptions options = {}) : options_(std::move(options)) {}

    bool Create(PaneHandle parent);
    // Appends a tab; the first one added is selected.
    void AddTab(const std::string& caption, PaneHandle window);
    void Select(int index);
    int GetActive() const { return active_; }
    int GetHovered() const { return hovered_; }
    int GetTabCount() const { return int(tabs_.size()); }
    PaneHandle GetTabWindow(int index) const;
    // The tab under a client point, -1 for none.
    int HitTest(int px, int py) const;
    win32only::CDIBSurface& GetStrip() { return strip_; }
    // Width of the row of tabs in pixels (captions and their margins).
    int GetRowWidth() const;

protected:
    // Called whenever the strip was rebuilt (a tab added, a size change, a hover change, a selection).
    virtual void StripRebuilt() {}

    std::intptr_t OnCreate(PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnSize(PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnPaint(PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnMouseMove(PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnTimer(PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnLButtonUp(PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnDestroy(PaneHandle, std::uintptr_t, std::intptr_t) override;

private:
    struct Tab {
        PaneHandle window;
        std::string caption;
        int width = 0; // the caption's, in pixels
    };

    void Rebuild();
    void Hover(int index);

    TabWindowOptions options_;
    std::vector<Tab> tabs_;
    int active_ = -1, hovered_ = -1;
    devkit::CCellText normal_, bold_;
    win32only::CDIBSurface strip_, row_;
};

} // namespace debuggerkit
