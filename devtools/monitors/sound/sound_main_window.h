#pragma once
#include <cstdint>
#include <memory>

#include "base/win32only/window_timer.h"
#include "devtools/monitors/kit/kit_window.h"
#include "devtools/monitors/kit/split_window.h"
#include "devtools/monitors/sound/sound_list_window.h"
#include "platform/ui/menu.h"

namespace dpsound {

// Menu commands of the inspector window.
enum : std::uint32_t {
    kCommandExit = 40208,
    kCommandSelectGroups = 40209,
};
// The group selection dialog.
inline constexpr int kSelectGroupsDialog = 136;

// The sound inspector's top-level window: the channel list above the volume
// explanation, split by a draggable bar, refreshed by a 33 ms timer.
class CMainWindow final : public inspectorkit::CWindow {
public:
    static constexpr std::uint32_t kRefreshPeriod = 33;

    CMainWindow();
    ~CMainWindow() override;

    std::intptr_t WindowProc(inspectorkit::PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;

    // Makes the window at its saved place; false when it could not be made, or
    // when making its panes failed (it is gone again then).
    bool Open();

    CSoundListWindow* GetListWindow() const { return list_.get(); }
    COptionWindow* GetOptionWindow() const { return option_.get(); }
    inspectorkit::CSplitWindow* GetSplitWindow() const { return split_.get(); }
    const win32only::CTimer& GetTimer() const { return timer_; }

private:
    bool CreatePanes(inspectorkit::PaneHandle window);
    void TimerStep();
    void SelectGroups();
    void OnDestroy();

    std::unique_ptr<CSoundListWindow> list_;
    std::unique_ptr<COptionWindow> option_;
    std::unique_ptr<inspectorkit::CSplitWindow> split_;
    win32only::CTimer timer_;
    platform::ui::MenuHandle menu_ = nullptr;
};

} // namespace dpsound
