#include "platform/ui/menu_strip.h"

#include <algorithm>
#include <vector>

#include <imgui.h>

#include "platform/ui/imgui_surface.h"
#include "platform/ui/modal_pump.h"
#include "platform/ui/ui_layers.h"
#include "platform/window/sdl_hooks.h"

namespace platform::ui {

namespace {

using window::Handle;

bool EventPosition(const SDL_Event& event, int& y)
{
    switch (event.type) {
    case SDL_MOUSEMOTION: y = event.motion.y; return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: y = event.button.y; return true;
    case SDL_MOUSEWHEEL: {
        int x = 0;
        SDL_GetMouseState(&x, &y);
        return true;
    }
    default: return false;
    }
}

class CMenuStripLayer final : public IUiLayer {
public:
    explicit CMenuStripLayer(Handle window) : window_(window) {}

    bool OnEvent(const SDL_Event& event) override
    {
        if (!surface_)
            return false;
        surface_->Feed(event);
        int y = 0;
        const bool mouse = EventPosition(event, y);
        const bool inStrip = mouse && y < window::MenuStripHeight(window_);
        if (inStrip || open_ || PopupActive())
            window::Invalidate(window_); // hover and clicks show at the next paint
        // The system menu has no frame to live in here; a right click on the strip opens it.
        if (inStrip && event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_RIGHT && !open_) {
            MenuHandle system = GetSystemMenu(window_);
            if (GetItemCount(system) > 0)
                RequestPopup(system, float(event.button.x), float(event.button.y));
            return true;
        }
        if (mouse)
            return inStrip ? event.type != SDL_MOUSEMOTION : (open_ || PopupActive());
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT)
            return open_ || PopupActive();
        return false;
    }

    void Draw() override
    {
        if (!surface_)
            surface_ = CImGuiSurface::Create(window_);
        if (!surface_ || !surface_->BeginFrame())
            return;
        ImGuiStyle& style = ImGui::GetStyle();
        const int stripHeight = window::MenuStripHeight(window_);
        style.DisplaySafeAreaPadding = ImVec2(0, 0);
        style.FramePadding.y = std::max(0.0f, (float(stripHeight) - ImGui::GetFontSize()) / 2);

        chosen_.clear();
        MenuHandle opened = nullptr;
        int openedAt = -1;
        MenuHandle bar = GetWindowMenu(window_);
        if (bar && stripHeight > 0 && ImGui::BeginMainMenuBar()) {
            for (int i = 0, n = GetItemCount(bar); i < n; ++i) {
                MenuItemInfo item;
                if (!GetItem(bar, i, item))
                    continue;
                ImGui::PushID(i);
                const MenuLabel label = ParseMenuLabel(item.text);
                const bool enabled = !(item.flags & kMenuGrayed);
                if (item.subMenu) {
                    if (ImGui::BeginMenu(label.text.c_str(), enabled)) {
                        opened = bar;
                        openedAt = i;
                        DrawItems(item.subMenu);
                        ImGui::EndMenu();
                    }
                } else if (!(item.flags & kMenuSeparator) &&
                           ImGui::MenuItem(label.text.c_str(), nullptr, false, enabled)) {
                    chosen_.push_back({bar, i});
                }
                ImGui::PopID();
            }
            ImGui::EndMainMenuBar();
        }

        bool popupOpen = false;
        MenuHandle popupMenu = popup_;
        if (popupRequested_) {
            ImGui::OpenPopup("##track");
            ImGui::SetNextWindowPos(popupAt_);
            popupRequested_ = false;
        }
        if (popup_ && ImGui::BeginPopup("##track")) {
            popupOpen = true;
            DrawItems(popup_);
            ImGui::EndPopup();
        }
        if (!popupOpen)
            popup_ = nullptr;
        // Only a press that ImGui took (one that began on the strip or in a menu)
        // keeps the strip drawing. One held over the game must not: every paint
        // would ask for the next and the queue would never run dry, so the game
        // would stand still until the button came up.
        const bool mouseDown = ImGui::IsAnyMouseDown() && ImGui::GetIO().WantCaptureMouse;
        surface_->EndFrame();

        // Messages go out after the frame: a procedure may change the menus it draws from.
        const bool nowOpen = opened || popupOpen;
        const bool wasOpen = open_;
        open_ = nowOpen;
        const Handle owner = window_;
        const auto chosen = chosen_;
        if (nowOpen && !wasOpen)
            NotifyMenuOpened(owner, opened ? opened : popupMenu, opened ? openedAt : 0);
        for (const auto& [menu, position] : chosen)
            ChooseItem(owner, menu, position);
        if (!nowOpen && wasOpen)
            NotifyMenuClosed(owner);
        // A new bar is laid out in its first frame and shown from the second; an open
        // menu keeps drawing so that a press and its release land in frames of their own.
        if (++framesDrawn_ == 1 || nowOpen || mouseDown)
            window::Invalidate(owner);
    }

