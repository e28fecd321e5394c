/*
 * Plays the script machine for the debugger's variable tests without running one. A test fills the
 * public pages, symbols and stacks, then hands a FakeHeap over as an IVM, and QueryInterface gives
 * out three debug views of that same object. The getters read the containers at the time of the
 * call, so a test may change the heap after the code under test has attached. Page numbers are
 * indices into the page list, and lookups outside a list or map answer with -1, 0 or nullptr.
 */
#pragma once
// A script machine's heap and symbols as the debug views show them, set up by
// hand: pages with words or text, functions, structs and globals.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaces/memory.h"
#include "base/interfaces/vm.h"
#include "base/interfaces/vm_debug.h"

namespace varwatchtest {

// Reference counts are not kept: the owning FakePage frees this object, so Release destroys
// nothing. A pointer from GetData goes stale once Alloc, Resize or Clear changes the bytes.
class FakeMemory final : public IMemory {
public:
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Alloc(int size) override
    {
        // A refused request returns before the bytes are touched, so the old contents survive a
        // failed Alloc.
        if (failAlloc || size < 0)
            return false;
        // Old contents are dropped and every byte starts at zero, whereas Resize keeps the bytes
        // that still fit.
        bytes.assign(static_cast<std::size_t>(size), 0);
        return true;
    }
    bool Resize(int size) override
    {
        bytes.resize(static_cast<std::size_t>(size));
        return true;
    }
    void Clear() override { bytes.clear(); }
    int GetSize() override { return static_cast<int>(bytes.size()); }
    unsigned char* GetData() override { return bytes.empty() ? nullptr : bytes.data(); }

    std::vector<unsigned char> bytes;
    // Makes the next calls of Alloc fail; Resize does not look at it.
    bool failAlloc = false;
};

// One entry of the page table. A kind of -1 marks a free page, and -1 in the other number fields
// means the page has no such property.
struct FakePage {
    int kind = -1;
    std::unique_ptr<FakeMemory> memory; // none: the page has no memory
    int layout = -1;                    // function of a local frame
    int structType = -1;
    int dimension = -1;
    int arrayType = -1;
    int elementStruct = -1;
    int refs = 1;
    int thisPage = -1;

    // Replaces the page's memory with the words, four bytes each in the host's byte order, and
    // returns the page so that fields can be set in the same statement.
    FakePage& Words(const std::vector<std::int32_t>& words)
    {
        memory = std::make_unique<FakeMemory>();
        memory->bytes.resize(words.size() * 4);
        // An empty vector may hand out a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (!words.empty())
            std::memcpy(memory->bytes.data(), words.data(), words.size() * 4);
        return *this;
    }
    // Takes the string's full length, embedded NULs included, and adds no terminator, so a test
    // can build a text page that lacks one.
    FakePage& Bytes(const std::string& bytes)
    {
        memory = std::make_unique<FakeMemory>();
        memory->bytes.assign(bytes.begin(), bytes.end());
        return *this;
    }
    // Does no range check: the page must have memory and i must name a whole word inside it.
    std::int32_t Word(int i) const
    {
        std::int32_t w;
        std::memcpy(&w, memory->bytes.data() + i * 4, 4);
        return w;
    }
};

struct Symbol {
    int type;
    std::string name;
};

struct FakeFunction {
    std::string name;
    std::vector<Symbol> locals;
};

struct FakeStruct {
    std::string name;
    std::vector<Symbol> members;
};

class FakeHeap final : public IVM, public IVMDebug, public IVMDebugPage3, public IVMDebugJabFile {
public:
    // Page `number`, made free first when missing.
    FakePage& Page(int number)
    {
        // Growing the table moves the pages, so a reference from an earlier call dangles after a
        // higher number is asked for. On an empty table, Page(5) creates pages 0 to 5, all free.
        // The number must not be negative.
        if (number >= static_cast<int>(pages.size()))
            pages.resize(static_cast<std::size_t>(number) + 1);
        return pages[static_cast<std::size_t>(number)];
    }
    FakePage& Local(int number, int function)
    {
        FakePage& p = Kind(number, 1);
        p.layout = function;
        return p;
    }
    // Changes only the kind: an existing page keeps its memory and its other fields.
    FakePage& Kind(int number, int kind)
    {
        Page(number).kind = kind;
        return Page(number);
    }
    // Returns all bytes of the page, NULs included; the page must exist and have memory.
    std::string Text(int number) const
    {
        const auto& b = pages[static_cast<std::size_t>(number)].memory->bytes;
        return std::string(b.begin(), b.end());
    }

    // IVM
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Init(IMainSystem*, IInitMainSystem*) override { return true; }
    bool Run() override { return true; }
    void* QueryInterface(const GUID* id) override
    {
        // Each view is a different base subobject, so the pointer has to be cast to that base
        // before it becomes void*; the caller casts it straight back to the interface it asked
        // for.
        if (*id == guids::IVMDebug && answers)
            return static_cast<IVMDebug*>(this);
        if (*id == guids::IVMDebugPage3 && answers)
            return static_cast<IVMDebugPage3*>(this);
        if (*id == guids::IVMDebugJabFile && answers)
            return static_cast<IVMDebugJabFile*>(this);
        return nullptr;
    }
    int Reserved(int) override { return 0; }

