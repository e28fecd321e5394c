#pragma once
#include "base/interfaces/guid.h"

class IMemory;

// What the script machine hands the developer tools. None is reference counted:
// each lives as long as the machine. Texts are Shift-JIS, owned by the image.

// Control of execution in the machine's debug loop.
class IVMDebug {
public:
    // Byte offset of the next instruction from the code start.
    virtual int GetIP() = 0;
    // Pauses after the current instruction; the debug-mode answer.
    virtual bool Break() = 0;
    virtual void Go() = 0;
    // Runs one instruction and pauses again.
    virtual void Step() = 0;
    virtual ~IVMDebug() = default;
};

// Called by the debug loop after every step.
class IVMTraceCallback {
public:
    // offset: byte offset of the next instruction; the machine ignores the answer.
    virtual bool OnTrace(int offset) = 0;
    virtual ~IVMTraceCallback() = default;
};

class IVMSetTraceCallback {
public:
    // Null restores the built-in callback. Answers the debug mode.
    virtual bool SetTraceCallback(IVMTraceCallback* callback) = 0;
    virtual ~IVMSetTraceCallback() = default;
};

// The image's symbols; null or -1 for an index outside its table.
class IVMDebugJabFile {
public:
    virtual const char* GetFunctionName(int function) = 0;
    virtual const char* GetStructName(int structNumber) = 0;
    virtual int GetLocalCount(int function) = 0;
    virtual int GetLocalType(int function, int index) = 0;
    virtual const char* GetLocalName(int function, int index) = 0;
    virtual int GetGlobalCount() = 0;
    virtual int GetGlobalType(int index) = 0;
    virtual const char* GetGlobalName(int index) = 0;
    virtual int GetMemberCount(int structNumber) = 0; // 0 when invalid
    virtual int GetMemberType(int structNumber, int index) = 0;
    virtual const char* GetMemberName(int structNumber, int index) = 0;
    virtual ~IVMDebugJabFile() = default;
};

// The heap and the call stacks; -1 (or null) for a number that names nothing.
class IVMDebugPage {
public:
    virtual int GetPageTableSize() = 0;
    virtual IMemory* GetPageMemory(int page) = 0;
    virtual int GetLocalPageNumber() = 0;
    virtual int GetCurrentLocalPageNumber() = 0;
    virtual int GetStructPageNumber() = 0;
    virtual int GetPageKind(int page) = 0;
    virtual int GetLayoutIndex(int page) = 0;
    virtual int GetStructNumber(int page) = 0;
    virtual int GetGlobalPageNumber() = 0;
    virtual int GetDimensionLevel(int page) = 0;
    virtual int GetArrayType(int page) = 0;
    virtual int GetLocalStackCount() = 0;
    // Entry i from the top (0 = current).
    virtual int GetLocalStackEntry(int i) = 0;
    virtual int GetElementStruct(int page) = 0;
    virtual int GetRefCount(int page) = 0;
    virtual int GetThisPage(int page) = 0;
    virtual int GetStructStackCount() = 0;
    virtual int GetStructStackEntry(int i) = 0;
    virtual ~IVMDebugPage() = default;
};
class IVMDebugPage2 : public IVMDebugPage {};
class IVMDebugPage3 : public IVMDebugPage2 {};

// The image's functions by number and by name.
class IVMFuncList {
public:
    virtual int GetCount() = 0;
    virtual const char* GetName(int function) = 0;
    virtual int Find(const char* name) = 0; // -1 when none
    virtual ~IVMFuncList() = default;
};

namespace guids {
inline constexpr GUID IVMSetTraceCallback = MakeGUID("C9EB442C-0BBD-4431-BCAE-9C5423A66D61");
inline constexpr GUID IVMDebugPage = MakeGUID("4CD9EBA2-DE24-462C-AA48-8D73EA5E55ED");
inline constexpr GUID IVMDebugPage2 = MakeGUID("C32436B0-82EA-481E-B434-E06B59D6432F");
inline constexpr GUID IVMDebugPage3 = MakeGUID("C7890BD2-C402-42A9-8F97-A4EFEAD0477B");
inline constexpr GUID IVMDebug = MakeGUID("C005D7FC-F815-4D2B-9B6A-575EFABE1C9F");
inline constexpr GUID IVMDebugJabFile = MakeGUID("EF95E861-D06A-4BA5-88B2-B00E73A8131E");
inline constexpr GUID IVMFuncList = MakeGUID("AE3FF233-3402-4D32-9FD3-6B13A5D46EE5");
} // namespace guids
