/*
 * Tests fill and read the values through plain public fields, while the code under test reaches
 * the same storage through the script interfaces. An accessor answers null when the element is of
 * another type or is not handed out, and the setters turn such a refusal into false. The values
 * nest: a struct's member can hold arrays, and a struct array owns further structs. Pointers
 * handed out lead straight into the containers, so a write through one shows in the fields at
 * once, and an array's pointers end with its next Alloc or Free.
 */
#pragma once
// The tests' stand-ins for the script values components are handed: a
// string, a one-level array of ints, floats, strings or structs, and a struct.
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "base/interfaces/string.h"
#include "base/interfaces/vm_array.h"

namespace testsupport {

class FakeString final : public IString {
public:
    explicit FakeString(std::string text = {}) : text(std::move(text)) {}
    // The pointer leads into the text itself, so it holds only until the string is next changed or
    // destroyed.
    const char* Get() override { return text.c_str(); }
    // A null value empties the text, since assigning a null pointer to a std::string is undefined.
    void Set(const char* value) override { text = value ? value : ""; }
    // The word a script call passes for it.
    std::intptr_t Word() { return reinterpret_cast<std::intptr_t>(static_cast<IString*>(this)); }
    std::string text;
};

// Declared ahead because the two types refer to each other: arrays hold structs by pointer, and
// struct members hold arrays.
class FakeStruct;

// A one-dimensional script array whose elements are T: int, float, FakeString
// or FakeStruct (held by pointer and made by `make`). Its type code is the
// element's (10 int, 11 float, 12 string, 13 struct) unless a test sets another.
template <class T>
class FakeArray final : public IVMArray {
public:
    static constexpr bool kStructs = std::is_same_v<T, FakeStruct>;
    using Element = std::conditional_t<kStructs, std::unique_ptr<FakeStruct>, T>;

    FakeArray() = default;
    explicit FakeArray(std::vector<T> elements) requires(std::is_arithmetic_v<T>) : values(std::move(elements)) {}
    explicit FakeArray(const std::vector<std::string>& texts) requires(std::is_same_v<T, FakeString>)
    {
        for (const std::string& text : texts)
            values.emplace_back(text);
    }
    // The maker is only stored here; the array stays empty until Alloc runs or a test pushes
    // elements itself.
    explicit FakeArray(std::function<std::unique_ptr<FakeStruct>()> maker) requires(kStructs) : make(std::move(maker))
    {}

    // The cast to the interface comes first, so the word is the address of the IVMArray part of
    // the object.
    std::intptr_t Word() { return reinterpret_cast<std::intptr_t>(static_cast<IVMArray*>(this)); }
    std::vector<std::string> Texts() const requires(std::is_same_v<T, FakeString>)
    {
        std::vector<std::string> out;
        for (const FakeString& element : values)
            out.push_back(element.text);
        return out;
    }

    int GetType() override { return type; }
    const char* GetStructName() override { return ""; }
    // Counts all elements, even those held back by `reachable`: with 5 values and `reachable` 3 it
    // answers 5, yet the accessors give null for 3 and 4.
    int GetNumof() override { return static_cast<int>(values.size()); }
    int GetRank() override { return rank; }
    int* GetIntPointer(int index) override
    {
        // The choice must be made at compile time: for another element type the address would not
        // convert to int*, and the branch would not compile.
        if constexpr (std::is_same_v<T, int>)
            return InRange(index) ? &values[std::size_t(index)] : nullptr;
        else
            return nullptr;
    }
    float* GetFloatPointer(int index) override
    {
        if constexpr (std::is_same_v<T, float>)
            return InRange(index) ? &values[std::size_t(index)] : nullptr;
        else
            return nullptr;
    }
    IString* GetString(int index) override
    {
        if constexpr (std::is_same_v<T, FakeString>)
            return InRange(index) ? &values[std::size_t(index)] : nullptr;
        else
            return nullptr;
    }
    IVMStruct* GetStruct(int index) override;
    IVMArray* GetArray(int) override { return nullptr; }
    bool SetInt(int index, int value) override { return Store(GetIntPointer(index), value); }
    bool SetFloat(int index, float value) override { return Store(GetFloatPointer(index), value); }
    // Goes through GetString, so bounds, `reachable` and the element type refuse a write just as
    // they refuse a read. A null text empties the element.
    bool SetString(int index, const char* text) override
    {
        IString* element = GetString(index);
        if (element)
            element->Set(text);
        return element != nullptr;
    }
    bool Alloc(const int* dims, int count) override;
    // Acts as Alloc in full: it counts as an allocation, and the old elements are replaced by
    // fresh ones, not carried over.
    bool Realloc(const int* dims, int count) override { return Alloc(dims, count); }
    bool Free() override
    {
        // Only the elements go; the type code, rank and allocation count stay as they were.
        values.clear();
        return true;
    }

