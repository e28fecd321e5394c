#include "platform/ui/menu_strip.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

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

bool IsKeyEvent(const SDL_Event& event)
{
    return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
}

bool Selectable(MenuHandle menu, int position)
{
    MenuItemInfo item;
    return GetItem(menu, position, item) && !(item.flags & (kMenuSeparator | kMenuGrayed | kMenuDisabled));
}

// The next item the arrows land on from `from` (-1: none yet) going `step`
// (1 down, -1 up), round the ends; separators and grey items are passed over.
int NextSelectable(MenuHandle menu, int from, int step)
{
    const int count = GetItemCount(menu);
    int at = from < 0 ? (step > 0 ? -1 : count) : from;
    for (int tried = 0; tried < count; ++tried) {
        at = ((at + step) % count + count) % count;
        if (Selectable(menu, at))
            return at;
    }
    return from;
}

class CMenuStripLayer final : public IUiLayer {
public:
    explicit CMenuStripLayer(Handle window) : window_(window) {}

    bool OnEvent(const SDL_Event& event) override
    {
        if (!surface_)
            return false;
        // An open menu takes the keys itself, as a menu does: they reach neither
        // the toolkit nor the window, and neither do their releases.
        if (IsKeyEvent(event)) {
            if (event.type == SDL_KEYUP && takenKeys_.erase(event.key.keysym.scancode))
                return true;
            if (!MenuShown()) {
                // Held on past the menu, the key is the window's again, release and all.
                if (event.type == SDL_KEYDOWN)
                    takenKeys_.erase(event.key.keysym.scancode);
                return false;
            }
            if (event.type == SDL_KEYDOWN) {
                takenKeys_.insert(event.key.keysym.scancode);
                MenuKey(event.key.keysym.sym);
            }
            // A key pressed before the menu opened is released to the window that saw it go down.
            return event.type != SDL_KEYUP;
        }
        if (MenuShown() && event.type == SDL_MOUSEMOTION)
            mouseMoved_ = true;

        if (event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN)
            keysLead_ = false;
        surface_->Feed(event);
        int y = 0;
        const bool mouse = EventPosition(event, y);
        const bool inStrip = mouse && y < window::MenuStripHeight(window_);
        if (inStrip || MenuShown())
            window::Invalidate(window_); // hover and clicks show at the next paint
        // The system menu has no frame to live in here; a right click on the strip opens it.
        if (inStrip && event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_RIGHT && !open_) {
            MenuHandle system = GetSystemMenu(window_);
            if (GetItemCount(system) > 0)
                RequestPopup(system, float(event.button.x), float(event.button.y));
            return true;
        }
        if (mouse)
            return inStrip ? event.type != SDL_MOUSEMOTION : MenuShown();
        return false;
    }

    void Draw() override
    {
        if (!surface_)
            surface_ = CImGuiSurface::Create(window_);
        if (!surface_ || !surface_->BeginFrame())
            return;
        // Until the pointer moves, the keys' choice of menu and item is not undone by
        // the menu or item it rests on, as with the system's menus.
        ImGuiIO& io = ImGui::GetIO();
        const int stripHeight = window::MenuStripHeight(window_);
        if (keysLead_)
            io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        // A caption answers over the strip's whole height, as a menu bar's
        // does (its item is shorter): the full-screen menu is brought down by
        // the pointer resting on the screen's top row.
        else if (io.MousePos.y >= 0 && io.MousePos.y < float(stripHeight))
            io.MousePos.y = float(stripHeight) / 2;
        ImGuiStyle& style = ImGui::GetStyle();
        style.DisplaySafeAreaPadding = ImVec2(0, 0);
        style.FramePadding.y = std::max(0.0f, (float(stripHeight) - ImGui::GetFontSize()) / 2);

        chosen_.clear();
        closedByKey_ = false;
        MenuHandle opened = nullptr;
        int openedAt = -1;
        MenuHandle bar = GetWindowMenu(window_);
        if (bar && stripHeight > 0 && ImGui::BeginMainMenuBar()) {
            // The bar's menu the arrows moved to opens in place of the one open.
            MenuItemInfo wanted;
            if (barWanted_ >= 0 && GetItem(bar, barWanted_, wanted) && wanted.subMenu) {
                ImGui::PushID(barWanted_);
                ImGui::OpenPopup(ParseMenuLabel(wanted.text).text.c_str());
                ImGui::PopID();
            }
            barWanted_ = -1;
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
                        // One the mouse opened starts with nothing highlighted.
                        if (keys_.empty() || keys_.front().menu != item.subMenu)
                            keys_.assign(1, {item.subMenu, -1});
                        barAt_ = i;
                        DrawItems(item.subMenu, 0);
                        TakeKeyChoice();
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
            DrawItems(popup_, 0);
            TakeKeyChoice();
            ImGui::EndPopup();
        }
        // What the keys asked for is shown now, or was overtaken by the mouse.
        keyChosen_ = {nullptr, -1};
        keyClose_ = subWanted_ = false;
        closeLevel_ = -1;
        mouseMoved_ = false;
        // Choosing an item closes its menu, as the system's menus do: the
        // next click is the window's even if no frame comes before it.
        if (!chosen_.empty() || closedByKey_) {
            opened = nullptr;
            popupOpen = false;
        }
        if (!popupOpen)
            popup_ = nullptr;
        if (!opened && !popupOpen) {
            keys_.clear();
            barAt_ = -1;
        }
        // Only a press that ImGui took (one that began on the strip or in a menu)
        // keeps the strip drawing. One held over the game must not: every paint
        // would ask for the next and the queue would never run dry, so the game
        // would stand still until the button came up.
        const bool mouseDown = ImGui::IsAnyMouseDown() && ImGui::GetIO().WantCaptureMouse;
        if (ShowsMenusOnly(window_))
            ShowOnlyWhatIsDrawn(float(stripHeight));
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
        // menu keeps drawing so that a press and its release land in frames of their own,
        // and one just closed is drawn away at once (before a command it chose opens a dialog).
        if (++framesDrawn_ == 1 || nowOpen || wasOpen || mouseDown)
            window::Invalidate(owner);
    }

