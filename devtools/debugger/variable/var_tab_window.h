#pragma once
#include <string>
#include <vector>

#include "devtools/debugger/kit/tab_window.h"
#include "devtools/debugger/variable/inc_search_wnd.h"
#include "devtools/debugger/variable/var_document.h"
#include "devtools/debugger/variable/var_window.h"

namespace dpvariable {

// The watch's tab window: the search field beside the tabs, and every pane
// refreshed each fifth tick of the hover timer.
class CVarTabWindow final : public debuggerkit::CTabWindow {
public:
    static constexpr int kGlobalsTab = 1;

    CVarTabWindow();
    void SetDocument(CVarDocument* document) { document_ = document; }
    void SetSearchField(CIncSearchWnd* field) { search_ = field; }
    void AddPane(const std::string& caption, CVarWnd& pane);
    // The tab whose window is the pane, -1 for none.
    int FindTab(const CVarWnd& pane) const;

protected:
    void StripRebuilt() override;
    std::intptr_t OnTimer(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnCommand(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t lparam) override;
    std::intptr_t OnDestroy(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;

private:
    CVarDocument* document_ = nullptr;
    CIncSearchWnd* search_ = nullptr;
    std::vector<CVarWnd*> panes_;
    int ticks_ = 0;
};

} // namespace dpvariable
