#pragma once
#include <cstdint>
#include <string>

#include "base/win32only/dib_surface.h"
#include "devtools/kit/cell_text.h"
#include "devtools/monitors/kit/kit_window.h"

namespace dpparts {

// The status bar: one line of text at the bottom of the main window.
class CStatusPane final : public inspectorkit::CWindow {
public:
    static constexpr int kHeight = 20;
    CStatusPane();
    std::intptr_t WindowProc(inspectorkit::PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;
    void SetText(const std::string& text);
    const std::string& Text() const { return text_; }

private:
    void Draw();
    std::string text_;
    devkit::CCellText font_;
    win32only::CDIBSurface picture_;
};

} // namespace dpparts
