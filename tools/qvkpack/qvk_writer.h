#pragma once
#include <compare>
#include <cstdint>
#include <string>
#include <vector>

// Writes archive files that the run-time's archive reader serves. Host paths
// are UTF-8 POSIX paths; entry names are Shift-JIS with '\' between folders.
namespace qvkpack {

// One record of the entry table, as it is stored.
struct TableRecord {
    std::string name;
    std::int32_t reserved = -1; // name space in bytes; -1 for exactly the name
    std::int32_t firstWord = 0;
    std::int32_t secondWord = 0;
    std::int32_t offset = 0; // relative to the data base
    std::int32_t size = 0;
};

// The unpacked entry table of these records, back to back.
std::vector<unsigned char> EncodeEntryTable(const std::vector<TableRecord>& records);

// A whole archive from its parts: header (version 2, the rebuilt mark), the
// packed table and the data block, the data base pointing at the data block.
std::vector<unsigned char> BuildArchiveImage(std::int32_t rebuiltMark, const std::vector<unsigned char>& table,
                                             std::int32_t count, const std::vector<unsigned char>& data);

// Collects entries and writes them as one archive, the data after the table
// in the order added. Files added by path are read while writing.
class CArchiveWriter {
public:
    void SetRebuilt(bool rebuilt) { rebuilt_ = rebuilt; }
    void AddBytes(const std::string& name, std::vector<unsigned char> bytes);
    void AddFile(const std::string& name, const std::string& hostPath);

    // The archive in memory (small archives and tests).
    bool Build(std::vector<unsigned char>& image, std::string& error) const;
    // Streams the archive to a host file; entry data is copied in blocks.
    bool Write(const std::string& hostPath, std::string& error) const;

private:
    struct Entry {
        std::string name;
        std::vector<unsigned char> bytes;
        std::string hostPath; // empty for bytes given directly
    };
    bool MakeHead(std::vector<unsigned char>& head, std::string& error) const;

    bool rebuilt_ = true;
    std::vector<Entry> entries_;
};

// A regular file below a host folder: its entry name, the path relative to
// the folder (converted to Shift-JIS, '\' between folders), and its host path.
struct FolderFile {
    std::string name;
    std::string hostPath;
    auto operator<=>(const FolderFile&) const = default;
};

// Every regular file below a host folder, in byte order of the entry names;
// false with the reason for a missing folder or one that cannot be listed.
bool ListFolder(const std::string& hostFolder, std::vector<FolderFile>& files, std::string& error);

// Adds every file ListFolder finds, in its order.
bool AddFolder(CArchiveWriter& writer, const std::string& hostFolder, std::string& error);

// Whether an entry name may be written below an extraction folder: relative,
// no drive, no empty, "." or ".." folder. Gives the relative host path.
bool ToSafeHostPath(const std::string& name, std::string& hostPath);

} // namespace qvkpack
