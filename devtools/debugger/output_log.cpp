#include "devtools/debugger/output_log.h"

namespace {
CComponentSlot<dplogviewer::COutputLog, SlotRelease::Release> g_slot("DPLogViewer");
// No function is served until the library is built.
const ScriptLibrary kLibrary{"OutputLog", {}};
} // namespace

const ComponentDescriptor kDPLogViewerComponent{"DPLogViewer", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>,
                                                &kLibrary};

dplogviewer::COutputLog* GetDPLogViewer() { return g_slot.Get(); }
