#include "platform/ui/menu_strip.h"

namespace platform::ui {

namespace {
class CHeadlessMenuPresenter final : public IMenuPresenter {
public:
    void BarAttached() override {}
    // There is nobody to choose; the pop-up closes at once.
    bool TrackPopup(platform::window::Handle, MenuHandle, int, int) override { return true; }
};
} // namespace

IMenuPresenter& HeadlessMenuPresenter()
{
    static CHeadlessMenuPresenter presenter;
    return presenter;
}

} // namespace platform::ui
