/*
 * Declares script-facing handlers that share one shape: each takes the call object by reference
 * and returns void, so arguments are read from it and results are put back into it. In the sprite
 * rows argument 0 is left to the part and the state slot is the last argument, which is why its
 * index differs from row to row. A row that finds no sprite or view for the slot does nothing more
 * and sets no result.
 */
#pragma once
// The handlers of the PartsEngine rows that need code of their own. The sprites of a plain part's
// state slots, kind by kind.
#include "parts/engine/library/parts_library.h"

namespace partsengine::rows {

// CG sprites.
void PartsSetCG(CPartsCall& c);
// Argument 1 is an output here: the CG name is written into it.
void PartsGetCGName(CPartsCall& c);
void PartsSetCGClipRect(CPartsCall& c);

// Loop CG sprites.
void PartsSetLoopCG(CPartsCall& c);
void PartsSetLoopCGClipRect(CPartsCall& c);

// Text sprites.
void PartsSetText(CPartsCall& c);
void PartsAddText(CPartsCall& c);
void PartsDeleteTextFirstLine(CPartsCall& c);
void PartsSetTextClipRect(CPartsCall& c);
// This row and the next three give the script no result, so it cannot tell from them whether the
// slot was found.
void PartsSetTextHighlight(CPartsCall& c);
void PartsAddTextHighlight(CPartsCall& c);
void PartsClearTextHighlight(CPartsCall& c);
void PartsSetTextSpaceAtLineBreak(CPartsCall& c);
void PartsIsTextSpaceAtLineBreak(CPartsCall& c);
void PartsSetTextStyle(CPartsCall& c);
void PartsSetTextFont(CPartsCall& c);
void PartsSetTextFontSize(CPartsCall& c);
void PartsSetTextColor(CPartsCall& c);
void PartsSetTextCharWidth(CPartsCall& c);
void PartsSetTextEdgeColor(CPartsCall& c);
void PartsSetTextEdgeWidth(CPartsCall& c);
void PartsSetTextCharSpace(CPartsCall& c);
void PartsSetTextLineSpace(CPartsCall& c);

// Gauge sprites.
void PartsSetHGaugeCG(CPartsCall& c);
void PartsSetHGaugeRate(CPartsCall& c);
void PartsSetVGaugeCG(CPartsCall& c);
void PartsSetVGaugeRate(CPartsCall& c);
void PartsSetHGaugeClipRect(CPartsCall& c);
void PartsSetVGaugeClipRect(CPartsCall& c);

// Numeral sprites of a state slot.
void PartsSetNumeralCG(CPartsCall& c);
// Expects the strip's name, then one width per glyph, then the slot at argument 14.
void PartsSetNumeralCGStrip(CPartsCall& c);
void PartsSetNumeralTextStyle(CPartsCall& c);
void PartsSetNumeralValue(CPartsCall& c);
void PartsSetNumeralShowComma(CPartsCall& c);
void PartsSetNumeralSpacing(CPartsCall& c);
// Negative counts are taken as 0.
void PartsSetNumeralMinDigits(CPartsCall& c);
void PartsSetNumeralClipRect(CPartsCall& c);

// Detection sprites.
void PartsSetRectangleDetection(CPartsCall& c);
void PartsSetRectangleDetectionClipRect(CPartsCall& c);
void PartsSetCGDetectionCG(CPartsCall& c);
void PartsSetCGDetectionClipRect(CPartsCall& c);

// Flat animation sprites: an animation that exists attaches without data until flat files are read.
void PartsSetFlat(CPartsCall& c);
void PartsIsFlatEnd(CPartsCall& c);
// Includes frames requested but not yet run, and gives 0 for a sprite without a view.
void PartsGetFlatCurrentFrame(CPartsCall& c);
void PartsRestartFlat(CPartsCall& c);
void PartsSeekFlatEnd(CPartsCall& c);
void PartsSetFlatClipRect(CPartsCall& c);
// True means that the name was accepted; playback starts only if a view is attached as well.
void PartsSetFlatAndPlay(CPartsCall& c);
void PartsPlayFlat(CPartsCall& c);
void PartsStopFlat(CPartsCall& c);
void PartsSetFlatFrame(CPartsCall& c);
void PartsGetFlatEndFrame(CPartsCall& c);
// The exception to the argument layout: the name is argument 0, with no part and no slot.
void PartsExistsFlat(CPartsCall& c);
void PartsGetFlatInfoText(CPartsCall& c);
// Both proxy rows need an attached view and give no result.
void PartsSetFlatTextureProxy(CPartsCall& c);
void PartsSetFlatSoundProxy(CPartsCall& c);

// Construction sprites: each adder appends one step; only the build draws.
void PartsClearConstructionProcess(CPartsCall& c);
void PartsAddConstructionCreate(CPartsCall& c);
void PartsAddConstructionCreatePixelOnly(CPartsCall& c);
void PartsAddConstructionCreateFromCG(CPartsCall& c);
void PartsAddConstructionFill(CPartsCall& c);
void PartsAddConstructionBlendFill(CPartsCall& c);
void PartsAddConstructionFillAlphaOnly(CPartsCall& c);
void PartsAddConstructionFillWithAlpha(CPartsCall& c);
void PartsAddConstructionGradation(CPartsCall& c);
void PartsAddConstructionRectangle(CPartsCall& c);
void PartsAddConstructionBlendCGPart(CPartsCall& c);
void PartsAddConstructionCopyCGPart(CPartsCall& c);
void PartsAddConstructionGrayscaleFilter(CPartsCall& c);
void PartsAddConstructionAddFilter(CPartsCall& c);
void PartsAddConstructionMultiplyFilter(CPartsCall& c);
void PartsAddConstructionLine(CPartsCall& c);
void PartsBuildConstruction(CPartsCall& c);
// Takes 17 arguments, 0 to 16, as does the copy variant; ten of them, 4 to 13, make up the text
// style.
void PartsAddConstructionBlendText(CPartsCall& c);
void PartsAddConstructionCopyText(CPartsCall& c);
void PartsSetConstructionClipRect(CPartsCall& c);

// 3D layer sprites.
void PartsCreate3DLayer(CPartsCall& c);
void PartsGet3DLayerPluginNumber(CPartsCall& c);
void PartsRelease3DLayer(CPartsCall& c);

} // namespace partsengine::rows
