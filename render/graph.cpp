#include "render/graph.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<graph::CGraph, SlotRelease::Delete> g_slot("Graph");
}

bool CreateGraphComponent()
{
    g_slot.Replace(new graph::CGraph);
    return true;
}

void ReleaseGraphComponent() { g_slot.Reset(); }

graph::CGraph* GetGraphComponent() { return g_slot.Get(); }
