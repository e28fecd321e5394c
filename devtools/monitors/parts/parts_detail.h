#pragma once
#include <string>
#include <vector>

#include "devtools/monitors/parts/parts_engine_wrapper.h"

namespace dpparts {

// The engine sprites a detail text describes: how many, and the first.
struct SDetailPictures {
    int count = 0;
    int first = 0;
};

// The detail text's lines are Shift-JIS, each ending in the text view's flag
// character '1' (drawn black); "1" alone is an empty line.

// The header caption of the column (0 to 2) that describes state column + 1.
const char* DetailColumnCaption(int column);
// The name of a CG's transform (0 to 5), "未定義" for any other.
const char* TransformName(int transform);
// The font name of a text style's font type.
const char* FontName(int fontType);
// The twelve style lines of a text style.
void AppendStyleLines(const STextStyle& style, std::vector<std::string>& lines);
// The lines of one construction step by its type; none outside 0 to 18.
void AppendStepLines(const partsengine::CConstructionProcess& step, std::vector<std::string>& lines);
// The steps of the part's construction sprite, count of them: each with its
// heading, then its lines copied out under the guard again, so a step that is
// gone by then shows its heading alone.
void AppendConstructionSteps(int part, int state, int count, std::vector<std::string>& lines);
// The lines of the part's state as its kind (0 to 20) describes it, with the
// pictures they name; the plain part 10 and other kinds add nothing.
void BuildDetailLines(int part, int state, int kind, std::vector<std::string>& lines, SDetailPictures& pictures);

// The detail text pane without its window: the text of the selected part and
// state, rebuilt on every refresh, and the sprite the view window shows.
class CPartsDetailModel {
public:
    static constexpr int kLineHeight = 12;
    static constexpr int kHeaderHeight = 24;

    // Rebuilds the lines for the part and the selected column's state; a part
    // that is gone, or a first refresh, leaves the text empty and the pictures as they were.
    void Refresh(int part);
    // The engine sprite the view window shows for the described part.
    int GetViewSprite();
    // The lines from first on that a pane of that height (header included) shows.
    std::vector<std::string> Page(int first, int paneHeight) const;
    // Scroll ranges in units: lines 0 to n, and half a line height per byte of the longest line, two to spare.
    int VerticalRange() const { return int(lines.size()) + 1; }
    int HorizontalRange() const;

    int selectedColumn = 0;
    int shownPart = 0;
    // The last line the text view reported as clicked, without its flag.
    std::string clickedLine;
    int chosenSprite = 0;
    SDetailPictures pictures;
    std::vector<std::string> lines;
};

} // namespace dpparts
