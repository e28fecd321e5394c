#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "vm/save/group_save_data.h"

namespace kelp3vm {

class CJabFile;
class CMemoryFileCompress;
class CPageManager;
class CReadFile;

// Puts the values of a group save back into the globals of the same name and type.
class CGlobalLoader {
public:
    explicit CGlobalLoader(CMemoryFileCompress& compress) : compress_(compress) {}
    CGlobalLoader(const CGlobalLoader&) = delete;
    CGlobalLoader& operator=(const CGlobalLoader&) = delete;
    virtual ~CGlobalLoader() = default;

    void SetGroupName(const std::string& name) { groupName_ = name; }

    // count: the number of globals loaded. A load that fails part-way keeps what it changed.
    bool LoadGroup(const std::string& key, const std::string& path, int& count, const CJabFile& image,
                   CPageManager& pages);

    // Parses an unpacked payload into the sections (path only names the file in messages).
    bool ReadPayload(const std::string& key, const std::string& path, CReadFile& in);
    const SGroupSaveData& Data() const { return data_; }
    const std::string& GetFileGroupName() const { return fileGroupName_; }

private:
    bool Read(const std::string& key, const std::string& path);
    bool LoadValue(std::int32_t type, std::int32_t& value, std::int32_t saved);
    bool LoadString(std::int32_t page, std::int32_t saved);
    bool LoadStruct(std::int32_t saved, std::int32_t page);
    bool WriteArray(std::int32_t saved, std::int32_t page);
    bool WriteArrayLevel(int levels, std::int32_t page, std::size_t& run, const SGroupSaveData::Array& record);

    SGroupSaveData data_;
    std::string groupName_;
    std::string fileGroupName_;
    int count_ = 0;
    int depth_ = 0; // nesting of structs and arrays being followed
    CMemoryFileCompress& compress_;
    CPageManager* pages_ = nullptr;
    const CJabFile* image_ = nullptr;
};

} // namespace kelp3vm
