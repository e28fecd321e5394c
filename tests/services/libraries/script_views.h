#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/interfaces/string.h"
#include "base/interfaces/vm_array.h"

namespace testviews {

// A script string as the dispatchers see it.
class FakeString final : public IString {
public:
    explicit FakeString(std::string text = {}) : text(std::move(text)) {}
    const char* Get() override { return text.c_str(); }
    void Set(const char* value) override { text = value ? value : ""; }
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
        ++allocations;
        if (failAlloc || count != 1 || dims[0] < 0)
            return false;
        elements.assign(static_cast<std::size_t>(dims[0]), FakeString());
        return true;
    }
    bool Realloc(const int* dims, int count) override { return Alloc(dims, count); }
    bool Free() override
    {
        elements.clear();
        return true;
    }

    std::deque<FakeString> elements;
    bool failAlloc = false;
    int allocations = 0;
};

} // namespace testviews
