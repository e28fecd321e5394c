#include "platform/ui/menu_strip.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <imgui.h>

#include "platform/text/sjis_cursor.h"
#include "platform/ui/imgui_surface.h"
#include "platform/ui/modal_pump.h"
#include "platform/ui/ui_layers.h"
#include "platform/window/sdl_hooks.h"

namespace platform::ui {

namespace {

using window::Handle;

// The access key of a menu text (the character after a lone "&"), upper-cased; 0 when none.
int AccessKey(const std::string& sjisText)
{
    bool marked = false;
    for (text::CSjisCursor ch(sjisText); !ch.AtEnd(); ch.Next()) {
        const bool amp = !ch.IsDoubleByte() && ch.Byte() == '&';
        if (!marked) {
            marked = amp;
            continue;
        }
        if (amp) { // "&&" stands for "&"
            marked = false;
            continue;
        }
        return ch.IsDoubleByte() ? 0 : std::toupper(static_cast<unsigned char>(ch.Byte()));
    }
    return 0;
}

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
        // A tracked pop-up takes the keys itself, as a menu does: they never reach the toolkit.
        if (PopupActive() && (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT)) {
            if (event.type == SDL_KEYDOWN)
                PopupKey(event.key.keysym.sym);
            return true;
        }
        if (PopupActive() && event.type == SDL_MOUSEMOTION)
            mouseMoved_ = true;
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
            DrawItems(popup_, true);
            if (keyChosen_ >= 0)
                chosen_.push_back({popup_, keyChosen_});
            if (keyChosen_ >= 0 || keyClose_)
                ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
        keyChosen_ = -1;
        keyClose_ = false;
        mouseMoved_ = false;
        // Choosing an item closes its menu, as the system's menus do: the
        // next click is the window's even if no frame comes before it.
        if (!chosen_.empty()) {
            opened = nullptr;
            popupOpen = false;
        }
        if (!popupOpen) {
            popup_ = nullptr;
            keyItem_ = -1;
        }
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

    bool RequestPopup(MenuHandle menu, float x, float y) override
    {
        popup_ = menu;
        keyItem_ = keyChosen_ = -1;
        keyClose_ = false;
        popupAt_ = ImVec2(x, y);
        popupRequested_ = true;
        window::Invalidate(window_);
        return true;
    }
    bool PopupActive() const override { return popup_ != nullptr; }

private:
    int framesDrawn_ = 0;

    // Keys in a tracked pop-up, as Win32 menus take them: the arrows move the
    // highlight round the items (separators skipped), Enter chooses it, an
    // access key chooses its item (or moves to the next of several), Escape closes.
    void PopupKey(SDL_Keycode key)
    {
        window::Invalidate(window_);
        const int count = GetItemCount(popup_);
        auto selectable = [this](int i) {
            MenuItemInfo item;
            return GetItem(popup_, i, item) && !(item.flags & kMenuSeparator);
        };
        auto chooseOrStay = [this](int i) {
            MenuItemInfo item;
            // Grey items and sub-menu openers keep the menu open, as a click on them does.
            if (GetItem(popup_, i, item) && !item.subMenu && !(item.flags & (kMenuGrayed | kMenuDisabled)))
                keyChosen_ = i;
        };
        switch (key) {
        case SDLK_ESCAPE: keyClose_ = true; return;
        case SDLK_DOWN:
        case SDLK_UP: {
            const int step = key == SDLK_DOWN ? 1 : count - 1;
            int at = keyItem_ < 0 ? (key == SDLK_DOWN ? count - 1 : 0) : keyItem_;
            for (int tried = 0; tried < count; ++tried) {
                at = (at + step) % count;
                if (selectable(at)) {
                    keyItem_ = at;
                    return;
                }
            }
            return;
        }
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (keyItem_ >= 0)
                chooseOrStay(keyItem_);
            return;
        default: break;
        }
        if (key <= 0 || key >= 0x80 || !std::isalnum(int(key)))
            return;
        std::vector<int> matches;
        for (int i = 0; i < count; ++i) {
            MenuItemInfo item;
            if (GetItem(popup_, i, item) && AccessKey(item.text) == std::toupper(int(key)))
                matches.push_back(i);
        }
        if (matches.size() == 1) {
            keyItem_ = matches.front();
            chooseOrStay(keyItem_);
        } else if (!matches.empty()) {
            const auto next = std::upper_bound(matches.begin(), matches.end(), keyItem_);
            keyItem_ = next == matches.end() ? matches.front() : *next;
        }
    }

    void DrawItems(MenuHandle menu, bool tracked = false)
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
            // The keys' highlight goes under the item's text, in a channel drawn first.
            ImDrawList* draw = ImGui::GetWindowDrawList();
            const bool keyed = tracked && i == keyItem_;
            if (keyed) {
                draw->ChannelsSplit(2);
                draw->ChannelsSetCurrent(1);
            }
            bool subOpen = false;
            if (item.subMenu)
                subOpen = ImGui::BeginMenu(label.text.c_str(), enabled);
            else if (ImGui::MenuItem(label.text.c_str(), label.shortcut.empty() ? nullptr : label.shortcut.c_str(),
                                     (item.flags & kMenuChecked) != 0, enabled))
                chosen_.push_back({menu, i});
            // An open sub-menu has moved the toolkit into its own window; its opener shows open.
            if (keyed) {
                draw->ChannelsSetCurrent(0);
                if (!subOpen)
                    draw->AddRectFilled(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                        ImGui::GetColorU32(ImGuiCol_HeaderHovered));
                draw->ChannelsMerge();
            }
            // The mouse moves the highlight too, so the keys go on from where it points.
            if (tracked && !subOpen && mouseMoved_ && ImGui::IsItemHovered())
                keyItem_ = i;
            if (subOpen) {
                DrawItems(item.subMenu);
                ImGui::EndMenu();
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
    int keyItem_ = -1;   // the item the keys highlight in the tracked pop-up
    int keyChosen_ = -1; // chosen by a key, taken at the next frame
    bool keyClose_ = false;
    bool mouseMoved_ = false;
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
        // The window's own layer shows it: the menu strip, or a developer window's panes.
        // The layer draws from the window's own top-left, the strip's: inside a manager's frame.
        IUiLayer* layer = GetUiLayer(owner);
        int left = 0, top = -window::MenuStripHeight(owner);
        if (!layer || !window::ClientToScreen(owner, left, top) ||
            !layer->RequestPopup(menu, float(x - left), float(y - top)))
            return false;
        // Win32 pop-ups are modal: pump until the user chose or dismissed.
        RunModalPump([owner] {
            IUiLayer* shown = GetUiLayer(owner);
            return shown && shown->PopupActive();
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
