/*
 * Keeps activities by name in one sorted map and moves them in and out of images and files. A file
 * read passes the engine's bytes through unpacking to an image and on to ReadActivity; a file
 * write starts at WriteActivity, packs the image and ends at the engine. Both file calls fail
 * until SetEngine has supplied an engine.
 */
#include "parts/activity/activity_data_list.h"

#include "parts/activity/activity_engine.h"
#include "parts/activity/activity_file.h"

namespace partsengine {

// The pointer survives other activities coming and going, since map nodes don't move; it ends when
// its own entry is removed or the list is cleared.
CActivityData* CActivityDataList::Find(const std::string& name)
{
    const auto it = activities_.find(name);
    return it == activities_.end() ? nullptr : &it->second;
}

bool CActivityDataList::Add(const std::string& name) { return activities_.try_emplace(name).second; }

bool CActivityDataList::Remove(const std::string& name, CGUIControllerStack* parts, std::vector<std::int32_t>& tags)
{
    const auto it = activities_.find(name);
    if (it == activities_.end())
        return false;
    // Must come before the erase: dropping the entry alone would forget the part numbers and leave
    // the parts in the parts engine.
    it->second.RemoveParts(parts, tags);
    activities_.erase(it);
    return true;
}

bool CActivityDataList::WriteActivity(const std::string& name, fileimage::CFileImageMaker& image,
                                      CGUIControllerStack* parts) const
{
    const auto it = activities_.find(name);
    return it != activities_.end() && it->second.Save(image, parts);
}

bool CActivityDataList::ReadActivity(const std::string& name, fileimage::CFileImageAnalyser& image,
                                     CGUIControllerStack* parts)
{
    if (activities_.count(name))
        return false;
    // Read into a local, so a failed load leaves no entry under the name.
    CActivityData data;
    if (!data.Load(image, parts))
        return false;
    activities_.emplace(name, std::move(data));
    return true;
}

bool CActivityDataList::LoadActivityFile(const std::string& name, const std::string& fileName,
                                         CGUIControllerStack* parts)
{
    // The name is tested before the file is touched, so a taken name costs no read.
    if (!engine_ || activities_.count(name) || !engine_->ReadFile(fileName, fileBuffer_) ||
        !UnpackActivityFileInto(fileBuffer_, imageBuffer_))
        return false;
    fileimage::CFileImageAnalyser reader(imageBuffer_.data(), imageBuffer_.size());
    return ReadActivity(name, reader, parts);
}

bool CActivityDataList::SaveActivityFile(const std::string& name, const std::string& fileName,
                                         CGUIControllerStack* parts) const
{
    fileimage::CFileImageMaker image;
    std::vector<unsigned char> file;
    // A failed image or pack stops the chain before WriteFile, so an earlier file of that name
    // stays as it was.
    return engine_ && WriteActivity(name, image, parts) && PackActivityFile(image.GetBuffer(), file) &&
        engine_->WriteFile(fileName, file);
}

void CActivityDataList::SaveNames(fileimage::CFileImageMaker& image) const
{
    image.WriteU32(std::uint32_t(activities_.size()));
    for (const auto& [name, data] : activities_)
        image.WriteString(name.c_str());
}

bool CActivityDataList::LoadNames(fileimage::CFileImageAnalyser& image)
{
    std::int32_t count = 0;
    if (!image.ReadInt(count))
        return false;
    // Names are gathered first and entered only once the last has been read.
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < count; ++i)
        if (!image.ReadString(names.emplace_back()))
            return false;
    for (const std::string& name : names)
        activities_.insert_or_assign(name, CActivityData());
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
