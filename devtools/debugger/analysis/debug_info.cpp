/*
 * Reads a debug-information file into tables and translates between code offsets and source lines.
 * Loading checks the header, inflates the packed block and reads its tables in one fixed order,
 * since each table begins where the one before it ended. As soon as the line tables are in, their
 * code ranges are sorted into an index for binary search. If ranges overlap, the index is given up
 * and lookups walk the line tables instead. The source-file table belongs to the caller and is
 * filled along the way.
 */
#include "devtools/debugger/analysis/debug_info.h"

#include <algorithm>
#include <cstring>

#include "base/bytes/byte_reader.h"
#include "base/filesystem/file_ops.h"
#include "base/zlib/inflate.h"
#include "platform/text/sjis_cursor.h"

namespace dpanalysis {

namespace {

// No source tree of a script comes near this; a header claiming more is refused before allocating.
constexpr std::size_t kMaxBlockSize = std::size_t(256) << 20;

// Smallest bytes each record takes, so that a count is checked against the bytes left.
constexpr std::size_t kMinFile = 1 + 4;
// The terms follow the fields in reading order: 4 for a number or a nested count, 1 for the
// shortest string. A parameter is two numbers and two strings, so 10 bytes.
constexpr std::size_t kMinParam = 4 + 4 + 1 + 1;
constexpr std::size_t kMinFunction = 4 + 1 + 4 + 4 + 4 + 1 + 4 + 1 + 4;
constexpr std::size_t kMinStruct = 1 + 1 + 4 + 4;
constexpr std::size_t kMinList = 4;
constexpr std::size_t kMinVarSource = 4 + 1 + 4 * 3 + 4 * 3 + 1 + 4;
constexpr std::size_t kMinVarExtension = 4 + 4 + 4 + 1;

// A count read from the block: not negative, and no more records than the bytes left can hold.
bool ReadCount(bytes::CByteReader& r, std::size_t minRecord, std::size_t& count)
{
    std::int32_t n = 0;
    if (!r.ReadInt(n) || n < 0)
        return false;
    count = static_cast<std::size_t>(n);
    // Dividing the bytes left avoids the overflow that multiplying the count could bring. With 100
    // bytes left and 5 per record, a count of 20 passes and 21 fails. Callers can then size their
    // vectors from the count without a damaged file forcing a huge allocation.
    return count <= r.GetRemaining() / minRecord;
}

// The order of the reads is the order of the fields in the block, and the chain stops at the first
// read that fails. Struct members have the same layout and come through here too.
bool ReadFunction(bytes::CByteReader& r, SFunctionInfo& f)
{
    std::size_t params = 0;
    if (!r.ReadInt(f.kept1) || !r.ReadString(f.name) || !r.ReadInt(f.mark) || !r.ReadInt(f.returnType) ||
        !r.ReadInt(f.kept5) || !r.ReadString(f.returnStruct) || !ReadCount(r, kMinParam, params))
        return false;
    f.params.resize(params);
    for (SFunctionEntry& p : f.params)
        if (!r.ReadInt(p.type) || !r.ReadInt(p.rank) || !r.ReadString(p.typeName) || !r.ReadString(p.name))
            return false;
    return r.ReadString(f.file) && r.ReadInt(f.line);
}

// The end column is stored after the line, unlike the order in the struct, so the reads must not
// be rearranged to match the declaration. Without the extension the last four fields keep their
// defaults, such as -1 for valueC.
bool ReadVarSource(bytes::CByteReader& r, bool extended, SVarSource& v)
{
    if (!r.ReadInt(v.kind) || !r.ReadString(v.name) || !r.ReadInt(v.startColumn) || !r.ReadInt(v.line) ||
        !r.ReadInt(v.endColumn) || !r.ReadInt(v.valueA) || !r.ReadInt(v.index) || !r.ReadInt(v.type) ||
        !r.ReadInt(v.valueB) || !r.ReadString(v.typeName) || !r.ReadInt(v.function))
        return false;
    return !extended ||
        (r.ReadInt(v.valueC) && r.ReadInt(v.intConstant) && r.ReadFloat(v.floatConstant) &&
         r.ReadString(v.stringConstant));
}

} // namespace

// ---------------------------------------------------------------------------

void CAddressMap::Assign(std::vector<std::uint32_t> lines)
{
    lines_ = std::move(lines);
    // Starting from the opposite extremes lets the first entry set both bounds. An empty table
    // keeps lowest above highest.
    lowest_ = kNoCode;
    highest_ = 0;
    for (std::uint32_t e : lines_) {
        lowest_ = std::min(lowest_, e);
        highest_ = std::max(highest_, e);
    }
}

// Offsets into the text are the same in both copies, because splitting overwrites bytes and never
// removes them. For "ab", CR, LF, "cd" the lines start at 0 and 4, and the CR at 2 ends the first
// one. A text that ends in LF gets one more, empty line, which starts at the appended NUL.
void CTextMemory::Assign(std::string name, std::string_view bytes)
{
    name_ = std::move(name);
    lineStarts_.clear();
    widest_ = 0;
    text_.clear();
    unsplit_.clear();
    if (bytes.empty())
        return;
    unsplit_.assign(bytes);
    unsplit_.push_back('\0');
    text_ = unsplit_;
    // Stepping by characters of the text itself: a lead byte at the very end
    // stands alone and never takes the appended NUL as its pair.
    platform::text::CSjisCursor cursor(bytes);
    lineStarts_.push_back(0);
    int width = 0;
    while (!cursor.AtEnd()) {
        const char c = cursor.Byte();
        const std::size_t at = cursor.Offset();
        if (c == '\n') {
            text_[at] = '\0';
            widest_ = std::max(widest_, width);
            width = 0;
            lineStarts_.push_back(at + 1);
        } else {
            if (c == '\r')
                text_[at] = '\0';
            // A tab moves on to the next multiple of 4: from column 5 to 8, and from column 4 also
            // to 8.
            if (c == '\t')
                width = (width / 4 + 1) * 4;
            else
                width += cursor.IsDoubleByte() ? 2 : 1;
        }
        cursor.Next();
    }
    widest_ = std::max(widest_, width);
}

std::string_view CTextMemory::Line(int line) const
{
    if (line < 0 || line >= LineCount())
        return {};
    // Line starts are kept as offsets, not pointers, so they stay right when the object is moved
    // within its vector. The view returned points into text_ and ends at the first NUL, which the
    // appended one guarantees even for the last line.
    const char* start = text_.data() + lineStarts_[static_cast<std::size_t>(line)];
    return {start, std::strlen(start)};
}

// ---------------------------------------------------------------------------

void CSourceFileTable::SetSourceFileCount(int count)
{
    // A new count drops all earlier names and hidden marks; a negative count gives an empty table.
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    names_.assign(n, std::string());
    shown_.assign(n, 1);
}

void CSourceFileTable::SetSourceFileName(int index, std::string name)
{
    if (index >= 0 && index < Count())
        names_[static_cast<std::size_t>(index)] = std::move(name);
}

const std::string& CSourceFileTable::GetSourceFileName(int index) const
{
    // The result is a reference, so an index outside the table needs a string that outlives the
    // call.
    static const std::string kNone;
    return index >= 0 && index < Count() ? names_[static_cast<std::size_t>(index)] : kNone;
}

int CSourceFileTable::FindSourceFile(std::string_view name) const
{
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name)
            return static_cast<int>(i);
    return -1;
}

