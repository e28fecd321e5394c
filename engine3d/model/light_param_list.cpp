/*
 * Fills, copies, saves and loads the light parameter list, and reads one from a resource file.
 * Reset gives the list its size and defaults, and both the constructor and Load start from it, so
 * a load always has 41 places to fill.
 */
#include "engine3d/model/light_param_list.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/component/ref_ptr.h"
#include "engine3d/foundation/resource_manager.h"

namespace sealengine {

namespace {

constexpr char kTag[] = "LITP";

// Indexed by position, so an entry inserted in the middle would shift the meaning of all later
// ones.
constexpr float kDefaults[CLightParamList::kDefaultCount] = {
    1.0f,  1.0f,                              // 0, 1
    0.22f, 0.3f,  0.1f,  0.2f,   0.01f, 0.3f, // 2 to 7
    -1.0f, -1.0f, 1.0f,                       // 8 to 10
    1.2f,  1.2f,  1.2f,                       // 11 to 13
    0.5f,  0.5f,  0.5f,                       // 14 to 16
    0.3f,  0.3f,  0.3f,                       // 17 to 19
    0.25f, 1.25f, 0.05f, 140.0f,              // 20 to 23
    -1.0f, -1.0f, 1.0f,                       // 24 to 26
    1.0f,  1.0f,  1.0f,                       // 27 to 29
    0.5f,  0.5f,  0.5f,                       // 30 to 32
};

} // namespace

CLightParamList::CLightParamList() { Reset(); }

void CLightParamList::Reset()
{
    // resize writes 0.0 only into places it adds, which is what keeps 33 to 40 across a later
    // reset; assign would wipe them.
    values_.resize(kValueCount, 0.0f);
    std::copy(std::begin(kDefaults), std::end(kDefaults), values_.begin());
}

bool CLightParamList::CopyFrom(const CLightParamList* source)
{
    // Compares the two lists with each other, not with 41.
    if (!source || source->values_.size() != values_.size())
        return false;
    values_ = source->values_;
    return true;
}

bool CLightParamList::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteRawString(kTag);
    image.WriteInt(0);
    // Values() hands out the vector itself, so a caller may have resized it.
    if (values_.size() != kValueCount)
        return false;
    for (const float value : values_)
        image.WriteFloat(value);
    return true;
}

bool CLightParamList::Load(fileimage::CFileImageAnalyser& image)
{
    // A block refused for its tag or version therefore still leaves the defaults at 0 to 32.
    Reset();
    std::string tag;
    if (!image.ReadFixedString(4, tag) || tag != kTag)
        return false;
    std::int32_t version = 0;
    if (!image.ReadInt(version) || version != 0)
        return false;
    for (float& value : values_)
        if (!image.ReadFloat(value))
            return false;
    return true;
}

CLightParamList* ReadLightParamList(CResourceManager& resources, const std::string& name)
{
    CResourceData data;
    if (!resources.ReadFile(name, data) || !data.HasData())
        return nullptr;
    // Adopt takes over the reference the new list is born with, so a failed load frees the list on
    // return, while Release passes that reference to the caller.
    auto list = RefPtr<CLightParamList>::Adopt(new CLightParamList);
    fileimage::CFileImageAnalyser image(data.GetData(), static_cast<std::size_t>(data.GetSize()));
    return list->Load(image) ? list.Release() : nullptr;
}

} // namespace sealengine
