#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "platform/clock/clock.h"
#include "platform/text/sjis.h"
#include "platform/ui/dialog_layout.h"
#include "platform/ui/dialog_provider.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/drawn_dialog.h"
#include "platform/ui/imgui_surface.h"
#include "platform/ui/modal_pump.h"
#include "platform/ui/ui_layers.h"
#include "platform/window/activation.h"
#include "platform/window/gl_window.h"
#include "platform/window/headless.h"
#include "platform/window/sdl_hooks.h"

namespace platform::ui {

namespace {

using window::Handle;

// How long after it shows a dialog is kept on the screen as its frame comes.
constexpr std::uint64_t kFitMs = 1000;

struct PendingMessage {
    unsigned message;
    std::uintptr_t wparam;
};

// What a dialog window draws and the user's actions it collects for the procedure.
class CDialogLayer final : public IUiLayer {
public:
    CDialogLayer(Handle window, CDialogWindow& dialog) : window_(window), dialog_(dialog)
    {
        base_ = BaseUnitsFor(dialog.Template().fontPoints);
        // Only a window with GL is drawn; without, the keys act on the dialog at once.
        drawn_ = window::GetGLContext(window) != nullptr;
    }

    bool OnEvent(const SDL_Event& event) override
    {
        // Input waits while the edit that takes the keyboard is being made
        // active, and behind a key released before a frame saw it pressed.
        if ((drawn_ && !surfaceTried_) || holdForFocus_ || !held_.empty() || WaitsForFrame(event))
            held_.push_back(event);
        else
            Deliver(event);
        if (IsInputEvent(event))
            window::Invalidate(window_);
        return IsInputEvent(event);
    }

    void Draw() override
    {
        if (!surface_)
            surface_ = CImGuiSurface::Create(window_);
        if (!surfaceTried_) {
            surfaceTried_ = true;
            // The control that has the keyboard when the dialog is activated:
            // an edit takes the keys typed from the start.
            FocusOn(FirstFocus());
        }
        if (!surface_ || !surface_->BeginFrame()) {
            holdForFocus_ = false;
            Release();
            return;
        }
        const ImGuiIO& io = ImGui::GetIO();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin("##dialog", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoBringToFrontOnFocus);
        // The dialog font's glyphs are about the base unit height less its leading.
        ImGui::SetWindowFontScale(FontScale());
        // The keyboard moved off an edit: the edit stops taking the keys.
        if (std::exchange(leaveEdit_, false))
            ImGui::ClearActiveID();
        const auto& controls = dialog_.Template().controls;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            ImGui::PushID(int(i));
            const bool focusHere = holdForFocus_ && int(i) == focus_;
            // The request takes effect at the next frame, and the edit is active the frame after.
            if (focusHere && focusFrames_++ == 0)
                ImGui::SetKeyboardFocusHere();
            DrawControl(controls[i], int(i));
            if (focusHere && (ImGui::IsItemActive() || focusFrames_ > 3))
                holdForFocus_ = false;
            // A click gives the control the keyboard, as it does the system's controls.
            if (ImGui::IsItemActivated() && TakesFocus(controls[i]))
                focus_ = int(i);
            ImGui::PopID();
        }
        ImGui::End();
        ImGui::PopStyleVar();
        surface_->EndFrame();
        if (enterPressed_) {
            enterPressed_ = false;
            pending_.push_back({WM_COMMAND, std::uintptr_t(ReturnCommand())});
        }
        keysDown_.clear();
        Release();
        if (holdForFocus_ || !held_.empty())
            window::Invalidate(window_);
    }

    std::vector<PendingMessage> TakePending()
    {
        std::vector<PendingMessage> out;
        out.swap(pending_);
        return out;
    }
    void Post(unsigned message, std::uintptr_t wparam) { pending_.push_back({message, wparam}); }

private:
    // Hands the held events on, up to one that must wait for another frame.
    void Release()
    {
        while (!holdForFocus_ && !held_.empty() && !WaitsForFrame(held_.front())) {
            const SDL_Event event = held_.front();
            held_.pop_front();
            Deliver(event);
        }
    }

