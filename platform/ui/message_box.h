#pragma once
#include <functional>
#include <string>

namespace platform::ui {

enum class MessageButtons { Ok, OkCancel };
enum class MessageAnswer { Ok, Cancel };

// One box as the operating system shows it; texts are UTF-8.
struct MessageBoxRequest {
    void* owner = nullptr;  // platform window handle, may be null
    std::string caption;
    std::string text;
    MessageButtons buttons = MessageButtons::Ok;
};

// A way of showing boxes: the SDL one on a display, the headless one otherwise.
class IMessageBoxBackend {
public:
    virtual MessageAnswer Show(const MessageBoxRequest& request) = 0;
    virtual ~IMessageBoxBackend() = default;
};

IMessageBoxBackend& SdlMessageBoxBackend();
// Prints caption and text to standard error and answers OK (for OK/Cancel boxes too).
IMessageBoxBackend& HeadlessMessageBoxBackend();

// Shows a modal box through the backend chosen at first use; blocks until answered.
MessageAnswer ShowMessageBox(const MessageBoxRequest& request);

// Test seam: when set, the box is printed as the headless backend does and the
// provider gives the answer. An empty function restores the chosen backend.
using MessageAnswerProvider = std::function<MessageAnswer(const MessageBoxRequest&)>;
void SetMessageAnswerProvider(MessageAnswerProvider provider);

} // namespace platform::ui
