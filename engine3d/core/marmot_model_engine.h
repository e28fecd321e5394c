#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/component/component_descriptor.h"
#include "base/component/library_table.h"
#include "base/component/script_library.h"
#include "base/interfaces/interface.h"

namespace marmot {

// A model that advances once per frame.
class IMarmotModel {
public:
    virtual bool Update() = 0;

protected:
    ~IMarmotModel() = default;
};

// The per-frame heartbeat: the models registered with it, in registration
// order (not owned).
class CMarmotModelEngine {
public:
    // A model is registered at most once, at the end of the list. Always true.
    bool AddModel(IMarmotModel* model);
    // Removes the first entry of the model; false when it is not registered.
    bool RemoveModel(IMarmotModel* model);
    // Updates the models in order; the first that answers false ends the round.
    bool UpdateModels();
    const std::vector<IMarmotModel*>& Models() const { return models_; }

private:
    std::vector<IMarmotModel*> models_;
};

// One call of a library function.
struct CMarmotCall {
    CMarmotModelEngine* engine;
    std::intptr_t* result;
};

using MarmotModelEngineFunction = LibraryRow<CMarmotCall>;

std::span<const MarmotModelEngineFunction> MarmotModelEngineFunctions();
extern const ScriptLibrary kMarmotModelEngineLibrary;

// False for every number but 0, leaving the result word alone.
bool CallMarmotModelEngineFunction(std::uint32_t number, std::intptr_t* args, std::intptr_t* result);

std::string MarmotModelEngineDeclaration();

} // namespace marmot

// The MarmotModelEngine component as the main system lists it, with its script library "MarmotModelEngine".
extern const ComponentDescriptor kMarmotModelEngineComponent;
// The slot's object without a reference added, or null.
marmot::CMarmotModelEngine* GetMarmotModelEngineComponent();
