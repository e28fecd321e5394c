#include "devtools/debugger/logviewer/output_log.h"

#include <cstring>
#include <mutex>
#include <thread>

#include "base/common/path.h"
#include "base/debug/debug_print.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_main_system.h"
#include "base/mainsystem/main_system_registry.h"
#include "platform/text/sjis.h"

namespace {
CComponentSlot<dplogviewer::COutputLog, SlotRelease::Release> g_slot("DPLogViewer");
} // namespace

namespace dplogviewer {

namespace {

namespace pw = platform::window;

constexpr std::uint32_t kRelayMessage = pw::WM_USER + 1;
// Text waiting for the main thread beyond this is dropped: a thread that
// prints while the main thread stands still must not fill the memory.
constexpr std::size_t kRelayLimit = 1 << 20;

// The debug print of threads other than the main one, on its way to the
// default page: the main thread takes it when the posted message arrives.
struct CRelay {
    std::mutex mutex;
    std::thread::id mainThread;
    pw::Handle window = nullptr; // none while no log viewer exists
    std::vector<std::string> pending;
    std::size_t pendingBytes = 0;
};
CRelay g_relay;

void ReceiveDebugPrint(const char* text)
{
    {
        std::lock_guard lock(g_relay.mutex);
        if (std::this_thread::get_id() != g_relay.mainThread) {
            if (!g_relay.window || g_relay.pendingBytes + std::strlen(text) > kRelayLimit)
                return;
            if (g_relay.pending.empty())
                pw::PostMessage(g_relay.window, kRelayMessage, 0, 0);
            g_relay.pending.emplace_back(text);
            g_relay.pendingBytes += g_relay.pending.back().size();
            return;
        }
    }
    if (COutputLog* viewer = GetDPLogViewer()) {
        // What other threads printed before comes first.
        viewer->TakeRelayedText();
        if (CLogWnd* page = viewer->GetDefaultPage())
            page->AddText(text);
    }
}

std::string UserDataFolder()
{
    IMainSystem* mainSystem = GetMainSystemObject();
    auto* paths = mainSystem ? static_cast<IKelpxPath*>(mainSystem->QueryInterface(guids::IKelpxPath)) : nullptr;
    const char* folder = paths ? paths->GetUserDataFolder() : nullptr;
    return folder ? folder : "";
}

} // namespace

COutputLog::COutputLog(InstanceHandle instance) : instance_(instance)
{
    const std::string userData = UserDataFolder();
    if (!userData.empty())
        saveFolder_ = common::AddBackslashIfMissing(userData) + "LOG";
    defaultPage_ = CreateTab("Vesk");

    pw::CreateParams params;
    params.messageOnly = true;
    params.procedure = [this](pw::Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
        if (message != kRelayMessage)
            return pw::DefaultProcedure(window, message, wparam, lparam);
        TakeRelayedText();
        return std::intptr_t(0);
    };
    relayWindow_ = pw::Create(params);
    {
        std::lock_guard lock(g_relay.mutex);
        g_relay.mainThread = std::this_thread::get_id();
        g_relay.window = relayWindow_;
        g_relay.pending.clear();
        g_relay.pendingBytes = 0;
    }
    SetDebugLogSink(&ReceiveDebugPrint);
}

COutputLog::~COutputLog()
{
    {
        std::lock_guard lock(g_relay.mutex);
        if (g_relay.window == relayWindow_) {
            g_relay.window = nullptr;
            g_relay.pending.clear();
            g_relay.pendingBytes = 0;
        }
    }
    if (relayWindow_)
        pw::Destroy(relayWindow_);
    // The window first: its pages' windows go with it.
    window_.reset();
    for (std::unique_ptr<CLogWnd>& page : pages_) {
        if (page->IsSaveOnExit())
            page->SaveText(page->GetSaveOnExitName(), false);
        page.reset();
    }
}

const char* COutputLog::GetMenuCaption() { return platform::text::Sjis("ﾛｸﾞﾋﾞｭｰﾜ(&L)"); }

bool COutputLog::Open()
{
    if (CViewerWindow* open = GetWindow()) {
        pw::SetFocus(open->GetWindow());
        return true;
    }
    window_ = std::make_unique<CViewerWindow>(pages_);
    if (!window_->Open()) {
        window_.reset();
        return false;
    }
    return true;
}

bool COutputLog::Close()
{
    if (window_)
        window_->Destroy();
    return GetWindow() == nullptr;
}

int COutputLog::CreateTab(const char* name)
{
    auto page = std::make_unique<CLogWnd>(name ? name : "", saveFolder_);
    // With the window open the page gets its window and tab at once.
    if (CViewerWindow* open = GetWindow(); open && !open->AddPage(*page))
        return -1;
    pages_.push_back(std::move(page));
    return int(pages_.size()) - 1;
}

CLogWnd* COutputLog::GetPage(int index)
{
    return index >= 0 && std::size_t(index) < pages_.size() ? pages_[std::size_t(index)].get() : nullptr;
}

bool COutputLog::SetSaveOnExit(int index, const char* fileName)
{
    CLogWnd* page = GetPage(index);
    const std::string name = fileName ? fileName : "";
    // Checked now, so that a name the exit would refuse is refused to the script.
    if (!page || !common::StaysInsideFolder(name))
        return false;
    page->SetSaveOnExit(true, name);
    return true;
}

bool COutputLog::CancelSaveOnExit(int index)
{
    CLogWnd* page = GetPage(index);
    if (!page)
        return false;
    page->CancelSaveOnExit();
    return true;
}

void COutputLog::TakeRelayedText()
{
    std::vector<std::string> texts;
    {
        std::lock_guard lock(g_relay.mutex);
        if (g_relay.window != relayWindow_)
            return;
        texts.swap(g_relay.pending);
        g_relay.pendingBytes = 0;
    }
    if (CLogWnd* page = GetDefaultPage())
        for (const std::string& text : texts)
            page->AddText(text.c_str());
}

} // namespace dplogviewer

