#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/win32only/dib_surface.h"
#include "devtools/debugger/kit/kit_window.h"
#include "devtools/kit/cell_text.h"

namespace dpvariable {

// The search field in the tab strip: a one-line text the keyboard edits;
// every change tells the tab window (WM_COMMAND, EN_UPDATE).
class CIncSearchWnd final : public debuggerkit::CWindow {
public:
    static constexpr int kControlId = 201;
    static constexpr std::uint32_t kEnUpdate = 0x0400;
    static constexpr std::size_t kMaxText = 1023;

    bool Create(debuggerkit::PaneHandle tabWindow);
    const std::string& GetText() const { return text_; }
    // Replaces the text and tells the tab window, as typing does.
    void SetText(const std::string& text);

protected:
    std::intptr_t OnCreate(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnPaint(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnLButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnChar(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t) override;

private:
    void Changed();

    std::string text_;
    bool leadWaiting_ = false; // a wide character's first byte came, its second not yet
    devkit::CCellText font_;
    win32only::CDIBSurface back_;
};

} // namespace dpvariable
