/*
 * Places the incremental search field beside the tabs and turns its edits into the document's
 * filter. Panes are registered through AddPane, which both adds a tab and puts the pane on the
 * list that OnTimer refreshes. The search field, document and panes are borrowed pointers.
 */
#include "devtools/debugger/variable/var_tab_window.h"

#include "devtools/debugger/variable/var_dialogs.h"
#include "platform/ui/dev_window.h"

namespace dpvariable {

namespace ui = platform::ui;
namespace pw = platform::window;
using debuggerkit::PaneHandle;

namespace {
debuggerkit::TabWindowOptions VarTabOptions()
{
    debuggerkit::TabWindowOptions options;
    options.className = "DPVariable_TabWindow";
    options.registryKey = kMainKey;
    options.width = 600;
    options.height = 400;
    options.focusOnSelect = false;
    return options;
}
} // namespace

CVarTabWindow::CVarTabWindow() : debuggerkit::CTabWindow(VarTabOptions()) {}

void CVarTabWindow::AddPane(const std::string& caption, CVarWnd& pane)
{
    panes_.push_back(&pane);
    AddTab(caption, pane.GetHandle());
}

int CVarTabWindow::FindTab(const CVarWnd& pane) const
{
    for (int i = 0; i < GetTabCount(); ++i)
        if (GetTabWindow(i) == pane.GetHandle())
            return i;
    return -1;
}

void CVarTabWindow::StripRebuilt()
{
    if (!search_ || !search_->Exists())
        return;
    const int left = GetRowWidth() + kCaptionMargin;
    // The right edge never falls left of the left one, so a strip too narrow for the field gives
    // it zero width.
    const int right = std::max(left, GetStrip().GetWidth() - 1);
    ui::MovePane(search_->GetHandle(), pw::Rect{left, 2, right, 2 + kTabHeight - 3});
    ui::ShowPane(search_->GetHandle(), true);
}

std::intptr_t CVarTabWindow::OnTimer(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
{
    debuggerkit::CTabWindow::OnTimer(w, wp, lp);
    // Four ticks only count; the fifth resets the counter and refreshes, hidden panes included.
    if (++ticks_ > 4) { // every half second
        ticks_ = 0;
        for (CVarWnd* pane : panes_)
            pane->Refresh();
    }
    return 0;
}

std::intptr_t CVarTabWindow::OnCommand(PaneHandle, std::uintptr_t wparam, std::intptr_t)
{
    // The low word is the control's id and the high word its notice; EN_UPDATE comes with each
    // change of the text.
    if ((wparam & 0xFFFF) == CIncSearchWnd::kControlId && ((wparam >> 16) & 0xFFFF) == CIncSearchWnd::kEnUpdate &&
        search_ && document_) {
        document_->SetFilter(search_->GetText().c_str());
        Select(kGlobalsTab);
    }
    return 0;
}

std::intptr_t CVarTabWindow::OnDestroy(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
{
    // The borrowed pointers go first, so that StripRebuilt finds no field while the base class
    // closes down.
    search_ = nullptr;
    panes_.clear();
    return debuggerkit::CTabWindow::OnDestroy(w, wp, lp);
}

} // namespace dpvariable