    // A key released before any frame saw it down would never have been
    // pressed for the controls (the toolkit reads keys as held or not); nor
    // would a chord whose modifier is released first (Ctrl, A, up Ctrl, up
    // A): every release waits while a press has not been seen.
    bool WaitsForFrame(const SDL_Event& event) const
    {
        return surface_ && event.type == SDL_KEYUP && !keysDown_.empty();
    }

    void Deliver(const SDL_Event& event)
    {
        // The dialog's own keys move the keyboard among its controls and
        // close it; the controls never see them.
        if (event.type == SDL_KEYDOWN && DialogKey(event.key))
            return;
        if (surface_) {
            surface_->Feed(event);
            if (event.type == SDL_KEYDOWN)
                keysDown_.insert(event.key.keysym.scancode);
        }
        if (event.type == SDL_KEYDOWN && !event.key.repeat) {
            if (event.key.keysym.sym == SDLK_ESCAPE) {
                pending_.push_back({WM_COMMAND, kCancelCommand});
            } else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
                // Either Return key presses the focused button, else the default
                // one, also while an edit takes the keys; it goes out once a
                // frame has put what was typed before it into the edit's text.
                if (surface_)
                    enterPressed_ = true;
                else
                    pending_.push_back({WM_COMMAND, std::uintptr_t(ReturnCommand())});
            } else if (event.key.keysym.sym == SDLK_SPACE) {
                spaceDown_ = true;
            }
        }
        // Space presses the focused button (or checks the focused box) as it
        // comes up, as the system's buttons click; one held before the dialog
        // came presses nothing.
        if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_SPACE && std::exchange(spaceDown_, false))
            PressFocused();
    }

    // Tab and Shift+Tab go round the controls that take the keyboard, the
    // arrows among the buttons while a button has it; Alt+F4 is the close
    // box. True when the key was one of those.
    bool DialogKey(const SDL_KeyboardEvent& key)
    {
        const SDL_Keycode sym = key.keysym.sym;
        const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
        if (sym == SDLK_F4 && alt) {
            if (!key.repeat)
                pending_.push_back({WM_CLOSE, 0});
            return true;
        }
        if (alt || (key.keysym.mod & KMOD_CTRL))
            return false;
        if (sym == SDLK_TAB) {
            MoveFocus((key.keysym.mod & KMOD_SHIFT) ? -1 : 1, false);
            return true;
        }
        const bool back = sym == SDLK_LEFT || sym == SDLK_UP;
        if ((back || sym == SDLK_RIGHT || sym == SDLK_DOWN) && IsButton(focus_)) {
            MoveFocus(back ? -1 : 1, true);
            return true;
        }
        return false;
    }

    const DialogControl* ControlAt(int index) const
    {
        const auto& controls = dialog_.Template().controls;
        return index >= 0 && std::size_t(index) < controls.size() ? &controls[std::size_t(index)] : nullptr;
    }

    bool Enabled(const DialogControl& control) const { return control.id == -1 || dialog_.IsItemEnabled(control.id); }

    // Statics and read-only views never have the keyboard.
    bool TakesFocus(const DialogControl& control) const
    {
        return control.kind != ControlKind::Static && control.kind != ControlKind::ReadOnlyEdit && Enabled(control);
    }

    bool IsButton(int index) const
    {
        const DialogControl* control = ControlAt(index);
        return control && (control->kind == ControlKind::Button || control->kind == ControlKind::DefaultButton);
    }

    // The next control round the template's order that takes the keyboard
    // (a button only, for the arrows).
    void MoveFocus(int step, bool buttonsOnly)
    {
        const int count = int(dialog_.Template().controls.size());
        if (count == 0)
            return;
        // With no control focused yet, Tab starts at the first and Shift+Tab at the last.
        for (int tried = 1, at = focus_ >= 0 ? focus_ : (step > 0 ? -1 : count); tried <= count; ++tried) {
            at = ((at + step) % count + count) % count;
            const DialogControl& control = *ControlAt(at);
            if (TakesFocus(control) && (!buttonsOnly || IsButton(at))) {
                FocusOn(at);
                return;
            }
        }
    }

    // Gives the control the keyboard; an edit takes the keys typed after
    // from the frame it is active in, and they wait for it.
    void FocusOn(int index)
    {
        const DialogControl* was = ControlAt(focus_);
        leaveEdit_ = leaveEdit_ || (was && was->kind == ControlKind::Edit);
        focus_ = index;
        const DialogControl* now = ControlAt(index);
        holdForFocus_ = surface_ && now && now->kind == ControlKind::Edit;
        focusFrames_ = 0;
        window::Invalidate(window_);
    }

    // The control the procedure gave the focus, else the first that can take it.
    int FirstFocus() const
    {
        const auto& controls = dialog_.Template().controls;
        for (std::size_t i = 0; i < controls.size(); ++i)
            if (controls[i].id != -1 && controls[i].id == dialog_.Focus())
                return int(i);
        for (std::size_t i = 0; i < controls.size(); ++i)
            if (TakesFocus(controls[i]))
                return int(i);
        return -1;
    }

    // Return presses the button that has the keyboard, else the default one.
    int ReturnCommand() const
    {
        const DialogControl* focused = ControlAt(focus_);
        if (IsButton(focus_) && focused->id != -1 && Enabled(*focused))
            return focused->id;
        return DefaultCommand();
    }

    float FontScale() const { return DialogLineHeight(base_) / UiFontSize(); }

    int DefaultCommand() const
    {
        for (const auto& control : dialog_.Template().controls)
            if (control.kind == ControlKind::DefaultButton && dialog_.IsItemEnabled(control.id))
                return control.id;
        return kOkCommand;
    }

    // Space on the control with the keyboard: a button is pressed, a check
    // box changes; nothing while an edit takes the keys.
    void PressFocused()
    {
        if (surface_) {
            surface_->Select();
            if (ImGui::GetIO().WantTextInput)
                return;
        }
        const DialogControl* focused = ControlAt(focus_);
        if (!focused || focused->id == -1 || !Enabled(*focused))
            return;
        if (focused->kind == ControlKind::CheckBox)
            dialog_.SetChecked(focused->id, !dialog_.IsChecked(focused->id));
        else if (!IsButton(focus_))
            return;
        pending_.push_back({WM_COMMAND, std::uintptr_t(focused->id & 0xFFFF)});
    }

    void DrawControl(const DialogControl& control, int index)
    {
        const PixelRect r =
            dialog_.ItemRect(control.id)
                .value_or(DialogRectToPixels(base_, control.x, control.y, control.width, control.height));
        const ImVec2 size(float(r.width), float(r.height));
        ImGui::SetCursorPos(ImVec2(float(r.x), float(r.y)));
        const bool hasId = control.id != -1;
        const bool enabled = !hasId || dialog_.IsItemEnabled(control.id);
        const std::string text = text::CP932ToUTF8(hasId ? dialog_.GetItemText(control.id) : control.text);
        const ControlTextLayout fit = LayoutControlText(control.kind, r, DialogTextWidth(text, base_),
                                                        DialogLineHeight(base_), ImGui::GetStyle().FramePadding.x);
        ImGui::SetWindowFontScale(FontScale() * fit.scale);
        ImGui::BeginDisabled(!enabled);
        switch (control.kind) {
        case ControlKind::Static: {
            const ImVec2 origin = ImGui::GetWindowPos();
            const ImVec2 corner(origin.x + float(r.x), origin.y + float(r.y));
            ImGui::PushClipRect(corner, ImVec2(corner.x + size.x, corner.y + size.y), true);
            if (fit.wrap)
                ImGui::PushTextWrapPos(float(r.x + r.width));
            ImGui::TextUnformatted(text.c_str());
            if (fit.wrap)
                ImGui::PopTextWrapPos();
            ImGui::PopClipRect();
            break;
        }
        case ControlKind::Edit: {
            std::string value = text;
            // The edit's frame fills its control's height, as the system's edits do.
            const float padding = std::max(0.0f, (size.y - ImGui::GetFontSize()) / 2.0f);
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, padding));
            ImGui::SetNextItemWidth(size.x);
            if (ImGui::InputText("##edit", &value))
                dialog_.SetItemText(control.id, text::UTF8ToCP932(value));
            ImGui::PopStyleVar();
            break;
        }
        case ControlKind::ReadOnlyEdit: {
            std::string value = text;
            ImGui::InputTextMultiline("##view", &value, size, ImGuiInputTextFlags_ReadOnly);
            break;
        }
        case ControlKind::ListBox:
            if (ImGui::BeginListBox("##list", size)) {
                const auto lines = dialog_.ListStrings(control.id);
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    ImGui::PushID(int(i));
                    ImGui::Selectable(text::CP932ToUTF8(lines[i]).c_str(), false);
                    ImGui::PopID();
                }
                ImGui::EndListBox();
            }
            break;
        case ControlKind::CheckBox: {
            bool checked = dialog_.IsChecked(control.id);
            if (ImGui::Checkbox(text.c_str(), &checked)) {
                dialog_.SetChecked(control.id, checked);
                Post(WM_COMMAND, std::uintptr_t(control.id & 0xFFFF));
            }
            break;
        }
        case ControlKind::Button:
        case ControlKind::DefaultButton: {
            // The button Return presses has the heavy frame: the focused one,
            // else the default one.
            const bool heavy = index == focus_ || (control.kind == ControlKind::DefaultButton && !IsButton(focus_));
            if (heavy)
                ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(fit.padding, ImGui::GetStyle().FramePadding.y));
            if (ImGui::Button(text.c_str(), size))
                Post(WM_COMMAND, std::uintptr_t(control.id & 0xFFFF));
            ImGui::PopStyleVar(heavy ? 2 : 1);
            break;
        }
        }
        ImGui::EndDisabled();
        // The keyboard's place shows as a dotted frame inside a button or round a check box's label.
        if (index == focus_ && (IsButton(index) || control.kind == ControlKind::CheckBox))
            DrawFocusFrame(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        ImGui::SetWindowFontScale(FontScale());
    }

    static void DrawFocusFrame(ImVec2 min, ImVec2 max)
    {
        constexpr float kInset = 4.0f;
        const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
        ImDrawList* draw = ImGui::GetWindowDrawList();
        min = ImVec2(std::floor(min.x + kInset), std::floor(min.y + kInset));
        max = ImVec2(std::floor(max.x - kInset), std::floor(max.y - kInset));
        for (float x = min.x; x < max.x; x += 2.0f) {
            draw->AddRectFilled(ImVec2(x, min.y), ImVec2(x + 1.0f, min.y + 1.0f), colour);
            draw->AddRectFilled(ImVec2(x, max.y - 1.0f), ImVec2(x + 1.0f, max.y), colour);
        }
        for (float y = min.y; y < max.y; y += 2.0f) {
            draw->AddRectFilled(ImVec2(min.x, y), ImVec2(min.x + 1.0f, y + 1.0f), colour);
            draw->AddRectFilled(ImVec2(max.x - 1.0f, y), ImVec2(max.x, y + 1.0f), colour);
        }
    }

    Handle window_;
    CDialogWindow& dialog_;
    DialogBaseUnits base_;
    std::unique_ptr<CImGuiSurface> surface_;
    std::vector<PendingMessage> pending_;
    bool enterPressed_ = false;
    bool drawn_ = false;
    bool surfaceTried_ = false;
    int focus_ = -1; // the control with the keyboard, in the template's order
    bool leaveEdit_ = false;
    bool holdForFocus_ = false;
    int focusFrames_ = 0;
    std::deque<SDL_Event> held_;
    std::set<SDL_Scancode> keysDown_;
    bool spaceDown_ = false;
};

