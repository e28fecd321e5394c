#pragma once
#include <map>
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

// One activity: its parts by name.
class CActivityData {
public:
    virtual ~CActivityData() = default;
    bool HasPartName(const std::string& name) const { return parts_.count(name) != 0; }
    bool HasPartNumber(int number) const;
    void AddPart(const std::string& name, int number) { parts_[name] = number; }
    bool GetPartAt(std::size_t index, std::string& name, int& number) const;
    void RemovePartName(const std::string& name) { parts_.erase(name); }
    std::size_t PartCount() const { return parts_.size(); }

    void Save(fileimage::CFileImageMaker& image) const;
    bool Load(fileimage::CFileImageAnalyser& image);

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
