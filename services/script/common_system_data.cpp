/*
 * Stores named, typed values for scripts and keeps them in one settings file. Values live in a map
 * sorted by name; MakePayload and ParsePayload convert it to and from bytes, and storefile wraps
 * those bytes under the tag "CSD". Setters go through Prepare and getters through Find, which is
 * where a name is held to its type. A file name has to be set before loading or saving, since
 * without one both do nothing and answer true. The script functions at the end forward to the
 * object in g_slot.
 */
#include "services/script/common_system_data.h"

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/filesystem/settings_file.h"
#include "base/interfaces/string.h"
#include "services/script/store_file.h"

namespace commonsystemdata {

// A single integer property is written as 1 (the count), its name, 1 (kInt) and its value. Only
// the field that matches the type is saved. Because the map is ordered, equal contents give their
// properties in the same order however they were added.
std::vector<unsigned char> MakePayload(const PropertyMap& properties)
{
    fileimage::CFileImageMaker image;
    image.WriteInt(static_cast<std::int32_t>(properties.size()));
    for (const auto& [name, property] : properties) {
        image.WriteString(name.c_str());
        image.WriteInt(property.type);
        switch (property.type) {
        case CProperty::kInt: image.WriteInt(property.intValue); break;
        case CProperty::kFloat: image.WriteFloat(property.floatValue); break;
        case CProperty::kText: image.WriteString(property.textValue.c_str()); break;
        case CProperty::kBool: image.WriteInt(property.boolValue ? 1 : 0); break;
        }
    }
    return std::move(image.GetBuffer());
}

// Reads in MakePayload's order. The type decides how the value is read, so an unknown type has to
// end the parse: without the value's length there is no way to reach the next property.
bool ParsePayload(const unsigned char* data, std::size_t size, PropertyMap& properties)
{
    properties.clear();
    // A payload of no bytes is a valid empty set, not a short read.
    if (size == 0)
        return true;
    fileimage::CFileImageAnalyser reader(data, size);
    std::int32_t count = 0;
    if (!reader.ReadInt(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        CProperty property;
        std::int32_t flag = 0;
        if (!reader.ReadString(name) || !reader.ReadInt(property.type))
            return false;
        switch (property.type) {
        case CProperty::kInt:
            if (!reader.ReadInt(property.intValue))
                return false;
            break;
        case CProperty::kFloat:
            if (!reader.ReadFloat(property.floatValue))
                return false;
            break;
        case CProperty::kText:
            if (!reader.ReadString(property.textValue))
                return false;
            break;
        case CProperty::kBool:
            if (!reader.ReadInt(flag))
                return false;
            property.boolValue = flag != 0;
            break;
        default: return false;
        }
        // Stored only after its value was read, so a broken property never enters the map. If a
        // name occurs twice, the later one replaces the earlier, type included.
        properties[name] = std::move(property);
    }
    return true;
}

bool CCommonSystemData::LoadData()
{
    if (fileName_.empty())
        return true;
    std::vector<unsigned char> file;
    const filesystem::ReadResult read = filesystem::ReadSettingsFile(fileName_, file);
    // A file that does not exist yet counts as success, as on a first run; any other failed read
    // answers false. Neither case changes the properties in memory.
    if (read != filesystem::ReadResult::Read)
        return read == filesystem::ReadResult::Absent;
    std::vector<unsigned char> payload;
    // Only a real payload goes on to ParsePayload, which clears the map. A refused or empty file
    // leaves the current properties in place.
    switch (storefile::Unpack("CSD", file.data(), file.size(), payload)) {
    case storefile::Unpacked::Refused: return false;
    case storefile::Unpacked::Empty: return true;
    case storefile::Unpacked::Payload: break;
    }
    return ParsePayload(payload.data(), payload.size(), properties_);
}

// Looking up with [] creates a missing property with type kNone, which then takes the requested
// type. From then on the type is fixed: after SetInt on a name, SetFloat on it gets null and the
// integer stays. A null name is treated as the empty name, here and in Find.
CProperty* CCommonSystemData::Prepare(const char* name, std::int32_t type)
{
    CProperty& property = properties_[name ? name : ""];
    if (property.type != CProperty::kNone && property.type != type)
        return nullptr;
    property.type = type;
    return &property;
}

bool CCommonSystemData::SetInt(const char* name, std::int32_t value)
{
    CProperty* property = Prepare(name, CProperty::kInt);
    // The comma expression makes the result true after the assignment whatever was stored;
    // otherwise storing 0 would look like a failure. The other setters and the getters use the
    // same form.
    return property && (property->intValue = value, true);
}

bool CCommonSystemData::SetFloat(const char* name, float value)
{
    CProperty* property = Prepare(name, CProperty::kFloat);
    return property && (property->floatValue = value, true);
}

bool CCommonSystemData::SetText(const char* name, const char* value)
{
    CProperty* property = Prepare(name, CProperty::kText);
    // A null value is stored as empty text, since a std::string cannot be assigned from null.
    return property && (property->textValue = value ? value : "", true);
}

bool CCommonSystemData::SetBool(const char* name, bool value)
{
    CProperty* property = Prepare(name, CProperty::kBool);
    return property && (property->boolValue = value, true);
}

// Uses find instead of [], so asking for an unknown name adds nothing to the map. A name held with
// another type is answered like a missing one, with no conversion between types.
const CProperty* CCommonSystemData::Find(const char* name, std::int32_t type) const
{
    auto it = properties_.find(name ? name : "");
    return it != properties_.end() && it->second.type == type ? &it->second : nullptr;
}

bool CCommonSystemData::GetInt(const char* name, std::int32_t& value) const
{
    const CProperty* property = Find(name, CProperty::kInt);
    return property && (value = property->intValue, true);
}

bool CCommonSystemData::GetFloat(const char* name, float& value) const
{
    const CProperty* property = Find(name, CProperty::kFloat);
    return property && (value = property->floatValue, true);
}

bool CCommonSystemData::GetText(const char* name, std::string& value) const
{
    const CProperty* property = Find(name, CProperty::kText);
    return property && (value = property->textValue, true);
}

bool CCommonSystemData::GetBool(const char* name, bool& value) const
{
    const CProperty* property = Find(name, CProperty::kBool);
    return property && (value = property->boolValue, true);
}

// The tag passed to Pack must stay the one LoadData passes to Unpack. If packing fails, the
// function returns before the write and the file is not touched.
bool CCommonSystemData::Save()
{
    if (fileName_.empty())
        return true;
    std::vector<unsigned char> file;
    if (!storefile::Pack("CSD", MakePayload(properties_), file))
        return false;
    return filesystem::WriteSettingsFile(fileName_, file);
}

} // namespace commonsystemdata

namespace {

CComponentSlot<commonsystemdata::CCommonSystemData, SlotRelease::Delete> g_slot("CommonSystemData");

using commonsystemdata::CCommonSystemData;
using Args = CLibraryArgs;

// Every function is served; without the component the answer is 0.
template <bool (*run)(CCommonSystemData& data, const Args& a)>
constexpr LibraryHandler OnData = ServeOnObject<g_slot, run, WithoutObject::AnswerZero>;

// The value is read into a local first and copied to the script's variable only on success, so a
// script can set a default beforehand and keep it when the answer is 0. The three functions below
// work the same way.
bool GetIntInto(CCommonSystemData& d, const Args& a)
{
    std::int32_t value = 0;
    std::int32_t* out = a.IntRef(1);
    return out && d.GetInt(a.Text(0), value) && (*out = value, true);
}

bool GetFloatInto(CCommonSystemData& d, const Args& a)
{
    float value = 0;
    float* out = a.FloatRef(1);
    return out && d.GetFloat(a.Text(0), value) && (*out = value, true);
}

bool GetTextInto(CCommonSystemData& d, const Args& a)
{
    std::string value;
    IString* out = a.Str(1);
    return out && d.GetText(a.Text(0), value) && (out->Set(value.c_str()), true);
}

// The script's variable is reached as an integer reference, so the bool is written as 1 or 0.
bool GetBoolInto(CCommonSystemData& d, const Args& a)
{
    bool value = false;
    std::int32_t* out = a.IntRef(1);
    return out && d.GetBool(a.Text(0), value) && (*out = value ? 1 : 0, true);
}

using D = CCommonSystemData;

// SetDataFileName ends in ", false" because its method returns nothing, so its answer of 0 does
// not mean failure. For the other functions 0 means the call failed or there is no component.
constexpr LibraryFunction kFunctions[] = {
    {0, "SetDataFileName", 1, OnData<[](D& d, const Args& a) { return d.SetDataFileName(a.Text(0)), false; }>},
    {1, "LoadData", 0, OnData<[](D& d, const Args&) { return d.LoadData(); }>},
    {2, "SetDataInt", 2, OnData<[](D& d, const Args& a) { return d.SetInt(a.Text(0), a.Int(1)); }>},
    {3, "SetDataFloat", 2, OnData<[](D& d, const Args& a) { return d.SetFloat(a.Text(0), a.Float(1)); }>},
    {4, "SetDataString", 2, OnData<[](D& d, const Args& a) { return d.SetText(a.Text(0), a.Text(1)); }>},
    {5, "SetDataBool", 2, OnData<[](D& d, const Args& a) { return d.SetBool(a.Text(0), a.Bool(1)); }>},
    {6, "GetDataInt", 2, OnData<GetIntInto>},
    {7, "GetDataFloat", 2, OnData<GetFloatInto>},
    {8, "GetDataString", 2, OnData<GetTextInto>},
    {9, "GetDataBool", 2, OnData<GetBoolInto>},
};

const ScriptLibrary kLibrary{"CommonSystemData", kFunctions};

} // namespace

// Creation, release and the library's handlers all name g_slot, so scripts and GetCommonSystemData
// reach the same object.
const ComponentDescriptor kCommonSystemDataComponent{"CommonSystemData", CreateSlotObject<g_slot>,
                                                     ReleaseSlotObject<g_slot>, &kLibrary};

commonsystemdata::CCommonSystemData* GetCommonSystemData() { return g_slot.Get(); }
