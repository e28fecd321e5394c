/*
 * Turns a line-based text description into a binary debug-information file, in two halves that
 * meet in DebugInfo and Damage. ParseDescription splits each line into words and fills both
 * structs; MakeBlock then writes them out in a fixed order, and MakeFile packs that block behind a
 * header. DebugInfo holds the real contents, while Damage replaces counts, sizes and tags or cuts
 * bytes off the end, so a written count may differ from the records after it. The halves share no
 * other state, so structs filled by hand can be written too. Parsing helpers report errors by
 * throwing Failure, which ParseDescription turns into its error text.
 */
#include "tools/debuginfo/debug_info_writer.h"

#include <cstdlib>
#include <new>
#include <sstream>

#include "base/bytes/byte_writer.h"
#include "base/zlib/deflate.h"
#include "platform/text/sjis.h"
#include "tools/common/text_numbers.h"

namespace debuginfo {

namespace {

// Wraps the byte writer so that a record can be written as one chain of calls, whose order is the
// order of the fields in the block.
class CBlock {
public:
    CBlock& Int(std::int32_t v)
    {
        w_.WriteInt(v);
        return *this;
    }
    CBlock& Float(float v)
    {
        w_.WriteFloat(v);
        return *this;
    }
    // The closing NUL is the only mark of the text's end; no length is written.
    CBlock& Text(const std::string& s)
    {
        w_.WriteRawString(s).WriteU8(0);
        return *this;
    }
    // Writes no terminator, so the length must be known some other way: from a count written
    // before it or from a fixed size.
    CBlock& Bytes(const std::string& s)
    {
        w_.WriteRawString(s);
        return *this;
    }
    // Hands out the buffer itself, so that MakeBlock can move the bytes out once the last field is
    // written.
    std::vector<unsigned char>& Data() { return w_.GetBuffer(); }

private:
    bytes::CByteWriter w_;
};

// A forced value replaces only the number; callers still loop over the real elements. With two
// parameters and a forced count of 5, the block says 5 and two records follow. A forced 0 counts
// as set, because the optional is tested and not its value.
std::int32_t Count(const std::optional<std::int32_t>& forced, std::size_t real)
{
    return forced ? *forced : static_cast<std::int32_t>(real);
}

// Serves both top-level functions and struct members, so a change of the field order here changes
// both. A forced parameter count likewise applies to every function of either sort.
void WriteFunction(CBlock& b, const Function& f, const Damage& d)
{
    b.Int(f.kept1).Text(f.name).Int(f.mark).Int(f.returnType).Int(f.kept5).Text(f.returnStruct);
    b.Int(Count(d.paramCount, f.params.size()));
    for (const Param& p : f.params)
        b.Int(p.type).Int(p.rank).Text(p.typeName).Text(p.name);
    b.Text(f.file).Int(f.line);
}

} // namespace

std::vector<unsigned char> MakeBlock(const DebugInfo& info, const Damage& d)
{
    CBlock b;
    b.Int(Count(d.mapCount, info.maps.size()));
    for (const auto& map : info.maps) {
        // One forced line count is used for all maps, whatever their own lengths.
        b.Int(Count(d.lineCount, map.size()));
        for (std::int32_t offset : map)
            b.Int(offset);
    }
    b.Int(Count(d.fileCount, info.files.size()));
    for (const SourceFile& f : info.files) {
        // The source text is stored by length without a NUL, unlike the name before it, so a
        // forced text length moves the place where a reader expects the next field.
        b.Text(f.name).Int(Count(d.textLength, f.text.size())).Bytes(f.text);
    }
    b.Int(Count(d.functionCount, info.functions.size()));
    for (const Function& f : info.functions)
        WriteFunction(b, f, d);
    b.Int(Count(d.structCount, info.structs.size()));
    for (const Struct& s : info.structs) {
        b.Text(s.name).Text(s.file).Int(s.line).Int(Count(d.memberCount, s.members.size()));
        for (const Function& m : s.members)
            WriteFunction(b, m, d);
    }
    // The tag is cut to four bytes but not padded, unlike the header's tags: "AB" writes two bytes
    // and shifts everything after it. An empty tag leaves out only the tag; the extension level
    // and the lists still follow.
    if (!d.sectionTag.empty())
        b.Bytes(d.sectionTag.substr(0, 4));
    b.Int(info.extension);
    b.Int(Count(d.listCount, info.varLists.size()));
    for (const auto& list : info.varLists) {
        b.Int(Count(d.entryCount, list.size()));
        for (const VarSource& v : list) {
            // The start is written before the line, while the description's 'var' statement gives
            // the line first.
            b.Int(v.kind).Text(v.name).Int(v.start).Int(v.line).Int(v.end).Int(v.a).Int(v.index).Int(v.type).Int(v.b);
            b.Text(v.typeName).Int(v.function);
            // The level decides whether these four fields exist at all, so it must be written
            // before the lists for a reader to know the size of an entry.
            if (info.extension >= 1)
                b.Int(v.c).Int(v.intConstant).Float(v.floatConstant).Text(v.stringConstant);
        }
    }
    std::vector<unsigned char> block = std::move(b.Data());
    // The cut comes last and only shortens: a limit at or above the block's size changes nothing,
    // and 0 leaves an empty block.
    if (d.cutBlock && *d.cutBlock < block.size())
        block.resize(*d.cutBlock);
    return block;
}

// Packs the block after any cutblock has been applied, so the header's unpacked size matches the
// shortened block unless it is forced as well.
std::vector<unsigned char> MakeFile(std::int32_t key, const DebugInfo& info, const Damage& d)
{
    const std::vector<unsigned char> block = MakeBlock(info, d);
    std::vector<unsigned char> packed;
    // A failure is thrown, as an empty result would look the same as a file cut to 0 bytes.
    if (!nutria::Deflate(block.data(), block.size(), -1, packed))
        throw std::bad_alloc();
    bytes::CByteWriter w;
    std::string magic = d.magic, tag = d.keyTag;
    // Both tags are brought to exactly four bytes, so that the later header fields keep their
    // places: "AB" gets two NULs and "ABCDE" loses its E.
    magic.resize(4, '\0');
    tag.resize(4, '\0');
    w.WriteRawString(magic).WriteInt(d.version).WriteRawString(tag).WriteInt(key);
    w.WriteInt(Count(d.packedSize, packed.size())).WriteInt(Count(d.unpackedSize, block.size()));
    w.WriteBytes(packed.data(), packed.size());
    std::vector<unsigned char> file = std::move(w.GetBuffer());
    // This cut can reach into the header too. The sizes written there still describe the whole
    // stream.
    if (d.cutFile && *d.cutFile < file.size())
        file.resize(*d.cutFile);
    return file;
}

// ---------------------------------------------------------------------------
// The readable description

namespace {

// Thrown by the helpers below without a line number, which only ParseDescription knows and adds.
struct Failure {
    std::string message;
};

[[noreturn]] void Fail(const std::string& m) { throw Failure{m}; }

// A quoted word is already converted to Shift-JIS, while a bare word keeps its bytes as typed;
// Options::Text converts those later.
struct Word {
    std::string text; // a quoted word: Shift-JIS bytes
    // Kept apart from the text, so that a quoted empty text still counts as an operand and a bare
    // word cannot stand in for a quoted one.
    bool quoted = false;
};

// Splits at blanks and stops at a ';' outside quotes. A carriage return counts as a blank, so
// lines ending in CR LF read the same. A closing quote ends its word even with no blank after it.
std::vector<Word> Split(const std::string& line)
{
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == ';')
            break;
        Word w;
        if (c == '"') {
            w.quoted = true;
            std::string plain; // UTF-8, converted once the run of plain text ends
            // Plain text is gathered and converted in runs, because a multi-byte UTF-8 character
            // must be whole when it is converted.
            auto flush = [&] {
                w.text += platform::text::UTF8ToCP932(plain);
                plain.clear();
            };
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // A backslash at the very end of the line has nothing to escape and is kept; the
                // text then fails as unterminated.
                if (d != '\\' || i >= line.size()) {
                    plain.push_back(d);
                    continue;
                }
                const char e = line[i++];
                if (e == 'n')
                    plain.push_back('\n');
                else if (e == 'r')
                    plain.push_back('\r');
                else if (e == 't')
                    plain.push_back('\t');
                else if (e == 'x') {
                    if (i + 2 > line.size())
                        Fail("bad \\x escape");
                    // The text so far is converted first, so that the raw byte lands after it and
                    // is not itself taken for UTF-8. "A\x82\xA0" becomes the bytes 41 82 A0.
                    flush();
                    w.text.push_back(static_cast<char>(std::strtol(line.substr(i, 2).c_str(), nullptr, 16)));
                    i += 2;
                } else
                    plain.push_back(e);
            }
            if (!closed)
                Fail("unterminated text");
            flush();
        } else {
            // A quote inside a bare word is an ordinary character, so an option's value cannot
            // hold blanks.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != ';')
                w.text.push_back(line[i++]);
        }
        words.push_back(std::move(w));
    }
    return words;
}

