#include "engine3d/foundation/qar_loader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "base/common/imemory.h"
#include "base/common/path.h"
#include "base/filesystem/file.h"
#include "base/zlib/inflate.h"
#include "base/zlib/zlib_object.h"
#include "engine3d/foundation/qar_format.h"

namespace sealengine {

namespace {

// The index is read through a window of the file that grows while a record
// runs past it, so that neither the index nor the archive is held whole.
constexpr std::size_t kIndexChunk = 64 * 1024;
// Three words and two strings of the longest name, with their NULs.
constexpr std::size_t kMaxRecordBytes = 12 + 2 * (CQARLoader::kMaxNameBytes + 1);

enum class Parse { Done, NeedMore, Bad };

// One index record from the reader; NeedMore when its bytes run out first.
Parse ParseRecord(bytes::CByteReader& reader, std::uint32_t version, CQARData& record)
{
    std::string name;
    if (!reader.ReadU32(record.offset) || !reader.ReadU32(record.size) || !reader.ReadU32(record.type) ||
        !reader.ReadString(name))
        return Parse::NeedMore;
    if (version >= 2 && !reader.ReadString(record.alias))
        return Parse::NeedMore;
    if (name.size() > CQARLoader::kMaxNameBytes || record.alias.size() > CQARLoader::kMaxNameBytes)
        return Parse::Bad;
    if (version >= 1) {
        name = qar::DescrambleName(name);
        record.alias = qar::DescrambleName(record.alias);
    }
    record.name = std::move(name);
    return Parse::Done;
}

RefPtr<IMemory> NewMemory(std::uint32_t size)
{
    auto memory = RefPtr<IMemory>::Adopt(new common::CIMemory);
    if (size > 0 && (size > INT32_MAX || !memory->Alloc(static_cast<int>(size))))
        return nullptr;
    return memory;
}

// Opens the archive and checks the entry's offset against it.
bool OpenAt(filesystem::CFile& file, const std::string& path, std::uint32_t offset)
{
    return !path.empty() && file.OpenRead(path) && offset < static_cast<std::uint32_t>(file.GetSize()) &&
        file.Seek(static_cast<std::int32_t>(offset));
}

} // namespace

CQARLoader::~CQARLoader() { Close(); }

void CQARLoader::Close()
{
    index_.clear();
    path_.clear();
    decompressor_.Reset();
}

bool CQARLoader::LoadIndex(const std::string& path)
{
    Close();
    decompressor_.Reset(CreateZlibDecompressor());
    filesystem::CFile file;
    unsigned char header[qar::kHeaderSize];
    if (!decompressor_ || !file.OpenRead(path) || !file.Read(header, qar::kHeaderSize))
        return false;
    bytes::CByteReader head(header, sizeof header);
    unsigned char magic[4];
    std::uint32_t version = 0;
    std::int32_t count = 0;
    head.ReadBytes(magic, 4);
    head.ReadU32(version);
    head.ReadInt(count);
    if (std::memcmp(magic, qar::kMagic, 4) != 0 || version > qar::kMaxVersion)
        return false;

    std::vector<unsigned char> window;
    std::size_t used = 0; // bytes of the window already parsed
    const std::size_t fileSize = static_cast<std::size_t>(file.GetSize());
    std::size_t filePosition = qar::kHeaderSize;
    for (std::int32_t i = 0; i < count; ++i) {
        CQARData record;
        for (;;) {
            bytes::CByteReader reader(window.data() + used, window.size() - used);
            const Parse parsed = ParseRecord(reader, version, record);
            if (parsed == Parse::Bad)
                return false;
            if (parsed == Parse::Done) {
                used += reader.GetPosition();
                break;
            }
            // The record runs past the window: keep its start, read on.
            const std::size_t pending = window.size() - used;
            if (filePosition == fileSize || pending >= kMaxRecordBytes)
                return false;
            window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(used));
            used = 0;
            const std::size_t more = std::min(kIndexChunk, fileSize - filePosition);
            window.resize(pending + more);
            if (!file.Read(window.data() + pending, static_cast<std::int32_t>(more)))
                return false;
            filePosition += more;
        }
        // A later record of the same name is dropped.
        const std::string key = common::ToLowerASCII(record.name);
        index_.emplace(key, std::move(record));
    }
    if (!file.Close())
        return false;
    path_ = path;
    return true;
}

