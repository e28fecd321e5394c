#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_stdlib.h>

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
            focusControl_ = FocusControl();
            holdForFocus_ = surface_ && focusControl_ && focusControl_->kind == ControlKind::Edit;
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
        const auto& controls = dialog_.Template().controls;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            ImGui::PushID(int(i));
            const bool focusHere = holdForFocus_ && &controls[i] == focusControl_;
            // The request takes effect at the next frame, and the edit is active the frame after.
            if (focusHere && focusFrames_++ == 0)
                ImGui::SetKeyboardFocusHere();
            DrawControl(controls[i]);
            if (focusHere && (ImGui::IsItemActive() || focusFrames_ > 3))
                holdForFocus_ = false;
            ImGui::PopID();
        }
        ImGui::End();
        ImGui::PopStyleVar();
        surface_->EndFrame();
        if (enterPressed_) {
            enterPressed_ = false;
            pending_.push_back({WM_COMMAND, std::uintptr_t(DefaultCommand())});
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
    // pressed for the controls (the toolkit reads keys as held or not).
    bool WaitsForFrame(const SDL_Event& event) const
    {
        return surface_ && event.type == SDL_KEYUP && keysDown_.count(event.key.keysym.scancode) != 0;
    }

    void Deliver(const SDL_Event& event)
    {
        if (surface_) {
            surface_->Feed(event);
            if (event.type == SDL_KEYDOWN)
                keysDown_.insert(event.key.keysym.scancode);
        }
        if (event.type == SDL_KEYDOWN && !event.key.repeat) {
            if (event.key.keysym.sym == SDLK_ESCAPE) {
                pending_.push_back({WM_COMMAND, kCancelCommand});
            } else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
                // Either Return key is the default button's, also while an edit
                // takes the keys; it goes out once a frame has put what was typed
                // before it into the edit's text.
                if (surface_)
                    enterPressed_ = true;
                else
                    pending_.push_back({WM_COMMAND, std::uintptr_t(DefaultCommand())});
            } else if (event.key.keysym.sym == SDLK_SPACE) {
                spaceDown_ = true;
            }
        }
        // Space presses the focused button as it comes up, as the system's
        // buttons click; one held before the dialog came presses nothing.
        if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_SPACE && std::exchange(spaceDown_, false)) {
            if (const int button = FocusedButton(); button != -1)
                pending_.push_back({WM_COMMAND, std::uintptr_t(button & 0xFFFF)});
        }
    }

    // The control the procedure gave the focus, else the first that can take it.
    const DialogControl* FocusControl() const
    {
        const auto& controls = dialog_.Template().controls;
        for (const DialogControl& control : controls)
            if (control.id != -1 && control.id == dialog_.Focus())
                return &control;
        for (const DialogControl& control : controls)
            if (control.kind != ControlKind::Static && control.kind != ControlKind::ReadOnlyEdit &&
                (control.id == -1 || dialog_.IsItemEnabled(control.id)))
                return &control;
        return nullptr;
    }

    float FontScale() const { return DialogLineHeight(base_) / UiFontSize(); }

    int DefaultCommand() const
    {
        for (const auto& control : dialog_.Template().controls)
            if (control.kind == ControlKind::DefaultButton && dialog_.IsItemEnabled(control.id))
                return control.id;
        return kOkCommand;
    }

    // The button with the keyboard (see FocusControl; a box's default
    // button); -1 when that is no button or an edit takes the keys.
    int FocusedButton() const
    {
        if (surface_) {
            surface_->Select();
            if (ImGui::GetIO().WantTextInput)
                return -1;
        }
        const DialogControl* focused = FocusControl();
        if (!focused || focused->id == -1 ||
            (focused->kind != ControlKind::Button && focused->kind != ControlKind::DefaultButton))
            return -1;
        return focused->id;
    }

    void DrawControl(const DialogControl& control)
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
            const bool isDefault = control.kind == ControlKind::DefaultButton;
            if (isDefault)
                ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(fit.padding, ImGui::GetStyle().FramePadding.y));
            if (ImGui::Button(text.c_str(), size))
                Post(WM_COMMAND, std::uintptr_t(control.id & 0xFFFF));
            ImGui::PopStyleVar(isDefault ? 2 : 1);
            break;
        }
        }
        ImGui::EndDisabled();
        ImGui::SetWindowFontScale(FontScale());
    }

    Handle window_;
    CDialogWindow& dialog_;
    DialogBaseUnits base_;
    std::unique_ptr<CImGuiSurface> surface_;
    std::vector<PendingMessage> pending_;
    bool enterPressed_ = false;
    bool drawn_ = false;
    bool surfaceTried_ = false;
    const DialogControl* focusControl_ = nullptr;
    bool holdForFocus_ = false;
    int focusFrames_ = 0;
    std::deque<SDL_Event> held_;
    std::set<SDL_Scancode> keysDown_;
    bool spaceDown_ = false;
};

void CentreOver(Handle dialogWindow, void* owner, int width, int height)
{
    window::Rect area;
    const auto ownerWindow = static_cast<Handle>(owner);
    if (!ownerWindow || !window::IsWindow(ownerWindow) || !window::GetWindowRect(ownerWindow, area)) {
        int w = 0, h = 0;
        window::GetDesktopSize(w, h);
        area = window::Rect{0, 0, w, h};
    }
    window::SetWindowPosition(dialogWindow, area.left + (area.Width() - width) / 2,
                              area.top + (area.Height() - height) / 2);
}

// Where the procedure put the dialog while it initialised it, else centred over the owner.
void PlaceDialog(Handle dialogWindow, const CDialogWindow& dialog, void* owner, int width, int height)
{
    const std::optional<PixelRect> rect = dialog.WindowRect();
    if (!rect) {
        CentreOver(dialogWindow, owner, width, height);
        return;
    }
    window::SetClientSize(dialogWindow, std::clamp(rect->width, 1, 4096), std::clamp(rect->height, 1, 4096));
    window::SetWindowPosition(dialogWindow, rect->x, rect->y);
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
            // Shown, a dialog is the active window, whatever a window manager
            // makes of new windows; ended, it hands the keyboard back to its owner.
            window::Activate(window);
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
                    if (window::IsMinimized(window))
                        window::Show(window, window::ShowCommand::Restore);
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