// The screen the owner stands on (the display holding most of it), less
// what the desktop keeps for its panels; the first display without an owner.
window::Rect ScreenOf(Handle owner)
{
    SDL_Window* sdl = window::GetSdlWindow(owner);
    const int index = sdl ? std::max(SDL_GetWindowDisplayIndex(sdl), 0) : 0;
    SDL_Rect r{};
    if ((SDL_GetDisplayUsableBounds(index, &r) != 0 || r.w <= 0 || r.h <= 0) && SDL_GetDisplayBounds(index, &r) != 0) {
        r = SDL_Rect{};
        window::GetDesktopSize(r.w, r.h);
    }
    return window::Rect{r.x, r.y, r.x + r.w, r.y + r.h};
}

// Every box and dialog lies wholly on its owner's screen: the window's outer
// rectangle (frame and all) moved as little as that takes, its top-left kept
// on the screen when it is larger.
void KeepOnScreen(Handle dialogWindow, Handle owner)
{
    window::Rect outer;
    if (!window::GetWindowRect(dialogWindow, outer))
        return;
    const window::Rect screen = ScreenOf(owner);
    const int x = std::max(screen.left, std::min(outer.left, screen.right - outer.Width()));
    const int y = std::max(screen.top, std::min(outer.top, screen.bottom - outer.Height()));
    if (x != outer.left || y != outer.top)
        window::SetWindowPosition(dialogWindow, x, y);
}

