/*
 * Keeps registry keys and values in a text file and serves reads and writes from it. Load parses
 * the file into a Store, a map of keys that each hold a map of values, and Save writes such a
 * Store back whole. A read loads and looks up; a write loads, changes one value and saves. No
 * state lives between calls, so each call costs a full parse. Lookups use names passed through
 * FoldCase, while the file keeps the spelling first written.
 */
#include "platform/registry/registry_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/fs/atomic_write.h"
#include "platform/text/sjis_cursor.h"

namespace platform::registry {

namespace {

// Windows compares key and value names without case; Shift-JIS pairs are kept whole.
std::string FoldCase(const std::string& s)
{
    std::string out = s;
    // The trail byte of a pair can equal a capital letter: 83 41 ends in the code of 'A', and
    // folding it would make another character. Folding keeps the length, so the cursor's offsets
    // into s fit out as well.
    for (text::CSjisCursor c(s); !c.AtEnd(); c.Next()) {
        if (!c.IsDoubleByte() && c.Byte() >= 'A' && c.Byte() <= 'Z')
            out[c.Offset()] = static_cast<char>(c.Byte() - 'A' + 'a');
    }
    return out;
}

struct NamedValue {
    std::string name; // as written
    Value value;
};

struct Key {
    std::string path;                         // as written
    std::map<std::string, NamedValue> values; // by folded name
};

using Store = std::map<std::string, Key>; // by folded path

std::string Escape(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        // With quotes, brackets and line breaks escaped, ReadQuoted can take the next '"' as the
        // end and Load can work line by line. Bytes are escaped one at a time, so the pair 83 5C
        // becomes \x83\x5C.
        if (c < 0x20 || c >= 0x7F || c == '\\' || c == '"' || c == '[' || c == ']') {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reverses Escape. A backslash that does not start a full \xHH rejects the text, and out may then
// hold the part decoded so far.
bool Unescape(const std::string& s, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // Four characters must remain, as in \x5C; testing this first keeps the reads at i + 1 to
        // i + 3 inside the string.
        if (s.size() - i < 4 || s[i + 1] != 'x')
            return false;
        const int hi = HexDigit(s[i + 2]), lo = HexDigit(s[i + 3]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 3;
    }
    return true;
}

// Reads "..." starting at pos (at the opening quote); pos ends after the closing quote.
bool ReadQuoted(const std::string& line, std::size_t& pos, std::string& out)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    const std::size_t end = line.find('"', pos + 1);
    if (end == std::string::npos)
        return false;
    const bool ok = Unescape(line.substr(pos + 1, end - pos - 1), out);
    pos = end + 1;
    return ok;
}

void ParseValueLine(const std::string& line, Key& key)
{
    std::size_t pos = 0;
    std::string name;
    if (!ReadQuoted(line, pos, name) || pos >= line.size() || line[pos] != '=')
        return;
    ++pos;
    Value value;
    if (line.compare(pos, 6, "dword:") == 0) {
        const std::string hex = line.substr(pos + 6);
        // At most eight digits fit in 32 bits, so v cannot overflow below. Any other character, a
        // trailing space included, drops the line.
        if (hex.empty() || hex.size() > 8)
            return;
        std::uint32_t v = 0;
        for (char c : hex) {
            const int d = HexDigit(c);
            if (d < 0)
                return;
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        value.type = ValueType::DWord;
        // Lowest byte first: dword:00000010 gives v = 16 and the bytes 10 00 00 00.
        for (int i = 0; i < 4; ++i)
            value.bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    } else if (line.compare(pos, 3, "sz:") == 0) {
        pos += 3;
        std::string text;
        if (!ReadQuoted(line, pos, text))
            return;
        value.type = ValueType::String;
        value.bytes.assign(text.begin(), text.end());
        // The file holds the text without its NUL; Save takes it off and it is put back here.
        value.bytes.push_back(0);
    } else {
        return;
    }
    // When a name occurs twice under one key, the later line wins.
    key.values[FoldCase(name)] = NamedValue{name, std::move(value)};
}

// Lines that do not parse are skipped: a damaged file loses those lines only.
Store Load()
{
    Store store;
    std::ifstream in(StorePath(), std::ios::binary);
    if (!in)
        return store;
    std::string line;
    Key* current = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            std::string path;
            // Cleared before the header is parsed, so that values below a damaged header are
            // skipped and do not land in the key before it.
            current = nullptr;
            if (line.back() == ']' && Unescape(line.substr(1, line.size() - 2), path) && !path.empty()) {
                // Sections whose paths differ only in case merge into one key. The pointer kept in
                // current stays valid as the store grows, since a std::map does not move its
                // elements.
                Key& key = store[FoldCase(path)];
                if (key.path.empty())
                    key.path = path;
                current = &key;
            }
        } else if (current) {
            ParseValueLine(line, *current);
        }
    }
    return store;
}

// Makes one level only. A folder that already exists is accepted with the mode it has.
bool MakePrivateFolder(const std::string& dir)
{
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Save(const Store& store)
{
    const std::string path = StorePath();
    if (path.empty())
        return false;
    // For /home/u/.config/TobinRun/registry this makes /home/u/.config first and then its TobinRun
    // folder; anything missing above those makes the save fail.
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!MakePrivateFolder(folder.substr(0, folder.rfind('/'))) || !MakePrivateFolder(folder))
        return false;

    std::ostringstream out;
    for (const auto& [folded, key] : store) {
        out << '[' << Escape(key.path) << "]\n";
        for (const auto& [foldedName, named] : key.values) {
            out << '"' << Escape(named.name) << "\"=";
            const Value& v = named.value;
            if (v.type == ValueType::DWord && v.bytes.size() == 4) {
                char hex[9];
                // Joins the little-endian bytes again: 10 00 00 00 prints as 00000010. The top
                // byte is made unsigned before the shift, as a value of 80 or more would reach the
                // sign bit of an int.
                std::snprintf(hex, sizeof hex, "%08X",
                              unsigned(v.bytes[0] | v.bytes[1] << 8 | v.bytes[2] << 16 | unsigned(v.bytes[3]) << 24));
                out << "dword:" << hex << '\n';
            } else {
                std::string text(v.bytes.begin(), v.bytes.end());
                if (!text.empty() && text.back() == '\0')
                    text.pop_back();
                out << "sz:\"" << Escape(text) << "\"\n";
            }
        }
        out << '\n';
    }
    const std::string data = out.str();

    // The store holds the user's settings: readable by the user alone.
    return fs::WriteNativeFileAtomically(path, data.data(), data.size(), {.mode = 0600});
}

bool WriteValue(const std::string& key, const std::string& name, Value value)
{
    if (key.empty())
        return false;
    Store store = Load();
    // The lookup adds the key when it is missing; an empty path marks a new entry. An existing key
    // or value keeps its first spelling, while the value's type and bytes are replaced.
    Key& k = store[FoldCase(key)];
    if (k.path.empty())
        k.path = key;
    auto& slot = k.values[FoldCase(name)];
    if (slot.name.empty())
        slot.name = name;
    slot.value = std::move(value);
    return Save(store);
}

} // namespace

std::string StorePath()
{
    // A relative path counts as unset. With no usable HOME either, the result is empty: reads then
    // find no values and writes fail.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string config;
    if (xdg && xdg[0] == '/') {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return {};
        config = std::string(home) + "/.config";
    }
    return config + "/TobinRun/registry";
}

bool KeyExists(const std::string& key)
{
    // A key exists also as the parent of a stored key.
    const Store store = Load();
    // The character after the match must be a backslash: with only A\Software\Game stored,
    // A\Software exists but A\Soft does not.
    const std::string folded = FoldCase(key);
    for (const auto& [path, k] : store)
        if (path == folded ||
            (path.size() > folded.size() && path.compare(0, folded.size(), folded) == 0 && path[folded.size()] == '\\'))
            return true;
    return false;
}

bool ReadValue(const std::string& key, const std::string& name, Value& value)
{
    const Store store = Load();
    const auto k = store.find(FoldCase(key));
    if (k == store.end())
        return false;
    const auto v = k->second.values.find(FoldCase(name));
    if (v == k->second.values.end())
        return false;
    // Set only on success; when the key or the value is missing, the caller's value stays as it
    // was.
    value = v->second.value;
    return true;
}

bool WriteDWORD(const std::string& key, const std::string& name, std::uint32_t value)
{
    Value v;
    v.type = ValueType::DWord;
    // The same byte order as ParseValueLine builds, so a value reads back the same after a save.
    for (int i = 0; i < 4; ++i)
        v.bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    return WriteValue(key, name, std::move(v));
}

bool WriteString(const std::string& key, const std::string& name, const std::string& text)
{
    Value v;
    v.type = ValueType::String;
    v.bytes.assign(text.begin(), text.end());
    v.bytes.push_back(0);
    return WriteValue(key, name, std::move(v));
}

} // namespace platform::registry
