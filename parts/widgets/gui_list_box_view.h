#pragma once
#include <string>
#include <vector>

#include "parts/core/gui_widget_view.h"

namespace partsengine {

class CGUIPartsView;

// A list box: a column of item texts, one per row, with a vertical scroll
// bar at its right edge and highlights under the selected item and the item
// under the cursor. It draws through four fixed inner parts (1 scroll bar,
// 2 background, 3 selection, 4 hover) and one inner part per visible row
// (numbered from 5), made and released as the number of visible rows
// changes; scrolling only changes which items the rows show.
//
// Its model's fields: width, height (the list height), itemHeight (the row
// height), listValueA (the first margin, unused here), listValueB (the text
// inset), cgName (the background CG), scrollPos (the top index), style,
// items, selection, scriptValue; cursorIndex is the hover index, kept there
// for the script.
class CGUIListBoxView final : public CGUIWidgetViewOf<CGUIListBoxModel, kListBoxView> {
public:
    explicit CGUIListBoxView(CGUIComponent* component);
    ~CGUIListBoxView() override;

    void InsertItem(int index, const std::string& text) override { Model().InsertItem(index, text); }
    // Selects and sends event 23 with the index as requested.
    void SetSelection(int index);
    // The scroll bar goes to the index (held to its range); the model keeps the index as given.
    void SetTopIndex(int index);
    int GetHoverIndex() const { return model.cursorIndex; }
    // The first item the rows show: the scroll bar's position.
    int GetFirstVisible() const;
    int GetRowCount() const { return int(rows_.size()); }
    CGUIComponent* GetRow(int i) const { return rows_[std::size_t(i)]; }
    CGUIComponent* ScrollBar() const { return InnerParts()[0]; }
    CGUIComponent* Background() const { return InnerParts()[1]; }
    CGUIComponent* SelectionPart() const { return InnerParts()[2]; }
    CGUIComponent* HoverPart() const { return InnerParts()[3]; }

    void Update(int elapsed, bool fast, bool messageWindow) override;
    void AssignZ(int& counter) override;
    void ClearChanges() override;
    void CollectInputControllers(std::vector<CPartsController*>& out) override;
    void CollectAllInputControllers(std::vector<CPartsController*>& out) override;
    void ForgetEngineSprites() override;
    void DropHeldSounds() override;
    int GetStateWidth(int) const override { return model.width; }
    int GetStateHeight(int) const override { return model.height; }
    int GetDisplayState() const override { return hoverSum_ != -1 ? 2 : 1; }
    bool HitTest(int x, int y, bool useState) override;
    int OnEvent(IEventSender* sender, const GUIEvent& event) override;
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image, bool dropLinks) override;

private:
    void Rebuild() override;
    CGUIComponent* FocusInnerPart() const override { return Background(); }
    void AddRow();
    void ReleaseLastRow();
    // A highlight the list hides while it holds the keyboard focus (a click
    // lands on the hover highlight) hands it to the background, which stands
    // while the list is shown: the wheel keeps reaching the list while the
    // cursor is off its rows.
    void KeepFocusOf(CGUIComponent* inner);
    void BuildHighlight(CGUIComponent* part, bool button, int r, int g, int b);
    void BuildBackground();
    void Layout(bool messageWindow);
    // The row height the view works with: a loaded record may hold any value.
    int RowHeight() const { return model.itemHeight > 0 ? model.itemHeight : 1; }
    int RowsShown() const;
    // The inner part's index among the fixed four, or -1.
    int FixedIndex(IEventSender* sender) const;
    int RowIndex(IEventSender* sender) const;

    std::vector<CGUIComponent*> rows_;
    std::vector<int> rowHover_;
    int fixedHover_[4] = {-1, -1, -1, -1};
    int shownSelection_ = -1;
    // The rows' text: empty while the row style's size is below 1.
    bool rowTextDrawn_ = true;
};

} // namespace partsengine
