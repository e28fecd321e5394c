#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Writes "QAR" archives for the 3D engine's archive reader, also damaged ones
// for fixtures. Entry names are Shift-JIS with '\' between folders.
namespace qarpack {

struct Entry {
    std::string name; // as the reader's caller asks for it; may hold a NUL in versions 1 and 2
    std::vector<unsigned char> bytes;
    std::uint32_t type = 0; // 0 packed as a "ZLB" block; any other value: stored under it
    std::string alias;      // version 2: this entry is an alias of that name
    bool hasData = true;    // false: a record without data (offset 0, size 0, type 1); empty stored data is at 0 too
    // Fixtures only: sizes written in place of the true ones.
    std::optional<std::uint32_t> declaredUnpackedSize; // packed
    std::optional<std::int32_t> declaredPackedSize;    // packed
    std::optional<std::uint32_t> declaredSize;         // stored
};

// Damage applied while building; each names the fault the reader must refuse.
enum class Damage {
    None,
    LongMagic,   // "QARX" before the NUL
    Version3,    // version word 3
    CutIndex,    // the file ends one byte before the index does
    OffsetAtEnd, // the first record's offset is the file's size
    BadTag,      // the first packed block's tag is "ZLC"
    Reserved,    // the first packed block's reserved word is 1
    Type3,       // the first record's type is 3
};
// "long-magic", "version-3", "cut-index", "offset-at-end", "bad-zlb", "reserved", "type-3".
bool ParseDamage(const std::string& text, Damage& damage);

class CArchiveWriter {
public:
    void SetVersion(std::uint32_t version) { version_ = version; }
    void SetDamage(Damage damage) { damage_ = damage; }
    // Fixtures only: the entry count written in place of the true one.
    void SetDeclaredCount(std::int32_t count) { declaredCount_ = count; }
    void Add(Entry entry) { entries_.push_back(std::move(entry)); }
    void AddBytes(const std::string& name, std::vector<unsigned char> bytes, std::uint32_t type = 0);
    // A record without data of its own, naming its target.
    void AddAlias(const std::string& name, const std::string& target);

    // Header, the index in the order added, then each entry's data. The size
    // field of a packed record holds its block's length in the file.
    bool Build(std::vector<unsigned char>& image, std::string& error) const;
    bool Write(const std::string& hostPath, std::string& error) const;

private:
    std::uint32_t version_ = 2;
    Damage damage_ = Damage::None;
    std::optional<std::int32_t> declaredCount_;
    std::vector<Entry> entries_;
};

// Every regular file below a host folder, named by its path relative to the
// folder (Shift-JIS, '\' between folders), in byte order, under one type.
bool AddFolder(CArchiveWriter& writer, const std::string& hostFolder, std::uint32_t type, std::string& error);

} // namespace qarpack
