#pragma once
#include "base/interfaces/guid.h"
#include "base/interfaces/interface.h"

class IMainSystem;
class IInitMainSystem;

// The script virtual machine as the main system drives it.
class IVM : public IInterface {
public:
    virtual bool Init(IMainSystem* mainSystem, IInitMainSystem* init) = 0;
    // Runs until the script stops; true when the machine has stopped.
    virtual bool Run() = 0;
    // Borrowed pointers, not reference counted.
    virtual void* QueryInterface(const GUID* id) = 0;
    virtual int Reserved(int) = 0;
    virtual ~IVM() = default;
};

class IVMDebugMode {
public:
    virtual bool IsDebugMode() = 0;

protected:
    ~IVMDebugMode() = default;
};

// The number of messages the script image declares.
class IVMGameMsg {
public:
    virtual int GetMessageCount() = 0;

protected:
    ~IVMGameMsg() = default;
};

namespace guids {
inline constexpr GUID IVM = MakeGUID("F40C5955-DB84-4024-8A98-DFC301D75C89");
inline constexpr GUID IVMDebugMode = MakeGUID("6A481193-2EDF-4468-AF9F-DDFBEB3A1976");
inline constexpr GUID IVMGameMsg = MakeGUID("87BCFA9C-1BD0-4D1C-B07A-F0F2954CAB81");
} // namespace guids
