/*
 * Merges the entry tables of archive files into one map keyed by normalised name, and reads an
 * entry's bytes from disk when they are asked for. Opening checks two headers, inflates the table
 * and then parses its records, keeping each entry's place and archive index. Look-ups go straight
 * to the map, while listing and searching walk a sorted list of its keys, rebuilt after a new key
 * arrives. A search fills a result list that the found-count and found-name calls read until the
 * next search.
 */
#include "data/qvk/qvk_file.h"

#include <algorithm>
#include <cstring>

#include "base/bytes/byte_order.h"
#include "base/common/imemory.h"
#include "base/debug/debug_print.h"
#include "base/filesystem/file.h"
#include "base/zlib/inflate.h"
#include "data/qvk/qvk_names.h"
#include "platform/text/sjis.h"

namespace qvkfactory {
namespace {

// The array also holds the terminating null, so the comparison uses the separate length of 8, not
// sizeof, which would be 9.
constexpr char kMagic[] = "TobiArch";
constexpr int kMagicLength = 8;
constexpr int kHeaderSize = 28;
constexpr std::int32_t kVersion = 2;
constexpr int kRecordTail = 16; // the four words after a name
constexpr int kMagicOffset = 8;
constexpr int kVersionOffset = 16;
constexpr int kRebuiltOffset = 20;
constexpr int kDataBaseOffset = 24;
constexpr int kInfoHeaderSize = 16;
constexpr int kBlockSizeOffset = 4;
constexpr int kUnpackedSizeOffset = 8;
constexpr int kEntryCountOffset = 12;

// No real table comes near 256 MiB.
constexpr std::int64_t kMaxTableSize = 256 << 20;

// The messages carry the archive's full path and go to the developer only.
void ReportFailure(const char* format, const std::string& path) { DebugPrint(format, path.c_str()); }

const char* Text(const char* text) { return text ? text : ""; }

} // namespace

bool CQVKFile::OpenByName(const std::string& name)
{
    // The comparison is exact, so after "CG" the spelling "cg" still goes to the disk.
    if (std::find(namesRead_.begin(), namesRead_.end(), name) != namesRead_.end())
        return true;
    if (!Open(MakeArchivePath(name)))
        return false;
    // Recorded only after success, so a failed name is tried again on the next call.
    namesRead_.push_back(name);
    return true;
}

bool CQVKFile::Open(const std::string& path)
{
    std::vector<unsigned char> table;
    std::int32_t count = 0;
    std::int64_t dataBase = 0;
    std::int64_t fileSize = 0;
    if (!ReadHeader(path, table, count, dataBase, fileSize))
        return false;

    auto known = std::find(archivePaths_.begin(), archivePaths_.end(), path);
    // Taken before the push, which may invalidate the iterator: with two paths known, an unknown
    // third gets index 2, the slot it is about to fill. A path already known keeps its index, so
    // reading it again adds no duplicate.
    const auto archive = static_cast<std::size_t>(known - archivePaths_.begin());
    if (known == archivePaths_.end())
        archivePaths_.push_back(path);
    if (!ReadFileInfo(table, count, dataBase, fileSize, archive)) {
        ReportFailure(platform::text::Sjis("QVKファイルのファイルインフォ解析に失敗しました。【%s】\n"), path);
        return false;
    }
    return true;
}

bool CQVKFile::ReadHeader(const std::string& path, std::vector<unsigned char>& table, std::int32_t& count,
                          std::int64_t& dataBase, std::int64_t& fileSize)
{
    filesystem::CFile file;
    if (!file.OpenRead(path)) {
        ReportFailure(platform::text::Sjis("QVKファイルのオープンに失敗しました。【%s】\n"), path);
        return false;
    }
    auto fail = [&] {
        ReportFailure(platform::text::Sjis("QVKファイルのヘッダ解析に失敗しました。【%s】\n"), path);
        return false;
    };

    unsigned char header[kHeaderSize];
    if (!file.Read(header, kHeaderSize) || std::memcmp(header + kMagicOffset, kMagic, kMagicLength) != 0 ||
        bytes::LoadI32(header + kVersionOffset) != kVersion)
        return fail();
    rebuilt_ = bytes::LoadI32(header + kRebuiltOffset) == 1;
    dataBase = bytes::LoadI32(header + kDataBaseOffset);

    unsigned char info[kInfoHeaderSize];
    if (!file.Read(info, kInfoHeaderSize))
        return fail();
    // The block size counts its own 16-byte header, so 116 means 100 packed bytes. The subtraction
    // is done in 64 bits, so a very low stored value cannot wrap round to a positive one.
    const std::int64_t packedSize = std::int64_t(bytes::LoadI32(info + kBlockSizeOffset)) - kInfoHeaderSize;
    const std::int64_t unpackedSize = bytes::LoadI32(info + kUnpackedSizeOffset);
    count = bytes::LoadI32(info + kEntryCountOffset);
    // These bounds come before the buffer is allocated: the packed size must fit in the rest of
    // the file, and the sign of the unpacked size is tested before its cast to unsigned.
    if (packedSize < 0 || packedSize > file.GetSize() - file.GetPosition() || unpackedSize < 0 ||
        !nutria::IsPlausibleInflatedSize(std::uint64_t(unpackedSize), std::uint64_t(packedSize), kMaxTableSize))
        return fail();

    std::vector<unsigned char> packed(static_cast<std::size_t>(packedSize));
    if (!file.Read(packed.data(), static_cast<std::int32_t>(packedSize)))
        return fail();
    fileSize = file.GetSize();
    file.Close();

    // No record is ever parsed from a half-filled table.
    if (!nutria::InflateExactly(packed.data(), packed.size(), static_cast<std::size_t>(unpackedSize), kMaxTableSize,
                                table))
        return fail();
    return true;
}

bool CQVKFile::ReadFileInfo(const std::vector<unsigned char>& table, std::int32_t count, std::int64_t dataBase,
                            std::int64_t fileSize, std::size_t archive)
{
    const auto size = static_cast<std::int64_t>(table.size());
    std::int64_t cursor = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        // Every record is at least its two length words and its four-word tail.
        if (size - cursor < 8)
            return false;
        const unsigned char* p = table.data() + cursor;
        const std::int32_t length = bytes::LoadI32(p);
        const std::int32_t reserved = bytes::LoadI32(p + 4);
        // The last test also covers the tail: with 40 bytes left, the reserved name space may be
        // at most 40 - 8 - 16 = 16. With less than 24 left the limit is negative, and no reserved
        // value passes.
        if (length < 0 || reserved < length || reserved > size - cursor - 8 - kRecordTail)
            return false;
        // The tail follows the reserved space, not the used name: length 5 with 8 reserved puts it
        // 16 bytes into the record, and the next record starts at 32.
        const unsigned char* tail = p + 8 + reserved;
        CQVKEntry entry;
        entry.storedName.assign(reinterpret_cast<const char*>(p + 8), static_cast<std::size_t>(length));
        entry.firstWord = bytes::LoadI32(tail);
        entry.secondWord = bytes::LoadI32(tail + 4);
        entry.offset = dataBase + bytes::LoadI32(tail + 8);
        entry.size = bytes::LoadI32(tail + 12);
        entry.archive = archive;
        if (entry.offset < 0 || entry.size < 0 || entry.offset + entry.size > fileSize)
            return false;
        cursor += 8 + reserved + kRecordTail;

        std::string key = NormalizeEntryName(entry.storedName);
        // A repeated key replaces the earlier entry, so the archive read last wins. The key itself
        // stays in place, so only a new key makes the order list stale.
        if (entries_.insert_or_assign(std::move(key), std::move(entry)).second)
            orderStale_ = true;
    }
    return true;
}

