/*
 * Passes each modal dialog to the provider that was set or, without one, to a built-in provider
 * chosen at each call.
 */
#include "platform/ui/dialog_provider.h"

#include <atomic>

#include "platform/window/headless.h"

namespace platform::ui {

namespace {
std::atomic<IDialogProvider*> g_provider{nullptr};
}

std::intptr_t RunModalDialog(const DialogTemplate& dialogTemplate, void* owner, DialogProcedure procedure,
                             std::intptr_t param, std::intptr_t defaultResult)
{
    // Loaded once, so a change from another thread cannot fall between the test and the call.
    IDialogProvider* provider = g_provider.load();
    if (!provider)
        provider = window::IsHeadless() ? &HeadlessDialogProvider() : &DrawnDialogProvider();
    return provider->RunModal(dialogTemplate, owner, procedure, param, defaultResult);
}

void SetDialogProvider(IDialogProvider* provider) { g_provider.store(provider); }

} // namespace platform::ui
