#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/activity/activity_data.h"

namespace partsengine {

class CActivityEngine;
class CGUIControllerStack;

// The game's activities by name, moved between the parts engine, activity
// files, script arrays (as images) and the parts save data (names only).
class CActivityDataList {
public:
    virtual ~CActivityDataList() = default;
    // Not owned; activity files need it.
    void SetEngine(CActivityEngine* engine) { engine_ = engine; }
    CActivityData* Find(const std::string& name);
    // False when the name exists.
    bool Add(const std::string& name);
    // Appends the tags of the activity's parts (-1 for one that is gone),
    // removes the parts and the activity; false when absent.
    bool Remove(const std::string& name, CGUIControllerStack* parts, std::vector<std::int32_t>& tags);
    bool WriteActivity(const std::string& name, fileimage::CFileImageMaker& image, CGUIControllerStack* parts) const;
    // False when the name exists; the activity is kept only when its read succeeds.
    bool ReadActivity(const std::string& name, fileimage::CFileImageAnalyser& image, CGUIControllerStack* parts);
    bool LoadActivityFile(const std::string& name, const std::string& fileName, CGUIControllerStack* parts);
    // Development mode only (false otherwise).
    bool SaveActivityFile(const std::string& name, const std::string& fileName, CGUIControllerStack* parts) const;
    void Clear() { activities_.clear(); }
    // u32 count, then each name and a zero byte, in name order.
    void SaveNames(fileimage::CFileImageMaker& image) const;
    // An empty activity under each name read, in place of one of that name;
    // the others stay. Nothing changes when the list runs past the end.
    bool LoadNames(fileimage::CFileImageAnalyser& image);
    std::vector<std::string> Names() const;

private:
    CActivityEngine* engine_ = nullptr;
    std::map<std::string, CActivityData> activities_;
    // The last activity file read and its image, kept for the next read.
    std::vector<unsigned char> fileBuffer_;
    std::vector<unsigned char> imageBuffer_;
};

} // namespace partsengine
