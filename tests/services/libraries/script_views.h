#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaces/string.h"
#include "base/interfaces/vm_array.h"

namespace testviews {

// A script string as the dispatchers see it.
class FakeString final : public IString {
public:
    explicit FakeString(std::string text = {}) : text(std::move(text)) {}
    // The pointer refers to the string's own buffer and goes stale as soon as the text changes.
    const char* Get() override { return text.c_str(); }
    // Null is taken as the empty text, since assigning a null pointer to std::string is undefined.
    void Set(const char* value) override { text = value ? value : ""; }
    // The cast to the interface comes first, so the word holds the address of the IString part,
    // which is what a reader casting it back to IString* needs.
    std::intptr_t Word() { return reinterpret_cast<std::intptr_t>(static_cast<IString*>(this)); }
    std::string text;
};

// A one-dimensional script string array.
class FakeStringArray final : public IVMArray {
public:
    FakeStringArray() = default;
    explicit FakeStringArray(const std::vector<std::string>& texts)
    {
        for (const std::string& text : texts)
            elements.emplace_back(text);
    }
    std::intptr_t Word() { return reinterpret_cast<std::intptr_t>(static_cast<IVMArray*>(this)); }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const FakeString& element : elements)
            out.push_back(element.text);
        return out;
    }

    int GetType() override { return 16; }
    const char* GetStructName() override { return ""; }
    int GetNumof() override { return static_cast<int>(elements.size()); }
    int GetRank() override { return 1; }
    int* GetIntPointer(int) override { return nullptr; }
    float* GetFloatPointer(int) override { return nullptr; }
    IString* GetString(int index) override
    {
        // An index of -1 or one equal to the size gives null instead of touching the deque, and
        // SetString relies on this for its own range check.
        return index >= 0 && index < GetNumof() ? &elements[static_cast<std::size_t>(index)] : nullptr;
    }
    IVMStruct* GetStruct(int) override { return nullptr; }
    IVMArray* GetArray(int) override { return nullptr; }
    bool SetInt(int, int) override { return false; }
    bool SetFloat(int, float) override { return false; }
    bool SetString(int index, const char* text) override
    {
        IString* element = GetString(index);
        if (element)
            element->Set(text);
        return element != nullptr;
    }
    bool Alloc(const int* dims, int count) override
    {
        // Counted before the checks, so refused calls are included, as are those coming through
        // Realloc.
        ++allocations;
        // Just one dimension is accepted, and dims is not read when the count is wrong. A refusal
        // leaves the old elements in place; a size of 0 is valid and gives an empty array.
        if (failAlloc || count != 1 || dims[0] < 0)
            return false;
        elements.assign(static_cast<std::size_t>(dims[0]), FakeString());
        return true;
    }
    // Nothing is preserved: going from two elements to three leaves three empty strings, not the
    // old two and a new one.
    bool Realloc(const int* dims, int count) override { return Alloc(dims, count); }
    bool Free() override
    {
        elements.clear();
        return true;
    }

    // Appending at the end of a deque does not move the existing elements, so pointers from
    // GetString survive it. Alloc and Free replace or drop the elements and end that.
    std::deque<FakeString> elements;
    bool failAlloc = false;
    int allocations = 0;
};

// A one-dimensional script int array.
class FakeIntArray final : public IVMArray {
public:
    FakeIntArray() = default;
    explicit FakeIntArray(std::vector<int> values) : values(std::move(values)) {}
    std::intptr_t Word() { return reinterpret_cast<std::intptr_t>(static_cast<IVMArray*>(this)); }

    // Type and rank are plain fields, so a test can present an array of the wrong type or rank;
    // the storage stays a flat list of ints regardless.
    int GetType() override { return type; }
    const char* GetStructName() override { return ""; }
    int GetNumof() override { return static_cast<int>(values.size()); }
    int GetRank() override { return rank; }
    // Writing through this pointer bypasses failSetAt, which acts on SetInt alone.
    int* GetIntPointer(int index) override { return InRange(index) ? &values[std::size_t(index)] : nullptr; }
    float* GetFloatPointer(int) override { return nullptr; }
    IString* GetString(int) override { return nullptr; }
    IVMStruct* GetStruct(int) override { return nullptr; }
    IVMArray* GetArray(int) override { return nullptr; }
    bool SetInt(int index, int value) override
    {
        // With four values and failSetAt at 2, indexes 0, 1 and 3 can be set while 2 is refused
        // and keeps its value.
        if (!InRange(index) || failSetAt == index)
            return false;
        values[std::size_t(index)] = value;
        return true;
    }
    bool SetFloat(int, float) override { return false; }
    bool SetString(int, const char*) override { return false; }
    bool Alloc(const int* dims, int count) override
    {
        if (failAlloc || count != 1 || dims[0] < 0)
            return false;
        // The new elements are all 0 and the old values are lost; type and rank stay as the test
        // set them.
        values.assign(std::size_t(dims[0]), 0);
        return true;
    }
    bool Realloc(const int* dims, int count) override { return Alloc(dims, count); }
    bool Free() override
    {
        values.clear();
        return true;
    }

