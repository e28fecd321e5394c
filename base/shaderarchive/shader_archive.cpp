/*
 * Reads shaders by id out of an archive held in a file or in memory. Opening checks a 12-byte
 * header (magic, version, table size), then turns the table into a map from id to entry; the blobs
 * themselves are fetched only when ReadEntry asks. ReadEntry goes through ReadStored, which checks
 * the entry's range and fetches its bytes, and Unpack, which copies or inflates them. A variant
 * takes that path twice, once for itself and once for its source. An open call must succeed before
 * reads find anything.
 */
#include "base/shaderarchive/shader_archive.h"

#include <cstring>

#include "base/bytes/byte_order.h"
#include "base/bytes/byte_reader.h"
#include "base/filesystem/file.h"
#include "base/zlib/inflate.h"
#include "base/zlib/zlib_object.h"

namespace shaderarchive {

namespace {

constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kMaxUnpacked = 64u << 20; // one shader; more is a damaged archive
// A variant entry: its stage, the id of the shared source entry, then its own
// header text; the program is "TSP1", the stage, three zeros, header, source.
constexpr std::size_t kVariantPrefix = 8;

// Magic "SLK" with its NUL and the version word.
bool HeaderIsValid(const unsigned char* header)
{
    return std::memcmp(header, "SLK\0", 4) == 0 && bytes::LoadU32(header + 4) == kVersion;
}

} // namespace

CShaderArchive::~CShaderArchive() { Clear(); }

void CShaderArchive::Clear()
{
    source_ = 0;
    path_.clear();
    image_.clear();
    entries_.clear();
    decompressor_.Reset();
}

// The count word and the entries, from a table of the given size.
bool CShaderArchive::ParseTable(const unsigned char* data, std::size_t size)
{
    bytes::CByteReader reader(data, size);
    std::uint32_t count = 0;
    // Four bytes of count, then 20 per entry: a 44-byte table holds at most two, so a count of 3
    // fails before the loop. Both callers refuse tables under 4 bytes, which keeps size - 4 from
    // wrapping.
    if (!reader.ReadU32(count) || count > (size - 4) / 20)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry e;
        std::uint32_t id = 0;
        if (!reader.ReadU32(e.kind) || !reader.ReadU32(e.offset) || !reader.ReadU32(e.storedSize) ||
            !reader.ReadU32(e.unpackedSize) || !reader.ReadU32(id))
            return false;
        entries_[static_cast<std::int32_t>(id)] = e; // a later entry of the same id wins
    }
    decompressor_.Reset(CreateZlibDecompressor());
    return bool(decompressor_);
}

bool CShaderArchive::OpenFile(const std::string& path)
{
    Clear();
    filesystem::CFile file;
    unsigned char header[12];
    if (!file.OpenRead(path) || !file.Read(header, 12) || !HeaderIsValid(header))
        return false;
    const std::int32_t tableSize = bytes::LoadI32(header + 8);
    // An archive without a table opens successfully but empty: source_ stays 0 and ReadEntry finds
    // no id.
    if (tableSize <= 0)
        return true;
    if (tableSize > file.GetSize() - 12 || tableSize < 4)
        return false;
    std::vector<unsigned char> table(static_cast<std::size_t>(tableSize));
    if (!file.Read(table.data(), tableSize) || !ParseTable(table.data(), table.size())) {
        // ParseTable may have failed midway, so the entries it already added are dropped.
        Clear();
        return false;
    }
    source_ = 1;
    // Only the path is kept; ReadStored opens the file again for each blob.
    path_ = path;
    return true;
}

bool CShaderArchive::OpenMemory(const std::vector<unsigned char>& image)
{
    Clear();
    if (image.size() < 12 || !HeaderIsValid(image.data()))
        return false;
    const std::int32_t tableSize = bytes::LoadI32(image.data() + 8);
    if (tableSize <= 0)
        return true;
    if (static_cast<std::size_t>(tableSize) > image.size() - 12 || tableSize < 4 ||
        !ParseTable(image.data() + 12, static_cast<std::size_t>(tableSize))) {
        Clear();
        return false;
    }
    source_ = 2;
    image_ = image;
    return true;
}

bool CShaderArchive::Unpack(const Entry& entry, const std::vector<unsigned char>& stored,
                            std::vector<unsigned char>& out)
{
    if (entry.kind == 0 || entry.kind == 2) {
        out = stored;
        return true;
    }
    if ((entry.kind != 1 && entry.kind != 3) || entry.unpackedSize == 0 || !decompressor_)
        return false;
    return nutria::InflateExactly(stored.data(), stored.size(), entry.unpackedSize, kMaxUnpacked, out,
                                  decompressor_.Get());
}

bool CShaderArchive::ReadEntry(int id, std::vector<unsigned char>& out)
{
    const auto found = entries_.find(id);
    if (found == entries_.end())
        return false;
    if (found->second.kind < 2)
        return ReadStored(found->second, out);
    // A variant names a whole entry as its source, never another variant.
    std::vector<unsigned char> variant;
    // Byte 0 is the stage, 0 or 1, bytes 1 to 3 must be zero, and bytes 4 to 7 hold the source's
    // id.
    if (!ReadStored(found->second, variant) || variant.size() < kVariantPrefix || variant[0] > 1 || variant[1] != 0 ||
        variant[2] != 0 || variant[3] != 0)
        return false;
    const auto source = entries_.find(bytes::LoadI32(variant.data() + 4));
    std::vector<unsigned char> text;
    if (source == entries_.end() || source->second.kind >= 2 || !ReadStored(source->second, text))
        return false;
    // The tag takes the place of the variant's 8-byte prefix: a 108-byte variant with a 500-byte
    // source gives 8 + 100 + 500 = 608 bytes.
    const std::size_t size = 8 + (variant.size() - kVariantPrefix) + text.size();
    if (size > kMaxUnpacked)
        return false;
    // Untouched until here, so a variant that fails leaves the caller's buffer as it was.
    out.clear();
    out.reserve(size);
    const unsigned char tag[8] = {'T', 'S', 'P', '1', variant[0], 0, 0, 0};
    out.insert(out.end(), tag, tag + 8);
    out.insert(out.end(), variant.begin() + kVariantPrefix, variant.end());
    out.insert(out.end(), text.begin(), text.end());
    return true;
}

bool CShaderArchive::ReadStored(const Entry& e, std::vector<unsigned char>& out)
{
    if (e.storedSize == 0 || e.kind > 3)
        return false;
    std::vector<unsigned char> stored;
    if (source_ == 1) {
        filesystem::CFile file;
        if (path_.empty() || !file.OpenRead(path_))
            return false;
        const std::uint64_t end = std::uint64_t{e.offset} + e.storedSize;
        if (e.offset >= static_cast<std::uint32_t>(file.GetSize()) || end > static_cast<std::uint64_t>(file.GetSize()))
            return false;
        // Sized only after the range check, so a damaged storedSize cannot ask for more memory
        // than the file is long.
        stored.resize(e.storedSize);
        if (!file.Seek(static_cast<std::int32_t>(e.offset)) ||
            !file.Read(stored.data(), static_cast<std::int32_t>(e.storedSize)))
            return false;
    } else if (source_ == 2) {
        // In 32 bits, offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and pass; the 64-bit sum
        // keeps it out of range.
        if (std::uint64_t{e.offset} + e.storedSize > image_.size())
            return false;
        stored.assign(image_.begin() + e.offset, image_.begin() + e.offset + e.storedSize);
    } else {
        return false;
    }
    return Unpack(e, stored, out);
}

} // namespace shaderarchive
