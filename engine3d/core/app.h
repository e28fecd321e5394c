#pragma once
#include <memory>
#include <vector>

#include "base/component/component_descriptor.h"
#include "base/component/ref_ptr.h"
#include "base/interfaces/draw_d3d_plugin.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/layer_3d_plugins.h"
#include "base/thread/worker_thread_manager.h"
#include "engine3d/core/marmot_model_engine.h"
#include "engine3d/core/seal_engine_library.h"
#include "engine3d/foundation/resource_manager.h"
#include "engine3d/render3d/shader_manager.h"
#include "engine3d/scene/sound_manager.h"

class IComponentSupplier;

namespace sealengine {

class CPlugin;
class CInstance;

// The 3D engine: the table of scenes (draw plug-ins, numbered by their slot;
// a freed slot stays and is reused lowest first) and what they share: the
// graphics engine, the resource and shader managers, the worker thread and
// the sprite engine's binder. A graphics-engine listener only to learn that
// the engine goes; a model of the model engine to advance every scene once
// a frame; the parts engine's 3D layers reach it as their plug-in list.
class CApp final : public IDXPlugin, public IMarmotModel, public I3DLayerPlugins, public ISealEngineTarget {
public:
    // Keeps the supplier without a reference: it outlives every component.
    explicit CApp(IComponentSupplier* supplier);
    ~CApp() override;
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    // IDXPlugin: counted but never deleted through it.
    int AddRef() override { return ++refs_; }
    int Release() override;
    bool Build() override { return true; }
    bool Draw() override { return true; }
    void Detach() override { ReleaseDeviceObjects(); }
    bool NeedsDirect3D() override { return false; }

    // IMarmotModel: every scene advances by its frame time, then the caches are trimmed.
    bool Update() override;

    // I3DLayerPlugins
    int AddPlugin() override;
    bool BindPlugin(int plugin, int spriteNumber) override;
    // Unbinds the plug-in's sprite number; the plug-in keeps the number.
    bool UnbindPlugin(int plugin) override;
    bool RemovePlugin(int plugin) override;
    bool SavePluginState(int plugin, fileimage::CFileImageMaker& image) override;
    bool LoadPluginState(int plugin, fileimage::CFileImageAnalyser& image) override;

    bool CreateResourceManager();
    bool SetPluginDrawMode(int plugin, int mode);
    bool BindAllPlugins();
    bool UnbindAllPlugins();
    bool IsDevelopmentMode();
    // The graphics engine is going: every scene drops its device objects
    // and its engine reference, and so does this object.
    bool ReleaseDeviceObjects();
    // Stops the worker (queued jobs dropped unrun), then lets go of every
    // scene and shared object.
    void Shutdown();

    // ISealEngineTarget: the script library's number checks.
    int PluginSlotCount() const override { return GetPluginCount(); }
    bool HasPlugin(int plugin) const override { return FindPlugin(plugin) != nullptr; }
    int InstanceSlotCount(int plugin) const override;
    bool HasInstance(int plugin, int instance) const override;

    // The plug-in of a number, or null.
    CPlugin* FindPlugin(int plugin) const;
    // The table's length, empty slots included.
    int GetPluginCount() const { return int(plugins_.size()); }
    thread::CWorkerThreadManager& Worker() { return worker_; }
    IGraphEngine* GraphEngine() const { return engine_.Get(); }
    CShaderManager* ShaderManager() const { return shaders_.get(); }
    CResourceManager* ResourceManager() const { return resources_.get(); }
    IComponentSupplier* Supplier() const { return supplier_; }
    // The sound engine's effect channels that the particle effects' sounds
    // play on (not owned); null takes them back.
    void SetEffectSoundChannels(IEffectSoundChannels* channels) { sounds_.SetChannels(channels); }
    CSoundManager& Sounds() { return sounds_; }

private:
    int refs_ = 1;
    IComponentSupplier* supplier_;
    RefPtr<IGraphEngine> engine_;
    std::unique_ptr<CResourceManager> resources_;
    CSoundManager sounds_;
    thread::CWorkerThreadManager worker_;
    std::unique_ptr<CShaderManager> shaders_;
    IMarmotModelEngine* modelEngine_ = nullptr;
    std::vector<RefPtr<CPlugin>> plugins_;
    RefPtr<IDrawD3DPluginManager> binder_;
};

} // namespace sealengine

// The SealEngine component as the main system lists it, with its script library "SealEngine".
extern const ComponentDescriptor kSealEngineComponent;
// The slot's object without a reference added, or null.
sealengine::CApp* GetSealEngineComponent();
