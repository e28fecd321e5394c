#include "parts/flat/flat.h"

#include <algorithm>

namespace partsengine {

bool CActivityData::HasPartNumber(int number) const
{
    return std::any_of(parts_.begin(), parts_.end(), [&](const auto& e) { return e.second == number; });
}

bool CActivityData::GetPartAt(std::size_t index, std::string& name, int& number) const
{
    if (index >= parts_.size())
        return false;
    auto it = parts_.begin();
    std::advance(it, index);
    name = it->first;
    number = it->second;
    return true;
}

void CActivityData::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteU32(std::uint32_t(parts_.size()));
    for (const auto& [name, number] : parts_) {
        image.WriteString(name.c_str());
        image.WriteInt(number);
    }
}

bool CActivityData::Load(fileimage::CFileImageAnalyser& image)
{
    std::uint32_t count = 0;
    if (!image.ReadU32(count))
        return false;
    std::map<std::string, int> parts;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        int number = 0;
        if (!image.ReadString(name) || !image.ReadInt(number))
            return false;
        parts[name] = number;
    }
    parts_ = std::move(parts);
    return true;
}

CActivityData* CActivityDataList::Find(const std::string& name)
{
    const auto it = activities_.find(name);
    return it == activities_.end() ? nullptr : &it->second;
}

bool CActivityDataList::Add(const std::string& name) { return activities_.emplace(name, CActivityData()).second; }

bool CActivityDataList::Remove(const std::string& name, std::vector<int>& numbers)
{
    const auto it = activities_.find(name);
    if (it == activities_.end())
        return false;
    std::string part;
    int number = 0;
    for (std::size_t i = 0; it->second.GetPartAt(i, part, number); ++i)
        numbers.push_back(number);
    activities_.erase(it);
    return true;
}

bool CActivityDataList::WriteActivity(const std::string& name, fileimage::CFileImageMaker& image) const
{
    const auto it = activities_.find(name);
    if (it == activities_.end())
        return false;
    it->second.Save(image);
    return true;
}

bool CActivityDataList::ReadActivity(const std::string& name, fileimage::CFileImageAnalyser& image)
{
    if (activities_.count(name))
        return false;
    CActivityData data;
    if (!data.Load(image))
        return false;
    activities_.emplace(name, std::move(data));
    return true;
}

void CActivityDataList::SaveNames(fileimage::CFileImageMaker& image) const
{
    image.WriteU32(std::uint32_t(activities_.size()));
    for (const auto& [name, data] : activities_)
        image.WriteString(name.c_str());
}

bool CActivityDataList::LoadNames(fileimage::CFileImageAnalyser& image)
{
    activities_.clear();
    std::uint32_t count = 0;
    if (!image.ReadU32(count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        if (!image.ReadString(name))
            return false;
        activities_.emplace(name, CActivityData());
    }
    return true;
}

std::vector<std::string> CActivityDataList::Names() const
{
    std::vector<std::string> names;
    for (const auto& [name, data] : activities_)
        names.push_back(name);
    return names;
}

void MakeOpaqueColor(int color[4], int r, int g, int b)
{
    color[0] = std::clamp(r, 0, 255);
    color[1] = std::clamp(g, 0, 255);
    color[2] = std::clamp(b, 0, 255);
    color[3] = 255;
}

} // namespace partsengine
