/*
 * Collects named entries and lays them out as one archive image: a header, an index of records,
 * then the data blocks. Build works in passes because the offsets depend on lengths: stored names
 * give the index size, the blocks give sizes and offsets, the chosen damage is applied to those
 * arrays and bytes, and then the index is written from them. The vectors names, aliases, offsets,
 * sizes and types run parallel to entries_, so the order of the Add calls is the order of the
 * records. Write puts a finished image into a file, and AddFolder fills a writer from disk.
 * Failures return false with a text in error.
 */
#include "tools/qarpack/qar_writer.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/bytes/byte_order.h"
#include "base/bytes/byte_writer.h"
#include "base/zlib/deflate.h"
#include "engine3d/foundation/qar_format.h"
#include "tools/qvkpack/qvk_writer.h"

namespace qarpack {

namespace qar = sealengine::qar;

namespace {

// A name as the index stores it, or false when that version cannot hold it.
bool StoredName(std::uint32_t version, const std::string& name, std::string& stored)
{
    // Version 0 keeps the name as it is and ends it with a NUL, so a NUL inside would cut it short
    // in the index.
    if (version == 0) {
        stored = name;
        return name.find('\0') == std::string::npos;
    }
    // The test runs on the scrambled bytes, since those lie before the closing NUL: a plain NUL is
    // allowed here as long as nothing in the scrambled form is zero.
    stored = qar::ScrambleName(name);
    return stored.find('\0') == std::string::npos;
}

// The entry's data as it lies in the file.
bool DataBlock(const Entry& entry, std::vector<unsigned char>& block, std::string& error)
{
    block.clear();
    // The block was cleared above, so an alias succeeds with no bytes and Build gives it offset 0
    // and size 0.
    if (!entry.hasData)
        return true;
    if (entry.type != qar::kTypePacked) {
        block = entry.bytes;
        return true;
    }
    std::vector<unsigned char> stream;
    // An empty entry skips Deflate and leaves stream empty, yet still gets the 16-byte block
    // header with both sizes 0.
    if (!entry.bytes.empty() && !nutria::Deflate(entry.bytes.data(), entry.bytes.size(), 9, stream)) {
        error = "cannot pack " + entry.name;
        return false;
    }
    bytes::CByteWriter zlb;
    // Tag, reserved word, unpacked size and packed size take 4 bytes each. 100 bytes that deflate
    // to 60 make a block of 76. Build's damage relies on the tag at byte 0 and the reserved word
    // at byte 4.
    zlb.WriteBytes(qar::kPackedTag, 4)
        .WriteU32(0)
        .WriteU32(entry.declaredUnpackedSize.value_or(static_cast<std::uint32_t>(entry.bytes.size())))
        .WriteInt(entry.declaredPackedSize.value_or(static_cast<std::int32_t>(stream.size()))) // none when empty
        .WriteBytes(stream.data(), stream.size());
    block = std::move(zlb.GetBuffer());
    return true;
}

} // namespace

bool ParseDamage(const std::string& text, Damage& damage)
{
    static const std::pair<const char*, Damage> kinds[] = {
        {"long-magic", Damage::LongMagic}, {"version-3", Damage::Version3},
        {"cut-index", Damage::CutIndex},   {"offset-at-end", Damage::OffsetAtEnd},
        {"bad-zlb", Damage::BadTag},       {"reserved", Damage::Reserved},
        {"type-3", Damage::Type3},
    };
    // An unknown text leaves damage as the caller set it. None has no text, so it cannot be asked
    // for by name.
    for (const auto& [name, kind] : kinds)
        if (text == name) {
            damage = kind;
            return true;
        }
    return false;
}

void CArchiveWriter::AddBytes(const std::string& name, std::vector<unsigned char> bytes, std::uint32_t type)
{
    Entry entry;
    entry.name = name;
    entry.bytes = std::move(bytes);
    entry.type = type;
    entries_.push_back(std::move(entry));
}

// The version is not checked here but in Build, so SetVersion may be called before or after this.
void CArchiveWriter::AddAlias(const std::string& name, const std::string& target)
{
    Entry entry;
    entry.name = name;
    entry.alias = target;
    entry.type = qar::kTypeStored;
    entry.hasData = false;
    entries_.push_back(std::move(entry));
}

bool CArchiveWriter::Build(std::vector<unsigned char>& image, std::string& error) const
{
    if (version_ > qar::kMaxVersion) {
        error = "no archive version " + std::to_string(version_);
        return false;
    }
    // Names first: the index's length places the data.
    std::vector<std::string> names(entries_.size()), aliases(entries_.size());
    std::size_t indexSize = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.name.empty() || !StoredName(version_, e.name, names[i]) || !StoredName(version_, e.alias, aliases[i])) {
            error = "name cannot be stored in version " + std::to_string(version_) + ": " + e.name;
            return false;
        }
        if (!e.alias.empty() && version_ < 2) {
            error = "aliases need version 2: " + e.name;
            return false;
        }
        // Three 4-byte words, the name and its NUL, and in version 2 the alias and its NUL, even
        // for an empty alias. A 5-byte name with a 3-byte alias takes 12 + 6 + 4 = 22. The writing
        // loop below must produce exactly this, or the offsets miss their data.
        indexSize += 12 + names[i].size() + 1 + (version_ >= 2 ? aliases[i].size() + 1 : 0);
    }
    const std::string magic = damage_ == Damage::LongMagic ? "QARX" : "QAR";
    // The magic, its NUL, the version word and the count: 12 bytes for "QAR", 13 for "QARX".
    const std::size_t headerSize = magic.size() + 1 + 8;

    bytes::CByteWriter data;
    std::vector<std::uint32_t> offsets(entries_.size()), sizes(entries_.size()), types(entries_.size());
    std::size_t firstPacked = SIZE_MAX; // position of the first "ZLB" block in data
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        std::vector<unsigned char> block;
        if (!DataBlock(e, block, error))
            return false;
        // Data-less records point at the header: the reader refuses an
        // offset at the file's end, where an empty last entry would lie.
        offsets[i] =
            e.hasData && !block.empty() ? static_cast<std::uint32_t>(headerSize + indexSize + data.GetSize()) : 0;
        types[i] = e.hasData ? e.type : qar::kTypeStored;
        // A packed record's size counts the 16-byte block header and ignores declaredSize, which
        // is for stored entries.
        sizes[i] = e.type == qar::kTypePacked ? static_cast<std::uint32_t>(block.size())
                                              : e.declaredSize.value_or(static_cast<std::uint32_t>(block.size()));
        if (e.hasData && e.type == qar::kTypePacked && firstPacked == SIZE_MAX)
            firstPacked = data.GetSize();
        data.WriteBytes(block.data(), block.size());
    }
    // The offsets were narrowed to 32 bits above. This limit, the largest signed 32-bit value,
    // rejects the archive before a wrapped one could be written.
    if (headerSize + indexSize + data.GetSize() > 0x7FFFFFFFu) {
        error = "archive too large";
        return false;
    }
    const bool needsEntry = damage_ == Damage::CutIndex || damage_ == Damage::OffsetAtEnd || damage_ == Damage::Type3;
    const bool needsPacked = damage_ == Damage::BadTag || damage_ == Damage::Reserved;
    // Checked before the edits below, which index record 0 or the block at firstPacked without
    // looking again.
    if ((needsEntry && entries_.empty()) || (needsPacked && firstPacked == SIZE_MAX)) {
        error = needsPacked ? "this damage needs a packed entry" : "this damage needs an entry";
        return false;
    }
    if (damage_ == Damage::OffsetAtEnd)
        offsets[0] = static_cast<std::uint32_t>(headerSize + indexSize + data.GetSize());
    if (damage_ == Damage::Type3)
        types[0] = 3;
    if (damage_ == Damage::BadTag)
        data.GetBuffer()[firstPacked + 2] = 'C';
    if (damage_ == Damage::Reserved)
        bytes::StoreU32(data.GetBuffer().data() + firstPacked + 4, 1);

    bytes::CByteWriter out;
    // Version3 changes this word alone; the records still follow the layout of version_.
    out.WriteString(magic.c_str())
        .WriteU32(damage_ == Damage::Version3 ? 3 : version_)
        .WriteInt(declaredCount_.value_or(static_cast<std::int32_t>(entries_.size())));
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        out.WriteU32(offsets[i]).WriteU32(sizes[i]).WriteU32(types[i]);
        out.WriteRawString(names[i]).WriteU8(0);
        if (version_ >= 2)
            out.WriteRawString(aliases[i]).WriteU8(0);
    }
    // At this point out holds the header and the full index, so the resize drops the NUL that ends
    // the last record. No data follows.
    if (damage_ == Damage::CutIndex) {
        out.GetBuffer().resize(headerSize + indexSize - 1);
    } else {
        out.WriteBytes(data.GetBuffer().data(), data.GetSize());
    }
    image = std::move(out.GetBuffer());
    return true;
}

bool CArchiveWriter::Write(const std::string& hostPath, std::string& error) const
{
    // The image is built before the file is opened, so a failed build leaves an existing file as
    // it was.
    std::vector<unsigned char> image;
    if (!Build(image, error))
        return false;
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // Closing flushes the buffer, so the test below also sees errors that appear only then.
    out.close();
    if (!out) {
        error = "cannot write " + hostPath;
        return false;
    }
    return true;
}

bool AddFolder(CArchiveWriter& writer, const std::string& hostFolder, std::uint32_t type, std::string& error)
{
    std::vector<qvkpack::FolderFile> files;
    if (!qvkpack::ListFolder(hostFolder, files, error))
        return false;
    for (const auto& [name, path] : files) {
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened has its fail bit set without end of file and stops here.
        // Files added before it stay in the writer.
        if (!in.good() && !in.eof()) {
            error = "cannot read " + path;
            return false;
        }
        writer.AddBytes(name, std::move(bytes), type);
    }
    return true;
}

} // namespace qarpack