bool CSourceFileTable::IsShown(int index) const
{
    return index >= 0 && index < Count() && shown_[static_cast<std::size_t>(index)] != 0;
}

void CSourceFileTable::SetShown(int index, bool shown)
{
    if (index >= 0 && index < Count())
        shown_[static_cast<std::size_t>(index)] = shown ? 1 : 0;
}

const SVarSourceList* CVarSourceManager::List(int file) const
{
    return file >= 0 && static_cast<std::size_t>(file) < lists_.size() ? &lists_[static_cast<std::size_t>(file)]
                                                                       : nullptr;
}

const SFunctionInfo* CFunctionList::Find(std::string_view name) const
{
    // The map's transparent comparison takes the string_view directly, without building a
    // std::string for each lookup.
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------

bool CDebugImage::LoadFile(const std::string& path, CSourceFileTable& files)
{
    std::vector<unsigned char> bytes;
    if (!filesystem::ReadFileToBuffer(path, bytes) || bytes.empty())
        return false;
    return Load(bytes.data(), bytes.size(), files);
}

bool CDebugImage::Load(const void* data, std::size_t size, CSourceFileTable& files)
{
    // The header is 24 bytes: "JDBG", the version, "KEYC", four skipped bytes, and the packed and
    // unpacked sizes. The packed stream follows it. A failure up to and including the inflating
    // leaves the tables of an earlier load as they were, because only LoadTables clears them.
    bytes::CByteReader header(data, size);
    const unsigned char* magic = header.Take(4);
    std::int32_t version = 0, packedSize = 0, unpackedSize = 0;
    if (!magic || std::memcmp(magic, "JDBG", 4) != 0 || !header.ReadInt(version) || version != 3)
        return false;
    const unsigned char* tag = header.Take(4);
    if (!tag || std::memcmp(tag, "KEYC", 4) != 0 || !header.Skip(4) || !header.ReadInt(packedSize) ||
        !header.ReadInt(unpackedSize) || packedSize < 1 || unpackedSize < 1)
        return false;
    // Both sizes were found to be at least 1, so the casts cannot turn a negative number into a
    // huge one.
    const unsigned char* packed = header.Take(static_cast<std::size_t>(packedSize));
    std::vector<unsigned char> block;
    // The stream must fill exactly the declared size: a short one would leave the tail unread.
    if (!packed ||
        !nutria::InflateExactly(packed, static_cast<std::size_t>(packedSize), static_cast<std::size_t>(unpackedSize),
                                kMaxBlockSize, block))
        return false;
    return LoadTables(block.data(), block.size(), files);
}

bool CDebugImage::LoadTables(const void* block, std::size_t size, CSourceFileTable& files)
{
    // Everything is emptied before the first read, so a failed load never mixes old entries with
    // new ones. lastRange_ is an index into ranges_ and has to go back with it.
    maps_.clear();
    ranges_.clear();
    rangesIndexed_ = false;
    lastRange_ = 0;
    texts_.clear();
    functions_.clear();
    functionList_.Clear();
    structs_.clear();
    varSources_.Lists().clear();

    bytes::CByteReader r(block, size);
    std::size_t count = 0;
    if (!ReadCount(r, 4, count))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t lines = 0;
        if (!ReadCount(r, 4, lines))
            return false;
        std::vector<std::uint32_t> offsets(lines);
        for (std::uint32_t& e : offsets)
            r.ReadU32(e); // the count was checked against the bytes left
        maps_.emplace_back().Assign(std::move(offsets));
    }
    // Built here, straight after the maps, so that the index matches them even when a later table
    // fails to read.
    BuildRangeIndex();

    if (!ReadCount(r, kMinFile, count))
        return false;
    files.SetSourceFileCount(static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i) {
        std::string name;
        std::int32_t length = 0;
        if (!r.ReadString(name) || !r.ReadInt(length) || length < 0)
            return false;
        const unsigned char* text = r.Take(static_cast<std::size_t>(length));
        if (!text)
            return false;
        // The name is copied here and moved into the text on the next line, so this order must
        // stay.
        files.SetSourceFileName(static_cast<int>(i), name);
        texts_.emplace_back().Assign(std::move(name),
                                     std::string_view(reinterpret_cast<const char*>(text), std::size_t(length)));
    }

    if (!ReadCount(r, kMinFunction, count))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        SFunctionInfo f;
        if (!ReadFunction(r, f))
            return false;
        // The list takes its own copy before the record is moved away. With duplicate names
        // functions_ keeps every record, while the list keeps the last.
        functionList_.Add(f);
        functions_.push_back(std::move(f));
    }

    if (!ReadCount(r, kMinStruct, count))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        SStructInfo s;
        std::size_t members = 0;
        if (!r.ReadString(s.name) || !r.ReadString(s.file) || !r.ReadInt(s.line) ||
            !ReadCount(r, kMinFunction, members))
            return false;
        s.members.resize(members);
        for (SFunctionInfo& m : s.members)
            if (!ReadFunction(r, m))
                return false;
        structs_.push_back(std::move(s));
    }

    const unsigned char* section = r.Take(4);
    std::int32_t extension = 0;
    if (!section || std::memcmp(section, "JDG2", 4) != 0 || !r.ReadInt(extension) || extension < 0)
        return false;
    // From extension 1 on, each entry carries four more fields, which also raises the smallest
    // size used for the count check.
    const bool extended = extension >= 1;
    if (!ReadCount(r, kMinList, count))
        return false;
    auto& lists = varSources_.Lists();
    lists.resize(count);
    for (SVarSourceList& list : lists) {
        std::size_t entries = 0;
        if (!ReadCount(r, kMinVarSource + (extended ? kMinVarExtension : 0), entries))
            return false;
        list.entries.resize(entries);
        for (SVarSource& v : list.entries)
            if (!ReadVarSource(r, extended, v))
                return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

void CDebugImage::BuildRangeIndex()
{
    ranges_.clear();
    for (std::size_t file = 0; file < maps_.size(); ++file) {
        const auto& lines = maps_[file].Lines();
        // The size of the table stands for "no line with code seen yet", as it is never a valid
        // index.
        std::size_t previous = lines.size();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == CAddressMap::kNoCode)
                continue;
            // An empty range (the next line's code not above) never holds an offset.
            if (previous < lines.size() && lines[previous] < lines[i])
                ranges_.push_back({lines[previous], lines[i], static_cast<int>(file), static_cast<int>(previous)});
            previous = i;
        }
    }
    std::sort(ranges_.begin(), ranges_.end(),
              [](const SCodeRange& a, const SCodeRange& b) { return a.start < b.start; });
    rangesIndexed_ = true;
    // Comparing neighbours is enough, since the ranges are sorted by start and none is empty.
    // Offsets 10, 30, 20, 40 give 10 to 30 and 20 to 40; 30 is above 20, so the index is dropped
    // and FindByWalk takes over.
    for (std::size_t i = 1; i < ranges_.size() && rangesIndexed_; ++i)
        rangesIndexed_ = ranges_[i - 1].end <= ranges_[i].start;
    if (!rangesIndexed_)
        ranges_.clear();
}

