#pragma once
// What a 3D example that loads game data sets up around its run: the
// components, the supplier the 3D engine asks for them, and the game data
// written at build time copied into its game folder.
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "base/component/component_descriptor.h"
#include "base/component/script_library.h"
#include "base/interfaces/draw_d3d_plugin.h"
#include "data/qvk_factory.h"
#include "engine3d/core/app.h"
#include "engine3d/core/marmot_model_engine.h"
#include "engine3d/core/seal_engine_library.h"
#include "examples/common/example_main_system.h"
#include "render/cg_manager.h"
#include "render/draw_plugin_manager.h"
#include "render/graph.h"
#include "render/picture/decode_cg.h"
#include "render/sact_engine.h"
#include "render/surface_factory.h"

namespace examples {

// What the 3D engine asks of the component supplier: the model engine, the
// sprite engine's binder (or one the example puts in its place) and the
// imaging components its resources use.
class SceneSupplier final : public IComponentSupplier {
public:
    explicit SceneSupplier(ExampleMainSystem& system, IDrawD3DPluginManager* binder = nullptr)
        : system_(system),
          binder_(binder)
    {}
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    IMainSystem* GetMainSystem() override { return &system_; }
    void* QueryInterface(const GUID& id) override
    {
        if (EqualGUID(id, guids::MarmotModelEngine))
            return static_cast<IMarmotModelEngine*>(GetMarmotModelEngineComponent());
        if (EqualGUID(id, guids::DrawD3DPluginManager)) {
            if (!binder_)
                return ChipmunkQueryDrawD3DPluginManager(guids::DrawD3DPluginManager);
            binder_->AddRef(); // answered with a reference, as the sprite engine's is
            return binder_;
        }
        // The decoder and the factory with a reference, Graph without one.
        if (EqualGUID(id, guids::DecodeCG))
            return GetDecodeCGComponent() ? GetDecodeCGComponent()->QueryInterface(guids::DecodeCG) : nullptr;
        if (EqualGUID(id, guids::SurfaceFactory))
            return static_cast<ISurfaceFactory*>(GetSurfaceFactory());
        if (EqualGUID(id, guids::IGraph))
            return static_cast<IGraph*>(GetGraphComponent());
        return nullptr;
    }

private:
    ExampleMainSystem& system_;
    IDrawD3DPluginManager* binder_;
};

// The game data written at build time (files of the data folder) copied into
// the game folder's Data; false after the message when one cannot be.
inline bool CopyGameData(const char* program, const std::string& dataFolder, const std::string& game,
                         std::initializer_list<const char*> names)
{
    std::error_code error;
    const std::filesystem::path data = std::filesystem::path(game) / "Data";
    std::filesystem::create_directories(data, error);
    for (const char* name : names)
        if (!std::filesystem::copy_file(std::filesystem::path(dataFolder) / name, data / name,
                                        std::filesystem::copy_options::overwrite_existing, error)) {
            std::fprintf(stderr, "%s: %s cannot be copied: %s\n", program, name, error.message().c_str());
            return false;
        }
    return true;
}

// The components of a 3D scene example, made with the supplier (which
// outlives the host), their window and graphics engine.
class SceneHost : public ExampleHost {
public:
    SceneHost(ExampleMainSystem& system, IComponentSupplier& supplier, const char* title, int width, int height,
              bool window)
        : ExampleHost(system, kComponents, ComponentContext{nullptr, &supplier}, title, width, height, window)
    {}

private:
    static constexpr const ComponentDescriptor* kComponents[] = {
        &kSurfaceFactoryComponent,    &kGraphComponent,
        &kQVKFactoryComponent,        &kDecodeCGComponent,
        &kMarmotModelEngineComponent, &kDrawPluginManagerComponent,
        &kCGManagerComponent,         &kChipmunkSpriteEngineComponent,
        &kSealEngineComponent};
};

} // namespace examples
