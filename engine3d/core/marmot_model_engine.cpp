#include "engine3d/core/marmot_model_engine.h"

#include <algorithm>

#include "base/component/component_slot.h"
#include "base/component/script_library.h"

namespace marmot {

bool CMarmotModelEngine::AddModel(IMarmotModel* model)
{
    RemoveModel(model);
    models_.push_back(model);
    return true;
}

bool CMarmotModelEngine::RemoveModel(IMarmotModel* model)
{
    const auto it = std::find(models_.begin(), models_.end(), model);
    if (it == models_.end())
        return false;
    models_.erase(it);
    return true;
}

bool CMarmotModelEngine::UpdateAll()
{
    // By index: a model's update may register or remove models.
    for (std::size_t i = 0; i < models_.size(); ++i)
        if (models_[i] && !models_[i]->Update())
            return false;
    return true;
}

} // namespace marmot

namespace {
CComponentSlot<marmot::CMarmotModelEngine, SlotRelease::Delete> g_slot("MarmotModelEngine");

bool ServeUpdate(const CLibraryArgs&, std::intptr_t* result)
{
    marmot::CMarmotModelEngine* engine = g_slot.Get();
    *result = !engine || engine->UpdateAll() ? 1 : 0;
    return true;
}

const LibraryFunction kFunctions[] = {
    {0, "Update", 0, ServeUpdate},
};
const ScriptLibrary kLibrary{"MarmotModelEngine", kFunctions};
} // namespace

bool CallMarmotModelEngineFunction(int function, std::intptr_t* args, std::intptr_t* result)
{
    return kLibrary.Call(function, args, result);
}

const ComponentDescriptor kMarmotModelEngineComponent{"MarmotModelEngine", CreateSlotObject<g_slot>,
                                                      ReleaseSlotObject<g_slot>, &kLibrary};

marmot::CMarmotModelEngine* GetMarmotModelEngineComponent() { return g_slot.Get(); }
