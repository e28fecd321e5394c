/*
 * Keeps one global map from GUID to untyped pointer, through which the main system is found.
 * Creation must precede registration, which otherwise returns false; deleting the map leaves the
 * registered objects alive.
 */
#include "base/mainsystem/main_system_registry.h"

#include "base/interfaces/i_main_system.h"

namespace mainsystem {

void* CApp::Find(const GUID& id) const
{
    // lower_bound may land on the next larger key, hence the equality test.
    const auto it = objects_.lower_bound(id);
    return it != objects_.end() && EqualGUID(it->first, id) ? it->second : nullptr;
}

} // namespace mainsystem

namespace {
mainsystem::CApp* g_registry = nullptr;
}

bool CreateMainSystemRegistry()
{
    ReleaseMainSystemRegistry();
    g_registry = new mainsystem::CApp;
    return true;
}

void ReleaseMainSystemRegistry()
{
    mainsystem::CApp* registry = g_registry;
    g_registry = nullptr;
    delete registry;
}

mainsystem::CApp* GetMainSystemRegistry() { return g_registry; }

bool RegisterMainSystemObject(IMainSystem* mainSystem)
{
    if (!g_registry)
        return false;
    g_registry->Register(guids::MainSystemKey, mainSystem);
    return true;
}

IMainSystem* GetMainSystemObject()
{
    // Valid because registration stored exactly an IMainSystem pointer as void*.
    return g_registry ? static_cast<IMainSystem*>(g_registry->Find(guids::MainSystemKey)) : nullptr;
}
