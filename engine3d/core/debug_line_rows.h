#pragma once
#include <cstdint>

namespace sealengine {

class CInstance;
class CSealCall;
class CSealView;

namespace functions {

// Replaces the line object's lines by a wire picture of the source's
// skeleton: per bone a thin double pyramid from its origin to its tip (the
// child's origin, or 0.1 along x for a leaf), bone a in blue, bone b in red,
// the others grey. False without polygon data in the source.
bool MakeBoneDebugLine(CInstance& line, const CInstance& source, int a, int b);

// Adds to 256 colour counts one frame of the scene view rendered off screen:
// each pixel adds 1 at its blue, green and red byte values.
bool ViewHistogram(CSealView& view, std::int32_t* counts);

} // namespace functions

// The dispatcher's rows of the debug-line functions and the colour
// histogram; each runs past its row's plug-in and object checks.
namespace debug_line_rows {

void ClearDebugLine(CSealCall& c);
void AddDebugLine(CSealCall& c);
void MakeBoneDebugLine(CSealCall& c);
void MakeCollisionShapeDebugLine(CSealCall& c);
void GetColorHistogram(CSealCall& c);

} // namespace debug_line_rows
} // namespace sealengine
