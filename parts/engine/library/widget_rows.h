#pragma once
// The handlers of the PartsEngine rows that need code of their own. Widgets: update locks, then each
// widget type's own functions.
#include "parts/engine/library/parts_library.h"

namespace partsengine::rows {

// Widget update locks; a plain part has no pictures of its own to hold back.
void PartsLockWidgetUpdate(CPartsCall& c);
void PartsSetTypeAndLockUpdate(CPartsCall& c);
void PartsUnlockWidgetUpdate(CPartsCall& c);

// Check boxes.
void PartsSetCheckBoxChecked(CPartsCall& c);

// Vertical scroll bars.
void PartsSetVScrollbarTotal(CPartsCall& c);
void PartsSetVScrollbarVisible(CPartsCall& c);
void PartsSetVScrollbarPos(CPartsCall& c);
void PartsSetVScrollbarRatio(CPartsCall& c);

// Horizontal scroll bars.
void PartsSetHScrollbarTotal(CPartsCall& c);
void PartsSetHScrollbarVisible(CPartsCall& c);
void PartsSetHScrollbarPos(CPartsCall& c);
void PartsSetHScrollbarRatio(CPartsCall& c);

// Text boxes.
void PartsSetTextBoxText(CPartsCall& c);
void PartsSetTextBoxMaxLength(CPartsCall& c);
void PartsOpenTextBoxIME(CPartsCall& c);
void PartsCloseTextBoxIME(CPartsCall& c);

// List boxes.
void PartsSetListBoxSize(CPartsCall& c);
void PartsSetListBoxItemHeight(CPartsCall& c);
void PartsSetListBoxScrollPos(CPartsCall& c);
void PartsAddListBoxItem(CPartsCall& c);
void PartsInsertListBoxItem(CPartsCall& c);
void PartsSetListBoxItemText(CPartsCall& c);
void PartsGetListBoxItemCount(CPartsCall& c);
void PartsGetListBoxItemText(CPartsCall& c);
void PartsRemoveListBoxItem(CPartsCall& c);
void PartsClearListBoxItems(CPartsCall& c);
void PartsGetListBoxCursorItemText(CPartsCall& c);
void PartsSetListBoxSelection(CPartsCall& c);

// Multi-line text boxes.
void PartsSetMultiTextBoxText(CPartsCall& c);
void PartsSetMultiTextBoxMaxLength(CPartsCall& c);

// Layout boxes.
void PartsSetLayoutBoxWrap(CPartsCall& c);

} // namespace partsengine::rows