const std::vector<const std::string*>& CQVKFile::Order()
{
    if (orderStale_) {
        order_.clear();
        order_.reserve(entries_.size());
        // Elements of an unordered_map stay put on a rehash, so these pointers remain valid as
        // further archives are read.
        for (const auto& [key, entry] : entries_)
            order_.push_back(&key);
        std::sort(order_.begin(), order_.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
        orderStale_ = false;
    }
    return order_;
}

const CQVKEntry* CQVKFile::GetEntry(int index)
{
    const auto& order = Order();
    if (index < 0 || static_cast<std::size_t>(index) >= order.size())
        return nullptr;
    return &entries_.find(*order[static_cast<std::size_t>(index)])->second;
}

IMemory* CQVKFile::Load(const char* name)
{
    const auto found = entries_.find(NormalizeEntryName(Text(name)));
    if (found == entries_.end())
        return nullptr;
    const CQVKEntry& entry = found->second;
    filesystem::CFile file;
    // The file is opened anew and checked again: it may have changed since its table was read.
    if (!file.OpenRead(archivePaths_[entry.archive]) || entry.offset + entry.size > file.GetSize())
        return nullptr;
    auto* memory = new common::CIMemory;
    // An empty entry needs no seek or read. If a step fails, the new buffer is released here, as
    // the caller only gets null.
    if (!memory->Alloc(entry.size) ||
        (entry.size > 0 &&
         (!file.Seek(static_cast<std::int32_t>(entry.offset)) || !file.Read(memory->GetData(), entry.size)))) {
        memory->Release();
        return nullptr;
    }
    return memory;
}

bool CQVKFile::Exist(const char* name) { return entries_.count(NormalizeEntryName(Text(name))) != 0; }

int CQVKFile::GetNumofFile() { return static_cast<int>(entries_.size()); }

const char* CQVKFile::GetFileName(int index)
{
    const auto& order = Order();
    if (index < 0 || static_cast<std::size_t>(index) >= order.size())
        return "";
    return order[static_cast<std::size_t>(index)]->c_str();
}

int CQVKFile::FindFiles(const char* pattern) { return Find(pattern, Match::Contains); }
int CQVKFile::FindFilesByPrefix(const char* pattern) { return Find(pattern, Match::Prefix); }
int CQVKFile::FindFilesBySuffix(const char* pattern) { return Find(pattern, Match::Suffix); }

int CQVKFile::Find(const char* pattern, Match match)
{
    found_.clear();
    const std::string wanted = NormalizeEntryName(Text(pattern));
    const bool all = Text(pattern)[0] == '\0';
    for (const std::string* listed : Order()) {
        if (all) {
            found_.push_back(*listed);
            continue;
        }
        // A listed key is normalised once more, so "a.b" (stored as "a.b.c") is compared as "a".
        // The pattern loses its extension too: "bgm.ogg" searches for "bgm".
        const std::string name = NormalizeEntryName(*listed);
        // The suffix test starts at the difference of the lengths, 5 - 2 = 3 for "bgm01" and "01".
        // With a longer pattern that unsigned value would wrap round and compare would throw.
        if (name.size() < wanted.size())
            continue;
        const bool keep = match == Match::Contains ? name.find(wanted) != std::string::npos
            : match == Match::Prefix               ? name.compare(0, wanted.size(), wanted) == 0
                                     : name.compare(name.size() - wanted.size(), wanted.size(), wanted) == 0;
        if (keep)
            found_.push_back(*listed);
    }
    return static_cast<int>(found_.size());
}

int CQVKFile::GetNumofFound() { return static_cast<int>(found_.size()); }

const char* CQVKFile::GetFoundName(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= found_.size())
        return "";
    return found_[static_cast<std::size_t>(index)].c_str();
}

} // namespace qvkfactory
