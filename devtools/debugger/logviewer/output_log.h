#pragma once
#include <memory>
#include <string>
#include <vector>

#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "base/interfaces/i_debug_plugin.h"
#include "base/interfaces/interface.h"
#include "devtools/debugger/logviewer/log_wnd.h"
#include "devtools/debugger/logviewer/viewer_window.h"
#include "platform/window/window.h"

namespace dplogviewer {

// The log viewer plug-in: named pages of text, the first ("Vesk") filled by
// the engine's debug print, the others by the script's OutputLog library.
// The pages live as long as the plug-in, whether its window is open or not.
class COutputLog final : public CRefCounted<IJaffaDebugPlugin> {
public:
    explicit COutputLog(InstanceHandle instance = nullptr);

    bool Init() override { return true; }
    // Shows the viewer window, making it when there is none; true when it is open.
    bool Open() override;
    // Destroys the viewer window; the pages stay. True when it is gone.
    bool Close() override;
    const char* GetMenuCaption() override;
    // Null while the window is closed.
    CViewerWindow* GetWindow() { return window_ && window_->Exists() ? window_.get() : nullptr; }

    // A new page with that caption: its number, or -1 when it cannot be made.
    int CreateTab(const char* name);
    // False for a page outside the list or a name that would leave the save folder.
    bool SetSaveOnExit(int index, const char* fileName);
    bool CancelSaveOnExit(int index);
    // Null for an index outside the list.
    CLogWnd* GetPage(int index);
    int GetPageCount() const { return int(pages_.size()); }
    // The page that receives the debug print.
    CLogWnd* GetDefaultPage() { return GetPage(defaultPage_); }
    InstanceHandle GetInstance() const { return instance_; }

    // Takes the debug print of other threads, posted to the relay window.
    void TakeRelayedText();

private:
    ~COutputLog() override;

    InstanceHandle instance_;
    std::string saveFolder_;
    std::vector<std::unique_ptr<CLogWnd>> pages_;
    int defaultPage_ = -1;
    std::unique_ptr<CViewerWindow> window_;
    // Receives the relayed debug print: it exists in every run, with or without a display.
    platform::window::Handle relayWindow_ = nullptr;
};

} // namespace dplogviewer

// The DPLogViewer component as the main system lists it, with its script library "OutputLog".
extern const ComponentDescriptor kDPLogViewerComponent;
// The slot's object without a reference added, or null.
dplogviewer::COutputLog* GetDPLogViewer();
