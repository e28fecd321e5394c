/*
 * Reads a small statement language into GroupRecord and GroupDamage values and writes them as a
 * group file. ParseGroupDescription handles one line at a time and stops at the first it cannot
 * read; MakeGroupFile then writes the header and the records, and applies the cut last. The two
 * share only those structs, so records can also be filled by hand.
 */
#include "tools/debuginfo/group_file_writer.h"

#include <cstdlib>
#include <sstream>

#include "platform/text/sjis.h"

namespace debuginfo {

namespace {

// Lowest byte first, whatever the host's byte order: 3 becomes 03 00 00 00.
void PutU32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A quoted text at `at` of the line; false without its closing quote.
bool TakeQuoted(const std::string& line, std::size_t& at, std::string& text)
{
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos || line[at] != '"')
        return false;
    // There are no escapes: a backslash is an ordinary character, so paths are written with single
    // ones, and a text cannot contain a quote.
    const std::size_t end = line.find('"', at + 1);
    if (end == std::string::npos)
        return false;
    text = platform::text::UTF8ToCP932(line.substr(at + 1, end - at - 1));
    at = end + 1;
    return true;
}

bool TakeNumber(std::istringstream& in, long long& value)
{
    std::string word;
    if (!(in >> word))
        return false;
    char* end = nullptr;
    // Base 0 accepts prefixes: 0x10 is 16 and 010 is 8. The end check refuses a word such as 12a.
    value = std::strtoll(word.c_str(), &end, 0);
    return end && *end == '\0';
}

} // namespace

std::vector<unsigned char> MakeGroupFile(const std::vector<GroupRecord>& records, const GroupDamage& damage)
{
    std::vector<unsigned char> out(damage.magic.begin(), damage.magic.end());
    PutU32(out, static_cast<std::uint32_t>(damage.version));
    // A forced count changes only this number; all the records are still written.
    PutU32(out, static_cast<std::uint32_t>(damage.count.value_or(static_cast<std::int32_t>(records.size()))));
    for (const GroupRecord& r : records) {
        out.insert(out.end(), r.name.begin(), r.name.end());
        out.push_back(0);
        out.insert(out.end(), r.path.begin(), r.path.end());
        out.push_back(0);
        out.insert(out.end(), 16, 0);
    }
    if (damage.cut && *damage.cut < out.size())
        out.resize(*damage.cut);
    return out;
}

bool ParseGroupDescription(const std::string& text, std::vector<GroupRecord>& records, GroupDamage& damage,
                           std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // A ';' starts a comment only if no quote comes before it, so "a;b" stays whole. A comment
        // after quoted texts is not removed but does no harm, since nothing reads past the last
        // text needed.
        if (const auto comment = line.find(';'); comment != std::string::npos && line.find('"') > comment)
            line.resize(comment);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word))
            continue;
        long long value = 0;
        bool ok = true;
        if (word == "var" || word == "magic") {
            std::size_t at = line.find(word) + word.size();
            GroupRecord r;
            // 'magic' takes one text and borrows the record's name field for it; 'var' needs both.
            ok = TakeQuoted(line, at, r.name) && (word == "magic" || TakeQuoted(line, at, r.path));
            if (ok && word == "var")
                records.push_back(r);
            else if (ok)
                damage.magic = r.name;
        } else if (word == "version" || word == "count" || word == "cut") {
            // A negative cut is stored as 0, which gives an empty file.
            ok = TakeNumber(in, value);
            if (ok && word == "version")
                damage.version = static_cast<std::int32_t>(value);
            else if (ok && word == "count")
                damage.count = static_cast<std::int32_t>(value);
            else if (ok)
                damage.cut = static_cast<std::size_t>(value < 0 ? 0 : value);
        } else {
            ok = false;
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": " + line;
            return false;
        }
    }
    return true;
}

} // namespace debuginfo
