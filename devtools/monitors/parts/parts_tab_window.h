#pragma once
#include <cstdint>
#include <functional>

#include "base/win32only/dib_surface.h"
#include "devtools/monitors/kit/kit_window.h"
#include "devtools/monitors/kit/list_widgets.h"

namespace dpparts {

// The two pages under their tab captions: the parts page, the sprite page.
class CTabWindow final : public inspectorkit::CWindow {
public:
    static constexpr int kHeaderHeight = 24;
    CTabWindow();
    std::intptr_t WindowProc(inspectorkit::PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;
    void SetPages(inspectorkit::CWindow* parts, inspectorkit::CWindow* sprites);
    void Show(int tab);
    void DrawHeader();
    int currentTab = 0;
    inspectorkit::CWindow** active = nullptr;
    // Told when the user switches pages.
    std::function<void(int)> onSwitch;

private:
    void Layout(int width, int height);
    inspectorkit::CWindow* pages_[2] = {nullptr, nullptr};
    inspectorkit::CListHeader header_;
    inspectorkit::CMouse mouse_;
    win32only::CDIBSurface picture_;
};

} // namespace dpparts
