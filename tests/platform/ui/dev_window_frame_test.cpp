#include "platform/ui/dev_window.h"
#include "platform/ui/dev_window_internal.h"

#include <gtest/gtest.h>
#include <imgui.h>

namespace ui = platform::ui;
namespace win = platform::window;

namespace {

// A bare ImGui context (display size, built font atlas, no renderer) for
// drawing a developer window's frame.
struct BareImGui {
    BareImGui()
    {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(400, 300);
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~BareImGui() { ImGui::DestroyContext(); }

    // One frame with the mouse at (x, y), the left button as given; answers
    // whether the frame says a bar is held.
    bool Frame(win::Handle window, float x, float y, bool down)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        const bool held = ui::devwindow::DrawDevWindowFrame(window, 0, {});
        ImGui::EndFrame();
        return held;
    }
};

} // namespace

// The frame's answer hands presses and releases to the bars: a press held on
// a pane's picture is no bar's, so its release still reaches the pane.
TEST(DevWindowFrame, OnlyAHeldBarCountsAsHeld)
{
    win::CreateParams params;
    params.title = "dev";
    params.clientWidth = 200;
    params.clientHeight = 100;
    params.procedure = [](win::Handle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
        std::intptr_t result = 0;
        if (ui::RouteDevMessage(w, m, wp, lp, result))
            return result;
        if (m == win::WM_DESTROY)
            ui::ReleaseDevWindow(w);
        return win::DefaultProcedure(w, m, wp, lp);
    };
    const win::Handle window = win::Create(params);
    ASSERT_TRUE(ui::AttachDevWindow(window));
    const ui::PaneHandle pane = ui::CreatePane(
        ui::PaneHandle{window, 0},
        [](ui::PaneHandle, std::uint32_t, std::uintptr_t, std::intptr_t) { return std::intptr_t(0); },
        {0, 0, 200, 100}, {});
    ui::SetPaneScrollInfo(pane, win::SB_VERT, {0, 99, 10, 0, 0}, win::SIF_ALL);
    ASSERT_TRUE(ui::IsScrollBarShown(pane, win::SB_VERT));
    BareImGui imgui;
    const float barX = 200.0f - ui::kScrollBarSize / 2.0f;
    struct Case {
        const char* what;
        float x, y;
        bool held;
    };
    const Case cases[] = {
        {"the picture", 50, 50, false},
        {"the bar's lower arrow", barX, 100 - ui::kScrollBarSize / 2.0f, true},
        {"the bar's track below the thumb", barX, 70, true},
    };
    for (const Case& c : cases) {
        imgui.Frame(window, c.x, c.y, false);
        imgui.Frame(window, c.x, c.y, true);
        EXPECT_EQ(imgui.Frame(window, c.x, c.y, true), c.held) << c.what;
        EXPECT_EQ(imgui.Frame(window, c.x, c.y, true), c.held) << c.what;
        EXPECT_FALSE(imgui.Frame(window, c.x, c.y, false)) << c.what;
    }
    win::Destroy(window);
}
