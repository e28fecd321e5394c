#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/component/component_descriptor.h"

namespace commonsystemdata {

// One named value; it keeps the type it was created with.
class CProperty {
public:
    enum Type : std::int32_t { kNone = 0, kInt = 1, kFloat = 2, kText = 3, kBool = 4 };

    std::int32_t type = kNone;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string textValue;
    bool boolValue = false;
};

// Ordered by the names' bytes.
using PropertyMap = std::map<std::string, CProperty>;

// The payload: the count, then per property its name, type and value.
std::vector<unsigned char> MakePayload(const PropertyMap& properties);
// Empties the map first; a payload that runs short or holds an unknown type
// answers false, keeping the properties read before it.
bool ParsePayload(const unsigned char* data, std::size_t size, PropertyMap& properties);

// The CommonSystemData component: named typed values in one "CSD" file,
// loaded by the script and written by the main system at close and reset.
class CCommonSystemData {
public:
    void SetDataFileName(const char* path) { fileName_ = path ? path : ""; }
    bool LoadData();
    // False when the name holds a value of another type.
    bool SetInt(const char* name, std::int32_t value);
    bool SetFloat(const char* name, float value);
    bool SetText(const char* name, const char* value);
    bool SetBool(const char* name, bool value);
    // False when the name is missing or of another type; the out-value is then untouched.
    bool GetInt(const char* name, std::int32_t& value) const;
    bool GetFloat(const char* name, float& value) const;
    bool GetText(const char* name, std::string& value) const;
    bool GetBool(const char* name, bool& value) const;
    // Writes the file; without a file name nothing is written.
    bool Save();

    const std::string& GetFileName() const { return fileName_; }
    const PropertyMap& Properties() const { return properties_; }

private:
    // The property to store a value of the type into, created when missing; null when typed otherwise.
    CProperty* Prepare(const char* name, std::int32_t type);
    const CProperty* Find(const char* name, std::int32_t type) const;

    std::string fileName_;
    PropertyMap properties_;
};

} // namespace commonsystemdata

// The CommonSystemData component as the main system lists it, with its script library "CommonSystemData".
extern const ComponentDescriptor kCommonSystemDataComponent;
// The slot's object without a reference added, or null.
commonsystemdata::CCommonSystemData* GetCommonSystemData();
