#pragma once
#include <memory>
#include <string>

#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"
#include "devtools/debugger/crayfish/log_list.h"
#include "devtools/debugger/crayfish/log_viewer_window.h"

namespace crayfish {

class CCrayfishLogViewer;

// Registered with the main system when the window opens; its release at the
// end of a script run closes the window, once per viewer.
class CFinalizer final : public IInterface {
public:
    explicit CFinalizer(CCrayfishLogViewer* viewer) : viewer_(viewer) {}
    int AddRef() override { return 1; }
    int Release() override;

private:
    CCrayfishLogViewer* viewer_;
};

// The script's own log and the window that shows it, opened by the script in
// every run. The log outlives the window.
class CCrayfishLogViewer {
public:
    explicit CCrayfishLogViewer(InstanceHandle instance = nullptr);
    virtual ~CCrayfishLogViewer();
    CCrayfishLogViewer(const CCrayfishLogViewer&) = delete;
    CCrayfishLogViewer& operator=(const CCrayfishLogViewer&) = delete;

    // The script's functions: 1 for success, 0 for failure.
    int Open();
    int Close();
    int IsOpen() const { return window_->Exists() ? 1 : 0; }
    // Taken by the window when it next opens.
    void SetCaption(const char* caption) { caption_ = caption ? caption : ""; }
    int AddText(const char* text);
    int Clear();
    // The folder of the placement file and of the save dialog, from the next opening on.
    void SetFolder(const char* folder) { folder_ = folder ? folder : ""; }

    CLogList& GetLog() { return log_; }
    CCrayfishSetting& GetSetting() { return setting_; }
    CLogViewerWindow& GetWindow() { return *window_; }
    const std::string& GetCaption() const { return caption_; }
    const std::string& GetFolder() const { return folder_; }

private:
    CFinalizer finalizer_{this};
    CCrayfishSetting setting_;
    CLogList log_;
    std::string caption_;
    std::unique_ptr<CLogViewerWindow> window_;
    std::string folder_;
    InstanceHandle instance_;
};

} // namespace crayfish

// The CrayfishLogViewer component as the main system lists it, with its script library "CrayfishLogViewer".
extern const ComponentDescriptor kCrayfishLogViewerComponent;
// The slot's object without a reference added, or null.
crayfish::CCrayfishLogViewer* GetCrayfishLogViewer();
