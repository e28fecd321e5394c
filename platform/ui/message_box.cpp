#include "platform/ui/message_box.h"

#include <mutex>

#include "platform/ui/display_mode.h"

namespace platform::ui {

namespace {
std::mutex g_mutex;
MessageAnswerProvider g_provider;
} // namespace

MessageAnswer ShowMessageBox(const MessageBoxRequest& request)
{
    MessageAnswerProvider provider;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        provider = g_provider;
    }
    if (provider) {
        HeadlessMessageBoxBackend().Show(request);
        return provider(request);
    }
    static IMessageBoxBackend& backend = IsHeadless() ? HeadlessMessageBoxBackend() : SdlMessageBoxBackend();
    return backend.Show(request);
}

void SetMessageAnswerProvider(MessageAnswerProvider provider)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_provider = std::move(provider);
}

} // namespace platform::ui
