/*
 * Keeps the numbered table of scenes and the objects they share, which are made on demand by
 * AddPlugin. Each shared object stays in a member once it is ready, so a call after a failed one
 * resumes at the step that failed. Binding connects a scene to a sprite number through binder_,
 * and SetPluginDrawMode binds or unbinds the whole table as drawing goes on or off. Shutdown takes
 * everything down again, users before the things they use. The component descriptor at the end
 * creates the object in a slot and registers it as the script library's target.
 */
#include "engine3d/core/app.h"

#include <climits>
#include <string>

#include "base/component/component_slot.h"
#include "base/component/script_library.h"
#include "base/interfaces/i_decode_cg.h"
#include "base/interfaces/i_graph.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/main_system_services.h"
#include "engine3d/core/plugin.h"
#include "engine3d/foundation/error_report.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

CApp::CApp(IComponentSupplier* supplier) : supplier_(supplier)
{
    IMainSystem* mainSystem = supplier_ ? supplier_->GetMainSystem() : nullptr;
    if (mainSystem)
        sounds_.SetTimer(static_cast<ITimer*>(mainSystem->QueryInterface(guids::ITimer)));
}

CApp::~CApp()
{
    // Only its own registration is cleared; if another object is the target by now, it stays.
    if (SealEngineTarget() == this)
        SetSealEngineTarget(nullptr);
    Shutdown();
}

int CApp::Release()
{
    // Nothing is deleted at zero, and refs_ itself may go below it; only the returned count is
    // held at 0.
    const int left = --refs_;
    return left > 0 ? left : 0;
}

CPlugin* CApp::FindPlugin(int plugin) const
{
    // The negative test must come before the cast, which would turn -1 into a huge index. An empty
    // slot gives null just like a number out of range.
    if (plugin < 0 || std::size_t(plugin) >= plugins_.size())
        return nullptr;
    return plugins_[std::size_t(plugin)].Get();
}

bool CApp::CreateResourceManager()
{
    if (resources_)
        return true;
    IMainSystem* mainSystem = supplier_ ? supplier_->GetMainSystem() : nullptr;
    if (!mainSystem)
        return false;
    auto* paths = static_cast<IKelpxPath*>(mainSystem->QueryInterface(guids::IKelpxPath));
    // The model engine is only checked for presence here; AddPlugin fetches it again to register
    // with it.
    if (!paths || !supplier_->QueryInterface(guids::MarmotModelEngine))
        return false;
    // The supplier hands the decoder and the factory out with a reference
    // (the manager takes its own), the pixel operations without one.
    auto decoder = RefPtr<IDecodeCG>::Adopt(static_cast<IDecodeCG*>(supplier_->QueryInterface(guids::DecodeCG)));
    auto factory =
        RefPtr<ISurfaceFactory>::Adopt(static_cast<ISurfaceFactory*>(supplier_->QueryInterface(guids::SurfaceFactory)));
    auto* graph = static_cast<IGraph*>(supplier_->QueryInterface(guids::IGraph));
    auto* debug = static_cast<IDebugMode*>(mainSystem->QueryInterface(guids::IDebugMode));
    auto resources = std::make_unique<CResourceManager>(graph, decoder.Get(), factory.Get(), debug);
    const char* base = paths->GetBaseFolder();
    // The member is set only after Open succeeds, so a failed attempt leaves resources_ null and
    // the next call starts over.
    if (!resources->Open(base ? base : ""))
        return false;
    resources_ = std::move(resources);
    return true;
}

int CApp::InstanceSlotCount(int plugin) const
{
    CPlugin* p = FindPlugin(plugin);
    return p ? p->Engine().Model().instances.GetSlotCount() : 0;
}

bool CApp::HasInstance(int plugin, int instance) const
{
    CPlugin* p = FindPlugin(plugin);
    return p && p->Engine().Model().instances.Get(instance) != nullptr;
}

