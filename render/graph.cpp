#include "render/graph.h"

namespace {
CComponentSlot<graph::CGraph, SlotRelease::Delete> g_slot("Graph");
} // namespace

const ComponentDescriptor kGraphComponent{"Graph", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>, nullptr};

graph::CGraph* GetGraphComponent() { return g_slot.Get(); }