    void RequestPopup(MenuHandle menu, float x, float y)
    {
        popup_ = menu;
        popupAt_ = ImVec2(x, y);
        popupRequested_ = true;
        window::Invalidate(window_);
    }
    bool PopupActive() const { return popup_ != nullptr; }

private:
    int framesDrawn_ = 0;

    void DrawItems(MenuHandle menu)
    {
        for (int i = 0, n = GetItemCount(menu); i < n; ++i) {
            MenuItemInfo item;
            if (!GetItem(menu, i, item))
                continue;
            if (item.flags & kMenuSeparator) {
                ImGui::Separator();
                continue;
            }
            ImGui::PushID(i);
            const MenuLabel label = ParseMenuLabel(item.text);
            const bool enabled = !(item.flags & kMenuGrayed);
            if (item.subMenu) {
                if (ImGui::BeginMenu(label.text.c_str(), enabled)) {
                    DrawItems(item.subMenu);
                    ImGui::EndMenu();
                }
            } else if (ImGui::MenuItem(label.text.c_str(), label.shortcut.empty() ? nullptr : label.shortcut.c_str(),
                                       (item.flags & kMenuChecked) != 0, enabled)) {
                chosen_.push_back({menu, i});
            }
            ImGui::PopID();
        }
    }

    Handle window_;
    std::unique_ptr<CImGuiSurface> surface_;
    bool open_ = false;
    MenuHandle popup_ = nullptr;
    ImVec2 popupAt_;
    bool popupRequested_ = false;
    std::vector<std::pair<MenuHandle, int>> chosen_;
};

} // namespace

std::unique_ptr<IUiLayer> MakeMenuStripLayer(Handle window)
{
    if (!window::GetSdlWindow(window))
        return nullptr;
    return std::make_unique<CMenuStripLayer>(window);
}

namespace {
class CDrawnMenuPresenter final : public IMenuPresenter {
public:
    void BarAttached() override { InstallUiHooks(); }

    bool TrackPopup(Handle owner, MenuHandle menu, int x, int y) override
    {
        InstallUiHooks();
        if (!GetUiLayer(owner)) {
            auto layer = MakeMenuStripLayer(owner);
            if (!layer)
                return false;
            SetUiLayer(owner, std::move(layer));
        }
        auto* strip = dynamic_cast<CMenuStripLayer*>(GetUiLayer(owner));
        window::Rect rect;
        if (!strip || !window::GetWindowRect(owner, rect))
            return false;
        strip->RequestPopup(menu, float(x - rect.left), float(y - rect.top));
        // Win32 pop-ups are modal: pump until the user chose or dismissed.
        RunModalPump([owner] {
            auto* layer = dynamic_cast<CMenuStripLayer*>(GetUiLayer(owner));
            return layer && layer->PopupActive();
        });
        return true;
    }
};
} // namespace

IMenuPresenter& DrawnMenuPresenter()
{
    static CDrawnMenuPresenter presenter;
    return presenter;
}

} // namespace platform::ui
