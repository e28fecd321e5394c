/*
 * Composes the status line from the document and the stored path; without a document nothing
 * changes.
 */
#include "devtools/debugger/variable/var_status_bar.h"

#include "devtools/debugger/variable/var_dialogs.h"

namespace dpvariable {

void CStatusBar::Update()
{
    if (!document)
        return;
    text = MakeStatusText(*document, objectText);
    if (window.Exists())
        window.SetText(0, text);
}

} // namespace dpvariable
