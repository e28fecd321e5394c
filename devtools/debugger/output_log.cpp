#include "devtools/debugger/output_log.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<dplogviewer::COutputLog, SlotRelease::Release> g_slot("DPLogViewer");
}

bool CreateDPLogViewer(InstanceHandle /*instance*/)
{
    g_slot.Replace(new dplogviewer::COutputLog);
    return true;
}

void ReleaseDPLogViewer() { g_slot.Reset(); }

dplogviewer::COutputLog* GetDPLogViewer() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallOutputLogFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
