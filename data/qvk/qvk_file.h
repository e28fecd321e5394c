#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/component/ref_counted.h"
#include "data/qvk/qvk_interfaces.h"

namespace qvkfactory {

// One entry as an archive file's table lists it.
struct CQVKEntry {
    std::int64_t offset = 0; // absolute, inside the archive file
    std::int32_t size = 0;
    std::int32_t firstWord = 0;  // not interpreted
    std::int32_t secondWord = 0; // not interpreted
    std::size_t archive = 0;     // index of the archive file's path in the object
    std::string storedName;
};

// The entries of one archive number. Look-ups go through a hash of the
// normalised names; name order is built on demand for listing.
class CQVKFile : public CRefCounted<IQVKFile> {
public:
    // Reads the archive file of that name (base folder, ".qvk") unless this
    // exact name was read before; false, with a debug message, on any fault.
    bool OpenByName(const std::string& name);
    // Reads the archive file at that full game path.
    bool Open(const std::string& path);
    // Whether the archive file whose header was read last carries the rebuilt mark.
    bool IsRebuilt() const { return rebuilt_; }
    // The entry at that position in name order, or null.
    const CQVKEntry* GetEntry(int index);
    // The full game path of the archive file an entry came from.
    const std::string& GetArchivePath(const CQVKEntry& entry) const { return archivePaths_[entry.archive]; }

    IMemory* Load(const char* name) override;
    bool Exist(const char* name) override;
    int GetNumofFile() override;
    const char* GetFileName(int index) override;
    int FindFiles(const char* pattern) override;
    int FindFilesByPrefix(const char* pattern) override;
    int FindFilesBySuffix(const char* pattern) override;
    int GetNumofFound() override;
    const char* GetFoundName(int index) override;

protected:
    ~CQVKFile() override = default;

private:
    enum class Match { Contains, Prefix, Suffix };

    bool ReadHeader(const std::string& path, std::vector<unsigned char>& table, std::int32_t& count,
                    std::int64_t& dataBase, std::int64_t& fileSize);
    bool ReadFileInfo(const std::vector<unsigned char>& table, std::int32_t count, std::int64_t dataBase,
                      std::int64_t fileSize, std::size_t archive);
    int Find(const char* pattern, Match match);
    const std::vector<const std::string*>& Order();

    bool rebuilt_ = true;
    std::unordered_map<std::string, CQVKEntry> entries_;
    std::vector<const std::string*> order_; // keys of entries_ in byte order
    bool orderStale_ = false;
    std::vector<std::string> namesRead_;
    std::vector<std::string> archivePaths_;
    std::vector<std::string> found_;
};

} // namespace qvkfactory
