/*
 * Declares three independent services for a version number, a reset request and the debug mode;
 * lookup yields an untyped pointer, so cast it to exactly the type whose GUID was asked for.
 */
#pragma once
#include "base/interfaces/guid.h"

// Small member services of the main system, found by GUID.

class IGameVersion {
public:
    virtual void SetVersion(int version) = 0;
    virtual int GetVersion() = 0;
    virtual ~IGameVersion() = default;
};

class IReset {
public:
    virtual void RequestReset() = 0;
    virtual ~IReset() = default;
};

// Adds the reading side under its own GUID, so code that looked up plain IReset can only request.
class IReset2 : public IReset {
public:
    virtual bool IsResetRequested() = 0;
};

class IDebugMode {
public:
    virtual bool IsDebugMode() = 0;
    virtual ~IDebugMode() = default;
};

namespace guids {
inline constexpr GUID IGameVersion = MakeGUID("E9642CD4-0016-4768-8631-3B719569C32E");
inline constexpr GUID IReset = MakeGUID("909E0FB7-9417-49B6-AF37-15B80B6F0C4C");
inline constexpr GUID IReset2 = MakeGUID("D40A6D9D-A2F9-4354-A98D-819A94E9300B");
inline constexpr GUID IDebugMode = MakeGUID("615DCC4A-BFC2-4686-885A-86F02EA206D6");
} // namespace guids
