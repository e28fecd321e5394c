#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/window.h"

// Developer windows: top-level windows whose client area is divided into
// panes. A pane is a region of its window, not a window of its own: a
// rectangle in its parent's client area (the window's or another pane's), a
// procedure receiving the messages aimed at it in its own client
// coordinates, two scroll bars, tool tips and the picture it last painted.
// The window's procedure hands every message to RouteDevMessage first.
//
// On a display the pictures, scroll bars and tips are drawn through Dear
// ImGui over the window's GL frame (with its menu strip), and the user's
// actions on the scroll bars come back as WM_HSCROLL and WM_VSCROLL.
// Headless they are kept as data: ComposeDevWindow draws the window in memory,
// DrawDevWindowOffscreen as a display would.
// Main thread only, like the windows.
namespace platform::ui {

// A pane of a developer window; id 0 stands for the window's own client area.
struct PaneHandle {
    window::Handle window = nullptr;
    int id = 0;

    explicit operator bool() const { return window != nullptr; }
    bool IsWindowItself() const { return window && id == 0; }
    bool operator==(const PaneHandle&) const = default;
};

// (pane, message, wparam, lparam) -> result. Mouse coordinates are the pane's client coordinates.
using PaneProcedure = std::function<std::intptr_t(PaneHandle, std::uint32_t, std::uintptr_t, std::intptr_t)>;

struct PaneStyle {
    bool visible = true;
    int border = 0; // frame width in pixels on every side (1 plain, 2 sunken)
    // A second press of a button soon after the first comes as WM_LBUTTONDBLCLK or WM_RBUTTONDBLCLK.
    bool doubleClicks = false;
};

// The state of one scroll bar, as Win32 keeps it.
struct ScrollInfo {
    int min = 0, max = 0, page = 0, pos = 0, trackPos = 0;
    bool operator==(const ScrollInfo&) const = default;
};

// Mouse pointer shapes a pane may ask for.
enum class CursorShape { Arrow, SizeWE, SizeNS, SizeNWSE };

// A tool tip: the text shown while the mouse rests over the rectangle (pane client coordinates).
struct PaneTip {
    window::Rect rect;
    std::string text; // Shift-JIS
    bool operator==(const PaneTip&) const = default;
};

// Width of a vertical scroll bar, height of a horizontal one.
inline constexpr int kScrollBarSize = 16;

// Makes the window a developer window (again is harmless): its panes, their
// painting and, on a display, its drawing layer.
bool AttachDevWindow(window::Handle window);
bool IsDevWindow(window::Handle window);
// Live developer windows (those attached and not destroyed).
int DevWindowCount();
// Sends WM_DESTROY to the panes left (children after their parent) and forgets
// the window; the window's procedure calls it while handling its own WM_DESTROY.
void ReleaseDevWindow(window::Handle window);

// Panes. The rectangle is the pane's outer one in its parent's client area.
// Creation sends WM_CREATE (-1 refuses: no pane) and then WM_SIZE.
PaneHandle CreatePane(PaneHandle parent, PaneProcedure procedure, const window::Rect& rect,
                      const PaneStyle& style = {});
// Sends WM_DESTROY to the pane, then to its children, and removes them all.
bool DestroyPane(PaneHandle pane);
// Removes the pane and its children without a message (their owner is going).
void DetachPane(PaneHandle pane);
bool IsPane(PaneHandle pane); // a live pane, or a live developer window for id 0
PaneHandle GetParentPane(PaneHandle pane);

// Sends WM_SIZE (client size) when the client size changed.
bool MovePane(PaneHandle pane, const window::Rect& rect);
bool ShowPane(PaneHandle pane, bool show);
// Visible itself and all its parents.
bool IsPaneVisible(PaneHandle pane);
// The outer rectangle in the parent's client area; the window's client rectangle for id 0.
bool GetPaneRect(PaneHandle pane, window::Rect& rect);
bool GetPaneClientSize(PaneHandle pane, int& width, int& height);
// Client point of the pane to the window's client area, and to the screen.
bool PaneToWindow(PaneHandle pane, int& x, int& y);
bool PaneToScreen(PaneHandle pane, int& x, int& y);
bool ScreenToPane(PaneHandle pane, int& x, int& y);
// The cursor in the pane's client coordinates.
bool GetPaneCursorPos(PaneHandle pane, int& x, int& y);

// Painting: an invalidated pane gets WM_PAINT at the window's next paint and
// shows, from then on, the picture it handed ShowPanePicture (copied).
void InvalidatePane(PaneHandle pane);
// 32-bit pixels, blue first, top row first; drawn at the pane's client origin, clipped to it.
bool ShowPanePicture(PaneHandle pane, const std::uint8_t* bits, int width, int height, int pitch);
// Colour of the window where no pane covers it (0xRRGGBB).
void SetDevWindowBackground(window::Handle window, std::uint32_t rgb);
// Sends WM_PAINT to the invalidated visible panes (parents first) and shows
// the window (drawn and swapped on a display, counted headless) when what it
// shows changed since it was last shown (pictures, panes, bars, tips,
// background) or the whole window was asked for (window::Invalidate, an
// expose). Invalidating a pane asks only for its paint.
void PaintDevWindow(window::Handle window);
// How often the window was shown since it was attached.
int DevWindowPresentCount(window::Handle window);

// Scroll bars (bar: SB_HORZ or SB_VERT). A bar shows while its range holds
// more than a page, or, with SIF_DISABLENOSCROLL, disabled while it does not;
// its showing or going changes the client size (WM_SIZE). The page is kept
// within the range and the position within [min, max - page + 1].
int SetPaneScrollInfo(PaneHandle pane, std::uint32_t bar, const ScrollInfo& info, std::uint32_t mask);
bool GetPaneScrollInfo(PaneHandle pane, std::uint32_t bar, ScrollInfo& info);
bool IsScrollBarShown(PaneHandle pane, std::uint32_t bar);

// Mouse and keyboard.
void SetPaneCapture(PaneHandle pane); // mouse messages go to the pane until released
void ReleasePaneCapture(window::Handle window);
PaneHandle GetPaneCapture(window::Handle window);
// WM_KILLFOCUS to the old pane, WM_SETFOCUS to the new; keys go to the focused pane.
void SetPaneFocus(PaneHandle pane);
PaneHandle GetPaneFocus(window::Handle window);
// One WM_MOUSELEAVE when the mouse next leaves the pane.
void TrackPaneMouseLeave(PaneHandle pane);
void SetCursorShape(CursorShape shape);
CursorShape GetCursorShape();
void SetPaneTips(PaneHandle pane, std::vector<PaneTip> tips);
std::vector<PaneTip> GetPaneTips(PaneHandle pane);

// Pane timers: WM_TIMER with the pane's own id (1 to 255) while the queue is pumped.
bool SetPaneTimer(PaneHandle pane, std::uintptr_t id, std::uint32_t periodMs);
bool KillPaneTimer(PaneHandle pane, std::uintptr_t id);

// Routing: the window's procedure calls this first with every message. True
// when a pane took it (result set): mouse messages go to the pane holding the
// capture or under the point, keys to the focused pane, the wheel to the pane
// under the cursor (else the focused one), scroll-bar requests and pane timers
// to their pane. A point on a pane's border or scroll bar is taken and dropped.
bool RouteDevMessage(window::Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam,
                     std::intptr_t& result);
// Sends a message to a pane's procedure (the window's own procedure for id 0).
std::intptr_t SendPaneMessage(PaneHandle pane, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);
// Queues a message for the pane; it comes through the window's procedure and RouteDevMessage.
bool PostPaneMessage(PaneHandle pane, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);
// What a pane's procedure does with a message it does not handle: a right
// button's release sends WM_CONTEXTMENU (screen position) to the pane.
std::intptr_t DefPaneProcedure(PaneHandle pane, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);

// The window as it shows, in memory: ARGB words, top row first, client size.
// Pane pictures, borders and scroll bars are drawn; tips are not.
bool ComposeDevWindow(window::Handle window, std::vector<std::uint32_t>& pixels, int& width, int& height);
// The window's client area as a display shows it (scroll-bar arrows
// included, no tip showing): drawn through the UI toolkit's GL renderer into
// a target of the graphics layer's offscreen context and read back, in the
// same form. False when no offscreen context can be had. Leaves that context current.
bool DrawDevWindowOffscreen(window::Handle window, std::vector<std::uint32_t>& pixels, int& width, int& height);

} // namespace platform::ui
