#pragma once
#include <string>
#include <vector>

#include "devtools/monitors/parts/lines_pane.h"
#include "devtools/monitors/parts/parts_detail.h"

namespace dpparts {

// The detail text of the selected part, a header choosing the state.
class CPartsWindow final : public CLinesPane {
public:
    CPartsWindow();
    CPartsDetailModel model;
    // Rebuilds the text for the part, then draws it.
    void Refresh(int part);

private:
    std::vector<std::string> PageLines(int first, int viewHeight) override;
    void OnHeaderClick(int tab) override;
    void OnLineClicked(const std::string& line) override;
    void AddTabs() override;
};

} // namespace dpparts
