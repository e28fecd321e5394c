#pragma once
#include <cstdint>

#include "base/win32only/dib_surface.h"
#include "devtools/debugger/kit/kit_window.h"
#include "devtools/kit/cell_text.h"

namespace dpvariable {

class CVarDocument;

// The strip of group check boxes: one box per group, 150 pixels apart; a
// click turns the group over and tells the parent (WM_COMMAND kChangedCommand).
class CCheckBoxWindow final : public debuggerkit::CWindow {
public:
    static constexpr int kBoxWidth = 150, kBoxHeight = 20;
    static constexpr std::uint32_t kFirstId = 400;
    static constexpr std::uint32_t kChangedCommand = 400;

    bool Create(debuggerkit::PaneHandle frame, CVarDocument& document);
    // The box under a client point, -1 for none.
    int HitTest(int px, int py) const;

protected:
    std::intptr_t OnCreate(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnPaint(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnLButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnCommand(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t) override;
    std::intptr_t OnDestroy(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;

private:
    CVarDocument* document_ = nullptr;
    devkit::CCellText font_;
    win32only::CDIBSurface back_;
};

} // namespace dpvariable
