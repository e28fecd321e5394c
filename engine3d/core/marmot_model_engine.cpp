/*
 * Keeps the list of registered models and updates them when the script calls the library's single
 * function, Update. The call goes from the library row through ServeUpdate, which prepares the
 * result word and fetches the engine from the component slot, to the handler that runs UpdateAll.
 * The list holds plain pointers that are never deleted here, so a model must be removed before it
 * is destroyed.
 */
#include "engine3d/core/marmot_model_engine.h"

#include <algorithm>
#include <array>

namespace {
CComponentSlot<marmot::CMarmotModelEngine, SlotRelease::Delete> g_slot("MarmotModelEngine");
} // namespace

namespace marmot {

bool CMarmotModelEngine::AddModel(IMarmotModel* model)
{
    // Removing first keeps the list free of duplicates; adding a registered model again moves it
    // to the end of the update order.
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
    // By index: a model may register or remove models while it updates.
    for (std::size_t i = 0; i < models_.size(); ++i)
        if (models_[i] && !models_[i]->Update())
            return false;
    // Also the answer for an empty list; null entries are skipped, not counted as failures.
    return true;
}

namespace {

// Without the component there is no model to update.
void Update(CMarmotCall& c)
{
    // Only a failed update changes the result word, to 0; otherwise the word ServeUpdate wrote
    // beforehand stands.
    if (c.engine && !c.engine->UpdateAll())
        *c.result = 0;
}

constexpr MarmotModelEngineFunction kFunctions[] = {
    {0, "Update", "", 'b', 1, Update},
};

// True means the call was served; whether the models updated is told by the result word alone.
bool ServeUpdate(const CLibraryArgs&, std::intptr_t* result)
{
    *result = FailureResultWord(kFunctions[0].result, kFunctions[0].failureWord);
    CMarmotCall call{g_slot.Get(), result};
    kFunctions[0].handler(call);
    return true;
}

constexpr std::array<LibraryFunction, 1> kRows{LibraryFunction{0, kFunctions[0].name, 0, ServeUpdate}};

} // namespace

const ScriptLibrary kMarmotModelEngineLibrary{"MarmotModelEngine", kRows};

std::span<const MarmotModelEngineFunction> MarmotModelEngineFunctions() { return kFunctions; }

bool CallMarmotModelEngineFunction(std::uint32_t number, std::intptr_t* args, std::intptr_t* result)
{
    // Numbers other than 0 stop before the library is called, so the result word is untouched.
    return number == 0 && kMarmotModelEngineLibrary.Call(0, args, result);
}

std::string MarmotModelEngineDeclaration()
{
    return LibraryDeclaration<MarmotModelEngineFunction>("MarmotModelEngine", kFunctions, "MarmotUnserved");
}

} // namespace marmot

const ComponentDescriptor kMarmotModelEngineComponent{"MarmotModelEngine", CreateSlotObject<g_slot>,
                                                      ReleaseSlotObject<g_slot>, &marmot::kMarmotModelEngineLibrary};

marmot::CMarmotModelEngine* GetMarmotModelEngineComponent() { return g_slot.Get(); }
