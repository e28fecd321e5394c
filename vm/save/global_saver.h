#pragma once
#include <cstdint>
#include <string>

#include "vm/save/group_save_data.h"

namespace kelp3vm {

class CJabFile;
class CMemoryFileCompress;
class CPageManager;
class CWriteFile;

// Writes the values of the globals of one group to a compressed group save.
class CGlobalSaver {
public:
    explicit CGlobalSaver(CMemoryFileCompress& compress) : compress_(compress) {}
    CGlobalSaver(const CGlobalSaver&) = delete;
    CGlobalSaver& operator=(const CGlobalSaver&) = delete;
    virtual ~CGlobalSaver() = default;

    void SetGroupName(const std::string& name) { groupName_ = name; }
    // Clear: every global is saved, whatever its group.
    void SetFilter(bool on) { filter_ = on; }

    // count: the number of globals saved. No file is written on failure.
    bool SaveGroup(const std::string& path, CPageManager& pages, const std::string& key, int& count,
                   const CJabFile& image);

    // The payload of the sections gathered so far (the file's unpacked bytes).
    bool BuildPayload(const std::string& key, std::int32_t globalCount, CWriteFile& out) const;
    const SGroupSaveData& Data() const { return data_; }

private:
    bool SaveValue(std::int32_t type, std::int32_t value, std::int32_t& saved);
    std::int32_t SaveString(std::int32_t page);
    std::int32_t SaveStruct(std::int32_t page);
    std::int32_t SaveArray(std::int32_t page);
    bool SaveArrayLevel(std::int32_t page, int level, SGroupSaveData::Array& record);
    bool CollectStructTypes();
    bool Write(const std::string& key, const std::string& path, std::int32_t globalCount);

    SGroupSaveData data_;
    std::string groupName_;
    bool filter_ = false;
    int count_ = 0;
    int depth_ = 0; // nesting of structs and arrays being followed
    CMemoryFileCompress& compress_;
    // Set for the length of SaveGroup.
    CPageManager* pages_ = nullptr;
    const CJabFile* image_ = nullptr;
};

} // namespace kelp3vm
