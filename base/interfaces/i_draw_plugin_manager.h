#pragma once
#include "base/interfaces/guid.h"
#include "base/interfaces/interface.h"

// Interfaces by GUID, handed to every attached draw plug-in library. No
// reference is taken on a registered interface.
class IDrawPluginManager : public IInterface {
public:
    virtual void Register(const GUID* id, void* object) = 0;
    virtual void* Get(const GUID* id) = 0;
    virtual ~IDrawPluginManager() = default;
};

// The object a draw plug-in library's "CreateInterface" export makes: it
// receives each registered interface.
class IDrawPluginReceiver : public IInterface {
public:
    virtual void SetInterface(const GUID* id, void* object) = 0;

protected:
    ~IDrawPluginReceiver() override = default;
};

// The library export: given the receiver GUID, answers a receiver with one reference, or null.
using CreateDrawPluginInterface = IDrawPluginReceiver* (*)(const GUID* id);

namespace guids {
inline constexpr GUID DrawPluginManager = MakeGUID("AA3ACE45-1AE3-4ED6-A50C-458353403842");
inline constexpr GUID DrawPluginReceiver = MakeGUID("21D5AB5C-B8BB-4CB3-A238-53BE3EC7684D");
} // namespace guids
