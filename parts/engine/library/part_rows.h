#pragma once
// The handlers of the PartsEngine rows that need code of their own. One part: its properties, its
// motions, its input flags, its tree and its state.
#include "parts/engine/library/parts_library.h"

namespace partsengine::rows {

// Properties of one part.
void PartsSetTag(CPartsCall& c);
void PartsSetFocus(CPartsCall& c);
void PartsIsFocused(CPartsCall& c);
void PartsSetType(CPartsCall& c);
void PartsGetType(CPartsCall& c);
void PartsSetPos(CPartsCall& c);
void PartsSetZ(CPartsCall& c);
void PartsGetPosX(CPartsCall& c);
void PartsGetPosY(CPartsCall& c);
void PartsGetZ(CPartsCall& c);
void PartsGetLeft(CPartsCall& c);
void PartsGetTop(CPartsCall& c);
void PartsSetOriginMode(CPartsCall& c);
void PartsGetOriginMode(CPartsCall& c);
void PartsGetWidth(CPartsCall& c);
void PartsGetHeight(CPartsCall& c);
void PartsGetStateWidth(CPartsCall& c);
void PartsGetStateHeight(CPartsCall& c);
void PartsSetShow(CPartsCall& c);
void PartsIsShow(CPartsCall& c);
void PartsSetMessageWindowLink(CPartsCall& c);
void PartsIsMessageWindowLink(CPartsCall& c);
void PartsSetAlpha(CPartsCall& c);
void PartsGetAlpha(CPartsCall& c);
void PartsSetAddColor(CPartsCall& c);
void PartsGetAddColorR(CPartsCall& c);
void PartsGetAddColorG(CPartsCall& c);
void PartsGetAddColorB(CPartsCall& c);
void PartsSetMultiplyColor(CPartsCall& c);
void PartsGetMultiplyColorR(CPartsCall& c);
void PartsGetMultiplyColorG(CPartsCall& c);
void PartsGetMultiplyColorB(CPartsCall& c);
void PartsSetBlendMode(CPartsCall& c);
void PartsGetBlendMode(CPartsCall& c);
void PartsSetScaleX(CPartsCall& c);
void PartsSetScaleY(CPartsCall& c);
void PartsGetScaleX(CPartsCall& c);
void PartsGetScaleY(CPartsCall& c);
void PartsSetRotateX(CPartsCall& c);
void PartsSetRotateY(CPartsCall& c);
void PartsSetRotateZ(CPartsCall& c);
void PartsGetRotateX(CPartsCall& c);
void PartsGetRotateY(CPartsCall& c);
void PartsGetRotateZ(CPartsCall& c);
void PartsSetScriptValues(CPartsCall& c);
void PartsGetScriptValueA(CPartsCall& c);
void PartsGetScriptValueB(CPartsCall& c);
void PartsGetScriptValueC(CPartsCall& c);
void PartsGetScriptValueD(CPartsCall& c);
void PartsSetAlphaClipper(CPartsCall& c);
void PartsGetAlphaClipper(CPartsCall& c);
void PartsSetTextureOption(CPartsCall& c);
void PartsGetTextureOption(CPartsCall& c);
void PartsSetTextureFlag(CPartsCall& c);
void PartsGetTextureFlag(CPartsCall& c);
void PartsSetFastPlayMultiplier(CPartsCall& c);
void PartsGetFastPlayMultiplier(CPartsCall& c);

// Motion of one part.
void PartsAddMotionPos(CPartsCall& c);
void PartsAddMotionAlpha(CPartsCall& c);
void PartsAddMotionCG(CPartsCall& c);
void PartsAddMotionCGClear(CPartsCall& c);
void PartsAddMotionHGaugeRate(CPartsCall& c);
void PartsAddMotionVGaugeRate(CPartsCall& c);
void PartsAddMotionNumeral(CPartsCall& c);
void PartsAddMotionScaleX(CPartsCall& c);
void PartsAddMotionScaleY(CPartsCall& c);
void PartsAddMotionRotateX(CPartsCall& c);
void PartsAddMotionRotateY(CPartsCall& c);
void PartsAddMotionRotateZ(CPartsCall& c);
void PartsAddMotionShake(CPartsCall& c);

// Input flags, tree and state of one part.
void PartsSetPassThrough(CPartsCall& c);
void PartsSetClickable(CPartsCall& c);
void PartsSetStateRestart(CPartsCall& c);
void PartsSetDraggable(CPartsCall& c);
void PartsSetParent(CPartsCall& c);
void PartsSetState(CPartsCall& c);
void PartsSetCursorLinkParts(CPartsCall& c);
void PartsSetStateSound(CPartsCall& c);
void PartsSetPixelDetection(CPartsCall& c);
void PartsIsPassThrough(CPartsCall& c);
void PartsIsClickable(CPartsCall& c);
void PartsIsStateRestart(CPartsCall& c);
void PartsIsDraggable(CPartsCall& c);
void PartsGetParent(CPartsCall& c);
void PartsGetState(CPartsCall& c);
void PartsGetCursorLinkParts(CPartsCall& c);
void PartsGetStateSound(CPartsCall& c);
void PartsIsPixelDetection(CPartsCall& c);
void PartsHitTest(CPartsCall& c);

} // namespace partsengine::rows
