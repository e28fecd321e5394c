#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/component/component_descriptor.h"
#include "base/component/library_table.h"
#include "base/component/script_library.h"
#include "base/interfaces/guid.h"
#include "base/interfaces/interface.h"

// A keeper of models that advance once per frame.
class IMarmotModel {
public:
    virtual bool Update() = 0;

protected:
    ~IMarmotModel() = default;
};

// The per-frame heartbeat: the script calls it once a frame and it updates
// every registered model. Not reference counted: one instance, handed out
// as it is.
class IMarmotModelEngine {
public:
    virtual bool AddModel(IMarmotModel* model) = 0;
    virtual bool RemoveModel(IMarmotModel* model) = 0;
    virtual ~IMarmotModelEngine() = default;
};

namespace guids {
inline constexpr GUID MarmotModelEngine = MakeGUID("2B63D887-EBF3-41F7-BCF9-70B88E6651CD");
} // namespace guids

namespace marmot {

class CMarmotModelEngine final : public IMarmotModelEngine {
public:
    // A model is registered once, at the end of the list.
    bool AddModel(IMarmotModel* model) override;
    // False for a model that is not registered.
    bool RemoveModel(IMarmotModel* model) override;
    // Updates every model in registration order; the first false stops.
    bool UpdateAll();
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
