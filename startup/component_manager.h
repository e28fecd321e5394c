#pragma once
#include <string_view>
#include "base/interfaces/interface.h"

class IComponentSupplier;
class IMainSystem;
class IJaffaDebugPlugin;
struct ScriptLibrary;

namespace kelp0 {

// Creates every engine component in one fixed order and releases them in the
// reverse order, so that a component may rely on all those created before it.
class CComponentManager {
public:
    CComponentManager() = default;
    CComponentManager(const CComponentManager&) = delete;
    CComponentManager& operator=(const CComponentManager&) = delete;
    ~CComponentManager() { ReleaseComponents(); }

    bool CreateComponents(InstanceHandle instance, IComponentSupplier* supplier, IMainSystem* mainSystem);
    void ReleaseComponents();

    // The component and plug-in names in creation order, for diagnostics and tests.
    static int ComponentCount();
    static const char* ComponentName(int index);

    // The script library of a built-in name: the one a listed component or a
    // library of its own serves; null for names nothing serves yet.
    static const ScriptLibrary* FindScriptLibrary(std::string_view name);

    // The debugger plug-in object of that name; known says whether the name is one of the five.
    static IJaffaDebugPlugin* FindDebugPlugin(const char* name, bool* known);
};

} // namespace kelp0
