// Message boxes drawn on an X server over an owner window: each kind of box
// answers Return, Space, Escape and its close box as the system's box did,
// while the owner, kept from the user, still paints and hears nothing of a
// close request. The user's keys and close box come as the events the
// display sends, pushed by the owner's timer, which runs while the box is up.
// A box is a dialog of its owner to the window manager with a close button
// only, also when a worker thread asks for it while the main thread waits
// for that worker; under a manager (ctest runs the suite under openbox too)
// it cannot be minimised away from the user.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

#include <GL/gl.h>
#include <SDL.h>

#include "base/interfaces/worker_thread.h"
#include "base/thread/thread.h"
#include "base/thread/worker_thread_manager.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_layers.h"
#include "platform/window/gl_window.h"
#include "platform/window/main_thread.h"
#include "platform/window/sdl_hooks.h"
#include "tests/support/test_window.h"

namespace ui = platform::ui;
namespace win = platform::window;

namespace {

enum class UserAction { Return, Space, Escape, CloseBox };

struct Owner {
    UserAction action = UserAction::Return;
    int ticksWithBox = 0;
    int paintsWithBox = 0;
    int closes = 0;
    bool gaveUp = false;
};
Owner g_owner;

void Push(win::Handle window, const SDL_Event& prototype)
{
    SDL_Event event = prototype;
    const Uint32 id = SDL_GetWindowID(win::GetSdlWindow(window));
    if (event.type == SDL_WINDOWEVENT)
        event.window.windowID = id;
    else
        event.key.windowID = id;
    SDL_PushEvent(&event);
}

// The user, seen from the owner's timer: first the owner's own close box and
// a request to paint it, then the box's key or close box.
void ActOnTheBox(win::Handle owner)
{
    const win::Handle box = ui::ModalWindow();
    if (!box || box == owner || !win::IsVisible(box))
        return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    switch (++g_owner.ticksWithBox) {
    case 1:
        Push(owner, event);
        win::Invalidate(owner);
        break;
    case 3:
        if (g_owner.action != UserAction::CloseBox) {
            const struct {
                SDL_Keycode sym;
                SDL_Scancode code;
            } keys[] = {{SDLK_RETURN, SDL_SCANCODE_RETURN},
                        {SDLK_SPACE, SDL_SCANCODE_SPACE},
                        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE}};
            event = SDL_Event{};
            event.type = SDL_KEYDOWN;
            event.key.state = SDL_PRESSED;
            event.key.keysym.sym = keys[int(g_owner.action)].sym;
            event.key.keysym.scancode = keys[int(g_owner.action)].code;
            Push(box, event);
            event.type = SDL_KEYUP;
            event.key.state = SDL_RELEASED;
        }
        Push(box, event);
        break;
    case 250:
        // Ten seconds on, the key has not answered: the close box ends the box.
        g_owner.gaveUp = true;
        Push(box, event);
        break;
    default: break;
    }
}

std::intptr_t OwnerProcedure(win::Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    const bool boxUp = ui::ModalWindow() && ui::ModalWindow() != window;
    switch (message) {
    case win::WM_TIMER: ActOnTheBox(window); return 0;
    case win::WM_PAINT: g_owner.paintsWithBox += boxUp ? 1 : 0; return 0;
    case win::WM_CLOSE: ++g_owner.closes; return 0;
    default: return win::DefaultProcedure(window, message, wparam, lparam);
    }
}

} // namespace

