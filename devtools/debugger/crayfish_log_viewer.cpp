#include "devtools/debugger/crayfish_log_viewer.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<crayfish::CCrayfishLogViewer, SlotRelease::Delete> g_slot("CrayfishLogViewer");
}

bool CreateCrayfishLogViewer(InstanceHandle /*instance*/)
{
    g_slot.Replace(new crayfish::CCrayfishLogViewer);
    return true;
}

void ReleaseCrayfishLogViewer() { g_slot.Reset(); }

crayfish::CCrayfishLogViewer* GetCrayfishLogViewer() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallCrayfishLogViewerFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