void CentreOver(Handle dialogWindow, Handle owner, int width, int height)
{
    window::Rect area;
    if (!owner || !window::IsWindow(owner) || !window::GetWindowRect(owner, area)) {
        int w = 0, h = 0;
        window::GetDesktopSize(w, h);
        area = window::Rect{0, 0, w, h};
    }
    window::SetWindowPosition(dialogWindow, area.left + (area.Width() - width) / 2,
                              area.top + (area.Height() - height) / 2);
}

// Where the procedure put the dialog while it initialised it, else centred
// over the owner; then on the screen.
void PlaceDialog(Handle dialogWindow, const CDialogWindow& dialog, Handle owner, int width, int height)
{
    const std::optional<PixelRect> rect = dialog.WindowRect();
    if (!rect) {
        CentreOver(dialogWindow, owner, width, height);
    } else {
        window::SetClientSize(dialogWindow, std::clamp(rect->width, 1, 4096), std::clamp(rect->height, 1, 4096));
        window::SetWindowPosition(dialogWindow, rect->x, rect->y);
    }
    KeepOnScreen(dialogWindow, owner);
}

// A dialog opened while another runs belongs to that one, which is the
// window the user answers; the one asked for may lie beneath it.
Handle DialogOwner(void* owner)
{
    const Handle modal = ModalWindow();
    if (modal && window::IsWindow(modal))
        return modal;
    const auto ownerWindow = static_cast<Handle>(owner);
    return window::IsWindow(ownerWindow) ? ownerWindow : nullptr;
}

