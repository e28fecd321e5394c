#pragma once
#include <vector>

#include "base/component/component_descriptor.h"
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

} // namespace marmot

// The library's dispatcher: function 0 updates every model (result 1, or 0
// when one failed); any other number is refused.
bool CallMarmotModelEngineFunction(int function, std::intptr_t* args, std::intptr_t* result);

// The MarmotModelEngine component as the main system lists it, with its script library "MarmotModelEngine".
extern const ComponentDescriptor kMarmotModelEngineComponent;
// The slot's object without a reference added, or null.
marmot::CMarmotModelEngine* GetMarmotModelEngineComponent();