std::int32_t Number(const std::string& text)
{
    std::int32_t v = 0;
    if (!textnumbers::ToInt32Bits(text, v))
        Fail("bad number '" + text + "'");
    return v;
}

// name=value options after the fixed words.
struct Options {
    // Kept in the order written, repeats included; Find returns the first match, so an earlier
    // option wins over a later one of the same name.
    std::vector<std::pair<std::string, std::string>> items;
    const std::string* Find(const std::string& key) const
    {
        for (const auto& [k, v] : items)
            if (k == key)
                return &v;
        return nullptr;
    }
    std::int32_t Int(const std::string& key, std::int32_t fallback) const
    {
        const std::string* v = Find(key);
        return v ? Number(*v) : fallback;
    }
    std::string Text(const std::string& key) const
    {
        const std::string* v = Find(key);
        return v ? platform::text::UTF8ToCP932(*v) : std::string();
    }
};

// Reads the words from first to the end of the line. Each must be bare and contain '='; the name
// is checked against known, so a misspelt option fails instead of silently leaving its default.
Options ReadOptions(const std::vector<Word>& w, std::size_t first, const std::vector<std::string>& known)
{
    Options o;
    for (std::size_t i = first; i < w.size(); ++i) {
        // Only the first '=' divides name from value: string=a=b gives the value "a=b".
        const std::size_t eq = w[i].text.find('=');
        if (w[i].quoted || eq == std::string::npos)
            Fail("expected name=value, got '" + w[i].text + "'");
        std::string key = w[i].text.substr(0, eq);
        bool ok = false;
        for (const std::string& k : known)
            ok = ok || k == key;
        if (!ok)
            Fail("unknown option '" + key + "'");
        o.items.emplace_back(key, w[i].text.substr(eq + 1));
    }
    return o;
}

