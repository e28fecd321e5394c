/*
 * Runs a dialog with nobody to answer it: the caller's procedure gets WM_INITDIALOG and may end
 * the dialog there, which returns the dialog's own result. Otherwise the caption, texts and list
 * lines go to standard error and the caller's default result is returned, so RunModal does not
 * wait for input.
 */
#include <cstdio>

#include "platform/text/sjis.h"
#include "platform/ui/dialog_provider.h"

namespace platform::ui {

namespace {
class CHeadlessDialogProvider final : public IDialogProvider {
public:
    std::intptr_t RunModal(const DialogTemplate& dialogTemplate, void*, DialogProcedure procedure, std::intptr_t param,
                           std::intptr_t defaultResult) override
    {
        CDialogWindow dialog(dialogTemplate);
        if (procedure)
            procedure(&dialog, WM_INITDIALOG, 0, param);
        if (dialog.Ended())
            return dialog.Result();

        std::string out = "[" + text::CP932ToUTF8(dialog.Caption()) + "]\n";
        for (const DialogControl& control : dialogTemplate.controls) {
            if (control.kind == ControlKind::Button || control.kind == ControlKind::DefaultButton ||
                control.kind == ControlKind::CheckBox)
                continue;
            // Controls with id -1 show the template's text; the others are read from the dialog,
            // so text the procedure set during WM_INITDIALOG is what gets printed.
            const std::string itemText = control.id == -1 ? control.text : dialog.GetItemText(control.id);
            if (!itemText.empty())
                out += text::CP932ToUTF8(itemText) + "\n";
            if (control.kind == ControlKind::ListBox)
                for (const std::string& line : dialog.ListStrings(control.id))
                    out += "  " + text::CP932ToUTF8(line) + "\n";
        }
        std::fwrite(out.data(), 1, out.size(), stderr);
        std::fflush(stderr);
        return defaultResult;
    }
};
} // namespace

IDialogProvider& HeadlessDialogProvider()
{
    static CHeadlessDialogProvider provider;
    return provider;
}

} // namespace platform::ui
