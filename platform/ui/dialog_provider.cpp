#include "platform/ui/dialog_provider.h"

#include <atomic>

#include "platform/ui/display_mode.h"

namespace platform::ui {

namespace {
std::atomic<IDialogProvider*> g_provider{nullptr};
}

std::intptr_t RunModalDialog(const DialogTemplate& dialogTemplate, void* owner, DialogProcedure procedure,
                             std::intptr_t param, std::intptr_t defaultResult)
{
    IDialogProvider* provider = g_provider.load();
    if (!provider)
        provider = IsHeadless() ? &HeadlessDialogProvider() : &DrawnDialogProvider();
    return provider->RunModal(dialogTemplate, owner, procedure, param, defaultResult);
}

void SetDialogProvider(IDialogProvider* provider) { g_provider.store(provider); }

} // namespace platform::ui
