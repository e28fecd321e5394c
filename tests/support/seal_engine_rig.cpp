/*
 * Builds the 3D engine over fakes and answers its requests for components. The engine asks the
 * supplier by GUID, and the supplier reads the rig's public fields at each request, so a field
 * changed by a test counts from the next request on. The target rig adds its scenes first and then
 * makes its engine the library's global target until it is destroyed.
 */
#include "tests/support/seal_engine_rig.h"

#include "base/interfaces/i_decode_cg.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/main_system_services.h"
#include "engine3d/core/plugin.h"
#include "engine3d/core/seal_engine_library.h"
#include "render/sact_engine.h"

namespace testsupport {

class SealEngineRig::Supplier final : public IComponentSupplier {
public:
    // Only stores the reference: the rig is still being constructed here and has no app_ yet.
    Supplier(SealEngineRig& rig, IDrawD3DPluginManager* binder) : rig_(rig), binder_(binder) {}
    // The rig's unique_ptr owns the supplier, so the count is a constant and Release frees
    // nothing.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    IMainSystem* GetMainSystem() override { return &rig_.mainSystem; }
    void* QueryInterface(const GUID& id) override
    {
        if (id == guids::MarmotModelEngine)
            return rig_.answerModelEngine ? static_cast<IMarmotModelEngine*>(&rig_.modelEngine) : nullptr;
        if (id == guids::SurfaceFactory) {
            if (rig_.surfaceFactory)
                rig_.surfaceFactory->AddRef(); // answered with a reference
            return rig_.surfaceFactory;
        }
        if (id == guids::DecodeCG) {
            if (rig_.decoder)
                rig_.decoder->AddRef(); // answered with a reference
            return rig_.decoder;
        }
        if (id == guids::IGraph)
            return rig_.graph;
        // The binder is the last id served: any other id, or a binder the test has taken away,
        // gets null.
        if (id != guids::DrawD3DPluginManager || !rig_.answerBinder)
            return nullptr;
        if (!binder_)
            return ChipmunkQueryDrawD3DPluginManager(id);
        binder_->AddRef(); // answered with a reference, as the sprite engine does
        return binder_;
    }

private:
    SealEngineRig& rig_;
    IDrawD3DPluginManager* binder_;
};

SealEngineRig::SealEngineRig(IDrawD3DPluginManager* binder)
    : mainSystem({guids::ITimer, guids::IKelpxPath, guids::IDebugMode, guids::GraphEngine}),
      supplier_(std::make_unique<Supplier>(*this, binder))
{
    mainSystem.graphEngine = &graphEngine;
    mainSystem.time = 1000;
    // Made last, so that the graphics engine and the clock are already set when the engine asks
    // for them.
    app_ = std::make_unique<sealengine::CApp>(supplier_.get());
}

// The engine goes first, while the supplier and the fakes it works with are still alive.
SealEngineRig::~SealEngineRig() { app_.reset(); }

IDrawD3DPlugin* SealEngineRig::Find(int plugin) const { return app_->FindPlugin(plugin); }

int SealEngineRig::Count() const
{
    // Counts the numbers that have a plug-in, not the range: with a range of 3 and nothing at
    // number 1, the answer is 2.
    int count = 0;
    for (int i = 0; i < app_->GetPluginCount(); ++i)
        count += app_->FindPlugin(i) ? 1 : 0;
    return count;
}

SealEngineTargetRig::SealEngineTargetRig(int scenes)
{
    for (int i = 0; i < scenes; ++i)
        rig.AddPlugin();
    sealengine::SetSealEngineTarget(&rig.App());
}

SealEngineTargetRig::~SealEngineTargetRig() { sealengine::SetSealEngineTarget(nullptr); }

sealengine::CSealModel& SealEngineTargetRig::Scene(int plugin)
{
    return rig.App().FindPlugin(plugin)->Engine().Model();
}

} // namespace testsupport
