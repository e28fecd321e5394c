#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/activity/activity_func_map.h"
#include "parts/activity/intent_data.h"

namespace partsengine {

class CGUIControllerStack;

// One activity: a group of parts under names local to it, with their links to
// one another, and the tables the script keeps with the group. Its image
// (Save, Load) re-creates the parts anywhere under new automatic numbers.
class CActivityData {
public:
    // The six part references of the image, in its order.
    static constexpr int kReferenceKinds = 6;

    virtual ~CActivityData() = default;

    bool HasPartName(const std::string& name) const { return partNumbers.count(name) != 0; }
    bool HasPartNumber(int number) const;
    // The first name in name order of that number; "" for none.
    std::string GetPartName(int number) const;
    // False when the name or the number is registered already.
    bool AddPart(int number, const std::string& name);
    bool RemovePartName(const std::string& name);
    bool GetPartAt(int index, std::string& name, int& number) const;
    std::size_t PartCount() const { return partNumbers.size(); }
    // False when the part does not exist; else the list holds the names of its
    // registered children in child order.
    bool GetChildNames(int number, CGUIControllerStack* engine, std::vector<std::string>& names) const;
    // False when the part does not exist or is no radio-button box; else
    // appends the names of its registered members in member order.
    bool GetRadioMemberNames(int number, CGUIControllerStack* engine, std::vector<std::string>& names) const;
    // Appends each registered part's tag (-1 for a part that does not exist)
    // in name order and removes the parts; the names, the name set and the
    // function maps go, the intents and the int set stay.
    void RemoveParts(CGUIControllerStack* engine, std::vector<std::int32_t>& tags);

    bool HasName(const std::string& name) const { return nameSet.count(name) != 0; }
    void RemoveName(const std::string& name) { nameSet.erase(name); }
    bool HasIntent(const std::string& name) const { return intents.count(name) != 0; }
    // A copy of the intent's strings; empty when absent.
    std::vector<std::string> GetIntent(const std::string& name) const;

    // False at the first step that fails: no engine, or a registered part that does not exist.
    bool Save(fileimage::CFileImageMaker& image, CGUIControllerStack* engine) const;
    // Into an activity without parts. On failure the parts it made are
    // removed, their numbers free again, and nothing of the activity is kept.
    bool Load(fileimage::CFileImageAnalyser& image, CGUIControllerStack* engine);

    std::int32_t version = 1;
    std::map<std::string, std::int32_t> partNumbers;
    std::set<std::string> nameSet;
    std::map<std::string, CIntentData> intents;
    std::map<std::string, std::map<std::int32_t, CActivityFuncMap>> funcMaps;
    std::set<std::int32_t> intSet;
};

} // namespace partsengine