int CApp::AddPlugin()
{
    if (!supplier_)
        return -1;
    // engine_ is empty on the first call and again after ReleaseDeviceObjects, so it may have to
    // be fetched anew while the other shared objects are still there.
    if (!engine_) {
        IMainSystem* mainSystem = supplier_->GetMainSystem();
        engine_.Reset(mainSystem ? static_cast<IGraphEngine*>(mainSystem->QueryInterface(guids::GraphEngine))
                                 : nullptr);
        if (!engine_)
            return -1;
    }
    // This has to precede the shader manager, which takes its root from resources_.
    if (!CreateResourceManager())
        return -1;
    if (!worker_.IsRunning() && !worker_.Start())
        return -1;
    if (!shaders_) {
        // "Data\Shader.slk" lies under the game's base folder, like the 3D archive.
        auto shaders = std::make_unique<CShaderManager>(engine_.Get(), IsDevelopmentMode(), resources_->GetRoot());
        // A manager that failed is not kept: every scene made with it would
        // fail each draw, so the next call tries again and reports again.
        if (!shaders->LoadArchive())
            return ReportSealEngineError("%s", Sjis("シェーダマネージャの初期化に失敗しました")), -1;
        shaders_ = std::move(shaders);
    }
    if (!modelEngine_) {
        auto* modelEngine = static_cast<IMarmotModelEngine*>(supplier_->QueryInterface(guids::MarmotModelEngine));
        // modelEngine_ is set only once AddModel has accepted this object, so Shutdown calls
        // RemoveModel only for a registration that was made.
        if (!modelEngine || !modelEngine->AddModel(this))
            return -1;
        modelEngine_ = modelEngine;
    }
    if (!binder_) {
        binder_ = RefPtr<IDrawD3DPluginManager>::Adopt(
            static_cast<IDrawD3DPluginManager*>(supplier_->QueryInterface(guids::DrawD3DPluginManager)));
        if (!binder_)
            return -1;
    }
    auto plugin = RefPtr<CPlugin>::Adopt(new CPlugin(&sounds_, &worker_));
    // The scene is initialised before it gets a slot: when Init fails, the local reference drops
    // it and the table is unchanged.
    if (!plugin->Engine().Init(supplier_, engine_.Get(), shaders_.get(), resources_.get()))
        return -1;
    // The lowest empty slot is taken first: with 0 and 2 in use, the new scene becomes 1. The
    // plug-in is moved only when a slot is found, so the push_back below still has it.
    for (std::size_t i = 0; i < plugins_.size(); ++i)
        if (!plugins_[i]) {
            plugins_[i] = std::move(plugin);
            return int(i);
        }
    // The slot number is returned as an int, which limits the table's length.
    if (plugins_.size() >= std::size_t(INT_MAX))
        return -1;
    plugins_.push_back(std::move(plugin));
    return int(plugins_.size() - 1);
}

bool CApp::RemovePlugin(int plugin)
{
    if (plugin < 0 || std::size_t(plugin) >= plugins_.size())
        return false;
    CPlugin* p = plugins_[std::size_t(plugin)].Get();
    // Removing an already empty slot counts as success; only a number outside the table fails.
    if (!p)
        return true;
    // The binder lets go of the scene, first by its sprite number and then wherever else it is
    // bound, while the table still holds a reference to it.
    if (binder_) {
        binder_->Unbind(p->spriteNumber);
        binder_->UnbindEverywhere(p);
    }
    plugins_[std::size_t(plugin)].Reset(); // the slot is empty before the plug-in goes
    return true;
}

bool CApp::BindPlugin(int plugin, int spriteNumber)
{
    CPlugin* p = FindPlugin(plugin);
    if (!p)
        return false;
    if (binder_) {
        // The old number is released first, so a scene moved from sprite 5 to 8 does not stay
        // bound at 5.
        binder_->Unbind(p->spriteNumber);
        binder_->Bind(spriteNumber, p);
    }
    // RemovePlugin, UnbindPlugin and BindAllPlugins take the number from here, so it must match
    // the last Bind.
    p->spriteNumber = spriteNumber;
    return true;
}

bool CApp::UnbindPlugin(int plugin)
{
    CPlugin* p = FindPlugin(plugin);
    if (!p)
        return false;
    if (binder_)
        binder_->Unbind(p->spriteNumber);
    return true;
}

bool CApp::SavePluginState(int plugin, fileimage::CFileImageMaker& image)
{
    CPlugin* p = FindPlugin(plugin);
    return p && p->Engine().SaveState(image);
}

