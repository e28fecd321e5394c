#pragma once
#include "base/interfaces/interface.h"

namespace graph {

// The Graph component; it holds no state until its subsystem is built.
class CGraph {};

} // namespace graph

// Replaces the Graph slot's object with a new one; always true.
bool CreateGraphComponent();
void ReleaseGraphComponent();
// The slot's object without a reference added, or null.
graph::CGraph* GetGraphComponent();
