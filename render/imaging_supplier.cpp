/*
 * Answers interface queries for two imaging components from one static object, looking each of
 * them up at query time.
 */
#include "render/imaging_supplier.h"

#include "base/mainsystem/main_system_registry.h"
#include "render/graph.h"
#include "render/surface_factory.h"

namespace {

class CImagingSupplier final : public IComponentSupplier {
public:
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    IMainSystem* GetMainSystem() override { return GetMainSystemObject(); }
    void* QueryInterface(const GUID& id) override
    {
        // The result is a void pointer, so the component is first cast to the interface asked for;
        // any other id gets null.
        if (EqualGUID(id, guids::SurfaceFactory))
            return static_cast<ISurfaceFactory*>(GetSurfaceFactory());
        if (EqualGUID(id, guids::IGraph))
            return static_cast<IGraph*>(GetGraphComponent());
        return nullptr;
    }
};

} // namespace

IComponentSupplier& GetImagingSupplier()
{
    static CImagingSupplier supplier;
    return supplier;
}
