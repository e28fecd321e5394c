#pragma once
#include "base/interfaces/guid.h"

class IInterface;

// Milliseconds since the run-time started.
class ITimer {
public:
    virtual unsigned GetTime() = 0;
    virtual ~ITimer() = default;
};

// Objects whose release runs a component's clean-up after a script run.
class ISetCallback {
public:
    virtual void AddFinalizer(IInterface* object) = 0;
    virtual ~ISetCallback() = default;
};

class IOpenWeb {
public:
    virtual void OpenAfterConnectionConfirm(const char* address) = 0;
    virtual int OpenHtmlDocument(const char* path) = 0;
    virtual ~IOpenWeb() = default;
};

namespace guids {
inline constexpr GUID ITimer = MakeGUID("9FAE069B-74A3-4931-8CB1-5B61D62FE89A");
inline constexpr GUID ISetCallback = MakeGUID("CE3D9012-0362-450C-8E04-BC9990DD5069");
inline constexpr GUID IOpenWeb = MakeGUID("A35D64B3-E0B7-4A7F-BAF8-73AFC7B2EA00");
} // namespace guids
