#pragma once
#include <string>

#include "devtools/debugger/kit/bars.h"
#include "devtools/debugger/variable/var_document.h"

namespace dpvariable {

// The frame's status line: memory, current function and the detail pane's path.
class CStatusBar {
public:
    debuggerkit::CStatusWnd window;
    CVarDocument* document = nullptr;
    std::string objectText;
    std::string text; // the last text set

    // Makes the text from the document now and shows it in part 0.
    void Update();
};

} // namespace dpvariable
