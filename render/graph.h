#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

namespace graph {

// The Graph component; it holds no state until its subsystem is built.
class CGraph {};

} // namespace graph

// The Graph component as the main system lists it.
extern const ComponentDescriptor kGraphComponent;
// The slot's object without a reference added, or null.
graph::CGraph* GetGraphComponent();