    bool InRange(int index) const { return index >= 0 && index < int(values.size()); }

    std::vector<int> values;
    int type = 10; // element type int
    int rank = 1;
    bool failAlloc = false;
    // The default of -1 matches no valid index, so by default every set within range succeeds.
    int failSetAt = -1;
};

// Declared ahead because the two types refer to each other: the array holds structs, and a struct
// member can hold an array of structs.
class FakeStruct;

// A one-dimensional script array of structs made by `make`.
class FakeStructArray final : public IVMArray {
public:
    explicit FakeStructArray(std::function<std::unique_ptr<FakeStruct>()> make) : make(std::move(make)) {}

    int GetType() override { return 13; }
    const char* GetStructName() override { return ""; }
    int GetNumof() override { return static_cast<int>(elements.size()); }
    int GetRank() override { return 1; }
    int* GetIntPointer(int) override { return nullptr; }
    float* GetFloatPointer(int) override { return nullptr; }
    IString* GetString(int) override { return nullptr; }
    IVMStruct* GetStruct(int index) override;
    IVMArray* GetArray(int) override { return nullptr; }
    bool SetInt(int, int) override { return false; }
    bool SetFloat(int, float) override { return false; }
    bool SetString(int, const char*) override { return false; }
    bool Alloc(const int* dims, int count) override
    {
        if (count != 1 || dims[0] < 0)
            return false;
        // The old structs are destroyed here, so pointers to them from GetStruct end. make then
        // runs once for each new element, in index order.
        elements.clear();
        for (int i = 0; i < dims[0]; ++i)
            elements.push_back(make());
        return true;
    }
    bool Realloc(const int* dims, int count) override { return Alloc(dims, count); }
    bool Free() override
    {
        elements.clear();
        return true;
    }

    // Must hold a callable before Alloc is asked for one or more elements, as calling an empty
    // std::function throws.
    std::function<std::unique_ptr<FakeStruct>()> make;
    // Held by pointer, so a struct keeps its address when the vector itself grows.
    std::vector<std::unique_ptr<FakeStruct>> elements;
};

// A script struct: each member an int (10), a string (12), an int array (14)
// or a struct array (17), by its type code.
class FakeStruct final : public IVMStruct {
public:
    // Has room for each kind at once; the type code decides which one the accessors expose.
    // structs starts null, so a member of type 17 gives a null array until the test supplies one.
    struct Member {
        int type = 10;
        int value = 0;
        FakeString text;
        FakeIntArray ints;
        std::unique_ptr<FakeStructArray> structs;
    };

    std::intptr_t Word() { return reinterpret_cast<std::intptr_t>(static_cast<IVMStruct*>(this)); }
    // The returned reference lets the caller fill in the new member, and it stays valid through
    // later calls of Add. The code is not checked: with one other than 10, 12, 14 or 17 the value
    // accessors return null or false.
    Member& Add(int type)
    {
        members.emplace_back().type = type;
        return members.back();
    }

    const char* GetStructName() override { return ""; }
    int GetNumof() override { return static_cast<int>(members.size()); }
    // -1 stands for an index out of range.
    int GetType(int index) override { return Has(index) ? members[std::size_t(index)].type : -1; }
    int* GetIntPointer(int index) override { return Is(index, 10) ? &members[std::size_t(index)].value : nullptr; }
    float* GetFloatPointer(int) override { return nullptr; }
    IString* GetString(int index) override { return Is(index, 12) ? &members[std::size_t(index)].text : nullptr; }
    IVMStruct* GetStruct(int) override { return nullptr; }
    IVMArray* GetArray(int index) override
    {
        if (Is(index, 14))
            return &members[std::size_t(index)].ints;
        return Is(index, 17) ? members[std::size_t(index)].structs.get() : nullptr;
    }
    bool SetInt(int index, int value) override
    {
        if (!Is(index, 10))
            return false;
        members[std::size_t(index)].value = value;
        return true;
    }
    bool SetFloat(int, float) override { return false; }
    bool SetString(int index, const char* text) override
    {
        if (!Is(index, 12))
            return false;
        members[std::size_t(index)].text.Set(text);
        return true;
    }

    bool Has(int index) const { return index >= 0 && index < int(members.size()); }
    // The range test runs first, so members is not indexed with a bad index.
    bool Is(int index, int type) const { return Has(index) && members[std::size_t(index)].type == type; }

    std::deque<Member> members;
};

// Defined only now because turning a FakeStruct pointer into an IVMStruct pointer needs the full
// class. It is inline so that several sources can include the header.
inline IVMStruct* FakeStructArray::GetStruct(int index)
{
    return index >= 0 && index < GetNumof() ? elements[std::size_t(index)].get() : nullptr;
}

} // namespace testviews
