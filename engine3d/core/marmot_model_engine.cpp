#include "engine3d/core/marmot_model_engine.h"

namespace {
CComponentSlot<marmot::CMarmotModelEngine, SlotRelease::Delete> g_slot("MarmotModelEngine");
// No function is served until the library is built.
const ScriptLibrary kLibrary{"MarmotModelEngine", {}};
} // namespace

const ComponentDescriptor kMarmotModelEngineComponent{"MarmotModelEngine", CreateSlotObject<g_slot>,
                                                      ReleaseSlotObject<g_slot>, &kLibrary};

marmot::CMarmotModelEngine* GetMarmotModelEngineComponent() { return g_slot.Get(); }