    bool RequestPopup(MenuHandle menu, float x, float y) override
    {
        popup_ = menu;
        keys_.assign(1, {menu, -1});
        keyChosen_ = {nullptr, -1};
        keyClose_ = subWanted_ = false;
        closeLevel_ = -1;
        popupAt_ = ImVec2(x, y);
        popupRequested_ = true;
        window::Invalidate(window_);
        return true;
    }
    bool PopupActive() const override { return popup_ != nullptr; }

private:
    // One open menu as the keys see it, with the item they highlight (-1 none).
    struct KeyLevel {
        MenuHandle menu;
        int item;
    };

    // A menu Escape closed is gone for the input after it, as a chosen item's
    // menu is: the next click is the window's even if no frame comes before it.
    bool MenuShown() const { return (open_ || PopupActive()) && !keyClose_; }

    // A window that shows only its strip and menus: the strip's row and the
    // open menus' rectangles, at whole pixels round them.
    void ShowOnlyWhatIsDrawn(float stripHeight)
    {
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        std::vector<window::Rect> parts{{0, 0, int(size.x), int(stripHeight)}};
        for (const ImGuiPopupData& popup : ImGui::GetCurrentContext()->OpenPopupStack) {
            const ImGuiWindow* menu = popup.Window;
            if (menu && menu->Active)
                parts.push_back({int(std::floor(menu->Pos.x)), int(std::floor(menu->Pos.y)),
                                 int(std::ceil(menu->Pos.x + menu->Size.x)),
                                 int(std::ceil(menu->Pos.y + menu->Size.y))});
        }
        if (parts == shownParts_)
            return;
        if (window::ShowOnly(window_, parts))
            shownParts_ = std::move(parts);
    }

    // Keys in an open menu, as the system's menus take them: Up and Down move
    // the highlight round the items (separators and grey items passed over),
    // Left and Right go to the neighbouring menu of the strip (Right into a
    // highlighted sub-menu, Left out of one), Return chooses (or opens a
    // sub-menu), an access key chooses its item (or highlights the next of
    // several), Escape closes the innermost menu. They act on the innermost
    // menu the keys or the mouse went into; what they open and close shows
    // at the next frame.
    void MenuKey(SDL_Keycode key)
    {
        window::Invalidate(window_);
        keysLead_ = true;
        if (keys_.empty())
            return;
        const int level = int(keys_.size()) - 1;
        KeyLevel& at = keys_.back();
        switch (key) {
        case SDLK_ESCAPE: CloseLevel(level); return;
        case SDLK_LEFT:
            if (level > 0)
                CloseLevel(level);
            else
                MoveAlongBar(-1);
            return;
        case SDLK_RIGHT:
            if (!OpenSubMenu())
                MoveAlongBar(1);
            return;
        case SDLK_DOWN:
        case SDLK_UP: at.item = NextSelectable(at.menu, at.item, key == SDLK_DOWN ? 1 : -1); return;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: Activate(); return;
        default: break;
        }
        if (key <= 0 || key >= 0x80 || !std::isalnum(int(key)))
            return;
        std::vector<int> matches;
        for (int i = 0, count = GetItemCount(at.menu); i < count; ++i) {
            MenuItemInfo item;
            if (GetItem(at.menu, i, item) && AccessKey(item.text) == std::toupper(int(key)))
                matches.push_back(i);
        }
        if (matches.size() == 1) {
            at.item = matches.front();
            Activate();
        } else if (!matches.empty()) {
            const auto next = std::upper_bound(matches.begin(), matches.end(), at.item);
            at.item = next == matches.end() ? matches.front() : *next;
        }
    }

    void CloseLevel(int level)
    {
        subWanted_ = false;
        if (level == 0) {
            keyClose_ = true;
            return;
        }
        keys_.resize(std::size_t(level));
        closeLevel_ = level;
    }

    // The highlighted item's sub-menu opens with its first item highlighted; false when it has none.
    bool OpenSubMenu()
    {
        const KeyLevel at = keys_.back();
        MenuItemInfo item;
        if (!GetItem(at.menu, at.item, item) || !item.subMenu || (item.flags & (kMenuGrayed | kMenuDisabled)))
            return false;
        keys_.push_back({item.subMenu, NextSelectable(item.subMenu, -1, 1)});
        subWanted_ = true;
        closeLevel_ = -1;
        return true;
    }