    // Whether an element is handed out: in range and below `reachable`.
    bool InRange(int index) const
    {
        return index >= 0 && index < reachable && static_cast<std::size_t>(index) < values.size();
    }

    std::vector<Element> values;
    std::function<std::unique_ptr<FakeStruct>()> make; // a struct array's new element
    int type = kStructs ? 13 : std::is_same_v<T, FakeString> ? 12 : std::is_same_v<T, float> ? 11 : 10;
    // Only reported: Alloc neither reads nor changes it and takes exactly one dimension whatever
    // it says.
    int rank = 1;
    bool failAlloc = false;
    int allocations = 0;                             // allocations asked for, refused ones too
    int reachable = std::numeric_limits<int>::max(); // elements from here on are not handed out

private:
    // Turns the null by which an accessor refuses an index into a false result, leaving the array
    // untouched.
    template <class V>
    static bool Store(V* element, V value)
    {
        if (element)
            *element = value;
        return element != nullptr;
    }
};

// A script struct: each member an int (10), a string (12), an int array (14)
// or a struct array (17), by its type code.
class FakeStruct final : public IVMStruct {
public:
    // Storage for every kind lies side by side, and `type` alone decides which of it the accessors
    // hand out.
    struct Member {
        int type = 10;
        int value = 0;
        FakeString text;
        FakeArray<int> ints;
        // Null until a test sets it, so GetArray answers null for a fresh member of type 17.
        std::unique_ptr<FakeArray<FakeStruct>> structs;
    };

    std::intptr_t Word() { return reinterpret_cast<std::intptr_t>(static_cast<IVMStruct*>(this)); }
    // Sets the type code only; the caller fills in the content through the returned reference.
    Member& Add(int type)
    {
        members.emplace_back().type = type;
        return members.back();
    }

    const char* GetStructName() override { return ""; }
    int GetNumof() override { return static_cast<int>(members.size()); }
    // An index without a member gives -1, which is none of the type codes used here.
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
    // The bounds check runs first, so a bad index never reaches the container and simply matches
    // no type.
    bool Is(int index, int type) const { return Has(index) && members[std::size_t(index)].type == type; }

    // A deque, because adding at its end leaves existing members where they are: references from
    // Add and pointers already handed out stay good.
    std::deque<Member> members;
};

// Defined below FakeStruct because turning its pointer into an IVMStruct* needs the complete type.
template <class T>
IVMStruct* FakeArray<T>::GetStruct(int index)
{
    if constexpr (kStructs)
        return InRange(index) ? values[std::size_t(index)].get() : nullptr;
    else
        return nullptr;
}

// Replaces the content with fresh elements: dims {3} gives three zeros in an int array, and {0}
// gives an empty array and still succeeds. A refused call leaves the old elements in place.
template <class T>
bool FakeArray<T>::Alloc(const int* dims, int count)
{
    ++allocations;
    if (failAlloc || count != 1 || !dims || dims[0] < 0)
        return false;
    const auto size = static_cast<std::size_t>(dims[0]);
    if constexpr (kStructs) {
        // Elements held by unique_ptr cannot be copied from one pattern as assign does, so each is
        // made on its own. Without a maker it is a struct with no members.
        values.clear();
        for (std::size_t i = 0; i < size; ++i)
            values.push_back(make ? make() : std::make_unique<FakeStruct>());
    } else {
        values.assign(size, T());
    }
    return true;
}

} // namespace testsupport
