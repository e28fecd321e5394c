#pragma once
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "base/win32only/dib_surface.h"
#include "devtools/kit/cell_text.h"
#include "devtools/kit/last_drawn.h"
#include "devtools/monitors/kit/kit_window.h"
#include "devtools/monitors/kit/list_widgets.h"
#include "devtools/monitors/kit/pane_scroll.h"
#include "devtools/monitors/sound/sound_table.h"

namespace dpsound {

// The channel list: the table under its clickable column header, sorted by a
// caption and filtered by group. A pane of the main window, refreshed by its
// timer; it keeps its geometry and its group filter in the settings.
class CSoundListWindow final : public inspectorkit::CWindow {
public:
    static constexpr int kHeaderHeight = 24;
    static constexpr int kMargin = 15;

    // The group filter comes from the settings at once.
    CSoundListWindow();

    std::intptr_t WindowProc(inspectorkit::PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;

    // Reads the engine on every second call, then redraws; false once the window has failed.
    bool Refresh();
    // The row on a line of the view (counted from its top), or null.
    const CSoundData* RowOnLine(int line) const;
    int GetSelectedLine() const { return view_.selected; }
    // The group filter as the selection dialog edits it.
    GroupFilter& Filter() { return table_.Filter(); }
    const CSoundTable& Table() const { return table_; }
    bool HasFailed() const { return failed_; }

private:
    std::intptr_t OnCreate(inspectorkit::PaneHandle window);
    void OnSize(int width, int height);
    void Paint();
    int ClientHeight() const;

    CSoundTable table_;
    std::vector<const CSoundData*> shown_;
    inspectorkit::CPaneScroll scroll_;
    inspectorkit::CListHeader header_;
    inspectorkit::CListView view_;
    win32only::CDIBSurface picture_; // the header above the view, as the pane shows them
    bool failed_ = false;
};

// The option window's text view.
class CVolumeView {
public:
    static constexpr std::uint32_t kBackground = 0xFFFFFF;
    virtual ~CVolumeView() = default;

    bool CreateFont() { return font_.Create(16); }
    bool CreateSurface(int width, int height);
    // Line i at (margin - hx, margin + (i - vy) * 16); false when they are
    // drawn there already: nothing was drawn.
    bool Draw(const std::vector<std::string>& lines, int hx, int vy);
    win32only::CDIBSurface& GetBackBuffer() { return back_; }

    int margin = 0;

private:
    devkit::CCellText font_;
    win32only::CDIBSurface back_;
    devkit::CLastDrawn<std::tuple<int, int, std::vector<std::string>>> drawn_;
};

// Below the list: how the volume of the row on the list's selected line is made up.
class COptionWindow final : public inspectorkit::CWindow {
public:
    static constexpr int kMargin = 15;
    static constexpr int kLineHeight = 16;

    COptionWindow();

    std::intptr_t WindowProc(inspectorkit::PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;

    // The lines for the row (null: none), redrawn; false once the window has failed.
    bool Update(const CSoundData* row);
    const std::vector<std::string>& Lines() const { return lines_; }
    bool HasFailed() const { return failed_; }

private:
    void Redraw();

    inspectorkit::CPaneScroll scroll_;
    CVolumeView view_;
    std::vector<std::string> lines_;
    int textWidth_ = 0;
    bool failed_ = false;
};

} // namespace dpsound
