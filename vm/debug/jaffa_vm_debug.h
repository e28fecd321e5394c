/*
 * Presents one virtual machine to a debugger as three small views: its pages and stacks, control
 * of the debug loop, and the image's symbols. The views hold no machine state of their own. Each
 * keeps a reference to the CJaffaVMDebug that owns it, whose Pages() and VM() lead to the attached
 * heap and machine. Attach has to run before a view is used, since both pointers start out null.
 */
#pragma once
#include <memory>

#include "base/interfaces/guid.h"
#include "base/interfaces/vm_debug.h"

namespace kelp3vm {

class CJaffaVM;
class CJaffaVMDebug;
class CPageManager;

// The heap and the call stacks, read-only.
class CVMDebugPage : public IVMDebugPage3 {
public:
    // The owner is held by reference, so a view must not outlive it.
    explicit CVMDebugPage(CJaffaVMDebug& owner) : owner_(owner) {}

    int GetPageTableSize() override;
    IMemory* GetPageMemory(int page) override;
    int GetLocalPageNumber() override;
    int GetCurrentLocalPageNumber() override;
    int GetStructPageNumber() override;
    int GetPageKind(int page) override;
    int GetLayoutIndex(int page) override;
    int GetStructNumber(int page) override;
    int GetGlobalPageNumber() override;
    int GetDimensionLevel(int page) override;
    int GetArrayType(int page) override;
    int GetLocalStackCount() override;
    int GetLocalStackEntry(int i) override;
    int GetElementStruct(int page) override;
    int GetRefCount(int page) override;
    int GetThisPage(int page) override;
    int GetStructStackCount() override;
    int GetStructStackEntry(int i) override;

private:
    CJaffaVMDebug& owner_;
};

// Control of the debug loop.
class CVMDebug : public IVMDebug {
public:
    explicit CVMDebug(CJaffaVMDebug& owner) : owner_(owner) {}

    int GetIP() override;
    bool Break() override;
    void Go() override;
    void Step() override;

private:
    CJaffaVMDebug& owner_;
};

// The image's symbols.
class CVMDebugJabFile : public IVMDebugJabFile {
public:
    explicit CVMDebugJabFile(CJaffaVMDebug& owner) : owner_(owner) {}

    const char* GetFunctionName(int function) override;
    const char* GetStructName(int structNumber) override;
    int GetLocalCount(int function) override;
    int GetLocalType(int function, int index) override;
    const char* GetLocalName(int function, int index) override;
    int GetGlobalCount() override;
    int GetGlobalType(int index) override;
    const char* GetGlobalName(int index) override;
    int GetMemberCount(int structNumber) override;
    int GetMemberType(int structNumber, int index) override;
    const char* GetMemberName(int structNumber, int index) override;

private:
    CJaffaVMDebug& owner_;
};

// The debugger's views of one machine, handed out by GUID.
class CJaffaVMDebug {
public:
    CJaffaVMDebug();
    virtual ~CJaffaVMDebug();
    // Not copyable: the views refer back to the object they were made for, so views shared with or
    // moved to a copy would still reach the first one.
    CJaffaVMDebug(const CJaffaVMDebug&) = delete;
    CJaffaVMDebug& operator=(const CJaffaVMDebug&) = delete;

    // Set each time before a view is handed out.
    void Attach(CPageManager* pages, CJaffaVM* vm)
    {
        // Views hold the owner and not these pointers, so a later Attach also changes what views
        // handed out earlier can reach.
        pages_ = pages;
        vm_ = vm;
    }
    // The view for the GUID, null for any other.
    void* QueryInterface(const GUID& id);

    CPageManager* Pages() const { return pages_; }
    CJaffaVM* VM() const { return vm_; }

private:
    CPageManager* pages_ = nullptr;
    CJaffaVM* vm_ = nullptr;
    // Owned here, so a view's pointer is good only while this object lives; the debugger must not
    // delete it.
    std::unique_ptr<CVMDebugPage> page_;
    std::unique_ptr<CVMDebug> debug_;
    std::unique_ptr<CVMDebugJabFile> jabFile_;
};

} // namespace kelp3vm