SSourcePosition CDebugImage::FindSourcePosition(std::uint32_t offset) const
{
    if (!rangesIndexed_)
        return FindByWalk(offset);
    // The bound check also covers an empty index. lastRange_ is written by this const method, so
    // two threads must not look up in one image at the same time.
    if (lastRange_ < ranges_.size()) {
        const SCodeRange& last = ranges_[lastRange_];
        if (last.start <= offset && offset < last.end)
            return {last.file, last.line};
    }
    // Finds the first range that starts above the offset, so the one before it is the only
    // candidate. With ranges 10 to 30 and 30 to 40, offset 30 finds the second, and 40 fails the
    // end check below.
    const auto after = std::upper_bound(ranges_.begin(), ranges_.end(), offset,
                                        [](std::uint32_t value, const SCodeRange& r) { return value < r.start; });
    if (after == ranges_.begin())
        return {};
    const SCodeRange& r = *(after - 1);
    if (offset >= r.end)
        return {};
    lastRange_ = static_cast<std::size_t>(after - 1 - ranges_.begin());
    return {r.file, r.line};
}

// Overlapping ranges (code of one line placed inside another's): the first
// file, and in it the first line, in table order.
SSourcePosition CDebugImage::FindByWalk(std::uint32_t offset) const
{
    for (std::size_t file = 0; file < maps_.size(); ++file) {
        const CAddressMap& map = maps_[file];
        // Skips a file whose bounds rule the offset out, without walking its lines.
        if (map.LineCount() == 0 || offset < map.Lowest() || offset > map.Highest())
            continue;
        // A line's code runs up to where the next line with code begins.
        const auto& lines = map.Lines();
        std::size_t previous = lines.size();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == CAddressMap::kNoCode)
                continue;
            if (previous < lines.size() && lines[previous] <= offset && offset < lines[i])
                return {static_cast<int>(file), static_cast<int>(previous)};
            previous = i;
        }
    }
    return {};
}

bool CDebugImage::LineToCodeOffset(int line, int file, std::uint32_t& offset) const
{
    if (file < 0 || static_cast<std::size_t>(file) >= maps_.size())
        return false;
    const auto& lines = maps_[static_cast<std::size_t>(file)].Lines();
    if (line < 0 || static_cast<std::size_t>(line) >= lines.size())
        return false;
    for (int i = line; i >= 0; --i)
        if (lines[static_cast<std::size_t>(i)] != CAddressMap::kNoCode) {
            offset = lines[static_cast<std::size_t>(i)];
            return true;
        }
    return false;
}

} // namespace dpanalysis