    // Grey items keep the menu open, as a click on them does.
    void Activate()
    {
        const KeyLevel at = keys_.back();
        if (OpenSubMenu() || !Selectable(at.menu, at.item))
            return;
        keyChosen_ = {at.menu, at.item};
    }

    // The strip's next menu that can open, round the ends; a tracked pop-up has no neighbours.
    void MoveAlongBar(int step)
    {
        MenuHandle bar = GetWindowMenu(window_);
        if (PopupActive() || !bar || barAt_ < 0)
            return;
        const int count = GetItemCount(bar);
        for (int tried = 1; tried < count; ++tried) {
            const int at = ((barAt_ + step * tried) % count + count) % count;
            MenuItemInfo item;
            if (GetItem(bar, at, item) && item.subMenu && !(item.flags & (kMenuGrayed | kMenuDisabled))) {
                barAt_ = barWanted_ = at;
                keys_.assign(1, {item.subMenu, NextSelectable(item.subMenu, -1, 1)});
                subWanted_ = false;
                closeLevel_ = -1;
                return;
            }
        }
    }

    // Inside the outermost open menu's scope: what the keys chose or closed.
    void TakeKeyChoice()
    {
        if (keyChosen_.menu)
            chosen_.push_back({keyChosen_.menu, keyChosen_.item});
        if (keyChosen_.menu || keyClose_) {
            ImGui::CloseCurrentPopup();
            closedByKey_ = true;
        }
    }

    // The items of an open menu `level` deep (0 the strip's menu or the
    // tracked pop-up), the keys' highlight and the sub-menus they opened with them.
    void DrawItems(MenuHandle menu, int level)
    {
        const std::size_t depth = std::size_t(level);
        const bool keyedMenu = depth < keys_.size() && keys_[depth].menu == menu;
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
            const bool keyed = keyedMenu && i == keys_[depth].item;
            if (keyed) {
                draw->ChannelsSplit(2);
                draw->ChannelsSetCurrent(1);
            }
            bool subOpen = false;
            if (item.subMenu) {
                const bool keysOpened = keyed && depth + 1 < keys_.size() && keys_[depth + 1].menu == item.subMenu;
                if (keysOpened && subWanted_ && !ImGui::IsPopupOpen(label.text.c_str()))
                    ImGui::OpenPopup(label.text.c_str());
                if (keysOpened)
                    subWanted_ = false;
                subOpen = ImGui::BeginMenu(label.text.c_str(), enabled);
                if (keysOpened && !subOpen)
                    keys_.resize(depth + 1); // the mouse closed it
            } else if (ImGui::MenuItem(label.text.c_str(), label.shortcut.empty() ? nullptr : label.shortcut.c_str(),
                                       (item.flags & kMenuChecked) != 0, enabled)) {
                chosen_.push_back({menu, i});
            }
            // An open sub-menu has moved the toolkit into its own window; its opener shows open.
            if (keyed) {
                draw->ChannelsSetCurrent(0);
                if (!subOpen)
                    draw->AddRectFilled(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                        ImGui::GetColorU32(ImGuiCol_HeaderHovered));
                draw->ChannelsMerge();
            }
            // The mouse moves the highlight too, so the keys go on from where it points.
            if (!subOpen && mouseMoved_ && ImGui::IsItemHovered()) {
                keys_.assign(drawn_.begin(), drawn_.end());
                keys_.push_back({menu, i});
            }
            if (subOpen) {
                if (closeLevel_ == level + 1) {
                    // Closed by the keys: this one and any it opened.
                    ImGui::ClosePopupToLevel(ImGui::GetCurrentContext()->BeginPopupStack.Size - 1, true);
                    closeLevel_ = -1;
                } else {
                    drawn_.push_back({menu, i});
                    DrawItems(item.subMenu, level + 1);
                    drawn_.pop_back();
                }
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
    int framesDrawn_ = 0;
    std::vector<KeyLevel> keys_;      // the open menus the keys act on, outermost first
    std::vector<KeyLevel> drawn_;     // while drawing: the menus around the one drawn, with their openers
    int barAt_ = -1;                  // the strip's menu that is open
    int barWanted_ = -1;              // the strip's menu the keys moved to, opened at the next frame
    bool subWanted_ = false;          // the keys opened keys_.back(), shown at the next frame
    int closeLevel_ = -1;             // the sub-menu level the keys closed, closed at the next frame
    KeyLevel keyChosen_{nullptr, -1}; // chosen by a key, taken at the next frame
    bool keyClose_ = false;
    bool closedByKey_ = false;
    bool mouseMoved_ = false;
    bool keysLead_ = false;            // a key came after the pointer's last move
    std::set<SDL_Scancode> takenKeys_; // pressed into a menu: their releases are the menu's too
    std::vector<std::pair<MenuHandle, int>> chosen_;
    std::vector<window::Rect> shownParts_; // of a window that shows only its strip and menus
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
