#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devtools/debugger/kit/kit_window.h"
#include "devtools/debugger/kit/tab_window.h"

namespace dplogviewer {

class CLogWnd;

// "ログビューワ": the log viewer's top-level window, a tab per page over the
// page's window, a menu to save the active page or close. Closing it keeps
// the pages and leaves the game running.
class CViewerWindow final : public debuggerkit::CWindow {
public:
    static constexpr std::uint32_t kSaveCommand = 40031;
    static constexpr std::uint32_t kCloseCommand = 40003;
    // Where the placement is kept, under HKEY_CURRENT_USER.
    static constexpr const char* kRegistryKey = "Software\\Marrowind\\Kelp2IDE\\DPLogViewer";

    // The pages are the plug-in's; the window shows them in order.
    explicit CViewerWindow(std::vector<std::unique_ptr<CLogWnd>>& pages);
    ~CViewerWindow() override;

    // Placed from the registry (0, 0, 800 by 600 without it), made and shown.
    bool Open();
    // A page added while the window is open: its window and tab.
    bool AddPage(CLogWnd& page);
    debuggerkit::CTabWindow& GetTabs() { return tabs_; }
    // The save command's work once a path is chosen: false when the page cannot be written.
    bool SaveActivePage(const std::string& path);

protected:
    std::intptr_t OnCreate(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnSize(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnCommand(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t) override;
    std::intptr_t OnDestroy(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;

private:
    void SaveActivePageFromDialog();
    CLogWnd* ActivePage();

    std::vector<std::unique_ptr<CLogWnd>>& pages_;
    debuggerkit::CTabWindow tabs_;
};

} // namespace dplogviewer