bool CApp::LoadPluginState(int plugin, fileimage::CFileImageAnalyser& image)
{
    CPlugin* p = FindPlugin(plugin);
    return p && p->Engine().LoadState(image);
}

bool CApp::SetPluginDrawMode(int plugin, int mode)
{
    CPlugin* p = FindPlugin(plugin);
    if (!p)
        return false;
    // Read before SetDrawMode changes it, since the rebinding below depends on the old mode.
    const int before = p->Engine().GetDrawMode();
    // A mode of 0 or less takes every scene off its sprite, not only this one.
    if (mode <= 0) {
        p->Engine().SetDrawMode(mode);
        UnbindAllPlugins();
        return true;
    }
    // An existing device is used, otherwise one is created. If that fails, the mode stays as it
    // was and the error is reported; the result still says true, as it only tells whether the
    // plug-in exists.
    if (!engine_ || !(engine_->HasDevice() || engine_->CreateDevice())) {
        ReportSealEngineError("%s", Sjis("描画モードの切り替えに失敗しました"));
        return true;
    }
    engine_->AddListener(this); // a second registration is refused, which is fine
    p->Engine().SetDrawMode(mode);
    // Only a step from off to on binds the scenes; going from mode 1 to 2 leaves the bindings
    // alone.
    if (before <= 0)
        BindAllPlugins();
    return true;
}

bool CApp::BindAllPlugins()
{
    if (binder_)
        for (const RefPtr<CPlugin>& p : plugins_)
            if (p)
                binder_->Bind(p->spriteNumber, p.Get());
    return true;
}

bool CApp::UnbindAllPlugins()
{
    if (binder_)
        for (const RefPtr<CPlugin>& p : plugins_)
            if (p)
                binder_->Unbind(p->spriteNumber);
    return true;
}

bool CApp::IsDevelopmentMode()
{
    IMainSystem* mainSystem = supplier_ ? supplier_->GetMainSystem() : nullptr;
    auto* debug = mainSystem ? static_cast<IDebugMode*>(mainSystem->QueryInterface(guids::IDebugMode)) : nullptr;
    return debug && debug->IsDebugMode();
}

bool CApp::Update()
{
    for (std::size_t i = 0; i < plugins_.size(); ++i)
        if (CPlugin* p = plugins_[i].Get())
            p->Engine().BuildModel();
    if (resources_)
        resources_->TrimCaches();
    return true;
}

bool CApp::ReleaseDeviceObjects()
{
    for (const RefPtr<CPlugin>& p : plugins_)
        if (p)
            p->Engine().ReleaseDeviceObjects();
    // Dropped last, so engine_ still holds its reference while the scenes release their device
    // objects.
    engine_.Reset();
    return true;
}

void CApp::Shutdown()
{
    // Queued jobs point at the scenes about to go: they are dropped unrun.
    worker_.Shutdown();
    // RemovePlugin empties slots without shortening the table, so the indexes stay valid through
    // the loop; it also needs binder_, which is therefore reset at the very end.
    for (std::size_t i = 0; i < plugins_.size(); ++i)
        RemovePlugin(int(i));
    plugins_.clear();
    // modelEngine_ is a plain pointer without a reference: it is unregistered from and forgotten,
    // not released.
    if (modelEngine_)
        modelEngine_->RemoveModel(this);
    modelEngine_ = nullptr;
    shaders_.reset();
    resources_.reset();
    // engine_ is already empty here if Detach ran before.
    if (engine_)
        engine_->RemoveListener(this);
    engine_.Reset();
    binder_.Reset();
}

} // namespace sealengine

namespace {
// The slot ends the object's life by deleting it, independent of refs_.
CComponentSlot<sealengine::CApp, SlotRelease::Delete> g_slot("SealEngine");
} // namespace

const ComponentDescriptor kSealEngineComponent{"SealEngine",
                                               [](const ComponentContext& context) {
                                                   g_slot.Replace(new sealengine::CApp(context.supplier));
                                                   // The target is taken from the slot, so scripts and
                                                   // GetSealEngineComponent reach the same object.
                                                   sealengine::SetSealEngineTarget(g_slot.Get());
                                                   return true;
                                               },
                                               ReleaseSlotObject<g_slot>, &sealengine::kSealEngineLibrary};

sealengine::CApp* GetSealEngineComponent() { return g_slot.Get(); }
