#include "devtools/debugger/crayfish_log_viewer.h"

namespace {
CComponentSlot<crayfish::CCrayfishLogViewer, SlotRelease::Delete> g_slot("CrayfishLogViewer");
// No function is served until the library is built.
const ScriptLibrary kLibrary{"CrayfishLogViewer", {}};
} // namespace

const ComponentDescriptor kCrayfishLogViewerComponent{"CrayfishLogViewer", CreateSlotObject<g_slot>,
                                                      ReleaseSlotObject<g_slot>, &kLibrary};

crayfish::CCrayfishLogViewer* GetCrayfishLogViewer() { return g_slot.Get(); }
