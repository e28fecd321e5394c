#pragma once
#include "base/interfaces/guid.h"
#include "base/interfaces/interface.h"

// The main system's registry of its member services.
class IMainSystem {
public:
    virtual void* QueryInterface(const GUID& id) = 0;
    virtual ~IMainSystem() = default;
};

// Called back by the VM once the script image is loaded.
class IInitMainSystem {
public:
    virtual bool InitComponents() = 0;

protected:
    ~IInitMainSystem() = default;
};

// Handed to components and plug-in libraries: services by interface GUID.
class IComponentSupplier : public IInterface {
public:
    virtual IMainSystem* GetMainSystem() = 0;
    virtual void* QueryInterface(const GUID& id) = 0;
    virtual ~IComponentSupplier() = default;
};

namespace guids {
inline constexpr GUID MainSystemKey = MakeGUID("B995A758-BFB0-4F7A-9F17-D23A0FB48A08");
} // namespace guids
