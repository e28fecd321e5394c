#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/dialog_units.h"

namespace platform::ui {

// Window messages a dialog procedure receives (numbers as Windows gives them).
inline constexpr unsigned WM_ACTIVATE = 0x0006;
inline constexpr unsigned WM_CLOSE = 0x0010;
inline constexpr unsigned WM_NOTIFY = 0x004E;
inline constexpr unsigned WM_INITDIALOG = 0x0110;
inline constexpr unsigned WM_COMMAND = 0x0111;
inline constexpr unsigned WM_TIMER = 0x0113;

// Command ids of the standard buttons and keys (Enter, Escape / close box).
inline constexpr int kOkCommand = 1;
inline constexpr int kCancelCommand = 2;

enum class ControlKind { Static, Edit, ReadOnlyEdit, ListBox, CheckBox, Button, DefaultButton };

// One control of a dialog template; text is Shift-JIS, place in dialog units.
struct DialogControl {
    ControlKind kind = ControlKind::Static;
    int id = -1;
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;
};

// A dialog resource: caption and font are Shift-JIS, sizes in dialog units.
struct DialogTemplate {
    int resourceId = 0;
    std::string caption;
    int width = 0, height = 0;
    std::string font;
    int fontPoints = 9;
    // A dialog without a title bar has no frame at all: its window is the
    // size the dialog gives it (a small editor over a list row, say).
    bool titleBar = true;
    std::vector<DialogControl> controls;
};

// The live state of a modal dialog: what a drawn dialog shows and what the
// dialog procedure changes. Texts are Shift-JIS.
class CDialogWindow {
public:
    explicit CDialogWindow(const DialogTemplate& dialogTemplate);

    const DialogTemplate& Template() const { return template_; }

    void SetCaption(const std::string& caption) { caption_ = caption; }
    const std::string& Caption() const { return caption_; }

    // Control operations answer false for an id the dialog does not have.
    bool SetItemText(int id, const std::string& text);
    std::string GetItemText(int id) const;
    bool EnableItem(int id, bool enabled);
    bool IsItemEnabled(int id) const;
    bool SetChecked(int id, bool checked);
    bool IsChecked(int id) const;
    bool AddListString(int id, const std::string& text);
    std::vector<std::string> ListStrings(int id) const;
    bool SetFocus(int id);
    int Focus() const { return focus_; }

    // Places in pixels that the procedure sets while it initialises the
    // dialog, as it would move and size windows: the dialog's top-left on the
    // screen with its client size, and a control's rectangle in the client
    // area. Unset, the template places them (the dialog centred over its
    // owner). MoveItem answers false for an id the dialog does not have.
    void MoveWindow(const PixelRect& screenRect) { windowRect_ = screenRect; }
    std::optional<PixelRect> WindowRect() const { return windowRect_; }
    bool MoveItem(int id, const PixelRect& clientRect);
    std::optional<PixelRect> ItemRect(int id) const;

    void EndDialog(std::intptr_t result);
    bool Ended() const { return ended_; }
    std::intptr_t Result() const { return result_; }

    void SetUserData(std::intptr_t value) { userData_ = value; }
    std::intptr_t UserData() const { return userData_; }

private:
    struct Control {
        std::string text;
        bool enabled = true;
        bool checked = false;
        std::vector<std::string> list;
        std::optional<PixelRect> rect;
    };
    Control* Find(int id);
    const Control* Find(int id) const;

    DialogTemplate template_;
    std::string caption_;
    std::map<int, Control> controls_;
    int focus_ = 0;
    std::optional<PixelRect> windowRect_;
    bool ended_ = false;
    std::intptr_t result_ = 0;
    std::intptr_t userData_ = 0;
};

// A dialog procedure: (dialog, message, wparam, lparam) -> result.
using DialogProcedure = std::intptr_t (*)(CDialogWindow* dialog, unsigned message, std::uintptr_t wparam,
                                          std::intptr_t lparam);

} // namespace platform::ui