    // IVMDebug
    int GetIP() override { return 0; }
    bool Break() override
    {
        ++breaks;
        return true;
    }
    void Go() override { ++goes; }
    void Step() override {}

    // IVMDebugPage3
    int GetPageTableSize() override { return static_cast<int>(pages.size()); }
    IMemory* GetPageMemory(int page) override
    {
        const FakePage* p = Find(page);
        // A page marked free shows no memory even if some is still set on it.
        return p && p->kind != -1 ? p->memory.get() : nullptr;
    }
    int GetLocalPageNumber() override { return callStack.empty() ? -1 : callStack.front(); }
    int GetCurrentLocalPageNumber() override { return GetLocalPageNumber(); }
    int GetStructPageNumber() override { return structStack.empty() ? -1 : structStack.front(); }
    int GetPageKind(int page) override { return Find(page) ? Find(page)->kind : -1; }
    int GetLayoutIndex(int page) override { return Find(page) ? Find(page)->layout : -1; }
    int GetStructNumber(int page) override { return Find(page) ? Find(page)->structType : -1; }
    int GetGlobalPageNumber() override { return globalPage; }
    int GetDimensionLevel(int page) override { return Find(page) ? Find(page)->dimension : -1; }
    int GetArrayType(int page) override { return Find(page) ? Find(page)->arrayType : -1; }
    int GetLocalStackCount() override { return static_cast<int>(callStack.size()); }
    int GetLocalStackEntry(int i) override { return At(callStack, i); }
    int GetElementStruct(int page) override { return Find(page) ? Find(page)->elementStruct : -1; }
    int GetRefCount(int page) override { return Find(page) ? Find(page)->refs : -1; }
    int GetThisPage(int page) override { return Find(page) ? Find(page)->thisPage : -1; }
    int GetStructStackCount() override { return static_cast<int>(structStack.size()); }
    int GetStructStackEntry(int i) override { return At(structStack, i); }

    // IVMDebugJabFile
    const char* GetFunctionName(int f) override { return Has(functions, f) ? functions[f].name.c_str() : nullptr; }
    const char* GetStructName(int s) override { return Has(structs, s) ? structs[s].name.c_str() : nullptr; }
    // An unknown function has -1 locals, while an unknown struct has 0 members.
    int GetLocalCount(int f) override { return Has(functions, f) ? static_cast<int>(functions[f].locals.size()) : -1; }
    int GetLocalType(int f, int i) override { return Has(functions, f) ? TypeOf(functions[f].locals, i) : -1; }
    const char* GetLocalName(int f, int i) override
    {
        return Has(functions, f) ? NameOf(functions[f].locals, i) : nullptr;
    }
    int GetGlobalCount() override { return static_cast<int>(globals.size()); }
    int GetGlobalType(int i) override { return TypeOf(globals, i); }
    const char* GetGlobalName(int i) override { return NameOf(globals, i); }
    int GetMemberCount(int s) override { return Has(structs, s) ? static_cast<int>(structs[s].members.size()) : 0; }
    int GetMemberType(int s, int i) override { return Has(structs, s) ? TypeOf(structs[s].members, i) : -1; }
    const char* GetMemberName(int s, int i) override
    {
        return Has(structs, s) ? NameOf(structs[s].members, i) : nullptr;
    }

    std::vector<FakePage> pages;
    int globalPage = 0;
    std::vector<int> callStack;   // top first; the bottom entry is -1 in the machine
    std::vector<int> structStack; // top first
    std::map<int, FakeFunction> functions;
    std::map<int, FakeStruct> structs;
    std::vector<Symbol> globals;
    // When false, QueryInterface refuses all three debug views.
    bool answers = true;
    int breaks = 0;
    int goes = 0;

private:
    // The pointer holds only until Page grows the table.
    FakePage* Find(int page)
    {
        return page >= 0 && page < static_cast<int>(pages.size()) ? &pages[static_cast<std::size_t>(page)] : nullptr;
    }
    // Checked before each map lookup, because operator[] would otherwise add an empty entry for an
    // unknown number.
    template <class Map>
    static bool Has(const Map& map, int key)
    {
        return map.count(key) != 0;
    }
    static int At(const std::vector<int>& list, int i)
    {
        return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)] : -1;
    }
    static int TypeOf(const std::vector<Symbol>& list, int i)
    {
        return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].type : -1;
    }
    // The text belongs to the list's entry and lasts only as long as that name is left unchanged.
    static const char* NameOf(const std::vector<Symbol>& list, int i)
    {
        return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].name.c_str() : nullptr;
    }
};

} // namespace varwatchtest
