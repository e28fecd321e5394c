/*
 * Declares the free functions through which scripts drive the engine as a whole. They share one
 * signature, so a single function pointer type fits them all, and both arguments and results
 * travel inside the call object.
 */
#pragma once
// The handlers of the PartsEngine rows that need code of their own. The engine as a whole: function 0,
// parts and layers, messages, saving and loading.
#include "parts/engine/library/parts_library.h"

namespace partsengine::rows {

void PartsRefDispatch(CPartsCall& c);

// Parts and layers as a whole.
void PartsRelease(CPartsCall& c);
void PartsReleaseAll(CPartsCall& c);
// Reports through the array of argument 0, like PartsReleaseAll, but leaves the choice of parts to
// the stack's RemoveScriptComponents.
void PartsReleaseScriptParts(CPartsCall& c);
void PartsGetFreeNumber(CPartsCall& c);
void PartsExists(CPartsCall& c);
// Argument 0 tells the stack what to push above; the result is the new layer's id.
void PartsPushLayer(CPartsCall& c);
// Argument 0 is the output array, argument 1 the layer.
void PartsPopLayer(CPartsCall& c);
void PartsUpdate(CPartsCall& c);
void PartsActivateInput(CPartsCall& c);
void PartsDeactivateInput(CPartsCall& c);
void PartsBeginMotion(CPartsCall& c);
void PartsEndMotion(CPartsCall& c);
void PartsIsMotionPlaying(CPartsCall& c);
void PartsSeekMotionEnd(CPartsCall& c);
void PartsSetMotionStep(CPartsCall& c);
void PartsSetThumbnailSize(CPartsCall& c);
void PartsSetThumbnailMode(CPartsCall& c);
void PartsSetBackgroundPressSound(CPartsCall& c);
void PartsGetBackgroundPressSound(CPartsCall& c);
void PartsGetClickedPartsNumber(CPartsCall& c);
void PartsStopAllSounds(CPartsCall& c);
// Takes the x and y amplitudes, then the begin and end times.
void PartsAddScreenShake(CPartsCall& c);
void PartsAddMotionSound(CPartsCall& c);
void PartsReleaseActivity(CPartsCall& c);
void PartsExportActivity(CPartsCall& c);
void PartsImportActivity(CPartsCall& c);

// Messages.
void PartsClearMessages(CPartsCall& c);
void PartsPopMessage(CPartsCall& c);
void PartsGetMessagePartsNumber(CPartsCall& c);
void PartsGetMessageTag(CPartsCall& c);
void PartsGetTag(CPartsCall& c);
void PartsGetMessageType(CPartsCall& c);
void PartsGetMessageVariableCount(CPartsCall& c);
// Argument 0 is the variable's index, as in the typed readers below.
void PartsGetMessageVariableType(CPartsCall& c);
void PartsGetMessageVariableInt(CPartsCall& c);
void PartsGetMessageVariableFloat(CPartsCall& c);
void PartsGetMessageVariableBool(CPartsCall& c);
void PartsGetMessageVariableString(CPartsCall& c);

// Saving and loading.
void PartsSaveAll(CPartsCall& c);
void PartsSaveAllShown(CPartsCall& c);
void PartsLoadAll(CPartsCall& c);
void PartsSave(CPartsCall& c);
void PartsLoad(CPartsCall& c);

} // namespace partsengine::rows