const CQARData* CQARLoader::Find(const std::string& name) const
{
    const auto found = index_.find(common::ToLowerASCII(name));
    return found == index_.end() ? nullptr : &found->second;
}

bool CQARLoader::Exists(const std::string& name)
{
    thread::CCriticalLock lock(lock_);
    return Find(name) != nullptr;
}

bool CQARLoader::IsAlias(const std::string& name)
{
    thread::CCriticalLock lock(lock_);
    const CQARData* entry = Find(name);
    return entry && !entry->alias.empty();
}

std::string CQARLoader::GetAliasTarget(const std::string& name)
{
    thread::CCriticalLock lock(lock_);
    const CQARData* entry = Find(name);
    return entry ? entry->alias : std::string();
}

IMemory* CQARLoader::Load(const std::string& name)
{
    thread::CCriticalLock lock(lock_);
    const CQARData* entry = Find(name);
    // An alias is followed once: its target's own alias is not looked at.
    if (entry && !entry->alias.empty())
        entry = Find(entry->alias);
    if (!entry)
        return nullptr;
    switch (entry->type) {
    case qar::kTypePacked: return ReadPackedEntry(*entry);
    case qar::kTypeStored:
    case qar::kTypeStoredAlt: return ReadStoredEntry(*entry);
    default: return nullptr;
    }
}

IMemory* CQARLoader::ReadPackedEntry(const CQARData& entry)
{
    filesystem::CFile file;
    unsigned char header[qar::kPackedHeaderSize];
    if (!decompressor_ || !OpenAt(file, path_, entry.offset) || !file.Read(header, qar::kPackedHeaderSize))
        return nullptr;
    bytes::CByteReader reader(header, sizeof header);
    unsigned char tag[4];
    std::uint32_t reserved = 0, unpackedSize = 0;
    std::int32_t packedSize = 0;
    reader.ReadBytes(tag, 4);
    reader.ReadU32(reserved);
    reader.ReadU32(unpackedSize);
    reader.ReadInt(packedSize);
    if (std::memcmp(tag, qar::kPackedTag, 4) != 0 || reserved != 0)
        return nullptr;
    if (packedSize <= 0)
        return file.Close() ? NewMemory(0).Release() : nullptr;
    // The stream must lie in the file, and the size it declares must be one
    // it can produce, before anything of either size is made.
    if (packedSize > file.GetSize() - file.GetPosition() ||
        !nutria::IsPlausibleInflatedSize(unpackedSize, static_cast<std::uint64_t>(packedSize), kMaxUnpackedSize))
        return nullptr;
    std::vector<unsigned char> packed(static_cast<std::size_t>(packedSize));
    std::vector<unsigned char> unpacked;
    if (!file.Read(packed.data(), packedSize) || !file.Close() ||
        !nutria::InflateExactly(packed.data(), packed.size(), unpackedSize, kMaxUnpackedSize, unpacked,
                                decompressor_.Get()))
        return nullptr;
    if (unpackedSize > INT32_MAX)
        return nullptr;
    // The inflated bytes become the buffer: a large model is not copied again.
    return new common::CIMemory(std::move(unpacked));
}

IMemory* CQARLoader::ReadStoredEntry(const CQARData& entry)
{
    filesystem::CFile file;
    if (!OpenAt(file, path_, entry.offset))
        return nullptr;
    // The whole entry must lie in the file before its buffer is sized.
    if (entry.size > static_cast<std::uint32_t>(file.GetSize()) - entry.offset)
        return nullptr;
    RefPtr<IMemory> memory = NewMemory(entry.size);
    if (!memory || (entry.size > 0 && !file.Read(memory->GetData(), static_cast<std::int32_t>(entry.size))) ||
        !file.Close())
        return nullptr;
    return memory.Release();
}

std::string CQARLoader::DescrambleName(const std::string& stored) { return qar::DescrambleName(stored); }

} // namespace sealengine
