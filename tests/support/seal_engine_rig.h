#pragma once
#include <memory>

#include "base/interfaces/draw_d3d_plugin.h"
#include "base/interfaces/layer_3d_plugins.h"
#include "engine3d/core/app.h"
#include "tests/support/fake_graph_engine.h"
#include "tests/support/fake_main_system.h"

class IDecodeCG;
class IGraph;

namespace testsupport {

// The 3D engine over fakes: a main system answering the clock, the folders,
// the debug mode and a device-less graphics engine; a supplier answering the
// rig's model engine and a binder (the sprite engine component's, unless the
// test gives one). Also the 3D layers' plug-in list, forwarding to the engine.
class SealEngineRig final : public I3DLayerPlugins {
public:
    // binder: the sprite engine's manager to bind through; null: the
    // sprite engine component's, asked at the first scene.
    explicit SealEngineRig(IDrawD3DPluginManager* binder = nullptr);
    ~SealEngineRig();

    sealengine::CApp& App() { return *app_; }
    // The plug-in of a number, or null; how many scenes live.
    IDrawD3DPlugin* Find(int plugin) const;
    int Count() const;

    int AddPlugin() override { return app_->AddPlugin(); }
    bool BindPlugin(int plugin, int spriteNumber) override { return app_->BindPlugin(plugin, spriteNumber); }
    bool UnbindPlugin(int plugin) override { return app_->UnbindPlugin(plugin); }
    bool RemovePlugin(int plugin) override { return app_->RemovePlugin(plugin); }
    bool SavePluginState(int plugin, fileimage::CFileImageMaker& image) override
    {
        return app_->SavePluginState(plugin, image);
    }
    bool LoadPluginState(int plugin, fileimage::CFileImageAnalyser& image) override
    {
        return app_->LoadPluginState(plugin, image);
    }

    FakeMainSystem mainSystem;
    FakeGraphEngine graphEngine;
    marmot::CMarmotModelEngine modelEngine;
    // What the supplier answers; a test may take any away.
    bool answerModelEngine = true;
    bool answerBinder = true;
    // The surface factory the supplier answers (none while null); set before
    // the first scene, and outliving the rig.
    ISurfaceFactory* surfaceFactory = nullptr;
    // The picture decoder and the graph the supplier answers (none while
    // null); set before the first scene, and outliving the rig.
    IDecodeCG* decoder = nullptr;
    IGraph* graph = nullptr;

private:
    class Supplier;
    std::unique_ptr<Supplier> supplier_;
    std::unique_ptr<sealengine::CApp> app_;
};

// A sprite engine binder that binds anything and reports nothing bound:
// enough for scenes to be made.
class NullBinder final : public IDrawD3DPluginManager {
public:
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Bind(int, IDrawD3DPlugin*) override { return true; }
    bool Unbind(int) override { return true; }
    bool UnbindEverywhere(IDrawD3DPlugin*) override { return true; }
    bool IsBound(int) override { return false; }
};

// A rig on a NullBinder with `scenes` scenes, set as the SealEngine
// library's target while it lives, so that calls through the dispatcher
// reach its scenes.
class SealEngineTargetRig {
public:
    explicit SealEngineTargetRig(int scenes = 0);
    ~SealEngineTargetRig();
    SealEngineTargetRig(const SealEngineTargetRig&) = delete;
    SealEngineTargetRig& operator=(const SealEngineTargetRig&) = delete;

    sealengine::CApp& App() { return rig.App(); }
    // The scene of a plug-in number, which must exist.
    sealengine::CSealModel& Scene(int plugin);

    NullBinder binder;
    SealEngineRig rig{&binder};
};

} // namespace testsupport
