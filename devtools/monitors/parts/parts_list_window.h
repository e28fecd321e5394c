#pragma once
#include <string>
#include <vector>

#include "devtools/monitors/parts/lines_pane.h"
#include "devtools/monitors/parts/parts_list.h"
#include "devtools/monitors/parts/parts_page.h"

namespace dpparts {

// The parts list pane: a row per part, its header sorting.
class CDPPartsListWindow final : public CLinesPane {
public:
    explicit CDPPartsListWindow(SPartsPageData& page);
    CPartsListModel model;
    int SelectedPart() const { return view.selected; }

private:
    std::vector<std::string> PageLines(int first, int viewHeight) override;
    void OnHeaderClick(int tab) override;
    void AddTabs() override;
    SPartsPageData& page_;
};

} // namespace dpparts
