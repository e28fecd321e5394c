#pragma once
#include <map>

#include "base/interfaces/guid.h"

class IMainSystem;

namespace mainsystem {

// The program-wide registry through which the component supplier reaches the
// main system: interface GUID -> object.
class CApp {
public:
    void Register(const GUID& id, void* object) { objects_[id] = object; }
    void* Find(const GUID& id) const;

private:
    std::map<GUID, void*, GUIDLess> objects_;
};

} // namespace mainsystem

// Deletes an old registry and creates an empty one; always true.
bool CreateMainSystemRegistry();
// Deletes the registry (the component manager does this last).
void ReleaseMainSystemRegistry();
// The registry, null while it does not exist.
mainsystem::CApp* GetMainSystemRegistry();
// Enters the main system under its key; false without a registry.
bool RegisterMainSystemObject(IMainSystem* mainSystem);
// The registered main system, or null.
IMainSystem* GetMainSystemObject();
