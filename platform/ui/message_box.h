#pragma once
#include <functional>
#include <string>

namespace platform::ui {

enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// One box as the operating system shows it; texts are UTF-8.
struct MessageBoxRequest {
    void* owner = nullptr; // platform window handle, may be null
    std::string caption;
    std::string text;
    MessageButtons buttons = MessageButtons::Ok;
};

// A way of showing boxes: the drawn one on a display, the headless one otherwise.
class IMessageBoxBackend {
public:
    virtual MessageAnswer Show(const MessageBoxRequest& request) = 0;
    virtual ~IMessageBoxBackend() = default;
};

// A drawn dialog owned by the request's window (the dialog running, when one
// does), with a nested pump, so that the windows behind keep painting and
// answering the system. Asked off the main thread, it is shown by the main
// thread (platform/window/main_thread.h) and the asking thread waits for the
// answer. Where no drawn window can be had, it shows SDL's box instead.
IMessageBoxBackend& DrawnMessageBoxBackend();
// The system's own box through SDL, which blocks all our windows while it is
// up; falls back to the headless answer when it cannot be shown.
IMessageBoxBackend& SdlMessageBoxBackend();
// Prints caption and text to standard error and answers the default button:
// OK (for OK/Cancel boxes too), Yes for Yes/No boxes.
IMessageBoxBackend& HeadlessMessageBoxBackend();

// Shows a modal box through the backend chosen at first use; blocks until answered.
MessageAnswer ShowMessageBox(const MessageBoxRequest& request);

// A question with Yes (the default) and No, as the game window asks before
// returning to the title or quitting. Caption and text are Shift-JIS; the
// answer is the system's button id: kIdYes or kIdNo.
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
int ShowYesNoMessage(void* owner, const std::string& sjisCaption, const std::string& sjisText);

// Test seam: when set, the box is printed as the headless backend does and the
// provider gives the answer. An empty function restores the chosen backend.
using MessageAnswerProvider = std::function<MessageAnswer(const MessageBoxRequest&)>;
void SetMessageAnswerProvider(MessageAnswerProvider provider);

} // namespace platform::ui