TEST(DrawnMessageBoxSmoke, KeysAndTheCloseBoxAnswerAsTheSystemBoxDidWhileTheOwnerPaints)
{
    if (const std::string why = testsupport::WhyNoXDisplay(false); !why.empty())
        GTEST_SKIP() << why;
    win::CreateParams params;
    params.title = "owner";
    params.clientWidth = 320;
    params.clientHeight = 240;
    params.procedure = OwnerProcedure;
    const win::Handle owner = win::Create(params);
    ASSERT_NE(owner, nullptr);
    win::Show(owner, win::ShowCommand::Show);
    ASSERT_TRUE(win::SetTimer(owner, 1, 40));

    using B = ui::MessageButtons;
    using A = ui::MessageAnswer;
    const struct {
        B buttons;
        UserAction action;
        A answer;
    } cases[] = {
        {B::Ok, UserAction::Return, A::Ok},           {B::Ok, UserAction::Space, A::Ok},
        {B::Ok, UserAction::Escape, A::Ok},           {B::Ok, UserAction::CloseBox, A::Ok},
        {B::OkCancel, UserAction::Return, A::Ok},     {B::OkCancel, UserAction::Space, A::Ok},
        {B::OkCancel, UserAction::Escape, A::Cancel}, {B::OkCancel, UserAction::CloseBox, A::Cancel},
        {B::YesNo, UserAction::Return, A::Yes},       {B::YesNo, UserAction::Space, A::Yes},
        {B::YesNo, UserAction::Escape, A::No},        {B::YesNo, UserAction::CloseBox, A::No},
    };
    for (const auto& c : cases) {
        g_owner = Owner{c.action};
        const ui::MessageBoxRequest request{owner, "box smoke", "ゲームを終了しますか？\n\n※ a second line", c.buttons};
        const std::string what = std::to_string(int(c.buttons)) + "/" + std::to_string(int(c.action));
        EXPECT_EQ(ui::DrawnMessageBoxBackend().Show(request), c.answer) << what;
        EXPECT_GE(g_owner.ticksWithBox, 3) << what << ": answered before the user acted";
        EXPECT_FALSE(g_owner.gaveUp) << what << ": the user's action did not answer the box";
        EXPECT_GE(g_owner.paintsWithBox, 1) << what << ": the owner did not paint while the box was up";
        EXPECT_EQ(g_owner.closes, 0) << what << ": the owner's close box reached it while the box was up";
        EXPECT_EQ(ui::ModalWindow(), nullptr) << what;
    }
    win::Destroy(owner);
}

namespace {


// A window id or number as xdotool and xprop print it, decimal or 0x hex (0 when none).
unsigned long Number(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 0); }

bool Viewable(const std::string& id)
{
    return testsupport::CommandOutput("xwininfo -id " + id + " 2>/dev/null").find("IsViewable") != std::string::npos;
}

// Polls check every 50 ms for up to seconds.
template <class Check>
bool Within(double seconds, Check check)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!check()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// What the window manager and the user meet of a box on the screen.
struct SeenBox {
    bool found = false;
    unsigned long transientFor = 0;
    std::string type, motif, allowed; // xprop's lines
    std::string pixels;               // its client area, once it stays the same
    bool cameBackFromMinimise = true;
    bool hadKeyboard = false;
    bool answered = false;
    int captionWidth = -1, ownerCaptionWidth = -1; // under a manager, its caption's in the title bar
};

