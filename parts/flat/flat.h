#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"

namespace partsengine {

// The flat animation player; until it reads flat files it knows none.
class CFlatEngine {
public:
    virtual ~CFlatEngine() = default;
    bool Init()
    {
        ready_ = true;
        return true;
    }
    bool IsReady() const { return ready_; }
    bool Exists(const std::string&) const { return false; }

private:
    bool ready_ = false;
};

// The activity file access; until it reads activity files it knows none.
class CActivityEngine {
public:
    virtual ~CActivityEngine() = default;
    bool Init()
    {
        ready_ = true;
        return true;
    }
    bool IsReady() const { return ready_; }
    bool Exists(const std::string&) const { return false; }

private:
    bool ready_ = false;
};

// An intent of an activity: its strings and one value.
struct CActivityIntent {
    std::vector<std::string> strings;
    int value = 0;
};

// One activity: its parts by name, a set of names, intents, function maps by
// (part name, key) and a set of numbers, all in name (byte) order.
class CActivityData {
public:
    virtual ~CActivityData() = default;
    bool HasPartName(const std::string& name) const { return parts_.count(name) != 0; }
    bool HasPartNumber(int number) const;
    void AddPart(const std::string& name, int number) { parts_[name] = number; }
    bool GetPartAt(std::size_t index, std::string& name, int& number) const;
    // Appends the numbers of all parts in name order.
    void CollectPartNumbers(std::vector<int>& numbers) const;
    void RemovePartName(const std::string& name) { parts_.erase(name); }
    std::size_t PartCount() const { return parts_.size(); }

    void Save(fileimage::CFileImageMaker& image) const;
    bool Load(fileimage::CFileImageAnalyser& image);

    std::set<std::string> names;
    std::map<std::string, CActivityIntent> intents;
    std::map<std::pair<std::string, int>, std::map<std::string, std::string>> functions;
    std::set<int> numbers;

private:
    std::map<std::string, int> parts_;
};

class CActivityDataList {
public:
    virtual ~CActivityDataList() = default;
    void SetEngine(CActivityEngine* engine) { engine_ = engine; }
    CActivityData* Find(const std::string& name);
    bool Add(const std::string& name);
    // Reports the numbers of the activity's parts and removes it.
    bool Remove(const std::string& name, std::vector<int>& numbers);
    bool WriteActivity(const std::string& name, fileimage::CFileImageMaker& image) const;
    bool ReadActivity(const std::string& name, fileimage::CFileImageAnalyser& image);
    // Activity files go through the activity engine, which knows none yet.
    bool LoadActivityFile(const std::string& name, const std::string& fileName);
    bool SaveActivityFile(const std::string& name, const std::string& fileName);
    void Clear() { activities_.clear(); }
    void SaveNames(fileimage::CFileImageMaker& image) const;
    // Stores an empty activity under each name read.
    bool LoadNames(fileimage::CFileImageAnalyser& image);
    std::vector<std::string> Names() const;

private:
    CActivityEngine* engine_ = nullptr;
    std::map<std::string, CActivityData> activities_;
};

// r, g, b each held to 0..255, alpha 255.
void MakeOpaqueColor(int color[4], int r, int g, int b);

} // namespace partsengine
