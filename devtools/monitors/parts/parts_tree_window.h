/*
 * Shows the parts tree as a lines pane, taking numbers and parents from page data held by
 * reference, which must outlive it.
 */
#pragma once
#include <string>
#include <vector>

#include "devtools/monitors/parts/lines_pane.h"
#include "devtools/monitors/parts/parts_page.h"

namespace dpparts {

// The parts tree pane.
class CChildWindow final : public CLinesPane {
public:
    explicit CChildWindow(SPartsPageData& page);
    CPartsTree tree;

private:
    std::vector<std::string> PageLines(int first, int viewHeight) override;
    SPartsPageData& page_;
};

} // namespace dpparts
