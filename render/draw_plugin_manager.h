#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/component/component_descriptor.h"
#include "base/component/ref_ptr.h"
#include "base/interfaces/i_draw_plugin_manager.h"
#include "base/interfaces/guid.h"

namespace drawpluginmanager {

class CApp;

// Registered with the main system on the first attach; its release lets the
// attached plug-ins go, once.
class CFinalizer final : public IInterface {
public:
    explicit CFinalizer(CApp* app) : app_(app) {}
    int AddRef() override { return 1; }
    int Release() override;
    void Forget() { app_ = nullptr; }

private:
    CApp* app_;
};

// One attached draw plug-in library and the receiver it made. The library
// itself stays loaded: it was loaded by someone else.
class CPlugin {
public:
    CPlugin(void* module, std::string name, IDrawPluginReceiver* receiver)
        : module_(module),
          name_(std::move(name)),
          receiver_(RefPtr<IDrawPluginReceiver>::Adopt(receiver))
    {}
    CPlugin(const CPlugin&) = delete;
    CPlugin& operator=(const CPlugin&) = delete;
    ~CPlugin();

    const std::string& Name() const { return name_; }
    IDrawPluginReceiver* Receiver() const { return receiver_.Get(); }

private:
    [[maybe_unused]] void* module_;
    std::string name_;
    RefPtr<IDrawPluginReceiver> receiver_;
};

// Interfaces by GUID in ascending GUID order; no references are held.
class CGUIDManager {
public:
    void Set(const GUID& id, void* object) { objects_[id] = object; }
    void* Get(const GUID& id) const;
    const std::map<GUID, void*, GUIDLess>& Objects() const { return objects_; }

private:
    std::map<GUID, void*, GUIDLess> objects_;
};

// The DrawPluginManager component: the registry of interfaces shared with
// draw plug-in libraries that the process has already loaded.
class CApp final : public IDrawPluginManager {
public:
    CApp() = default;
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;
    ~CApp() override;

    int AddRef() override { return ++refs_; }
    // Never deletes: at 0 the attached plug-ins are let go.
    int Release() override;
    void Register(const GUID* id, void* object) override;
    void* Get(const GUID* id) override;

    bool AttachDrawPlugin(const char* moduleName);
    bool IsDrawPluginAttached(const char* moduleName);
    // Releases every attached plug-in's receiver and forgets the plug-ins.
    void ReleasePlugins();
    std::size_t PluginCount() const { return plugins_.size(); }

private:
    CFinalizer finalizer_{this};
    bool finalizerRegistered_ = false;
    std::vector<std::unique_ptr<CPlugin>> plugins_;
    int refs_ = 1;
    CGUIDManager guids_;
};

} // namespace drawpluginmanager

// The DrawPluginManager component as the main system lists it, with its script library "DrawPluginManager".
extern const ComponentDescriptor kDrawPluginManagerComponent;
extern const ScriptLibrary kDrawPluginManagerLibrary;
// The slot's object without a reference added, or null.
drawpluginmanager::CApp* GetDrawPluginManagerComponent();