namespace {

using dplogviewer::CLogWnd;
using dplogviewer::COutputLog;

CLogWnd* PageOf(const CLibraryArgs& a)
{
    COutputLog* viewer = GetDPLogViewer();
    return viewer ? viewer->GetPage(a.Int(0)) : nullptr;
}

int CreateLog(const CLibraryArgs& a)
{
    COutputLog* viewer = GetDPLogViewer();
    return viewer ? viewer->CreateTab(a.Text(0)) : -1;
}

void Output(const CLibraryArgs& a)
{
    if (CLogWnd* page = PageOf(a))
        page->AddText(a.Text(1));
}

void ClearLog(const CLibraryArgs& a)
{
    if (CLogWnd* page = PageOf(a))
        page->Clear();
}

bool SaveLog(const CLibraryArgs& a)
{
    CLogWnd* page = PageOf(a);
    return page && page->SaveText(a.Text(1), false);
}

bool SetSaveOnExit(const CLibraryArgs& a)
{
    COutputLog* viewer = GetDPLogViewer();
    return viewer && viewer->SetSaveOnExit(a.Int(0), a.Text(1));
}

bool CancelSaveOnExit(const CLibraryArgs& a)
{
    COutputLog* viewer = GetDPLogViewer();
    return viewer && viewer->CancelSaveOnExit(a.Int(0));
}

// Every function is served with or without a log viewer: without one the
// writes do nothing and the questions answer failure.
constexpr LibraryFunction kFunctions[] = {
    {0, "CreateLog", 1, ServeFunction<CreateLog>},         {1, "Output", 2, ServeFunction<Output>},
    {2, "ClearLog", 1, ServeFunction<ClearLog>},           {3, "SaveLog", 2, ServeFunction<SaveLog>},
    {4, "SetSaveOnExit", 2, ServeFunction<SetSaveOnExit>}, {5, "CancelSaveOnExit", 1, ServeFunction<CancelSaveOnExit>},
};

constexpr ScriptLibrary kLibrary{"OutputLog", kFunctions};

bool CreateDPLogViewer(const ComponentContext& context)
{
    // The old viewer goes first: its pages save themselves, and the new one takes the debug print.
    g_slot.Reset();
    g_slot.Replace(new COutputLog(context.instance));
    return true;
}

} // namespace

const ComponentDescriptor kDPLogViewerComponent{"DPLogViewer", CreateDPLogViewer, ReleaseSlotObject<g_slot>, &kLibrary};

dplogviewer::COutputLog* GetDPLogViewer() { return g_slot.Get(); }
