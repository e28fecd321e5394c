#pragma once
// A kit window class registered under a name while the object lives, so that
// an inspector whose window or pane asks for that name cannot make it.
#include <cstdint>
#include <string>

#include "devtools/monitors/kit/kit_window.h"

namespace inspectortest {

struct TakenClass final : inspectorkit::CWindow {
    explicit TakenClass(const std::string& name) : inspectorkit::CWindow(name) { addWindowClass(); }
    std::intptr_t WindowProc(inspectorkit::PaneHandle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) override
    {
        return DefWindowProc(w, m, wp, lp);
    }
};

} // namespace inspectortest
