/*
 * Answers requests for an interface by comparing the GUID with a few fixed ids, then trying the
 * XXI loaders and finally the zlib objects. How references are counted differs from branch to
 * branch, so a new branch must settle whether the caller gets one to release.
 */
#include "startup/component_supplier.h"

#include "base/mainsystem/main_system_registry.h"
#include "engine3d/core/marmot_model_engine.h"
#include "render/picture/decode_cg.h"
#include "render/sact_engine.h"
#include "render/graph.h"
#include "render/surface_factory.h"
#include "render/xxi/xxi_app.h"
#include "base/zlib/zlib_object.h"

namespace kelp0 {
namespace {

template <class T>
void* WithReference(T* object)
{
    if (object)
        object->AddRef();
    return object;
}

} // namespace

// The count starts at 1 for the creator and the last release deletes the object, which must
// therefore come from new.
int CComponentSupplier::Release()
{
    const int left = --refs_;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

IMainSystem* CComponentSupplier::GetMainSystem() { return static_cast<IMainSystem*>(GetMainSystemObject()); }

void* CComponentSupplier::QueryInterface(const GUID& id)
{
    static constexpr GUID kDecodeCG2 = MakeGUID("49DFC85D-8828-4A86-958C-4A6B37DF1FE9");
    static constexpr GUID kDecodeCG = MakeGUID("B69DA3CA-91BD-42F2-95FD-775D66B5CBAF");
    static constexpr GUID kGraph = MakeGUID("A3D3E0BE-2B8F-417F-B817-EA5C075DB470");
    static constexpr GUID kSurfaceFactory = MakeGUID("379EAAEC-3599-4511-8B31-43F3EC8F516D");
    static constexpr GUID kDrawD3DPluginManager = MakeGUID("E8E1172B-49C5-4DF7-8527-D0F140E344EE");
    static constexpr GUID kMarmotModelEngine = MakeGUID("2B63D887-EBF3-41F7-BCF9-70B88E6651CD");

    // Both ids lead to the same object, and a reference is added for the caller.
    if (id == kDecodeCG2 || id == kDecodeCG)
        return WithReference(GetDecodeCGComponent());
    // The cast comes before the conversion to void*, because the interface part may lie at another
    // address than the whole object. No reference is added here.
    if (id == kGraph)
        return static_cast<IGraph*>(GetGraphComponent());
    if (id == kSurfaceFactory)
        return GetSurfaceFactory();
    if (id == kDrawD3DPluginManager)
        return ChipmunkQueryDrawD3DPluginManager(id);
    if (id == kMarmotModelEngine)
        return static_cast<IMarmotModelEngine*>(GetMarmotModelEngineComponent());
    // Each XXI look-up hands out a new loader, which the caller releases.
    if (IXXILoader* loader = CreateXXILoader(id))
        return loader;
    return CreateZlibObject(id);
}

} // namespace kelp0
