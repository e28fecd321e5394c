/*
 * Sends each box to the installed answer provider, after printing it, or else to a backend picked
 * once per process.
 */
#include "platform/ui/message_box.h"

#include <mutex>

#include "platform/text/sjis.h"
#include "platform/window/headless.h"

namespace platform::ui {

namespace {
std::mutex g_mutex;
MessageAnswerProvider g_provider;
} // namespace

MessageAnswer ShowMessageBox(const MessageBoxRequest& request)
{
    MessageAnswerProvider provider;
    {
        // Copied under the lock but called outside it, so a provider may itself show a box or
        // replace the provider without deadlocking.
        std::lock_guard<std::mutex> lock(g_mutex);
        provider = g_provider;
    }
    if (provider) {
        HeadlessMessageBoxBackend().Show(request);
        return provider(request);
    }
    // Settled by the first call that finds no provider; calls a provider answers leave the choice
    // open.
    static IMessageBoxBackend& backend = window::IsHeadless() ? HeadlessMessageBoxBackend() : DrawnMessageBoxBackend();
    return backend.Show(request);
}

int ShowYesNoMessage(void* owner, const std::string& sjisCaption, const std::string& sjisText)
{
    MessageBoxRequest request;
    request.owner = owner;
    request.caption = text::CP932ToUTF8(sjisCaption);
    request.text = text::CP932ToUTF8(sjisText);
    request.buttons = MessageButtons::YesNo;
    // Any answer but Yes, even Ok or Cancel from a provider, becomes kIdNo.
    return ShowMessageBox(request) == MessageAnswer::Yes ? kIdYes : kIdNo;
}

void SetMessageAnswerProvider(MessageAnswerProvider provider)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_provider = std::move(provider);
}

} // namespace platform::ui
