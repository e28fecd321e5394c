#pragma once
#include <string>
#include <vector>

#include "platform/ui/message_box.h"

namespace testsupport {

// Answers every message box with OK and keeps its text (UTF-8) while it lives.
class MessageCapture {
public:
    MessageCapture()
    {
        platform::ui::SetMessageAnswerProvider([this](const platform::ui::MessageBoxRequest& request) {
            texts.push_back(request.text);
            return platform::ui::MessageAnswer::Ok;
        });
    }
    ~MessageCapture() { platform::ui::SetMessageAnswerProvider(nullptr); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::vector<std::string> texts;
};

} // namespace testsupport
