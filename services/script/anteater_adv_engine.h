#pragma once
#include "base/component/component_descriptor.h"
#include "services/script/adv_log_list.h"
#include "services/script/adv_scene_keeper.h"

namespace anteater {

// The AnteaterADVEngine component: the message log and the scene keeper,
// which the script saves into and rebuilds from its own int arrays.
class CAnteaterADVEngine {
public:
    CADVLogList& Log() { return log_; }
    CADVSceneKeeper& Scenes() { return scenes_; }

private:
    CADVLogList log_;
    CADVSceneKeeper scenes_;
};

} // namespace anteater

// The AnteaterADVEngine component as the main system lists it, with its script library "AnteaterADVEngine".
extern const ComponentDescriptor kAnteaterADVEngineComponent;
// The slot's object without a reference added, or null.
anteater::CAnteaterADVEngine* GetAnteaterADVEngine();
