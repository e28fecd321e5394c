/*
 * Makes archive files from entries held in memory or on disk, and turns entry names into relative
 * host paths for extraction. An archive is a 44-byte fixed part, the deflated entry table, then
 * the entries' bytes back to back in the order added. The table holds the sizes and offsets, so
 * MakeHead settles them before data is copied; Build and Write then append the data in the same
 * order. Folder listings are sorted by name, which makes the entry order repeatable.
 */
#include "tools/qvkpack/qvk_writer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/bytes/byte_writer.h"
#include "base/zlib/deflate.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"

namespace qvkpack {
namespace {

constexpr std::int32_t kVersion = 2;
// Eight unexamined bytes, eight of magic and three ints make 28; four more ints make 16.
constexpr std::size_t kHeadFixedSize = 44; // header 28 + information header 16

bool Pack(const std::vector<unsigned char>& table, std::vector<unsigned char>& packed)
{
    return nutria::Deflate(table.data(), table.size(), 9, packed);
}

std::vector<unsigned char> HeadBytes(std::int32_t rebuiltMark, const std::vector<unsigned char>& packed,
                                     std::int32_t unpackedSize, std::int32_t count)
{
    // Eight bytes the reader does not examine, then the magic.
    bytes::CByteWriter head;
    // The length is given because the text opens with NULs and would measure as empty.
    head.WriteBytes("\0\0\0\0\0\0\0\0TobiArch", 16);
    head.WriteInt(kVersion).WriteInt(rebuiltMark);
    // Entry offsets count from here, so offset 0 is the first byte after the packed table: 100
    // packed bytes give a base of 144.
    head.WriteInt(static_cast<std::int32_t>(kHeadFixedSize + packed.size())); // data base
    // The second int is the packed size plus these four ints' own 16 bytes, so 116 for a packed
    // table of 100.
    head.WriteInt(0).WriteInt(static_cast<std::int32_t>(16 + packed.size())).WriteInt(unpackedSize).WriteInt(count);
    head.WriteBytes(packed.data(), packed.size());
    return head.GetBuffer();
}

} // namespace

std::vector<unsigned char> EncodeEntryTable(const std::vector<TableRecord>& records)
{
    bytes::CByteWriter table;
    for (const TableRecord& r : records) {
        const auto length = static_cast<std::int32_t>(r.name.size());
        // The length field keeps the full name length even when the reserved space is smaller and
        // the name is cut. "ab" with 4 reserved gives 2, 4, 'a', 'b', 0, 0; with 1 reserved it
        // gives 2, 1, 'a'.
        const std::int32_t reserved = r.reserved < 0 ? length : r.reserved;
        table.WriteInt(length).WriteInt(reserved);
        const std::size_t start = table.GetSize();
        table.WriteBytes(r.name.data(), static_cast<std::size_t>(std::min(length, reserved)));
        // Zeros fill the rest of the reserved space, so the four ints start exactly that many
        // bytes after the name's start.
        table.GetBuffer().resize(start + static_cast<std::size_t>(reserved), 0);
        table.WriteInt(r.firstWord).WriteInt(r.secondWord).WriteInt(r.offset).WriteInt(r.size);
    }
    return table.GetBuffer();
}

std::vector<unsigned char> BuildArchiveImage(std::int32_t rebuiltMark, const std::vector<unsigned char>& table,
                                             std::int32_t count, const std::vector<unsigned char>& data)
{
    std::vector<unsigned char> packed;
    Pack(table, packed);
    // The mark and the count go in as given and are not compared with the table.
    std::vector<unsigned char> image = HeadBytes(rebuiltMark, packed, static_cast<std::int32_t>(table.size()), count);
    image.insert(image.end(), data.begin(), data.end());
    return image;
}

void CArchiveWriter::AddBytes(const std::string& name, std::vector<unsigned char> bytes)
{
    entries_.push_back({name, std::move(bytes), {}});
}

void CArchiveWriter::AddFile(const std::string& name, const std::string& hostPath)
{
    // The path tells the two kinds of entry apart: an empty one makes this an entry held in
    // memory, with no bytes.
    entries_.push_back({name, {}, hostPath});
}

bool CArchiveWriter::MakeHead(std::vector<unsigned char>& head, std::string& error) const
{
    std::vector<TableRecord> records;
    // Kept in 64 bits, so a sum past the int32 range is seen by the checks instead of wrapping.
    std::int64_t offset = 0;
    for (const Entry& e : entries_) {
        std::int64_t size = static_cast<std::int64_t>(e.bytes.size());
        if (!e.hostPath.empty()) {
            std::error_code ec;
            const auto fileSize = std::filesystem::file_size(e.hostPath, ec);
            if (ec) {
                error = "cannot read " + e.hostPath;
                return false;
            }
            size = static_cast<std::int64_t>(fileSize);
        }
        // Tests the offset before this entry's size is added, so both values fit the casts below.
        // The sum including the last entry is checked after the loop, together with the head.
        if (size > INT_MAX || offset > INT_MAX || e.name.size() > INT_MAX) {
            error = "archive too large at " + e.name;
            return false;
        }
        // The -1 reserves exactly the name. Sizes 10, 0 and 5 get the offsets 0, 10 and 10.
        records.push_back({e.name, -1, 0, 0, static_cast<std::int32_t>(offset), static_cast<std::int32_t>(size)});
        offset += size;
    }
    const std::vector<unsigned char> table = EncodeEntryTable(records);
    std::vector<unsigned char> packed;
    if (table.size() > INT_MAX || entries_.size() > INT_MAX || !Pack(table, packed)) {
        error = "entry table too large";
        return false;
    }
    head = HeadBytes(rebuilt_ ? 1 : 0, packed, static_cast<std::int32_t>(table.size()),
                     static_cast<std::int32_t>(entries_.size()));
    // The reader takes files below 2 GiB only.
    if (static_cast<std::int64_t>(head.size()) + offset > INT_MAX) {
        error = "archive would reach 2 GiB";
        return false;
    }
    return true;
}

bool CArchiveWriter::Build(std::vector<unsigned char>& image, std::string& error) const
{
    // The head lands in image itself, and the entries' bytes are appended behind it.
    if (!MakeHead(image, error))
        return false;
    for (const Entry& e : entries_) {
        if (e.hostPath.empty()) {
            image.insert(image.end(), e.bytes.begin(), e.bytes.end());
            continue;
        }
        std::ifstream in(e.hostPath, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        image.insert(image.end(), bytes.begin(), bytes.end());
    }
    return true;
}

bool CArchiveWriter::Write(const std::string& hostPath, std::string& error) const
{
    std::vector<unsigned char> head;
    if (!MakeHead(head, error))
        return false;
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // One block of 1 MiB serves all the files, so memory use does not grow with their size.
    std::vector<char> block(1 << 20);
    for (const Entry& e : entries_) {
        if (e.hostPath.empty()) {
            out.write(reinterpret_cast<const char*>(e.bytes.data()), static_cast<std::streamsize>(e.bytes.size()));
            continue;
        }
        // The size in the table was taken before copying; a file that changed meanwhile spoils the archive.
        std::ifstream in(e.hostPath, std::ios::binary);
        std::int64_t copied = 0;
        // The last read comes up short and puts the stream in a failed state, but gcount still
        // tells what arrived, so the tail is written before the loop ends. A file of 2.5 MiB goes
        // out as 1, 1 and 0.5 MiB.
        while (in) {
            in.read(block.data(), static_cast<std::streamsize>(block.size()));
            out.write(block.data(), in.gcount());
            copied += in.gcount();
        }
        std::error_code ec;
        // Catches a copy that stopped before the file's present end. ec is tested second because
        // the file_size call in the comparison is what sets it.
        if (copied != static_cast<std::int64_t>(std::filesystem::file_size(e.hostPath, ec)) || ec) {
            error = "cannot read " + e.hostPath;
            return false;
        }
    }
    // Closing flushes the stream, so the test below also sees errors in the last buffered bytes.
    out.close();
    if (!out) {
        error = "cannot write " + hostPath;
        return false;
    }
    return true;
}

bool ListFolder(const std::string& hostFolder, std::vector<FolderFile>& files, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(hostFolder, ec)) {
        error = "not a folder: " + hostFolder;
        return false;
    }
    files.clear();
    // Errors go to ec instead of being thrown; one that is set when the loop condition is reached
    // ends the walk and is reported below.
    for (fs::recursive_directory_iterator it(hostFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        std::string name;
        // Rebuilds the relative path with '\' between its parts: a/b.txt below the folder becomes
        // a\b.txt.
        for (const fs::path& part : fs::relative(it->path(), hostFolder, ec)) {
            if (!name.empty())
                name += '\\';
            name += platform::text::UTF8ToCP932(part.string());
        }
        files.push_back({name, it->path().string()});
    }
    if (ec) {
        error = "cannot list " + hostFolder;
        return false;
    }
    // Directory iteration has no fixed order; without the sort the same folder could give
    // differently ordered archives.
    std::sort(files.begin(), files.end());
    return true;
}

bool AddFolder(CArchiveWriter& writer, const std::string& hostFolder, std::string& error)
{
    std::vector<FolderFile> files;
    if (!ListFolder(hostFolder, files, error))
        return false;
    for (const auto& [name, path] : files)
        writer.AddFile(name, path);
    return true;
}

bool ToSafeHostPath(const std::string& name, std::string& hostPath)
{
    hostPath.clear();
    std::string part;
    // Checks the part just finished and appends it. Refusing an empty part also refuses an empty
    // name and a leading, doubled or trailing separator: a\b.txt gives a/b.txt, while \a, a\\b,
    // ..\a and c:\a fail.
    auto flush = [&] {
        if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos)
            return false;
        if (!hostPath.empty())
            hostPath += '/';
        hostPath += platform::text::CP932ToUTF8(part);
        part.clear();
        return true;
    };
    // Goes by characters, not bytes: the second byte of a Shift-JIS character can be 0x5C, the
    // code of '\', and must not split the name.
    for (platform::text::CSjisCursor ch(name); !ch.AtEnd(); ch.Next()) {
        const auto c = static_cast<unsigned char>(ch.Byte());
        if (ch.IsDoubleByte()) {
            part += ch.Char();
        } else if (c == '\\' || c == '/') {
            if (!flush())
                return false;
        } else if (c == '\0') {
            // A NUL would end the path early once it is used as a C string, so the name checked
            // would not be the name opened.
            return false;
        } else {
            part += static_cast<char>(c);
        }
    }
    // The last part has no separator behind it and is checked here. On false, hostPath may hold
    // the parts accepted so far.
    return flush();
}

} // namespace qvkpack
