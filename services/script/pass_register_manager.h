#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/component/component_descriptor.h"

namespace passregister {

using IntegerSet = std::set<std::int32_t>;
using TextSet = std::set<std::string>;

// The payload: the integer count and the integers, the text count and the texts.
std::vector<unsigned char> MakePayload(const IntegerSet& integers, const TextSet& texts);
// Empties both sets first; false for a payload that runs short.
bool ParsePayload(const unsigned char* data, std::size_t size, IntegerSet& integers, TextSet& texts);

// One register: a set of integers and a set of texts in its own "PSR" file in
// the save folder, loaded on first use and written after every change.
class CPassRegister {
public:
    void SetFileName(const char* name) { fileName_ = name ? name : ""; }
    bool AddInt(std::int32_t value);
    bool AddText(const char* text);
    bool RemoveInt(std::int32_t value);
    bool RemoveText(const char* text);
    bool Clear();
    bool HasInt(std::int32_t value);
    bool HasText(const char* text);

    // The user-data folder, the save folder and the file name; empty without the main system.
    std::string GetPath() const;
    const IntegerSet& Integers() const { return integers_; }
    const TextSet& Texts() const { return texts_; }

private:
    // The file name is set and the register loaded (a missing file loads empty).
    bool Ready();
    bool Load();
    bool Save();

    std::string fileName_;
    bool loaded_ = false;
    IntegerSet integers_;
    TextSet texts_;
};

// The PassRegister component: the registers by the handles the script chose.
class CManager {
public:
    CPassRegister& Get(std::int32_t handle);

private:
    std::map<std::int32_t, std::unique_ptr<CPassRegister>> registers_;
};

} // namespace passregister

// The PassRegister component as the main system lists it, with its script library "PassRegister".
extern const ComponentDescriptor kPassRegisterComponent;
// The slot's object without a reference added, or null.
passregister::CManager* GetPassRegisterManager();
