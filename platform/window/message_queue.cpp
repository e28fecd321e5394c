#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/window/main_thread.h"
#include "platform/window/window.h"
#include "platform/window/window_object.h"

namespace platform::window {

namespace {

std::mutex g_postedMutex; // PostMessage may come from any thread
std::deque<Message> g_posted;
std::deque<Message> g_translated; // main thread only

struct Timer {
    Handle window;
    std::uintptr_t id;
    std::uint32_t periodMs;
    std::uint64_t dueMs;
};
std::vector<Timer> g_timers;

std::function<std::uint64_t()> g_clock; // the test seam's; none: the steady clock

std::uint64_t NowMs()
{
    if (g_clock)
        return g_clock();
    using namespace std::chrono;
    return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The pump rounds under way, the innermost last: when each began and how
// deep in procedures and served calls its pump runs. A pump inside a message
// or a served call (a modal box) is no part of the round around it.
struct Round {
    std::uint64_t startMs;
    int depth;
};
std::vector<Round> g_rounds;
int g_servingCalls = 0;

int Depth() { return detail::ProcedureDepth() + g_servingCalls; }

// The round PeekMessage now serves, or null.
Round* CurrentRound() { return !g_rounds.empty() && g_rounds.back().depth == Depth() ? &g_rounds.back() : nullptr; }

void ServeCalls()
{
    ++g_servingCalls;
    ServeMainThreadCalls();
    --g_servingCalls;
}

// A mouse move right behind a move of the same window, with the same buttons
// and keys held, replaces it: the pointer is read where it is, so only the
// latest place counts, and a queue whose front waits (the game's input while
// the script machine is stopped) stays short however long the pointer moves.
bool SupersedesLastMove(const Message& m)
{
    if (m.message != WM_MOUSEMOVE || g_translated.empty())
        return false;
    const Message& last = g_translated.back();
    return last.message == WM_MOUSEMOVE && last.window == m.window && last.wparam == m.wparam;
}

bool IsKeyMessage(std::uint32_t message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// An auto-repeat of a held key adds its count (lparam bits 0-15) to the
// repeat of that key still waiting in the queue, as the system does: a key
// held while nothing takes the game's input (the script machine stopped)
// leaves one message, not one per repeat. The last key message queued must be
// that repeat; messages of other kinds between keep their places.
bool FoldsIntoWaitingRepeat(const Message& m)
{
    constexpr std::intptr_t kRepeatBit = std::intptr_t(1) << 30, kCount = 0xFFFF;
    if ((m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) || !(m.lparam & kRepeatBit))
        return false;
    for (auto it = g_translated.rbegin(); it != g_translated.rend(); ++it) {
        if (!IsKeyMessage(it->message))
            continue;
        if (it->window != m.window || it->message != m.message || it->wparam != m.wparam || !(it->lparam & kRepeatBit))
            return false;
        const std::intptr_t count = (it->lparam & kCount) + (m.lparam & kCount);
        if (count > kCount)
            return false;
        it->lparam = (it->lparam & ~kCount) | count;
        return true;
    }
    return false;
}

// The backend's pending input: paints become invalidations, consecutive mouse
// moves one, a held key's repeats one, the rest waits in the queue.
void TranslateEvents()
{
    std::vector<Message> out;
    detail::Backend().PollEvents(out);
    for (const Message& m : out) {
        if (m.message == WM_PAINT)
            Invalidate(m.window);
        else if (SupersedesLastMove(m))
            g_translated.back() = m;
        else if (!FoldsIntoWaitingRepeat(m))
            g_translated.push_back(m);
    }
}

bool TakePosted(Message& message)
{
    std::lock_guard lock(g_postedMutex);
    while (!g_posted.empty()) {
        message = g_posted.front();
        g_posted.pop_front();
        if (!message.window || detail::Live(message.window))
            return true;
    }
    return false;
}

bool TakeTranslated(Message& message)
{
    while (!g_translated.empty()) {
        message = g_translated.front();
        g_translated.pop_front();
        if (detail::Live(message.window))
            return true;
    }
    return false;
}

// The most overdue timer fires; its next time counts from now, so missed periods do not pile up.
// In a round only the timers due when it began fire: each then lies due after that, so fires once.
bool TakeTimer(Message& message)
{
    const std::uint64_t now = NowMs();
    const Round* round = CurrentRound();
    const std::uint64_t dueBy = round ? round->startMs : now;
    Timer* due = nullptr;
    for (Timer& t : g_timers)
        if (t.dueMs <= dueBy && (!due || t.dueMs < due->dueMs))
            due = &t;
    if (!due)
        return false;
    due->dueMs = now + due->periodMs;
    message = Message{due->window, WM_TIMER, due->id, 0};
    return true;
}

// Paints go round the windows from the one after the last painted: a window
// that asks again at every paint (a developer window's tip waiting) never
// keeps the others (a dialog above it) from theirs.
WindowObject* g_lastPainted = nullptr;

bool TakePaint(Message& message)
{
    const std::vector<WindowObject*>& windows = detail::LiveWindows();
    const auto last = std::find(windows.begin(), windows.end(), g_lastPainted);
    const std::size_t start = last == windows.end() ? 0 : std::size_t(last - windows.begin()) + 1;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        WindowObject* o = windows[(start + i) % windows.size()];
        if (o->needsPaint) {
            o->needsPaint = false;
            g_lastPainted = o;
            message = Message{o, WM_PAINT, 0, 0};
            return true;
        }
    }
    return false;
}

} // namespace

namespace detail {

void DropQueuedFor(Handle window)
{
    auto forWindow = [window](const Message& m) { return m.window == window; };
    {
        std::lock_guard lock(g_postedMutex);
        g_posted.erase(std::remove_if(g_posted.begin(), g_posted.end(), forWindow), g_posted.end());
    }
    g_translated.erase(std::remove_if(g_translated.begin(), g_translated.end(), forWindow), g_translated.end());
}

void KillTimersOf(Handle window)
{
    g_timers.erase(
        std::remove_if(g_timers.begin(), g_timers.end(), [window](const Timer& t) { return t.window == window; }),
        g_timers.end());
}

} // namespace detail

bool PostMessage(Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    // A null window makes a message for the queue itself (as WM_QUIT is).
    if (window && !detail::IsLiveFromAnyThread(window))
        return false;
    std::lock_guard lock(g_postedMutex);
    g_posted.push_back(Message{window, message, wparam, lparam});
    return true;
}

std::intptr_t SendMessage(Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    return detail::CallProcedure(window, message, wparam, lparam);
}

void PostQuitMessage(int exitCode)
{
    std::lock_guard lock(g_postedMutex);
    g_posted.push_back(Message{nullptr, WM_QUIT, std::uintptr_t(std::intptr_t(exitCode)), 0});
}

bool PeekMessage(Message& message)
{
    // As where a message taken runs what another thread sends: a box a worker asks for.
    ServeCalls();
    if (TakePosted(message)) {
        detail::NoteInputMessage(message);
        return true;
    }
    if (g_translated.empty())
        TranslateEvents();
    if (TakeTranslated(message)) {
        detail::NoteInputMessage(message);
        return true;
    }
    return TakeTimer(message) || TakePaint(message);
}

bool PeekMessage(Message& message, const std::function<bool(const Message&)>& waits)
{
    ServeCalls();
    bool taken = false;
    const std::vector<Message> next = TakeQueuedMessages([&](const Message& m) {
        if (taken)
            return QueueScan::Stop;
        taken = !waits(m);
        return taken ? QueueScan::Take : QueueScan::Leave;
    });
    if (!next.empty()) {
        message = next.front();
        return true;
    }
    return TakeTimer(message) || TakePaint(message);
}

std::vector<Message> TakeQueuedMessages(const std::function<QueueScan(const Message&)>& scan)
{
    TranslateEvents();
    // Other threads only append to the posted queue, so the copied front keeps
    // its places while `scan` runs without the lock.
    std::deque<Message> posted;
    {
        std::lock_guard lock(g_postedMutex);
        posted = g_posted;
    }
    std::vector<bool> takePosted(posted.size(), false);
    std::vector<bool> takeTranslated(g_translated.size(), false);
    bool stopped = false;
    const auto visit = [&](const std::deque<Message>& queue, std::vector<bool>& take) {
        for (std::size_t i = 0; i < queue.size() && !stopped; ++i) {
            if (queue[i].window && !detail::Live(queue[i].window))
                continue; // dropped when its turn comes
            const QueueScan action = scan(queue[i]);
            stopped = action == QueueScan::Stop;
            take[i] = action == QueueScan::Take;
        }
    };
    visit(posted, takePosted);
    visit(g_translated, takeTranslated);

    std::vector<Message> taken;
    const auto split = [&taken](std::deque<Message>& queue, const std::vector<bool>& take) {
        std::deque<Message> kept;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            if (i < take.size() && take[i])
                taken.push_back(queue[i]);
            else
                kept.push_back(queue[i]);
        }
        queue.swap(kept);
    };
    {
        std::lock_guard lock(g_postedMutex);
        split(g_posted, takePosted);
    }
    split(g_translated, takeTranslated);
    for (const Message& m : taken)
        detail::NoteInputMessage(m);
    return taken;
}

std::intptr_t DispatchMessage(const Message& message)
{
    if (!message.window)
        return 0;
    return detail::CallProcedure(message.window, message.message, message.wparam, message.lparam);
}

std::intptr_t DefaultProcedure(Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    constexpr std::intptr_t kAltHeld = std::intptr_t(1) << 29, kWasDown = std::intptr_t(1) << 30;
    switch (message) {
    case WM_NCCREATE: return 1;
    case WM_CLOSE: Destroy(window); return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 is the system's close key. A window manager takes it before
        // the window sees it; without one the window takes it the same way
        // (a held key's repeats ask once).
        if (wparam == VK_F4 && (lparam & kAltHeld) && !(lparam & kWasDown))
            SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        switch (wparam & 0xFFF0) {
        case SC_CLOSE: SendMessage(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: Show(window, ShowCommand::Minimize); break;
        case SC_MAXIMIZE: Show(window, ShowCommand::Maximize); break;
        case SC_RESTORE: Show(window, ShowCommand::Restore); break;
        default: break;
        }
        return 0;
    default: return 0;
    }
}

bool SetTimer(Handle window, std::uintptr_t id, std::uint32_t periodMs)
{
    if (!detail::Live(window))
        return false;
    const std::uint32_t period = std::max<std::uint32_t>(periodMs, 1);
    const std::uint64_t due = NowMs() + period;
    for (Timer& t : g_timers)
        if (t.window == window && t.id == id) {
            t.periodMs = period;
            t.dueMs = due;
            return true;
        }
    g_timers.push_back(Timer{window, id, period, due});
    return true;
}

PumpRound::PumpRound() { g_rounds.push_back(Round{NowMs(), Depth()}); }

PumpRound::~PumpRound() { g_rounds.pop_back(); }

void SetQueueClockForTesting(std::function<std::uint64_t()> nowMs) { g_clock = std::move(nowMs); }

bool KillTimer(Handle window, std::uintptr_t id)
{
    auto it = std::find_if(g_timers.begin(), g_timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == g_timers.end())
        return false;
    g_timers.erase(it);
    return true;
}

} // namespace platform::window
