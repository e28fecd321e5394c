#include "platform/ui/dev_window_internal.h"

namespace platform::ui::devwindow {

namespace {
// Nothing to draw on: the panes stay data (ComposeDevWindow shows them).
class CHeadlessDevWindowPresenter final : public IDevWindowPresenter {
public:
    void Attach(window::Handle) override {}
    void Present(window::Handle) override {}
    void ShowCursor(CursorShape) override {}
};
} // namespace

IDevWindowPresenter& HeadlessDevWindowPresenter()
{
    static CHeadlessDevWindowPresenter presenter;
    return presenter;
}

} // namespace platform::ui::devwindow