class CDrawnDialogProvider final : public IDialogProvider {
public:
    std::intptr_t RunModal(const DialogTemplate& dialogTemplate, void* owner, DialogProcedure procedure,
                           std::intptr_t param, std::intptr_t defaultResult) override
    {
        if (const auto result = Run(dialogTemplate, owner, procedure, param, defaultResult))
            return *result;
        return HeadlessDialogProvider().RunModal(dialogTemplate, owner, procedure, param, defaultResult);
    }

    static std::optional<std::intptr_t> Run(const DialogTemplate& dialogTemplate, void* owner,
                                            DialogProcedure procedure, std::intptr_t param, std::intptr_t defaultResult)
    {
        if (window::IsHeadless())
            return std::nullopt;
        const Handle ownerWindow = DialogOwner(owner);
        const DialogBaseUnits base = BaseUnitsFor(dialogTemplate.fontPoints);
        // A damaged template must not ask for a window larger than any screen.
        const int width = std::clamp(DialogUnitsToPixelsX(base, dialogTemplate.width), 64, 4096);
        const int height = std::clamp(DialogUnitsToPixelsY(base, dialogTemplate.height), 32, 4096);

        CDialogWindow dialog(dialogTemplate);
        CDialogLayer* layer = nullptr;
        window::CreateParams params;
        params.title = dialogTemplate.caption;
        params.clientWidth = width;
        params.clientHeight = height;
        params.resizable = false;
        params.popup = !dialogTemplate.titleBar;
        params.dialog = true;
        params.owner = ownerWindow;
        params.procedure = [&layer](Handle window, std::uint32_t message, std::uintptr_t wparam,
                                    std::intptr_t lparam) -> std::intptr_t {
            if (message == window::WM_PAINT) {
                window::PaintClientBlack(window);
                return 0;
            }
            if (message == window::WM_CLOSE) {
                if (layer)
                    layer->Post(WM_CLOSE, 0);
                return 0;
            }
            return window::DefaultProcedure(window, message, wparam, lparam);
        };
        const Handle window = window::Create(params);
        if (!window || !window::GetSdlWindow(window)) {
            if (window)
                window::Destroy(window);
            return std::nullopt;
        }
        InstallUiHooks();
        auto owned = std::make_unique<CDialogLayer>(window, dialog);
        layer = owned.get();
        SetUiLayer(window, std::move(owned));

        auto deliver = [&](unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
            if (procedure && !dialog.Ended())
                procedure(&dialog, message, wparam, lparam);
        };
        deliver(WM_INITDIALOG, 0, param);
        if (!dialog.Ended()) {
            std::string shownCaption = dialog.Caption();
            window::SetTitle(window, shownCaption);
            PlaceDialog(window, dialog, ownerWindow, width, height);
            window::Show(window, window::ShowCommand::Show);
            // Shown, a dialog is the active window above the others, whatever
            // a window manager makes of new windows, and with none; ended, it
            // hands the keyboard back to its owner.
            window::Activate(window);
            // The manager's frame, known once it has framed the window, may
            // take it past the screen's edge.
            const std::uint64_t fitUntil = clock::MonotonicMilliseconds() + kFitMs;
            const Handle previousModal = ModalWindow();
            SetModalWindow(window);
            deliver(WM_ACTIVATE, window::WA_ACTIVE, 0);
            RunModalPump(
                [&] {
                    for (const PendingMessage& pending : layer->TakePending())
                        deliver(pending.message, pending.wparam, 0);
                    return !dialog.Ended() && window::IsWindow(window);
                },
                [&] {
                    // A manager that offers to minimise it anyway would hide it
                    // and its owner, leaving nothing to answer: it comes back.
                    if (window::IsMinimized(window)) {
                        window::Show(window, window::ShowCommand::Restore);
                        window::Activate(window);
                    }
                    if (clock::MonotonicMilliseconds() < fitUntil)
                        KeepOnScreen(window, ownerWindow);
                    if (dialog.Caption() != shownCaption) {
                        shownCaption = dialog.Caption();
                        window::SetTitle(window, shownCaption);
                    }
                    window::Invalidate(window);
                });
            SetModalWindow(previousModal);
        }
        layer = nullptr;
        if (window::IsWindow(window)) {
            SetUiLayer(window, nullptr);
            window::Destroy(window);
        }
        return dialog.Ended() ? dialog.Result() : defaultResult;
    }
};

} // namespace

std::optional<std::intptr_t> RunDrawnDialog(const DialogTemplate& dialogTemplate, void* owner,
                                            DialogProcedure procedure, std::intptr_t param, std::intptr_t defaultResult)
{
    return CDrawnDialogProvider::Run(dialogTemplate, owner, procedure, param, defaultResult);
}

IDialogProvider& DrawnDialogProvider()
{
    static CDrawnDialogProvider provider;
    return provider;
}

} // namespace platform::ui
