#pragma once
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/win32only/dib_surface.h"
#include "devtools/kit/cell_text.h"
#include "devtools/kit/last_drawn.h"
#include "devtools/monitors/kit/kit_window.h"

namespace inspectorkit {

class CListHeaderTab {
public:
    virtual ~CListHeaderTab() = default;
    std::string caption = "None";
    bool visible = true;
};

// A row of column captions drawn into a back buffer that the list window
// shows; not a window itself.
class CListHeader {
public:
    static constexpr int kFontHeight = 16;

    // The parts inspector's copy: blank captions are not added.
    bool skipBlankCaptions = false;
    std::uint32_t background = 0x000000; // COLORREF
    std::uint32_t lineColour = 0xFFFFFF; // COLORREF
    int textHeight = kFontHeight;
    // The parts inspector's header writes in the 12-pixel font of its rows.
    int fontHeight = kFontHeight;
    int leftMargin = 0;
    int selected = 0;
    std::vector<CListHeaderTab> tabs;

    bool CreateFont();
    void AddTab(const std::string& caption);
    void SetTabVisible(const std::string& caption, bool visible);
    bool CreateSurface(PaneHandle window, int width, int height);
    // False when the header looks as it was last drawn: nothing was drawn.
    bool Draw(int scroll, bool inside, int mx, int my);
    // The tab under the mouse (index in the whole list), which becomes the selected one; -1 for none.
    int HitTest(int scroll, int mx, int my);
    win32only::CDIBSurface& GetBackBuffer() { return back_; }

private:
    devkit::CCellText font_;
    win32only::CDIBSurface back_;
    // Scroll, the selected tab, the colours, and the visible tabs' captions with their backgrounds.
    devkit::CLastDrawn<
        std::tuple<int, int, std::uint32_t, std::uint32_t, std::vector<std::pair<std::string, std::uint32_t>>>>
        drawn_;
};

// Text rows with a selected row and a highlight under the mouse.
class CListView {
public:
    static constexpr int kFontHeight = 16;
    static constexpr std::uint32_t kBackground = 0xFFFFFF, kSelectedColour = 0xC8C8FF, kHoveredColour = 0xE6E6FF;

    int margin = 0;
    int selected = 0;
    int clickY = 0;

    bool CreateFont();
    bool CreateSurface(PaneHandle window, int width, int height);
    // my: the mouse relative to the view; down: the button is down (the click
    // row becomes selected). False when the rows look as they were last drawn: nothing was drawn.
    bool Draw(const std::vector<std::string>& rows, int scroll, int my, bool down);
    win32only::CDIBSurface& GetBackBuffer() { return back_; }

private:
    devkit::CCellText font_;
    win32only::CDIBSurface back_;
    // Scroll, and the rows drawn with their backgrounds.
    devkit::CLastDrawn<std::tuple<int, std::vector<std::string>, std::vector<std::uint32_t>>> drawn_;
};

// On/off switches, one per selectable column or group, all on at first.
class CListItem {
public:
    explicit CListItem(std::size_t count = 7) : switches(count, true) {}
    virtual ~CListItem() = default;
    std::vector<bool> switches;
};

// The mouse as a list window keeps it (client coordinates).
class CMouse {
public:
    virtual ~CMouse() = default;
    bool down = false, wasDown = false;
    int x = 0, y = 0, previousX = 0, previousY = 0;
    bool inside = false;

    // Takes the mouse messages of the window; the wheel moves its vertical bar
    // three lines a notch (a part notch is none) while the mouse is inside.
    void OnMessage(PaneHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);
};

} // namespace inspectorkit
