#include "parts/flat/flat.h"

#include <algorithm>


namespace partsengine {

namespace {

void WriteText(fileimage::CFileImageMaker& image, const std::string& text) { image.WriteString(text.c_str()); }

// Reads `count` entries with `read`; false at the first that fails.
template <class Read>
bool ReadEach(fileimage::CFileImageAnalyser& image, Read read)
{
    std::uint32_t count = 0;
    if (!image.ReadU32(count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!read())
            return false;
    return true;
}

// As ReadEach, but a count with its top bit set reads as no entries, as the
// flat file's counts do.
template <class Read>
bool ReadFlatCount(fileimage::CFileImageAnalyser& image, Read read)
{
    std::uint32_t count = 0;
    if (!image.ReadU32(count))
        return false;
    if (count & 0x80000000u)
        return true;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!read())
            return false;
    return true;
}

} // namespace

void CFlatProxyData::SetTextureProxy(const std::string& cgName, const std::string& textureName)
{
    textures_[NormalizeFlatName(textureName)] = cgName;
}

const std::string& CFlatProxyData::GetTextureProxyName(const std::string& textureName) const
{
    static const std::string kNone;
    const auto it = textures_.find(NormalizeFlatName(textureName));
    return it == textures_.end() ? kNone : it->second;
}

int CFlatProxyData::GetSoundProxy(const std::string& soundName) const
{
    const auto it = sounds_.find(NormalizeFlatName(soundName));
    return it == sounds_.end() ? 0 : it->second;
}

void CFlatProxyData::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteU32(std::uint32_t(textures_.size()));
    for (const auto& [texture, cg] : textures_)
        image.WriteString(texture.c_str()).WriteString(cg.c_str());
    image.WriteU32(std::uint32_t(sounds_.size()));
    for (const auto& [sound, number] : sounds_)
        image.WriteString(sound.c_str()).WriteInt(number);
    image.WriteFloat(speed);
}

bool CFlatProxyData::Load(fileimage::CFileImageAnalyser& image)
{
    ClearTextureProxies();
    ClearSoundProxies();
    return ReadFlatCount(image,
                    [&] {
                        std::string texture, cg;
                        return image.ReadString(texture) && image.ReadString(cg) &&
                            (SetTextureProxy(cg, texture), true);
                    }) &&
        ReadFlatCount(image,
                 [&] {
                     std::string sound;
                     int number = 0;
                     return image.ReadString(sound) && image.ReadInt(number) && (SetSoundProxy(sound, number), true);
                 }) &&
        image.ReadFloat(speed);
}

void CFlatLayerGraphicView::ReloadTexture(const std::string& name)
{
    const auto it = pictures.find(name);
    if (it != pictures.end())
        it->second = proxies_->GetTextureProxyName(name);
}

void CFlatLayerView::ReloadTexture(const std::string& name)
{
    for (CFlatLayerGraphicView& layer : graphicLayers)
        layer.ReloadTexture(name);
}

void CFlatLayerView::ReloadSound(const std::string& name)
{
    const auto it = soundLayers.find(NormalizeFlatName(name));
    if (it != soundLayers.end())
        it->second = proxies_->GetSoundProxy(name);
}

const std::string& CActivityFuncMap::Get(const std::string& name) const
{
    static const std::string kNone;
    const auto it = entries.find(name);
    return it == entries.end() ? kNone : it->second;
}

bool CActivityFuncMap::GetAt(int index, std::string& name, std::string& value) const
{
    if (index < 0 || std::size_t(index) >= entries.size())
        return false;
    const auto it = std::next(entries.begin(), index);
    name = it->first;
    value = it->second;
    return true;
}

std::string CActivityData::GetPartName(int number) const
{
    const auto it = std::find_if(parts_.begin(), parts_.end(), [&](const auto& e) { return e.second == number; });
    return it == parts_.end() ? std::string() : it->first;
}

bool CActivityData::HasPartNumber(int number) const
{
    return std::any_of(parts_.begin(), parts_.end(), [&](const auto& e) { return e.second == number; });
}

void CActivityData::CollectPartNumbers(std::vector<int>& numbers) const
{
    for (const auto& [name, number] : parts_)
        numbers.push_back(number);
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
        WriteText(image, name);
        image.WriteInt(number);
    }
    image.WriteU32(std::uint32_t(names.size()));
    for (const std::string& name : names)
        WriteText(image, name);
    image.WriteU32(std::uint32_t(intents.size()));
    for (const auto& [name, intent] : intents) {
        WriteText(image, name);
        image.WriteInt(intent.value);
        image.WriteU32(std::uint32_t(intent.strings.size()));
        for (const std::string& text : intent.strings)
            WriteText(image, text);
    }
    image.WriteU32(std::uint32_t(functions.size()));
    for (const auto& [key, map] : functions) {
        WriteText(image, key.first);
        image.WriteInt(key.second);
        image.WriteU32(std::uint32_t(map.entries.size()));
        for (const auto& [function, value] : map.entries)
            WriteText(image, function), WriteText(image, value);
    }
    image.WriteU32(std::uint32_t(numbers.size()));
    for (int number : numbers)
        image.WriteInt(number);
}

bool CActivityData::Load(fileimage::CFileImageAnalyser& image)
{
    CActivityData d;
    const bool ok = ReadEach(image,
                             [&] {
                                 std::string name;
                                 int number = 0;
                                 if (!image.ReadString(name) || !image.ReadInt(number))
                                     return false;
                                 d.parts_[name] = number;
                                 return true;
                             }) &&
        ReadEach(image,
                 [&] {
                     std::string name;
                     return image.ReadString(name) && d.names.insert(name).second;
                 }) &&
        ReadEach(image,
                 [&] {
                     std::string name;
                     CActivityIntent intent;
                     if (!image.ReadString(name) || !image.ReadInt(intent.value))
                         return false;
                     if (!ReadEach(image, [&] {
                             std::string text;
                             return image.ReadString(text) && (intent.strings.push_back(text), true);
                         }))
                         return false;
                     d.intents[name] = std::move(intent);
                     return true;
                 }) &&
        ReadEach(image,
                 [&] {
                     std::pair<std::string, int> key;
                     if (!image.ReadString(key.first) || !image.ReadInt(key.second))
                         return false;
                     auto& map = d.functions[key].entries;
                     return ReadEach(image, [&] {
                         std::string function, value;
                         return image.ReadString(function) && image.ReadString(value) && (map[function] = value, true);
                     });
                 }) &&
        ReadEach(image, [&] {
                        int number = 0;
                        return image.ReadInt(number) && (d.numbers.insert(number), true);
                    });
    if (!ok)
        return false;
    *this = std::move(d);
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
    it->second.CollectPartNumbers(numbers);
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

// Until the activity engine reads and writes activity files there is none to load or write.
bool CActivityDataList::LoadActivityFile(const std::string&, const std::string&) { return false; }

bool CActivityDataList::SaveActivityFile(const std::string&, const std::string&) { return false; }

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

} // namespace partsengine
