#pragma once
#include <string>
#include <vector>

#include "base/usernotice/dialog.h"

namespace usernotice {

// The virtual machine's error dialog: a script error with its call stack;
// the developer stops (0) or continues (1). Texts are Shift-JIS.
class CVMErrorDialog : public CDialog {
public:
    static constexpr int kResourceId = 108;
    static constexpr int kMessageEdit = 40142;
    static constexpr int kCallStackList = 40153;
    static constexpr int kSkipCheck = 40155;
    static constexpr int kCopyButton = 40148;
    static constexpr int kContinueButton = 40146;
    static constexpr int kStopButton = 40144;

    void SetMessage(const std::string& message) { message_ = message; }
    void AddCallStackLine(const std::string& line) { callStack_.push_back(line); }
    void SetContinueAllowed(bool allowed) { continueAllowed_ = allowed; }
    bool SkipFromNowOn() const { return skipFromNowOn_; }

    // Shown modally over owner; 1 = continue, 0 = stop (also the headless answer).
    int Show(void* owner);

    std::intptr_t OnInitDialog(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam,
                               std::intptr_t lparam) override;
    std::intptr_t OnCommand(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t lparam) override;

    // Every LF becomes CR LF; the second byte of a Shift-JIS pair is never taken for one.
    static std::string ToCRLF(const std::string& text);
    // Message, call-stack heading and the lines, as copied to the clipboard.
    std::string ClipboardText() const;

    static const platform::ui::DialogTemplate& Template();

private:
    std::string message_;
    std::vector<std::string> callStack_;
    bool continueAllowed_ = false;
    bool skipFromNowOn_ = false;
    CListBox listBox_;
    platform::ui::CDialogWindow* dialog_ = nullptr;
};

} // namespace usernotice
