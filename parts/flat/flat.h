#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_engine.h"
#include "parts/flat/parts_file_access.h"

namespace partsengine {

// The activity file access; until it reads activity files it loads none.
class CActivityEngine {
public:
    virtual ~CActivityEngine() = default;
    bool Init() { return files_.Init(); }
    bool IsReady() const { return files_.IsReady(); }
    bool Exists(const std::string& name) const { return files_.Exists(name, ".pact"); }

private:
    CPartsFileAccess files_{"Pact.qvk", qvkfactory::kActivityArchive, "Activity"};
};

// A flat sprite's replacements of library textures by CGs and of library
// sounds by parts sound numbers, by look-up name, and its speed factor.
class CFlatProxyData {
public:
    virtual ~CFlatProxyData() = default;
    void SetTextureProxy(const std::string& cgName, const std::string& textureName);
    // The replacing CG, or "" when there is none.
    const std::string& GetTextureProxyName(const std::string& textureName) const;
    void RemoveTextureProxy(const std::string& textureName) { textures_.erase(NormalizeFlatName(textureName)); }
    void ClearTextureProxies() { textures_.clear(); }
    void SetSoundProxy(const std::string& soundName, int number) { sounds_[NormalizeFlatName(soundName)] = number; }
    // The replacing sound number, or 0 when there is none.
    int GetSoundProxy(const std::string& soundName) const;
    void RemoveSoundProxy(const std::string& soundName) { sounds_.erase(NormalizeFlatName(soundName)); }
    void ClearSoundProxies() { sounds_.clear(); }

    void Save(fileimage::CFileImageMaker& image) const;
    // Both maps are emptied first; false when the record ends early.
    bool Load(fileimage::CFileImageAnalyser& image);

    float speed = 1.0f; // multiplies the elapsed time

private:
    std::map<std::string, std::string> textures_;
    std::map<std::string, int> sounds_;
};

// A graphic layer of a playing animation: the pictures it shows by texture
// name, each with the CG in its place ("" for the library texture).
class CFlatLayerGraphicView {
public:
    explicit CFlatLayerGraphicView(const CFlatProxyData* proxies) : proxies_(proxies) {}
    // Its picture of that name takes the replacement now set, or its library texture again.
    void ReloadTexture(const std::string& name);

    std::map<std::string, std::string> pictures;

private:
    const CFlatProxyData* proxies_;
};

// The root layer view of a flat sprite: its clock and playing flag, its
// graphic layers and its sound layers.
class CFlatLayerView {
public:
    explicit CFlatLayerView(const CFlatProxyData* proxies) : proxies_(proxies) {}
    // False without data; the data holds no timeline yet, so there is no
    // other frame to stand on.
    bool SeekToEnd() const { return data != nullptr; }
    void ReloadTexture(const std::string& name);
    // Its sound layers of that name take the replacement now set, or their library sound again (0).
    void ReloadSound(const std::string& name);

    const CFlatData* data = nullptr;
    bool playing = false;
    int time = 0; // milliseconds
    std::vector<CFlatLayerGraphicView> graphicLayers;
    std::map<std::string, int> soundLayers; // sound name -> the sound number in force

private:
    const CFlatProxyData* proxies_;
};

// An intent of an activity: its strings and one value.
struct CActivityIntent {
    std::vector<std::string> strings;
    int value = 0;
};

// An activity's table of function names to values, in name order.
class CActivityFuncMap {
public:
    virtual ~CActivityFuncMap() = default;
    // The value, or "" when the name is absent.
    const std::string& Get(const std::string& name) const;
    // The entry at the index in name order; false outside 0..count-1.
    bool GetAt(int index, std::string& name, std::string& value) const;

    std::map<std::string, std::string> entries;
};

// One activity: its parts by name, a set of names, intents, function maps by
// (part name, key) and a set of numbers, all in name (byte) order.
class CActivityData {
public:
    virtual ~CActivityData() = default;
    bool HasPartName(const std::string& name) const { return parts_.count(name) != 0; }
    bool HasPartNumber(int number) const;
    // The first name in name order of the part of that number; "" for none.
    std::string GetPartName(int number) const;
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
    std::map<std::pair<std::string, int>, CActivityFuncMap> functions;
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

} // namespace partsengine