// Also checks the index, so a missing operand gives the same error as an unquoted one. The
// reference points into w and lasts only as long as it.
const std::string& Quoted(const std::vector<Word>& w, std::size_t i)
{
    if (i >= w.size() || !w[i].quoted)
        Fail("a quoted text expected");
    return w[i].text;
}

} // namespace

// Adds to info and damage as it goes. A repeated single value such as 'version' overwrites the
// earlier one, while records are appended. After a failure the statements before the bad line stay
// applied, and key keeps the caller's value if no 'key' statement is read.
bool ParseDescription(const std::string& text, std::int32_t& key, DebugInfo& info, Damage& damage, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // The function that a following 'param' belongs to. It points into a vector that may move its
    // elements when it grows, so it is set again after each push_back.
    Function* lastFunction = nullptr;
    try {
        while (std::getline(in, line)) {
            // Counted before blank and comment lines are skipped, so the number in an error
            // matches the text file.
            ++number;
            const std::vector<Word> w = Split(line);
            if (w.empty())
                continue;
            const std::string& word = w[0].text;
            // n includes the statement word itself: need(3) asks for two operands, and the message
            // says 2.
            auto need = [&](std::size_t n) {
                if (w.size() < n)
                    Fail("'" + word + "' needs " + std::to_string(n - 1) + " operand(s)");
            };
            if (word == "key") {
                need(2);
                key = Number(w[1].text);
            } else if (word == "magic" || word == "keytag" || word == "section") {
                need(2);
                // A bare none means empty, while a quoted "none" is taken literally. Empty leaves
                // the section tag out, but the magic and the key tag become four NULs.
                std::string value = w[1].quoted ? w[1].text : (w[1].text == "none" ? "" : w[1].text);
                (word == "magic" ? damage.magic : word == "keytag" ? damage.keyTag : damage.sectionTag) = value;
            } else if (word == "version") {
                need(2);
                damage.version = Number(w[1].text);
            } else if (word == "packed" || word == "unpacked") {
                need(2);
                (word == "packed" ? damage.packedSize : damage.unpackedSize) = Number(w[1].text);
            } else if (word == "cutblock" || word == "cutfile") {
                need(2);
                (word == "cutblock" ? damage.cutBlock : damage.cutFile) = static_cast<std::uint32_t>(Number(w[1].text));
            } else if (word == "count") {
                need(3);
                const std::int32_t v = Number(w[2].text);
                const std::string& what = w[1].text;
                // Picks the field first and stores afterwards, so an unknown name fails without
                // changing anything.
                std::optional<std::int32_t>* slot = what == "map" ? &damage.mapCount
                    : what == "line"                              ? &damage.lineCount
                    : what == "file"                              ? &damage.fileCount
                    : what == "text"                              ? &damage.textLength
                    : what == "function"                          ? &damage.functionCount
                    : what == "param"                             ? &damage.paramCount
                    : what == "struct"                            ? &damage.structCount
                    : what == "member"                            ? &damage.memberCount
                    : what == "list"                              ? &damage.listCount
                    : what == "entry"                             ? &damage.entryCount
                                                                  : nullptr;
                if (!slot)
                    Fail("unknown count '" + what + "'");
                *slot = v;
            } else if (word == "extension") {
                need(2);
                info.extension = Number(w[1].text);
            } else if (word == "file") {
                need(3);
                info.files.push_back({Quoted(w, 1), Quoted(w, 2)});
            } else if (word == "map") {
                std::vector<std::int32_t> map;
                // A lone '-' marks a line without code: "map 0 - 12" stores 0, -1, 12. A bare
                // 'map' is allowed and adds an empty map.
                for (std::size_t i = 1; i < w.size(); ++i)
                    map.push_back(w[i].text == "-" ? -1 : Number(w[i].text));
                info.maps.push_back(std::move(map));
            } else if (word == "func" || word == "member") {
                need(4);
                Function f;
                f.name = Quoted(w, 1);
                f.file = Quoted(w, 2);
                f.line = Number(w[3].text);
                const Options o = ReadOptions(w, 4, {"ret", "mark", "retstruct", "kept1", "kept5"});
                f.returnType = o.Int("ret", 0);
                f.mark = o.Int("mark", 0);
                f.returnStruct = o.Text("retstruct");
                f.kept1 = o.Int("kept1", 0);
                f.kept5 = o.Int("kept5", -1);
                if (word == "func") {
                    info.functions.push_back(std::move(f));
                    lastFunction = &info.functions.back();
                } else {
                    if (info.structs.empty())
                        Fail("'member' before any 'struct'");
                    // A member joins the latest struct, so its place in the text decides its
                    // owner.
                    info.structs.back().members.push_back(std::move(f));
                    lastFunction = &info.structs.back().members.back();
                }
            } else if (word == "param") {
                need(3);
                if (!lastFunction)
                    Fail("'param' before any 'func' or 'member'");
                const Options o = ReadOptions(w, 3, {"rank", "struct"});
                lastFunction->params.push_back({Number(w[1].text), o.Int("rank", 0), o.Text("struct"), Quoted(w, 2)});
            } else if (word == "struct") {
                need(4);
                info.structs.push_back({Quoted(w, 1), Quoted(w, 2), Number(w[3].text), {}});
                // Without this reset, a 'param' straight after a 'struct' would be added to the
                // function before it; now it fails until a 'member' follows.
                lastFunction = nullptr;
            } else if (word == "vars") {
                // Opens a new list that later 'var' lines fill. A 'vars' with none after it still
                // writes an empty list and so keeps the positions of the others.
                info.varLists.emplace_back();
            } else if (word == "var") {
                need(6);
                if (info.varLists.empty())
                    Fail("'var' before any 'vars'");
                VarSource v;
                v.kind = Number(w[1].text);
                v.name = Quoted(w, 2);
                v.line = Number(w[3].text);
                v.start = Number(w[4].text);
                v.end = Number(w[5].text);
                const Options o = ReadOptions(
                    w, 6, {"index", "type", "typename", "function", "a", "b", "c", "int", "float", "string"});
                v.index = o.Int("index", 0);
                v.type = o.Int("type", 0);
                v.typeName = o.Text("typename");
                v.function = o.Int("function", -1);
                v.a = o.Int("a", 0);
                v.b = o.Int("b", 0);
                v.c = o.Int("c", -1);
                v.intConstant = o.Int("int", 0);
                // ToFloat is called only when the option is present; otherwise the constant keeps
                // its default of 0.
                if (const std::string* f = o.Find("float"); f && !textnumbers::ToFloat(*f, v.floatConstant))
                    Fail("bad float '" + *f + "'");
                v.stringConstant = o.Text("string");
                info.varLists.back().push_back(std::move(v));
            } else {
                Fail("unknown statement '" + word + "'");
            }
        }
    } catch (const Failure& f) {
        error = "line " + std::to_string(number) + ": " + f.message;
        return false;
    }
    return true;
}

} // namespace debuginfo
