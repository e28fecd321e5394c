/*
 * Shares interfaces, keyed by GUID, with draw plug-in libraries. Register stores an interface and
 * passes it to the plug-ins attached so far, while AttachDrawPlugin gives a new plug-in what was
 * stored before it, so either order works. The main system's finalizer, a reference count reaching
 * 0 and the destructor all let the receivers go through ReleasePlugins.
 */
#include "render/draw_plugin_manager.h"

#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/mainsystem/main_system_registry.h"
#include "base/usernotice/message_box.h"
#include "platform/dynlib/dynlib.h"
#include "platform/text/sjis.h"

namespace drawpluginmanager {

int CFinalizer::Release()
{
    if (app_)
        app_->ReleasePlugins();
    // Cleared after use, so a second release does nothing. The finalizer is a member of CApp and
    // does not delete itself.
    app_ = nullptr;
    return 1;
}

CPlugin::~CPlugin() = default;

void* CGUIDManager::Get(const GUID& id) const
{
    const auto found = objects_.find(id);
    return found == objects_.end() ? nullptr : found->second;
}

CApp::~CApp()
{
    finalizer_.Forget();
    ReleasePlugins();
}

int CApp::Release()
{
    // The count stops at 0, so surplus calls return 0 without releasing the plug-ins again.
    if (refs_ > 0 && --refs_ == 0)
        ReleasePlugins();
    return refs_;
}

void CApp::Register(const GUID* id, void* object)
{
    if (!id)
        return;
    // A second object under the same GUID replaces the first, and attached plug-ins are told of
    // the new one.
    guids_.Set(*id, object);
    for (const auto& plugin : plugins_)
        plugin->Receiver()->SetInterface(id, object);
}

void* CApp::Get(const GUID* id) { return id ? guids_.Get(*id) : nullptr; }

bool CApp::AttachDrawPlugin(const char* moduleName)
{
    // Registration comes before the name is looked at and succeeds once; it stays in place even
    // when the attach then fails.
    if (!finalizerRegistered_) {
        IMainSystem* mainSystem = GetMainSystemObject();
        auto* callbacks =
            mainSystem ? static_cast<ISetCallback*>(mainSystem->QueryInterface(guids::ISetCallback)) : nullptr;
        if (!callbacks)
            return false;
        callbacks->AddFinalizer(&finalizer_);
        finalizerRegistered_ = true;
    }
    const std::string name = moduleName ? moduleName : "";
    if (IsDrawPluginAttached(name.c_str()))
        return false;
    // Only libraries the process has loaded already: nothing is loaded here.
    void* module = platform::dynlib::FindLoaded(name);
    if (!module)
        return false;
    auto create = reinterpret_cast<CreateDrawPluginInterface>(platform::dynlib::Symbol(module, "CreateInterface"));
    if (!create) {
        ShowErrorMessage(platform::text::Sjis("DrawPluginDLL【 %s 】\nにCreateInterface関数は存在しません"),
                         name.c_str());
        return false;
    }
    IDrawPluginReceiver* receiver = create(&guids::DrawPluginReceiver);
    if (!receiver)
        return false;
    // The plug-in adopts the reference that create returned, so no AddRef is needed here.
    auto plugin = std::make_unique<CPlugin>(module, name, receiver);
    for (const auto& [id, object] : guids_.Objects())
        receiver->SetInterface(&id, object);
    plugins_.push_back(std::move(plugin));
    return true;
}

bool CApp::IsDrawPluginAttached(const char* moduleName)
{
    const std::string name = moduleName ? moduleName : "";
    // The comparison is exact, so names differing in case count as different plug-ins.
    for (const auto& plugin : plugins_)
        if (plugin->Name() == name)
            return true;
    return false;
}

// Destroying each CPlugin drops its receiver; guids_ stays filled, so a later attach still hands
// out the stored interfaces.
void CApp::ReleasePlugins() { plugins_.clear(); }

} // namespace drawpluginmanager

namespace {

CComponentSlot<drawpluginmanager::CApp, SlotRelease::Delete> g_slot("DrawPluginManager");

constexpr LibraryFunction kFunctions[] = {
    SlotFunction<g_slot, &drawpluginmanager::CApp::AttachDrawPlugin>(0, "AttachDrawPlugin"),
    SlotFunction<g_slot, &drawpluginmanager::CApp::IsDrawPluginAttached>(1, "IsDrawPluginAttached"),
};

} // namespace

const ScriptLibrary kDrawPluginManagerLibrary{"DrawPluginManager", kFunctions};

const ComponentDescriptor kDrawPluginManagerComponent{"DrawPluginManager", CreateSlotObject<g_slot>,
                                                      ReleaseSlotObject<g_slot>, &kDrawPluginManagerLibrary};

drawpluginmanager::CApp* GetDrawPluginManagerComponent() { return g_slot.Get(); }
