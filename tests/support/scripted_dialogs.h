/*
 * Runs a dialog procedure to its end with a test's script in the user's place. The window is made
 * from the template, the procedure gets its init message, the script sends it commands, and the
 * result goes back to the code that opened the dialog. A scoped object registers the provider for
 * as long as it lives.
 */
#pragma once
#include <cstdint>
#include <functional>

#include "platform/ui/dialog_provider.h"
#include "platform/ui/dialog_window.h"

namespace testsupport {

// Plays the user of modal dialogs: runs the script against the live dialog,
// sending it commands, and answers the dialog's end result.
class ScriptedDialogs final : public platform::ui::IDialogProvider {
public:
    using Send = std::function<void(int command)>;
    std::function<void(platform::ui::CDialogWindow&, const Send&)> script;
    int runs = 0;
    void* owner = nullptr;

    // Without a script no command is sent, so defaultResult comes back unless the init message
    // already ended the dialog.
    std::intptr_t RunModal(const platform::ui::DialogTemplate& dialogTemplate, void* ownerWindow,
                           platform::ui::DialogProcedure procedure, std::intptr_t param,
                           std::intptr_t defaultResult) override
    {
        ++runs;
        owner = ownerWindow;
        platform::ui::CDialogWindow window(dialogTemplate);
        procedure(&window, platform::ui::WM_INITDIALOG, 0, param);
        // Captures the window and the procedure by reference, so a copy of it must not be used
        // after this call. Commands sent once the dialog has ended are dropped.
        const Send send = [&](int command) {
            if (!window.Ended())
                procedure(&window, platform::ui::WM_COMMAND, static_cast<std::uintptr_t>(command), 0);
        };
        if (script)
            script(window, send);
        return window.Ended() ? window.Result() : defaultResult;
    }
};

// Installs the provider while it lives.
class ScopedDialogProvider {
public:
    explicit ScopedDialogProvider(platform::ui::IDialogProvider& provider)
    {
        platform::ui::SetDialogProvider(&provider);
    }
    ~ScopedDialogProvider() { platform::ui::SetDialogProvider(nullptr); }
    ScopedDialogProvider(const ScopedDialogProvider&) = delete;
    ScopedDialogProvider& operator=(const ScopedDialogProvider&) = delete;
};

} // namespace testsupport