bool UnderWindowManager()
{
    return testsupport::CommandOutput("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
}

// How wide the caption stands in the title bar the manager framed the
// window with, in pixels: the columns of its label that differ from the
// label's own background at the row's start. -1 when there is none.
int CaptionWidth(const std::string& client)
{
    const std::string info = testsupport::CommandOutput("xwininfo -children -id " + client);
    const std::size_t at = info.find("Parent window id: ");
    if (at == std::string::npos)
        return -1;
    const std::string frame = std::to_string(Number(info.substr(at + 18)));
    // The label: the widest part of the frame as high as a line of its title.
    std::string label;
    int width = 0, height = 0;
    std::istringstream tree(testsupport::CommandOutput("xwininfo -tree -id " + frame));
    for (std::string line; std::getline(tree, line);) {
        int w = 0, h = 0, x = 0, y = 0;
        const std::size_t geometry = line.find(")  ");
        if (geometry == std::string::npos || line.find("(has no name)") == std::string::npos ||
            std::sscanf(line.c_str() + geometry + 3, "%dx%d+%d+%d", &w, &h, &x, &y) != 4)
            continue;
        if (h >= 10 && h <= 16 && w > width) {
            std::istringstream(line) >> label;
            width = w;
            height = h;
        }
    }
    if (label.empty())
        return -1;
    const std::string rgb = testsupport::CommandOutput("import -window " + label + " -depth 8 rgb:- 2>/dev/null");
    if (rgb.size() != std::size_t(width) * std::size_t(height) * 3)
        return -1;
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            int differs = 0;
            for (int c = 0; c < 3; ++c)
                differs += std::abs(int(std::uint8_t(rgb[(std::size_t(y) * width + x) * 3 + c])) -
                                    int(std::uint8_t(rgb[std::size_t(y) * width * 3 + c])));
            if (differs > 90) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
    return first < 0 ? 0 : last - first + 1;
}

// The user, on another thread than the box's: finds the box by its title,
// reads what a window manager reads of it, looks at it until it stays the
// same, tries to minimise it under a manager, then presses key on it.
SeenBox LookAtAndAnswer(const std::string& title, const std::string& key, const std::string& ownerId)
{
    SeenBox seen;
    // By its title; the owner has the same one.
    std::string box;
    if (!Within(10, [&] {
            const std::string ids = testsupport::CommandOutput(testsupport::FindWindowCommand("--title '" + title + "'") + " 2>/dev/null");
            std::istringstream in(ids);
            for (std::string id; in >> id;)
                if (Number(id) != Number(ownerId))
                    box = std::to_string(Number(id));
            return !box.empty() && Viewable(box);
        }))
        return seen;
    seen.found = true;
    const std::string transient = testsupport::CommandOutput("xprop -id " + box + " WM_TRANSIENT_FOR");
    if (const std::size_t at = transient.find("# "); at != std::string::npos)
        seen.transientFor = Number(transient.substr(at + 2));
    seen.type = testsupport::CommandOutput("xprop -id " + box + " _NET_WM_WINDOW_TYPE");
    seen.motif = testsupport::CommandOutput("xprop -id " + box + " _MOTIF_WM_HINTS");
    std::string last;
    Within(10, [&] {
        seen.pixels = testsupport::CommandOutput("import -window " + box + " -depth 8 rgb:- 2>/dev/null");
        // Drawn: bytes other than those of its first pixel's colour (not the
        // black of a window not yet painted).
        const bool drawn =
            seen.pixels.size() > 3 && seen.pixels.find_first_not_of(seen.pixels.substr(0, 3)) != std::string::npos;
        const bool same = drawn && seen.pixels == last;
        last = seen.pixels;
        return same;
    });
    if (UnderWindowManager()) {
        seen.captionWidth = CaptionWidth(box);
        seen.ownerCaptionWidth = CaptionWidth(ownerId);
        Within(10, [&] {
            seen.allowed = testsupport::CommandOutput("xprop -id " + box + " _NET_WM_ALLOWED_ACTIONS");
            return seen.allowed.find("_NET_WM_ACTION_CLOSE") != std::string::npos;
        });
        // A manager that offers it anyway hides the owner with it.
        std::system(("timeout 5 xdotool windowminimize --sync " + box + " >/dev/null 2>&1").c_str());
        seen.cameBackFromMinimise = Within(10, [&] { return Viewable(box) && Viewable(ownerId); });
        if (!seen.cameBackFromMinimise) // failed: the user brings it back from the desktop to answer it
            std::system(("timeout 5 xdotool windowactivate --sync " + box + " >/dev/null 2>&1").c_str());
    }
    // The key goes where the keyboard is: the box takes it as it shows.
    seen.hadKeyboard = testsupport::KeyboardComesTo(box);
    std::system(("timeout 5 xdotool key " + key + " >/dev/null 2>&1").c_str());
    seen.answered = Within(5, [&] { return !Viewable(box); });
    // The test has failed by then: the keyboard given here only frees the box's loop.
    if (!seen.answered)
        std::system(("timeout 5 xdotool windowfocus --sync " + box + " key Escape >/dev/null 2>&1").c_str());
    return seen;
}

// What a manager reads and offers, checked against the system's boxes: a
// dialog of its owner, moved and closed, never minimised, maximised or resized.
void ExpectACloseButtonOnly(const SeenBox& seen, unsigned long owner, const std::string& what)
{
    ASSERT_TRUE(seen.found) << what << ": no box on the screen";
    EXPECT_EQ(seen.transientFor, owner) << what << ": WM_TRANSIENT_FOR names no owner";
    EXPECT_NE(seen.type.find("= _NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos) << what << ": " << seen.type;
    // _MOTIF_WM_HINTS: flags, functions, decorations.
    unsigned long words[3] = {};
    const std::size_t at = seen.motif.find("= ");
    ASSERT_NE(at, std::string::npos) << what << ": no _MOTIF_WM_HINTS";
    const char* p = seen.motif.c_str() + at + 2;
    for (unsigned long& word : words) {
        char* end = nullptr;
        word = std::strtoul(p, &end, 0);
        p = *end == ',' ? end + 1 : end;
    }
    EXPECT_EQ(words[0] & 3, 3u) << what << ": " << seen.motif;
    EXPECT_EQ(words[1], 0x04u | 0x20u) << what << ": functions other than move and close: " << seen.motif;
    EXPECT_EQ(words[2] & (0x01u | 0x04u | 0x20u | 0x40u), 0u)
        << what << ": decorations beyond the title's: " << seen.motif;
    if (!seen.allowed.empty()) {
        for (const char* action : {"_NET_WM_ACTION_MAXIMIZE", "_NET_WM_ACTION_RESIZE"})
            EXPECT_EQ(seen.allowed.find(action), std::string::npos) << what << ": " << seen.allowed;
        EXPECT_TRUE(seen.cameBackFromMinimise) << what << ": minimised, the box and its owner stayed hidden";
        // The same caption on the wide owner: the box's title bar shows it whole.
        EXPECT_GT(seen.ownerCaptionWidth, 0) << what;
        EXPECT_NEAR(seen.captionWidth, seen.ownerCaptionWidth, 1) << what << ": the box's title is cut";
    }
    EXPECT_TRUE(seen.hadKeyboard) << what << ": the box did not hold the keyboard";
    EXPECT_TRUE(seen.answered) << what << ": the key did not answer the box";
}

struct WorkerBox {
    platform::ui::MessageBoxRequest request;
    std::atomic<int> answer{-1};
    void Ask() { answer = int(platform::ui::ShowMessageBox(request)); }
    static unsigned Run(void* self)
    {
        static_cast<WorkerBox*>(self)->Ask();
        return 0;
    }
};

class CBoxJob final : public IWorkerThread {
public:
    explicit CBoxJob(WorkerBox& box) : box_(box) {}
    int AddRef() override { return ++refs_; }
    int Release() override
    {
        const int left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    void Run() override { box_.Ask(); }

private:
    std::atomic<int> refs_{1};
    WorkerBox& box_;
};

// The owner's timer ticks while a box is up: they come through the box's
// nested pump, which must run on the main thread, whoever asked for the box.
std::atomic<int> g_ticksOffTheMainThread{0};
std::intptr_t WorkerBoxOwnerProcedure(win::Handle window, std::uint32_t message, std::uintptr_t wparam,
                                      std::intptr_t lparam)
{
    if (message == win::WM_TIMER && !win::IsMainThread() && g_ticksOffTheMainThread++ == 0)
        ADD_FAILURE() << "the box's pump runs on a worker: the box is shown on the wrong thread";
    return win::DefaultProcedure(window, message, wparam, lparam);
}

// The main thread's wait for a worker whose box is never answered (a box
// shown on the wrong thread, which nothing on the main thread serves) has no
// end: this ends the run with a failure line once the user is done with the
// box and it has not been answered within five seconds, or after a minute.
class CUnansweredBoxWatch {
public:
    CUnansweredBoxWatch(const WorkerBox& box, const std::atomic<bool>& userDone, std::string what)
        : watch_([this, &box, &userDone, what = std::move(what)] {
              using Clock = std::chrono::steady_clock;
              const auto start = Clock::now();
              auto userDoneAt = Clock::time_point::max();
              while (!stop_ && box.answer == -1) {
                  const auto now = Clock::now();
                  if (userDone && userDoneAt == Clock::time_point::max())
                      userDoneAt = now;
                  if (now - userDoneAt > std::chrono::seconds(5) || now - start > std::chrono::minutes(1)) {
                      ADD_FAILURE() << what << ": the worker's box was not answered; the main thread never showed it";
                      std::fflush(stdout);
                      std::_Exit(1);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {}
    ~CUnansweredBoxWatch()
    {
        stop_ = true;
        watch_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread watch_;
};

} // namespace

TEST(DrawnMessageBoxSmoke, ABoxFromAWorkerIsShownOwnedAndLabelledAsOnTheMainThreadWhileTheMainThreadWaits)
{
    if (const std::string why = testsupport::WhyNoXDisplay(true); !why.empty())
        GTEST_SKIP() << why;
    win::CreateParams params;
    params.title = "TobinRun Demo";
    params.clientWidth = 480;
    params.clientHeight = 320;
    params.procedure = WorkerBoxOwnerProcedure;
    const win::Handle owner = win::Create(params);
    ASSERT_NE(owner, nullptr);
    win::Show(owner, win::ShowCommand::Show);
    ASSERT_TRUE(win::SetTimer(owner, 1, 40));
    const std::string ownerId = testsupport::ShownWindow("TobinRun Demo");
    ASSERT_FALSE(ownerId.empty());
    const unsigned long ownerWindow = Number(ownerId);
    const std::string owned = std::to_string(ownerWindow);
    // The owner's caption on a narrow box, as the game asks its questions.
    const ui::MessageBoxRequest request{owner, "TobinRun Demo", "ゲームを終了しますか？", ui::MessageButtons::YesNo};

    // On the main thread: the box as every other is shown.
    SeenBox onMain;
    std::thread person([&] { onMain = LookAtAndAnswer("TobinRun Demo", "Return", owned); });
    EXPECT_EQ(ui::ShowMessageBox(request), ui::MessageAnswer::Yes);
    person.join();
    ExpectACloseButtonOnly(onMain, ownerWindow, "on the main thread");

    // From a worker, while the main thread waits for it as the run-time waits
    // for its threads: joining it, and for the jobs' worker to be idle.
    for (const bool jobs : {false, true}) {
        const std::string what = jobs ? "from a job while the main thread waits for the worker to idle"
                                      : "from a thread the main thread joins";
        WorkerBox box{request};
        SeenBox fromWorker;
        thread::CWorkerThreadManager jobWorker;
        thread::CThread worker;
        if (jobs) {
            ASSERT_TRUE(jobWorker.Start());
            jobWorker.Post(new CBoxJob(box));
        } else {
            ASSERT_TRUE(worker.Start(&WorkerBox::Run, &box));
        }
        std::atomic<bool> userDone{false};
        person = std::thread([&] {
            fromWorker = LookAtAndAnswer("TobinRun Demo", "space", owned);
            userDone = true;
        });
        CUnansweredBoxWatch watch(box, userDone, what);
        if (jobs) {
            jobWorker.WaitIdle();
            jobWorker.Stop();
        } else {
            worker.Wait();
        }
        person.join();
        EXPECT_EQ(box.answer, int(ui::MessageAnswer::Yes)) << what;
        ExpectACloseButtonOnly(fromWorker, ownerWindow, what);
        // The same picture: the same caption, text and labels ("はい", "いいえ") in the same places.
        EXPECT_TRUE(!fromWorker.pixels.empty() && fromWorker.pixels == onMain.pixels)
            << what << ": the box looks other than the one asked on the main thread";
    }
    win::Destroy(owner);
}

// A box without an owner (an error before the game's window exists, or from
// a thread of no window) is shown above the process's other windows and
// takes the keyboard; minimised where a window manager offers it, it comes
// back above them, keyboard and all: Return typed with no focus given
// answers it.
TEST(DrawnMessageBoxSmoke, ABoxWithoutAnOwnerIsAboveTheProcesssWindowsWithTheKeyboard)
{
    if (const std::string why = testsupport::WhyNoXDisplay(true); !why.empty())
        GTEST_SKIP() << why;
    // Another window of the process under the box, painted red, which takes
    // the keyboard when it is activated, as the game's window does.
    win::CreateParams params;
    params.title = "another window";
    params.clientWidth = 800;
    params.clientHeight = 600;
    params.procedure = [](win::Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
        if (message == win::WM_ACTIVATE && (wparam & 0xFFFF) != win::WA_INACTIVE)
            win::SetFocus(window);
        if (message != win::WM_PAINT)
            return win::DefaultProcedure(window, message, wparam, lparam);
        SDL_Window* sdl = win::GetSdlWindow(window);
        SDL_GL_MakeCurrent(sdl, win::GetGLContext(window));
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(sdl);
        return std::intptr_t(0);
    };
    const win::Handle other = win::Create(params);
    ASSERT_NE(other, nullptr);
    win::Show(other, win::ShowCommand::Show);
    const std::string otherId = testsupport::ShownWindow("another window");
    ASSERT_FALSE(otherId.empty());
    ASSERT_TRUE(Within(10, [&] {
        win::Message message;
        while (win::PeekMessage(message))
            win::DispatchMessage(message);
        return testsupport::HoldsKeyboard(otherId) || !UnderWindowManager();
    }));

    struct {
        bool shownAbove = false, hadKeyboard = false, cameBackAbove = true, cameBackWithKeyboard = true;
    } seen;
    std::thread person([&] {
        const std::string box = testsupport::ShownWindow("ownerless box");
        if (box.empty())
            return;
        const std::string id = std::to_string(Number(box));
        // Above: the box's own face where it stands on the screen, not the red beneath.
        const auto above = [&] {
            const std::string info = testsupport::CommandOutput("xwininfo -id " + id);
            const auto field = [&](const char* name) {
                const std::size_t at = info.find(name);
                return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(name));
            };
            const int x = field("Absolute upper-left X:"), y = field("Absolute upper-left Y:");
            const std::string rgb = testsupport::CommandOutput("import -window root -crop 1x1+" + std::to_string(x + 3) + "+" +
                                           std::to_string(y + 3) + " -depth 8 rgb:- 2>/dev/null");
            return Viewable(id) && rgb.size() == 3 && std::uint8_t(rgb[1]) > 128;
        };
        const auto keyboard = [&] { return testsupport::HoldsKeyboard(id); };
        seen.shownAbove = Within(10, above);
        seen.hadKeyboard = Within(10, keyboard);
        if (UnderWindowManager()) {
            std::system(("timeout 5 xdotool windowminimize --sync " + id + " >/dev/null 2>&1").c_str());
            seen.cameBackAbove = Within(10, above);
            seen.cameBackWithKeyboard = Within(10, keyboard);
        }
        std::system("timeout 5 xdotool key Return");
        // Never leave the test waiting in the box (failed by then: the keyboard given only frees its loop).
        if (!Within(5, [&] { return !Viewable(id); }))
            std::system(("timeout 5 xdotool windowactivate --sync " + id + " key Escape >/dev/null 2>&1").c_str());
    });
    const ui::MessageBoxRequest request{nullptr, "ownerless box", "ゲームを開始できません",
                                        ui::MessageButtons::OkCancel};
    EXPECT_EQ(ui::DrawnMessageBoxBackend().Show(request), ui::MessageAnswer::Ok);
    person.join();
    EXPECT_TRUE(seen.shownAbove) << "the box was not shown above the process's other window";
    EXPECT_TRUE(seen.hadKeyboard) << "the box did not take the keyboard as it showed";
    EXPECT_TRUE(seen.cameBackAbove) << "minimised, the box came back below the other window";
    EXPECT_TRUE(seen.cameBackWithKeyboard) << "minimised, the box came back without the keyboard";
    win::Destroy(other);
}
