#pragma once
#include <string>

#include "base/interfaces/interface.h"
#include "startup/reset.h"

namespace kelp0 {

class CMainSystem;
class CDebugPlugin;

// The game window as the main system drives it. This form has no window of
// its own yet: it keeps the state the main system reads and writes, and its
// message pump reports an empty queue.
class CMainWindow {
public:
    CMainWindow();
    ~CMainWindow();
    CMainWindow(const CMainWindow&) = delete;
    CMainWindow& operator=(const CMainWindow&) = delete;

    void SetMainSystem(CMainSystem* mainSystem);
    bool Create(const std::string& title, const std::string& settingsFolder, InstanceHandle instance, int viewWidth,
                int viewHeight);
    bool AttachMouseCursor() { return true; }
    bool WantsFullScreen() const { return false; }
    void SwitchToFullScreen() {}
    void ResetState() {}
    void SetTitle(const std::string& title) { title_ = title; }
    void BuildDebugPluginMenu(CDebugPlugin& plugins);

    // One pass over the waiting messages; false once the window was closed or nothing is left.
    bool PumpMessages() { return false; }
    // The code carried by the quit message; 0 when none arrived.
    int GetExitCode() const { return exitCode_; }

    bool HasWindow() const { return created_; }
    const std::string& GetTitle() const { return title_; }
    const std::string& GetSettingsFolder() const { return settingsFolder_; }
    CReset& GetReset() { return reset_; }
    int GetDebugPluginMenuSize() const { return debugMenuSize_; }

private:
    CMainSystem* mainSystem_ = nullptr;
    bool created_ = false;
    std::string title_;
    std::string settingsFolder_;
    int exitCode_ = 0;
    int debugMenuSize_ = 0;
    CReset reset_;
};

// The program-wide main window, set while one exists.
CMainWindow* GetMainWindow();

} // namespace kelp0
