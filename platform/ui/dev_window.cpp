// The developer-window facility: a top-level window made a developer window
// holds panes, regions of it with their own procedures, pictures, scroll
// bars, timers and queued messages; RouteDevMessage hands the window's
// messages to them. The drawn and the headless forms read the same state.
//
// Sections, each opened by its marker line "// [name]":
//   [state]      the windows and their panes, lookups, a pane's client area, delivery and destruction
//   [routing]    hit tests, hover, double clicks, the mouse handed to the pane under it
//   [panes]      developer windows attached and released; panes made, destroyed, moved, shown, measured
//   [pictures]   a pane's picture, the window's background, painting
//   [scroll]     the panes' scroll bars
//   [input]      capture, focus, the mouse leaving, the cursor shape, tips
//   [messages]   pane timers, the window's messages routed, sent and posted to panes, the default procedure
//   [views]      the windows as the drawn and the headless forms read them
// A window's whole picture composed without a display is dev_window_compose.cpp's.
#include "platform/ui/dev_window.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "platform/ui/dev_window_internal.h"
#include "platform/window/headless.h"

namespace platform::ui {

namespace {

using window::Handle;
using window::Rect;
namespace dw = devwindow;

// [state] The windows and their panes, lookups, a pane's client area, delivery and destruction.

// A message posted to a pane waits in its window's own queue; this one, posted
// to the window, tells RouteDevMessage to deliver the next of them. Its
// number lies outside the ranges the windows' procedures handle.
constexpr std::uint32_t kPaneQueueMessage = 0xC0DE;
// Pane timers are window timers whose id carries the pane's id and its own.
constexpr std::uintptr_t kPaneTimerBase = 0x10000;
// CreatePane refuses to go past this id. Ids count up and are not reused while the window stays
// attached, so an old handle cannot come to name a newer pane.
constexpr int kMaxPaneId = 0xFFFFFF;
constexpr std::uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;
constexpr int kMaxSizeDepth = 3; // scroll bars that come and go inside WM_SIZE stop here

// One scroll bar. With disableNoScroll set, a bar that has nothing to scroll stays visible but
// disabled instead of giving its room back to the client area.
struct Bar {
    ScrollInfo info;
    bool disableNoScroll = false;
};

// Panes refer to each other by id, with parent 0 meaning the window itself. They are held by
// shared_ptr so that code still working on a pane keeps it alive when a procedure destroys it.
struct Pane {
    int id = 0;
    int parent = 0;
    PaneProcedure procedure;
    Rect rect; // in the parent's client area
    PaneStyle style;
    // Indexed by SB_HORZ and SB_VERT.
    Bar bars[2];
    bool needsPaint = true;
    dw::Picture picture;
    std::vector<PaneTip> tips;
    // Good for one WM_MOUSELEAVE: ChangeHover clears it as it delivers the message, and the pane
    // must ask again.
    bool trackLeave = false;
    int sizeDepth = 0;
    // The packed ids given to the window, not the pane's own small ones, so Forget can kill them
    // as they stand.
    std::vector<std::uintptr_t> timers;
    std::uint64_t lastClickMs = 0;
    int lastClickX = 0, lastClickY = 0;
    std::uint32_t lastClick = 0; // the press a next one may pair with; 0 after a double click
};

// What a window showed when it was last presented: presenting the same again is skipped.
struct Shown {
    struct Pane {
        PaneHandle pane;
        Rect outer, client, clip;
        int border = 0;
        // Stands in for comparing pixels: ShowPanePicture gives out a new serial when the content
        // changes.
        std::uint32_t picture = 0; // its serial
        dw::BarView bars[2];
        std::vector<PaneTip> tips;
        bool operator==(const Pane&) const = default;
    };
    // No client area has a negative size, so the first paint of a window counts as a change and is
    // presented.
    int width = -1, height = -1;
    std::uint32_t background = 0;
    std::vector<Pane> panes;
    bool operator==(const Shown&) const = default;
};

// Everything kept for one developer window. Callers hold it by shared_ptr while they deliver
// messages, because a pane procedure may release the window in the middle of a call.
struct DevWindow {
    Handle window = nullptr;
    std::map<int, std::shared_ptr<Pane>> panes;
    std::vector<int> order; // creation order: later ones lie above their siblings
    int nextId = 1;
    // Pane ids, 0 for none. Forget resets them when their pane goes.
    int capture = 0, focus = 0, hover = 0;
    std::uint32_t background = 0xF0F0F0;
    std::deque<window::Message> queue; // messages posted to panes (window = null, lparam as given)
    // Runs parallel to queue: the entry at the same place names the pane that message is for, so
    // both must be pushed and popped together.
    std::deque<int> queueTargets;
    int presents = 0;
    // The last serial given out, shared by the window's panes. It is incremented before use, so
    // the first is 1, and ShowPanePicture reads 0 as no picture yet.
    std::uint32_t pictureSerial = 0;
    Shown shown;
};

// The map is allocated on first use and not freed, so code that runs during static destruction can
// still look windows up.
std::map<Handle, std::shared_ptr<DevWindow>>& Windows()
{
    static auto* windows = new std::map<Handle, std::shared_ptr<DevWindow>>;
    return *windows;
}

CursorShape g_cursor = CursorShape::Arrow;

// The steady clock does not jump when the system time is set, so the double-click interval stays
// true.
std::uint64_t NowMs()
{
    using namespace std::chrono;
    return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Chosen at each call, so a change of the headless state takes effect at the next use.
// AttachDevWindow, PaintDevWindow and SetCursorShape go through here.
dw::IDevWindowPresenter& Presenter()
{
    return window::IsHeadless() ? dw::HeadlessDevWindowPresenter() : dw::DrawnDevWindowPresenter();
}

// The entry point of nearly every public function. A lookup may erase the record of a window that
// no longer exists, and its panes then get no WM_DESTROY, so do not keep map iterators across a
// call.
std::shared_ptr<DevWindow> Find(Handle window)
{
    auto& windows = Windows();
    const auto it = windows.find(window);
    if (it == windows.end())
        return nullptr;
    if (!window::IsWindow(window)) { // destroyed without ReleaseDevWindow
        windows.erase(it);
        return nullptr;
    }
    return it->second;
}

std::shared_ptr<Pane> FindPane(DevWindow& w, int id)
{
    const auto it = w.panes.find(id);
    return it == w.panes.end() ? nullptr : it->second;
}

// Null for the window itself as well: id 0 names the window, which has no Pane record. Functions
// that accept the window must test for it separately.
std::shared_ptr<Pane> FindPane(PaneHandle pane)
{
    auto w = Find(pane.window);
    return w && pane.id != 0 ? FindPane(*w, pane.id) : nullptr;
}

// Content that fits on one page needs no bar. With a range of 0 to 99, a page of 100 hides the bar
// (100 <= 99 fails) and a page of 99 shows it. A page of 0 means no page size was given, so a
// range of more than one position is enough.
bool BarNeeded(const ScrollInfo& i) { return i.max > i.min && (i.page == 0 || i.page <= i.max - i.min); }
bool BarShown(const Bar& b) { return BarNeeded(b.info) || b.disableNoScroll; }

// The client rectangle inside the pane's outer one, both in the parent's client area.
Rect ClientRectOf(const Pane& p)
{
    Rect r = p.rect;
    r.left += p.style.border;
    r.top += p.style.border;
    r.right -= p.style.border;
    r.bottom -= p.style.border;
    if (BarShown(p.bars[window::SB_VERT]))
        r.right -= kScrollBarSize;
    if (BarShown(p.bars[window::SB_HORZ]))
        r.bottom -= kScrollBarSize;
    // A pane smaller than its borders and bars gets an empty client area, not one of negative
    // size.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

// The window client position of the pane's client origin.
bool ClientOrigin(DevWindow& w, int id, int& x, int& y)
{
    // Walks up to the window, adding client offsets: a client 5 from the left of its parent's
    // client, which itself starts at 20, gives x = 25. Id 0 gives 0, 0. On false the outputs may
    // hold a partial sum.
    x = y = 0;
    while (id != 0) {
        auto p = FindPane(w, id);
        if (!p)
            return false;
        const Rect c = ClientRectOf(*p);
        x += c.left;
        y += c.top;
        id = p->parent;
    }
    return true;
}

// A pane counts as visible when it and its ancestors up to the window are; the window itself (id
// 0) passes.
bool IsVisible(DevWindow& w, int id)
{
    while (id != 0) {
        auto p = FindPane(w, id);
        if (!p || !p->style.visible)
            return false;
        id = p->parent;
    }
    return true;
}

// Direct children, lowest first. The list is a copy, so callers may deliver messages that create
// or destroy panes while they walk it, but must look each id up again before using it.
std::vector<int> ChildrenOf(const DevWindow& w, int parent)
{
    std::vector<int> out;
    for (int id : w.order)
        if (const auto it = w.panes.find(id); it != w.panes.end() && it->second->parent == parent)
            out.push_back(id);
    return out;
}

// Runs the procedure at once, on the caller's stack; 0 when the pane is gone or has no procedure.
// The procedure may destroy panes or release the window, so the caller must keep w alive and find
// its panes again afterwards.
std::intptr_t Deliver(DevWindow& w, int id, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    auto p = FindPane(w, id);
    if (!p || !p->procedure)
        return 0;
    const PaneProcedure procedure = p->procedure; // the pane may go while it runs
    return procedure(PaneHandle{w.window, id}, message, wparam, lparam);
}

// Sends the client size, not the outer one. A WM_SIZE handler may set scroll info, which shows or
// hides a bar, changes the client size and comes back here. Three nested sends go through and a
// fourth is dropped, so a bar that flips each time cannot recurse forever.
void SendSize(DevWindow& w, const std::shared_ptr<Pane>& p)
{
    if (p->sizeDepth >= kMaxSizeDepth)
        return;
    const Rect c = ClientRectOf(*p);
    ++p->sizeDepth;
    Deliver(w, p->id, window::WM_SIZE, 0, window::MakeLong(std::uint32_t(c.Width()), std::uint32_t(c.Height())));
    --p->sizeDepth;
}

// Removes one pane without telling it. Its timers are killed and capture, focus and hover cleared,
// so nothing in the window still refers to the id except messages already queued, which Deliver
// later drops.
void Forget(DevWindow& w, int id)
{
    auto p = FindPane(w, id);
    if (!p)
        return;
    for (std::uintptr_t timer : p->timers)
        window::KillTimer(w.window, timer);
    w.panes.erase(id);
    w.order.erase(std::remove(w.order.begin(), w.order.end(), id), w.order.end());
    if (w.capture == id)
        w.capture = 0;
    if (w.focus == id)
        w.focus = 0;
    if (w.hover == id)
        w.hover = 0;
}

// Children after their parent, as the system destroys child windows.
void DestroyTree(DevWindow& w, int id, bool notify)
{
    // A child may already be gone, destroyed by the handler of a sibling or of its parent.
    if (!FindPane(w, id))
        return;
    if (notify)
        Deliver(w, id, window::WM_DESTROY, 0, 0);
    // Read after WM_DESTROY, so children that the handler made or removed are taken into account.
    // The pane stays registered until its children are gone, so their procedures can still find
    // it.
    for (int child : ChildrenOf(w, id))
        DestroyTree(w, child, notify);
    Forget(w, id);
}

// [routing] Hit tests, hover, double clicks, the mouse handed to the pane under it.
struct Hit {
    // inClient is false when the point lies on the border or a scroll bar; x and y are then 0 and
    // carry no position.
    int id = 0;
    bool inClient = false;
    int x = 0, y = 0; // pane client coordinates
};

// The topmost visible pane under a point of the parent's client area.
bool HitIn(DevWindow& w, int parent, int x, int y, Hit& hit)
{
    const std::vector<int> children = ChildrenOf(w, parent);
    // Later panes lie above their siblings, so the search runs backwards and the first pane that
    // contains the point wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto p = FindPane(w, *it);
        if (!p || !p->style.visible)
            continue;
        const Rect& r = p->rect;
        // Right and bottom edges are exclusive, so panes that touch do not both claim the shared
        // line.
        if (x < r.left || y < r.top || x >= r.right || y >= r.bottom)
            continue;
        const Rect c = ClientRectOf(*p);
        if (x >= c.left && y >= c.top && x < c.right && y < c.bottom) {
            // Children are tested in this pane's client coordinates: with the client at 10, 20,
            // the point 50, 40 becomes 40, 20. A child that takes the point wins over its parent.
            if (HitIn(w, p->id, x - c.left, y - c.top, hit))
                return true;
            hit = Hit{p->id, true, x - c.left, y - c.top};
        } else {
            hit = Hit{p->id, false, 0, 0};
        }
        return true;
    }
    return false;
}

// The wheel is left out because its position is in screen coordinates and it can fall back to the
// focused pane; RouteDevMessage handles it on its own.
bool IsMouseMessage(std::uint32_t m)
{
    using namespace window;
    return m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_LBUTTONDBLCLK ||
        m == WM_RBUTTONDOWN || m == WM_RBUTTONUP || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDOWN || m == WM_MBUTTONUP;
}

bool IsKeyMessage(std::uint32_t m)
{
    using namespace window;
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

void ChangeHover(DevWindow& w, int id)
{
    // Moves inside the same pane stop here, so leaving is reported on a change of pane. Moving
    // from a pane into its child is such a change too.
    if (w.hover == id)
        return;
    const int old = w.hover;
    w.hover = id;
    if (auto p = FindPane(w, old); p && p->trackLeave) {
        // Cleared before the call, so a handler that asks for tracking again keeps its request.
        p->trackLeave = false;
        Deliver(w, old, window::WM_MOUSELEAVE, 0, 0);
    }
}

// A press soon after the previous one of the same button, near it, is a
// double click for panes that want them.
std::uint32_t ButtonMessage(Pane& p, std::uint32_t message, int x, int y)
{
    using namespace window;
    // Middle-button presses, releases and moves pass through unchanged and leave the remembered
    // press alone.
    if ((message != WM_LBUTTONDOWN && message != WM_RBUTTONDOWN) || !p.style.doubleClicks)
        return message;
    const std::uint64_t now = NowMs();
    const bool second = p.lastClick == message && now - p.lastClickMs <= kDoubleClickMs &&
        std::abs(x - p.lastClickX) <= kDoubleClickSlop && std::abs(y - p.lastClickY) <= kDoubleClickSlop;
    // A double click uses up the pair. Three quick presses at 0, 200 and 400 ms come out as down,
    // double click, down: the third finds lastClick 0 and starts a new pair.
    p.lastClick = second ? 0 : message;
    p.lastClickMs = now;
    p.lastClickX = x;
    p.lastClickY = y;
    if (!second)
        return message;
    return message == WM_LBUTTONDOWN ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
}

bool RouteMouse(DevWindow& w, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam, std::intptr_t& result)
{
    // Returns true when a pane took the message, false when none lies under the mouse and the
    // window should handle it. The position arrives in the window's client coordinates and is
    // passed on in the pane's.
    const int x = window::PointX(lparam), y = window::PointY(lparam);
    // The arrow unless the pane under the mouse asks for another shape, as a class cursor does.
    if (message == window::WM_MOUSEMOVE)
        g_cursor = CursorShape::Arrow;
    // With capture the pane gets the mouse wherever it is, so its coordinates may be negative or
    // beyond its size. Hover is not updated meanwhile, and no pane is told that the mouse left.
    if (w.capture != 0 && FindPane(w, w.capture)) {
        int ox = 0, oy = 0;
        ClientOrigin(w, w.capture, ox, oy);
        auto p = FindPane(w, w.capture);
        const std::uint32_t m = ButtonMessage(*p, message, x - ox, y - oy);
        result = Deliver(w, w.capture, m, wparam, window::MakeLong(std::uint32_t(x - ox), std::uint32_t(y - oy)));
        return true;
    }
    Hit hit;
    const bool found = HitIn(w, 0, x, y, hit);
    if (message == window::WM_MOUSEMOVE)
        ChangeHover(w, found ? hit.id : 0);
    if (!found)
        return false;
    result = 0;
    // A point on the border or a scroll bar counts as handled, so the window does not act on it,
    // but the pane gets no message.
    if (!hit.inClient)
        return true;
    auto p = FindPane(w, hit.id);
    const std::uint32_t m = ButtonMessage(*p, message, hit.x, hit.y);
    result = Deliver(w, hit.id, m, wparam, window::MakeLong(std::uint32_t(hit.x), std::uint32_t(hit.y)));
    return true;
}

} // namespace

// [panes] Developer windows attached and released; panes made, destroyed, moved, shown, measured.
bool AttachDevWindow(Handle window)
{
    if (!window::IsWindow(window))
        return false;
    // Attaching again is harmless: the existing panes and state are kept.
    if (Find(window))
        return true;
    auto w = std::make_shared<DevWindow>();
    w->window = window;
    // Registered before the presenter is told, so the window can already be found from inside
    // Attach.
    Windows()[window] = w;
    Presenter().Attach(window);
    return true;
}

bool IsDevWindow(Handle window) { return Find(window) != nullptr; }

int DevWindowCount()
{
    int count = 0;
    auto& windows = Windows();
    for (auto it = windows.begin(); it != windows.end();) {
        // Counting also clears out windows destroyed without a release; erase returns the next
        // entry, so the loop goes on from there.
        if (window::IsWindow(it->first)) {
            ++count;
            ++it;
        } else {
            it = windows.erase(it);
        }
    }
    return count;
}

void ReleaseDevWindow(Handle window)
{
    // Looks in the map directly because Find would drop the record of a window that is already
    // destroyed, and its panes would miss their WM_DESTROY.
    auto w = Windows().count(window) ? Windows()[window] : nullptr;
    if (!w)
        return;
    for (int id : ChildrenOf(*w, 0))
        DestroyTree(*w, id, true);
    // Erased by key, since a handler's own lookup may already have removed the entry.
    Windows().erase(window);
}

PaneHandle CreatePane(PaneHandle parent, PaneProcedure procedure, const Rect& rect, const PaneStyle& style)
{
    auto w = Find(parent.window);
    // Parent id 0 makes a pane directly in the window; another id must name a living pane.
    if (!w || (parent.id != 0 && !FindPane(*w, parent.id)) || w->nextId > kMaxPaneId)
        return {};
    auto p = std::make_shared<Pane>();
    p->id = w->nextId++;
    p->parent = parent.id;
    p->procedure = std::move(procedure);
    p->rect = rect;
    p->style = style;
    // The pane is registered before WM_CREATE, so its procedure can already use the handle, for
    // example to create children or set timers.
    w->panes[p->id] = p;
    w->order.push_back(p->id);
    const PaneHandle pane{parent.window, p->id};
    // A procedure refuses creation by returning -1. The pane still gets WM_DESTROY, and children
    // it made in the meantime go with it.
    if (Deliver(*w, p->id, window::WM_CREATE, 0, 0) == -1) {
        DestroyTree(*w, p->id, true);
        return {};
    }
    // The handler may have destroyed the pane, so it is looked up again here, and once more after
    // WM_SIZE. The caller gets an empty handle if it did not survive.
    if (FindPane(*w, p->id))
        SendSize(*w, p);
    window::InvalidateContents(parent.window);
    return FindPane(*w, p->id) ? pane : PaneHandle{};
}

bool DestroyPane(PaneHandle pane)
{
    auto w = Find(pane.window);
    // Id 0 is refused: the window as a whole is let go through ReleaseDevWindow.
    if (!w || pane.id == 0 || !FindPane(*w, pane.id))
        return false;
    DestroyTree(*w, pane.id, true);
    window::InvalidateContents(pane.window);
    return true;
}

void DetachPane(PaneHandle pane)
{
    // Removes the pane and its descendants without WM_DESTROY, so their procedures are not called
    // again. It asks for no repaint either.
    if (auto w = Find(pane.window); w && pane.id != 0)
        DestroyTree(*w, pane.id, false);
}

bool IsPane(PaneHandle pane)
{
    auto w = Find(pane.window);
    return w && (pane.id == 0 || FindPane(*w, pane.id));
}

PaneHandle GetParentPane(PaneHandle pane)
{
    auto p = FindPane(pane);
    // For a pane directly in the window this is a handle with id 0, the window itself. The window
    // and unknown panes give an empty handle.
    return p ? PaneHandle{pane.window, p->parent} : PaneHandle{};
}

bool MovePane(PaneHandle pane, const Rect& rect)
{
    auto w = Find(pane.window);
    auto p = FindPane(pane);
    if (!w || !p)
        return false;
    const Rect before = ClientRectOf(*p);
    p->rect = rect;
    const Rect after = ClientRectOf(*p);
    p->needsPaint = true;
    window::InvalidateContents(pane.window);
    // A pure move repaints but sends no WM_SIZE; the client sizes are compared because that is the
    // size the message carries.
    if (before.Width() != after.Width() || before.Height() != after.Height())
        SendSize(*w, p);
    return true;
}

bool ShowPane(PaneHandle pane, bool show)
{
    auto p = FindPane(pane);
    if (!p)
        return false;
    // Returns the earlier state, so false means either that the pane was hidden or that it does
    // not exist.
    const bool was = p->style.visible;
    p->style.visible = show;
    // PaintDevWindow skips hidden panes, so a pane shown again is marked to be painted afresh.
    if (show && !was)
        p->needsPaint = true;
    window::InvalidateContents(pane.window);
    return was;
}

bool IsPaneVisible(PaneHandle pane)
{
    auto w = Find(pane.window);
    return w && (pane.id == 0 || (FindPane(*w, pane.id) && IsVisible(*w, pane.id)));
}

bool GetPaneRect(PaneHandle pane, Rect& rect)
{
    // The window's own rectangle starts at 0, 0; a pane's is given in its parent's client area.
    if (pane.IsWindowItself()) {
        int width = 0, height = 0;
        if (!Find(pane.window) || !window::GetClientSize(pane.window, width, height))
            return false;
        rect = Rect{0, 0, width, height};
        return true;
    }
    auto p = FindPane(pane);
    if (!p)
        return false;
    rect = p->rect;
    return true;
}

bool GetPaneClientSize(PaneHandle pane, int& width, int& height)
{
    if (pane.IsWindowItself())
        return Find(pane.window) && window::GetClientSize(pane.window, width, height);
    auto p = FindPane(pane);
    if (!p)
        return false;
    const Rect c = ClientRectOf(*p);
    width = c.Width();
    height = c.Height();
    return true;
}

bool PaneToWindow(PaneHandle pane, int& x, int& y)
{
    auto w = Find(pane.window);
    int ox = 0, oy = 0;
    // x and y stay untouched when the pane or one of its ancestors cannot be found.
    if (!w || !ClientOrigin(*w, pane.id, ox, oy))
        return false;
    x += ox;
    y += oy;
    return true;
}

bool PaneToScreen(PaneHandle pane, int& x, int& y)
{
    return PaneToWindow(pane, x, y) && window::ClientToScreen(pane.window, x, y);
}

bool ScreenToPane(PaneHandle pane, int& x, int& y)
{
    int ox = 0, oy = 0;
    // Converts the pane's origin to the screen and subtracts it: with the origin at 300, 200 the
    // screen point 310, 220 becomes 10, 20.
    if (!PaneToScreen(pane, ox, oy))
        return false;
    x -= ox;
    y -= oy;
    return true;
}

bool GetPaneCursorPos(PaneHandle pane, int& x, int& y)
{
    int ox = 0, oy = 0;
    if (!PaneToWindow(pane, ox, oy) || !window::GetCursorPos(pane.window, x, y))
        return false;
    x -= ox;
    y -= oy;
    return true;
}

void InvalidatePane(PaneHandle pane)
{
    // Marks this pane alone; its children are not painted again for it. For the window itself
    // there is no pane to mark, but the contents are still asked for anew.
    if (auto p = FindPane(pane))
        p->needsPaint = true;
    if (IsPane(pane))
        window::InvalidateContents(pane.window);
}

// [pictures] A pane's picture, the window's background, painting.
bool ShowPanePicture(PaneHandle pane, const std::uint8_t* bits, int width, int height, int pitch)
{
    auto w = Find(pane.window);
    auto p = FindPane(pane);
    if (!w || !p)
        return false;
    dw::Picture& picture = p->picture;
    // Null bits clear the picture and succeed. Bad sizes, or a pitch shorter than a row of
    // four-byte pixels, clear it too but return false. The new serial makes PaintDevWindow notice
    // the change.
    if (!bits || width <= 0 || height <= 0 || pitch < width * 4) {
        picture = dw::Picture{};
        picture.serial = ++w->pictureSerial;
        return bits == nullptr;
    }
    // The same picture again keeps its serial, so the window is not shown anew for it.
    bool same = picture.width == width && picture.height == height && picture.serial != 0;
    picture.width = width;
    picture.height = height;
    // Rows are stored without the caller's padding: at width 10 and pitch 64 the source advances
    // 64 bytes a row and the copy 40.
    const std::size_t row = std::size_t(width) * 4;
    picture.bits.resize(row * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* to = &picture.bits[std::size_t(y) * row];
        const std::uint8_t* from = bits + std::size_t(y) * std::size_t(pitch);
        // Rows are compared until the first difference; from there on they are copied without
        // comparing. If row 1 of 3 differs, row 0 is left alone and rows 1 and 2 are copied.
        if (same && std::memcmp(to, from, row) == 0)
            continue;
        same = false;
        std::memcpy(to, from, row);
    }
    // Nothing is invalidated here. A picture set during WM_PAINT is noticed at the end of the same
    // PaintDevWindow; one set at another time shows at the next paint.
    if (!same)
        picture.serial = ++w->pictureSerial;
    return true;
}

void SetDevWindowBackground(Handle window, std::uint32_t rgb)
{
    if (auto w = Find(window))
        w->background = rgb & 0xFFFFFF;
}

namespace {

// Takes values out of the view, including a copy of the tips, because the view points into panes
// that may change or go before the next comparison.
Shown ShownOf(const dw::WindowView& view)
{
    Shown shown;
    shown.width = view.width;
    shown.height = view.height;
    shown.background = view.background;
    for (const dw::PaneView& v : view.panes) {
        Shown::Pane& pane = shown.panes.emplace_back();
        pane.pane = v.pane;
        pane.outer = v.outer;
        pane.client = v.client;
        pane.clip = v.clip;
        pane.border = v.border;
        pane.picture = v.picture ? v.picture->serial : 0;
        pane.bars[0] = v.bars[0];
        pane.bars[1] = v.bars[1];
        if (v.tips)
            pane.tips = *v.tips;
    }
    return shown;
}

} // namespace

void PaintDevWindow(Handle window)
{
    auto w = Find(window);
    if (!w)
        return;
    // Parents first: a pane painted over by its parent's picture would vanish.
    std::vector<int> pending = ChildrenOf(*w, 0);
    // The list grows during the loop, so it is walked by index. A hidden pane is passed over
    // before its children are added, which leaves its whole subtree unpainted.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        auto p = FindPane(*w, pending[i]);
        if (!p || !p->style.visible)
            continue;
        if (p->needsPaint) {
            // Cleared before the call, so an InvalidatePane made by the handler stays set for the
            // next paint.
            p->needsPaint = false;
            Deliver(*w, p->id, window::WM_PAINT, 0, 0);
        }
        // Read after WM_PAINT, so children created by the handler are painted in this pass.
        for (int child : ChildrenOf(*w, p->id))
            pending.push_back(child);
    }
    // A paint handler may have released or destroyed the window.
    if (!Find(window))
        return;
    // Shown again only when what it shows changed, or when the system or a
    // layer over it (an expose, a menu, a tip) asked for the whole window.
    dw::WindowView view;
    dw::ViewOf(window, view);
    Shown now = ShownOf(view);
    // The request is taken first, whatever the comparison says. With the operands swapped, a
    // changed window would leave its request pending and the next paint would present the same
    // contents again.
    if (!window::TakeRedrawRequest(window) && now == w->shown)
        return;
    w->shown = std::move(now);
    ++w->presents;
    Presenter().Present(window);
}

int DevWindowPresentCount(Handle window)
{
    auto w = Find(window);
    return w ? w->presents : 0;
}

// [scroll] The panes' scroll bars.
int SetPaneScrollInfo(PaneHandle pane, std::uint32_t bar, const ScrollInfo& info, std::uint32_t mask)
{
    auto w = Find(pane.window);
    auto p = FindPane(pane);
    if (!w || !p || bar > window::SB_VERT)
        return 0;
    // The client size from before the change, compared at the end to learn whether a bar came or
    // went.
    const Rect before = ClientRectOf(*p);
    Bar& b = p->bars[bar];
    const Bar was = b;
    ScrollInfo& s = b.info;
    if (mask & window::SIF_RANGE) {
        s.min = info.min;
        // A maximum below the minimum is raised to it, so the range holds at least one position.
        s.max = std::max(info.max, info.min);
    }
    if (mask & window::SIF_PAGE)
        s.page = info.page;
    if (mask & window::SIF_POS)
        s.pos = info.pos;
    if (mask & window::SIF_TRACKPOS)
        s.trackPos = info.trackPos;
    // A call that sets the range, page or position without SIF_DISABLENOSCROLL turns the option
    // off; one that sets just the track position leaves it as it was.
    if (mask & (window::SIF_RANGE | window::SIF_PAGE | window::SIF_POS))
        b.disableNoScroll = (mask & window::SIF_DISABLENOSCROLL) != 0;
    // As the system keeps them: the page within the range, the position where a page still fits.
    const long long span = static_cast<long long>(s.max) - s.min + 1;
    // With a range of 0 to 99 and a page of 10, span is 100 and the last position 99 - 9 = 90, so
    // a position of 95 becomes 90. With page 0 the position may reach 99. The sums are done in
    // long long because max - min + 1 can overflow an int.
    s.page = int(std::clamp<long long>(s.page, 0, span));
    const long long last = static_cast<long long>(s.max) - std::max(s.page - 1, 0);
    s.pos = int(std::clamp<long long>(s.pos, s.min, std::max<long long>(last, s.min)));
    if (b.info != was.info || b.disableNoScroll != was.disableNoScroll) {
        p->needsPaint = true;
        window::InvalidateContents(pane.window);
    }
    // A bar that appears or vanishes changes the client area, which the pane learns through
    // WM_SIZE.
    const Rect after = ClientRectOf(*p);
    if (before.Width() != after.Width() || before.Height() != after.Height())
        SendSize(*w, p);
    // The WM_SIZE handler may have destroyed the pane or scrolled it again, so the position is
    // read afresh. The caller gets the one in force, which may differ from the one it asked for.
    auto again = FindPane(pane);
    return again ? again->bars[bar].info.pos : 0;
}

bool GetPaneScrollInfo(PaneHandle pane, std::uint32_t bar, ScrollInfo& info)
{
    auto p = FindPane(pane);
    if (!p || bar > window::SB_VERT)
        return false;
    info = p->bars[bar].info;
    return true;
}

bool IsScrollBarShown(PaneHandle pane, std::uint32_t bar)
{
    auto p = FindPane(pane);
    // Also true for a disabled bar that is kept visible by disableNoScroll.
    return p && bar <= window::SB_VERT && BarShown(p->bars[bar]);
}

// [input] Capture, focus, the mouse leaving, the cursor shape, tips.
void SetPaneCapture(PaneHandle pane)
{
    if (auto w = Find(pane.window)) {
        // An unknown pane or the window itself gives 0: the window then holds the capture and the
        // mouse is routed by position.
        w->capture = FindPane(*w, pane.id) ? pane.id : 0;
        window::SetCapture(pane.window);
    }
}

void ReleasePaneCapture(Handle window)
{
    if (auto w = Find(window))
        w->capture = 0;
    window::ReleaseCapture();
}

PaneHandle GetPaneCapture(Handle window)
{
    auto w = Find(window);
    // Empty also when the window itself holds the capture and no pane does.
    return w && w->capture ? PaneHandle{window, w->capture} : PaneHandle{};
}

void SetPaneFocus(PaneHandle pane)
{
    auto w = Find(pane.window);
    if (!w)
        return;
    // The window itself or an unknown pane means no pane has the focus; RouteDevMessage then
    // leaves the keys to the window.
    const int id = FindPane(*w, pane.id) ? pane.id : 0;
    const int old = w->focus;
    if (old == id)
        return;
    // Changed before either message goes out, so GetPaneFocus already names the new pane inside
    // the WM_KILLFOCUS handler.
    w->focus = id;
    if (old)
        Deliver(*w, old, window::WM_KILLFOCUS, 0, 0);
    if (id)
        Deliver(*w, id, window::WM_SETFOCUS, 0, 0);
}

PaneHandle GetPaneFocus(Handle window)
{
    auto w = Find(window);
    return w && w->focus ? PaneHandle{window, w->focus} : PaneHandle{};
}

void TrackPaneMouseLeave(PaneHandle pane)
{
    if (auto p = FindPane(pane))
        p->trackLeave = true;
}

void SetCursorShape(CursorShape shape)
{
    // Lasts until the next mouse move: RouteMouse puts the arrow back before the pane sees the
    // move, so a pane that wants another shape sets it on each WM_MOUSEMOVE.
    g_cursor = shape;
    Presenter().ShowCursor(shape);
}
CursorShape GetCursorShape() { return g_cursor; }

void SetPaneTips(PaneHandle pane, std::vector<PaneTip> tips)
{
    if (auto p = FindPane(pane))
        p->tips = std::move(tips);
}

std::vector<PaneTip> GetPaneTips(PaneHandle pane)
{
    auto p = FindPane(pane);
    return p ? p->tips : std::vector<PaneTip>();
}

// [messages] Pane timers; the window's messages routed, sent and posted to panes; the default procedure.
bool SetPaneTimer(PaneHandle pane, std::uintptr_t id, std::uint32_t periodMs)
{
    auto p = FindPane(pane);
    // The pane's own timer id must fit in the low byte of the packed one, hence 1 to 0xFF.
    if (!p || id == 0 || id > 0xFF)
        return false;
    // Timer 2 of pane 3 becomes 0x10000 + 0x300 + 2 = 0x10302. RouteDevMessage takes the base off
    // and splits 0x302 into pane 3 and timer 2, so the two must change together.
    const std::uintptr_t timer = kPaneTimerBase + std::uintptr_t(pane.id) * 0x100 + id;
    if (!window::SetTimer(pane.window, timer, periodMs))
        return false;
    // Setting a running timer again must not list it twice.
    if (std::find(p->timers.begin(), p->timers.end(), timer) == p->timers.end())
        p->timers.push_back(timer);
    return true;
}

bool KillPaneTimer(PaneHandle pane, std::uintptr_t id)
{
    auto p = FindPane(pane);
    if (!p)
        return false;
    const std::uintptr_t timer = kPaneTimerBase + std::uintptr_t(pane.id) * 0x100 + id;
    p->timers.erase(std::remove(p->timers.begin(), p->timers.end(), timer), p->timers.end());
    return window::KillTimer(pane.window, timer);
}

bool RouteDevMessage(Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam,
                     std::intptr_t& result)
{
    // True means the message was dealt with and result holds the answer; false leaves it to the
    // window's own procedure.
    auto w = Find(window);
    if (!w)
        return false;
    result = 0;
    if (IsMouseMessage(message))
        return RouteMouse(*w, message, wparam, lparam, result);
    if (IsKeyMessage(message)) {
        if (!w->focus || !FindPane(*w, w->focus))
            return false;
        result = Deliver(*w, w->focus, message, wparam, lparam);
        return true;
    }
    switch (message) {
    case window::WM_MOUSEWHEEL: {
        // The wheel reports screen coordinates, unlike the other mouse messages. With the window's
        // client origin at 300, 200 on the screen, a wheel at 350, 260 is tested at 50, 60.
        int x = window::PointX(lparam), y = window::PointY(lparam), ox = 0, oy = 0;
        window::ClientToScreen(window, ox, oy);
        Hit hit;
        // The pane under the mouse comes before the focused one, which gets the wheel when the
        // mouse is over no pane or over a border or bar.
        int target = w->focus;
        if (HitIn(*w, 0, x - ox, y - oy, hit) && hit.inClient)
            target = hit.id;
        if (!target || !FindPane(*w, target))
            return false;
        result = Deliver(*w, target, message, wparam, lparam);
        return true;
    }
    // Handled but reported as not, so the window still sees that the mouse left.
    case window::WM_MOUSELEAVE: ChangeHover(*w, 0); return false;
    case window::WM_TIMER: {
        // Lower ids are the window's own timers.
        if (wparam < kPaneTimerBase)
            return false;
        const int id = int((wparam - kPaneTimerBase) / 0x100);
        // A timer whose pane no longer exists is killed here, so it does not keep firing.
        if (FindPane(*w, id))
            result = Deliver(*w, id, message, (wparam - kPaneTimerBase) % 0x100, lparam);
        else
            window::KillTimer(window, wparam);
        return true;
    }
    case kPaneQueueMessage: {
        // Still the facility's own message, so the window does not get to see it.
        if (w->queue.empty())
            return true;
        const window::Message m = w->queue.front();
        const int target = w->queueTargets.front();
        // Taken off before delivery, so a handler that runs a message loop of its own does not
        // meet the same message again. If the target is gone, Deliver returns 0 and the message is
        // dropped.
        w->queue.pop_front();
        w->queueTargets.pop_front();
        result = Deliver(*w, target, m.message, m.wparam, m.lparam);
        return true;
    }
    default: return false;
    }
}

std::intptr_t SendPaneMessage(PaneHandle pane, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    // Id 0 goes to the window's own procedure, so a child can notify its parent in the same way
    // whether that is a pane or the window.
    if (pane.IsWindowItself())
        return Find(pane.window) ? window::SendMessage(pane.window, message, wparam, lparam) : 0;
    auto w = Find(pane.window);
    return w ? Deliver(*w, pane.id, message, wparam, lparam) : 0;
}

bool PostPaneMessage(PaneHandle pane, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    if (pane.IsWindowItself())
        return Find(pane.window) && window::PostMessage(pane.window, message, wparam, lparam);
    auto w = Find(pane.window);
    // The message is queued when its wake-up has been posted, and each wake-up delivers one entry.
    // If posting fails nothing is queued, since an entry without a wake-up would hold back those
    // behind it.
    if (!w || !FindPane(*w, pane.id) || !window::PostMessage(pane.window, kPaneQueueMessage, 0, 0))
        return false;
    w->queue.push_back(window::Message{nullptr, message, wparam, lparam});
    w->queueTargets.push_back(pane.id);
    return true;
}

std::intptr_t DefPaneProcedure(PaneHandle pane, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    // A pane's system keys are its window's: Alt+F4 closes the window.
    if (message == window::WM_SYSKEYDOWN)
        return window::DefaultProcedure(pane.window, message, wparam, lparam);
    // A right click the pane did not handle comes back to it as WM_CONTEXTMENU, with the position
    // turned from client to screen coordinates.
    if (message == window::WM_RBUTTONUP) {
        int x = window::PointX(lparam), y = window::PointY(lparam);
        if (PaneToScreen(pane, x, y))
            SendPaneMessage(pane, window::WM_CONTEXTMENU, 0, window::MakeLong(std::uint32_t(x), std::uint32_t(y)));
    }
    // For WM_CREATE this lets the creation go on, since -1 is what refuses it.
    return 0;
}

// [views] The windows as the drawn and the headless forms read them.
namespace devwindow {

Rect Intersect(const Rect& a, const Rect& b)
{
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet give an empty one: 0 to 10 and 20 to 30 yield left 20 and right
    // 10, which is raised to 20.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

namespace {

Rect Offset(Rect r, int x, int y) { return Rect{r.left + x, r.top + y, r.right + x, r.bottom + y}; }

// The parts of a shown bar: arrows at both ends, the thumb in the track between them.
void LayOutBar(BarView& v, std::uint32_t bar)
{
    const bool vertical = bar == window::SB_VERT;
    const Rect& r = v.whole;
    const int length = vertical ? r.Height() : r.Width();
    // On a bar too short for two full arrows, each takes half of it and the track shrinks to
    // nothing or a single pixel.
    const int arrow = std::min(kScrollBarSize, length / 2);
    if (vertical) {
        v.before = Rect{r.left, r.top, r.right, r.top + arrow};
        v.after = Rect{r.left, r.bottom - arrow, r.right, r.bottom};
        v.track = Rect{r.left, r.top + arrow, r.right, r.bottom - arrow};
    } else {
        v.before = Rect{r.left, r.top, r.left + arrow, r.bottom};
        v.after = Rect{r.right - arrow, r.top, r.right, r.bottom};
        v.track = Rect{r.left + arrow, r.top, r.right - arrow, r.bottom};
    }
    v.thumb = Rect{};
    const int trackLength = vertical ? v.track.Height() : v.track.Width();
    const long long span = static_cast<long long>(v.info.max) - v.info.min + 1;
    // A disabled bar, or one without room between its arrows, keeps an empty thumb.
    if (!v.enabled || trackLength <= 0 || span <= 0)
        return;
    const long long page = v.info.page > 0 ? v.info.page : 1;
    // The thumb is to the track what the page is to the range: a track of 100, a range of 0 to 99
    // and a page of 10 give a thumb of 10. It is kept at 8 or more so it can be grabbed, unless
    // the track is shorter.
    const int thumb = int(std::clamp<long long>(trackLength * page / span, std::min(8, trackLength), trackLength));
    const long long room = span - page;
    // Spreads the positions over the free part of the track. In the same example room is 90 and 90
    // pixels are free, so position 45 puts the thumb at 45 and the last position, 90, puts it
    // flush with the end.
    const long long at =
        room > 0 ? (static_cast<long long>(v.info.pos) - v.info.min) * (trackLength - thumb) / room : 0;
    const int offset = int(std::clamp<long long>(at, 0, trackLength - thumb));
    v.thumb = vertical ? Rect{v.track.left, v.track.top + offset, v.track.right, v.track.top + offset + thumb}
                       : Rect{v.track.left + offset, v.track.top, v.track.left + offset + thumb, v.track.bottom};
}

// Adds a pane before its children and lower siblings before higher ones, so the list is in
// painting order. ox and oy are the parent's client origin in the window's client area; clip is
// the part of the window the parent leaves open.
void Collect(DevWindow& w, int parent, int ox, int oy, const Rect& clip, WindowView& view)
{
    for (int id : ChildrenOf(w, parent)) {
        auto p = FindPane(w, id);
        if (!p || !p->style.visible)
            continue;
        PaneView v;
        v.pane = PaneHandle{w.window, id};
        v.outer = Offset(p->rect, ox, oy);
        v.client = Offset(ClientRectOf(*p), ox, oy);
        v.clip = Intersect(v.outer, clip);
        v.border = p->style.border;
        // The view points into the pane, so it must not be used after the pane is destroyed.
        v.picture = &p->picture;
        v.tips = &p->tips;
        const Rect inner{v.outer.left + v.border, v.outer.top + v.border, v.outer.right - v.border,
                         v.outer.bottom - v.border};
        for (std::uint32_t bar : {window::SB_HORZ, window::SB_VERT}) {
            BarView& b = v.bars[bar];
            b.shown = BarShown(p->bars[bar]);
            b.enabled = BarNeeded(p->bars[bar].info);
            b.info = p->bars[bar].info;
            if (!b.shown)
                continue;
            // The vertical bar ends at the client's bottom and the horizontal one at its right
            // edge, so the corner where both would meet belongs to neither.
            if (bar == window::SB_VERT)
                b.whole = Rect{v.client.right, inner.top, inner.right, v.client.bottom};
            else
                b.whole = Rect{inner.left, v.client.bottom, v.client.right, inner.bottom};
            LayOutBar(b, bar);
        }
        view.panes.push_back(v);
        // Children are clipped to the client area, not the outer rectangle, so they cannot cover
        // the border or the bars.
        Collect(w, id, v.client.left, v.client.top, Intersect(v.client, clip), view);
    }
}

} // namespace

void SetTrackPosition(PaneHandle pane, std::uint32_t bar, int position)
{
    // Changes the track position alone, without clamping or a message; the thumb is laid out from
    // pos and stays where it is.
    if (auto p = FindPane(pane); p && bar <= window::SB_VERT)
        p->bars[bar].info.trackPos = position;
}

bool ViewOf(Handle window, WindowView& view)
{
    auto w = Find(window);
    if (!w)
        return false;
    // Emptied first, so a view used again does not keep earlier panes. When the window is unknown
    // the view is left as it was.
    view = WindowView{};
    window::GetClientSize(window, view.width, view.height);
    view.background = w->background;
    Collect(*w, 0, 0, 0, Rect{0, 0, view.width, view.height}, view);
    return true;
}

} // namespace devwindow

} // namespace platform::ui
