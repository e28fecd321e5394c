// The text form to flat file bytes: the directives README.md lists, read line
// by line and written chunk by chunk. A size, count or cut the text gives is
// written as given, so tests make broken files as easily as sound ones. The
// data version, from the header or a "version" line, decides each record's
// layout.
//
// Sections, each opened by its marker line "// [name]":
//   [tokens]     lines split into words and quoted texts with their escapes
//   [writing]    names and chunk tags
//   [compiler]   the whole run; a line's numbers, texts, hex bytes and options
//   [chunks]     the chunk-level directives and the header chunk
//   [timeline]   timeline blocks: layers and their keys
//   [library]    library records: pictures, sounds, timelines, stop motions
//   [emitter]    emitter records, field by field
//   [entry]      CompileFlat
#include "tools/flatc/flat_text.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "base/bytes/byte_writer.h"
#include "base/zlib/deflate.h"
#include "render/surface_factory.h"
#include "tools/cgconv/picture_writers.h"
#include "tools/flatc/flat_emitter_fields.h"
#include "tools/flatc/flat_text_keys.h"

namespace flatc {

namespace {

using namespace detail;

using Bytes = std::vector<unsigned char>;

// Keys of one layer: far more than any fixture needs, few enough to write.
constexpr std::int64_t kMaxKeys = std::int64_t(1) << 22;

// A whole-number field's word: values past the 64-bit range (and NaN) have
// none; others keep their low 32 bits, so 0xFFFFFFFF writes -1.
bool ToWord(double value, std::int32_t& word)
{
    // The range test comes before the cast because converting a double that does not fit 64 bits
    // is undefined. It is written as a negated "inside" test since any comparison with NaN is
    // false. A fraction is dropped toward zero, so -1.9 gives -1.
    if (!(value > -9.2e18 && value < 9.2e18))
        return false;
    word = std::int32_t(std::int64_t(value));
    return true;
}

// [tokens] Lines split into words and quoted texts with their escapes.

struct Token {
    // The quoted flag outlives the quotes themselves: a quoted "end" does not close a block, and a
    // quoted number or option name is refused.
    std::string text;
    bool quoted = false;
};

// The number counts from 1 in the source text, blank lines included, for error messages.
// SplitLines keeps no line without tokens, so code walking its result may read tokens[0]
// unchecked.
struct Line {
    int number = 0;
    std::vector<Token> tokens;
};

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Works on one raw line at a time, so a quoted text cannot run over a line break. A last line
// without a newline is still taken, as the end of the text serves as its end.
bool SplitLines(std::string_view text, std::vector<Line>& lines, std::string& error)
{
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view raw = text.substr(at, end - at);
        at = end + 1;
        ++number;
        Line line{number, {}};
        for (std::size_t i = 0; i < raw.size();) {
            const char c = raw[i];
            // The carriage return counts as a blank, so text with CRLF line ends splits the same
            // way.
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
            } else if (c == '#') {
                break;
            } else if (c == '"') {
                Token t{"", true};
                ++i;
                bool closed = false;
                while (i < raw.size()) {
                    const char d = raw[i++];
                    if (d == '"') {
                        closed = true;
                        break;
                    }
                    // A backslash with nothing after it on the line is kept as it is. Otherwise it
                    // takes the next character along, which is how \" puts a quote inside the text
                    // without closing it.
                    if (d != '\\' || i >= raw.size()) {
                        t.text += d;
                        continue;
                    }
                    const char e = raw[i++];
                    // Both digits must be present and valid: \x41 gives 4 * 16 + 1 = 65, the
                    // letter A. Any other escape yields the character itself, so \n is a plain n
                    // and \xg1 becomes xg1.
                    if (e == 'x' && i + 2 <= raw.size() && HexValue(raw[i]) >= 0 && HexValue(raw[i + 1]) >= 0) {
                        t.text += char(HexValue(raw[i]) * 16 + HexValue(raw[i + 1]));
                        i += 2;
                    } else {
                        t.text += e;
                    }
                }
                if (!closed) {
                    error = "line " + std::to_string(number) + ": unclosed quote";
                    return false;
                }
                line.tokens.push_back(std::move(t));
            } else {
                std::size_t j = i;
                // A bare word also stops at #, so a comment needs no blank before it. A quote in
                // the middle of a word does not stop it and stays part of the word.
                while (j < raw.size() && raw[j] != ' ' && raw[j] != '\t' && raw[j] != '\r' && raw[j] != '#')
                    ++j;
                line.tokens.push_back({std::string(raw.substr(i, j - i)), false});
                i = j;
            }
        }
        if (!line.tokens.empty())
            lines.push_back(std::move(line));
    }
    return true;
}

// [writing] Names and chunk tags.

void PutName(bytes::CByteWriter& w, const std::string& name)
{
    // The length leaves out the padding. "abc" is written as 3, its three bytes and one zero; a
    // four-byte name gets no zero at all, so there is no terminator to rely on.
    w.WriteU32(std::uint32_t(name.size()));
    w.WriteRawString(name);
    for (std::size_t i = name.size(); i % 4 != 0; ++i)
        w.WriteU8(0);
}

void PutTag(bytes::CByteWriter& w, const std::string& tag)
{
    // Tags always fill four bytes: "AB" gains two spaces, and anything past the fourth character
    // is dropped.
    for (std::size_t i = 0; i < 4; ++i)
        w.WriteU8(i < tag.size() ? std::uint8_t(tag[i]) : std::uint8_t(' '));
}

// [compiler] The compiler: the whole run, and its numbers, texts, hex bytes and options.
class Compiler {
public:
    // The lines are moved in and not changed afterwards, so the references and Token pointers
    // taken during the run stay valid.
    explicit Compiler(std::vector<Line> lines) : lines_(std::move(lines)) {}

    // Good for one run, since the cursor, version and cut are not reset. The file is swapped in
    // only at the end, so a failure leaves the caller's buffer as it was.
    bool Run(Bytes& file, std::string& error)
    {
        Bytes out;
        if (!Chunks(out, false)) {
            error = error_;
            return false;
        }
        // The cut is made here because the full length is known only once every chunk is written.
        // With 100 bytes, "truncate 10" leaves 90, and "truncate 101" is an error.
        if (truncate_ > out.size()) {
            error = "truncate: more than the file";
            return false;
        }
        out.resize(out.size() - truncate_);
        file.swap(out);
        return true;
    }

private:
    // Returns false so that callers can return its result directly. A later call replaces the
    // earlier message, which lets a directive give a more specific reason than the number reader
    // did.
    bool Fail(const Line& line, const std::string& why)
    {
        error_ = "line " + std::to_string(line.number) + ": " + why;
        return false;
    }
    // Position 0 is the directive word itself, so its first argument is at 1. Null means the line
    // is too short.
    const Token* Arg(const Line& line, std::size_t i) const
    {
        return i < line.tokens.size() ? &line.tokens[i] : nullptr;
    }
    // 64-bit and double fields: wider than the tools' shared int32 and float word readers.
    bool Int(const Line& line, std::size_t i, std::int64_t& v)
    {
        const Token* t = Arg(line, i);
        if (!t || t->quoted)
            return Fail(line, "number expected");
        char* end = nullptr;
        // Base 0 reads 0x10 as 16 and 010 as 8. The whole word must be used up, so 12a is refused.
        // Values wider than 32 bits pass, and the casts at the point of writing keep their low
        // bits: 0xFFFFFFFF becomes -1.
        v = std::strtoll(t->text.c_str(), &end, 0);
        if (end == t->text.c_str() || *end) {
            // Also 0x80000000 and above, written unsigned.
            v = std::int64_t(std::strtoull(t->text.c_str(), &end, 0));
            if (end == t->text.c_str() || *end)
                return Fail(line, "not a number: " + t->text);
        }
        return true;
    }
    bool Float(const Line& line, std::size_t i, double& v)
    {
        const Token* t = Arg(line, i);
        if (!t || t->quoted)
            return Fail(line, "number expected");
        char* end = nullptr;
        // strtod also accepts exponents and the words nan and inf, so a whole-number key field
        // read this way still has to go through ToWord.
        v = std::strtod(t->text.c_str(), &end);
        if (end == t->text.c_str() || *end)
            return Fail(line, "not a number: " + t->text);
        return true;
    }
    bool Text(const Line& line, std::size_t i, std::string& v)
    {
        const Token* t = Arg(line, i);
        if (!t)
            return Fail(line, "text expected");
        v = t->text;
        return true;
    }
    // Appends to out instead of replacing it; a picture relies on this to keep the word already in
    // front of its bytes. "0aFF" adds 10 and 255, and an empty quoted text adds nothing.
    bool Hex(const Line& line, std::size_t i, Bytes& out)
    {
        std::string digits;
        if (!Text(line, i, digits))
            return false;
        if (digits.size() % 2)
            return Fail(line, "odd number of hex digits");
        for (std::size_t k = 0; k < digits.size(); k += 2) {
            const int hi = HexValue(digits[k]), lo = HexValue(digits[k + 1]);
            if (hi < 0 || lo < 0)
                return Fail(line, "not a hex digit");
            out.push_back(std::uint8_t(hi * 16 + lo));
        }
        return true;
    }
    // Options after position start: name -> the index of its first value.
    bool Options(const Line& line, std::size_t start, const std::map<std::string, int>& arity,
                 std::map<std::string, std::size_t>& found)
    {
        // For "chunk ABCD size 8 hex 0aff" with start 2, size maps to 3 and hex to 5. A repeated
        // option keeps its last position. For an option without values only its presence means
        // anything, as the index may lie past the end.
        for (std::size_t i = start; i < line.tokens.size();) {
            const auto it = arity.find(line.tokens[i].text);
            if (line.tokens[i].quoted || it == arity.end())
                return Fail(line, "unknown option: " + line.tokens[i].text);
            found[it->first] = i + 1;
            // Values are stepped over unseen, so a value spelled like an option is still a value.
            // Landing beyond the token count means some were lacking.
            i += 1 + std::size_t(it->second);
            if (i > line.tokens.size())
                return Fail(line, "option " + it->first + " needs values");
        }
        return true;
    }
    bool IsEnd(const Line& line) const { return line.tokens[0].text == "end" && !line.tokens[0].quoted; }

    // [chunks] The chunk-level directives and the header chunk.

    // Directives of the chunk level, up to "end" when nested.
    bool Chunks(Bytes& out, bool nested)
    {
        while (at_ < lines_.size()) {
            // The cursor moves on before the directive is handled, because block directives read
            // their own lines through the same at_. When they return, it stands just after their
            // "end".
            const Line& line = lines_[at_++];
            const std::string& word = line.tokens[0].text;
            // Each directive fills a fresh writer that joins the output only after it succeeds.
            // "version" and "truncate" leave it empty and so add no bytes.
            bytes::CByteWriter w;
            if (IsEnd(line)) {
                if (nested)
                    return true;
                return Fail(line, "end without a block");
            } else if (word == "header") {
                if (!Header(line, w))
                    return false;
            } else if (word == "timeline") {
                Bytes data;
                if (!Timeline(line, 1, data))
                    return false;
                PutTag(w, "MTLC");
                w.WriteU32(std::uint32_t(data.size())).WriteBytes(data.data(), data.size());
            } else if (word == "library") {
                if (!Library(line, w))
                    return false;
            } else if (word == "chunk" || word == "wrap") {
                std::string tag;
                std::map<std::string, std::size_t> o;
                Bytes payload;
                if (!Text(line, 1, tag) || !Options(line, 2, {{"size", 1}, {"hex", 1}}, o))
                    return false;
                if (o.count("hex") && !Hex(line, o["hex"], payload))
                    return false;
                // Nested chunks are appended after any hex bytes the wrap line gave, so those come
                // first in the payload. The recursion returns at the matching "end".
                if (word == "wrap" && !Chunks(payload, true))
                    return false;
                // The real payload length is only the default. With four bytes and "size 100" the
                // chunk states 100 but still holds four.
                std::int64_t size = std::int64_t(payload.size());
                if (o.count("size") && !Int(line, o["size"], size))
                    return false;
                PutTag(w, tag);
                w.WriteU32(std::uint32_t(size)).WriteBytes(payload.data(), payload.size());
            } else if (word == "trailing") {
                Bytes extra;
                std::int64_t n = 0;
                if (Arg(line, 1) && Arg(line, 1)->text == "hex") {
                    if (!Hex(line, 2, extra))
                        return false;
                } else if (!Int(line, 1, n)) {
                    return false;
                }
                // Zeros are added for a plain count. In the hex form n is still 0, so this keeps
                // the bytes as read, and a negative count adds nothing.
                extra.resize(extra.size() + std::size_t(n < 0 ? 0 : n), 0);
                w.WriteBytes(extra.data(), extra.size());
            } else if (word == "version") {
                std::int64_t v = 0;
                if (!Int(line, 1, v))
                    return false;
                // Takes effect from the next line on and writes nothing, so records before and
                // after it can have different layouts in one file.
                version_ = int(v);
            } else if (word == "truncate") {
                std::int64_t n = 0;
                if (!Int(line, 1, n) || n < 0)
                    return Fail(line, "truncate needs a count");
                // Applies to the finished file even when given inside a wrap, and does not alter
                // any size already written. The last such line wins.
                truncate_ = std::size_t(n);
            } else {
                return Fail(line, "unknown directive: " + word);
            }
            out.insert(out.end(), w.GetBuffer().begin(), w.GetBuffer().end());
        }
        // Only a wrap gets here nested, and its own line has been read, so there is always a last
        // line to report on.
        if (nested)
            return Fail(lines_.back(), "block without end");
        return true;
    }

    // Two forms hold the same settings in a different order. Options that are absent keep their
    // defaults, and both forms set the version that later directives follow.
    bool Header(const Line& line, bytes::CByteWriter& w)
    {
        std::string form;
        std::map<std::string, std::size_t> o;
        if (!Text(line, 1, form) || (form != "short" && form != "long"))
            return Fail(line, "header short or long");
        if (!Options(
                line, 2,
                {{"version", 1}, {"fps", 1}, {"stage", 2}, {"camera", 1}, {"metres", 1}, {"part", 2}, {"draworder", 1}},
                o))
            return false;
        std::int64_t v[9] = {0, 30, 640, 480, 0, 0, 640, 480, 1}; // version fps w h - - pw ph draworder
        double camera = 10, metres = 6.4;
        // Succeeds without touching v when the option is absent, so the default stands. With a
        // count of 2 it fills neighbouring slots: "stage 800 600" puts 800 in v[2] and 600 in
        // v[3].
        auto intOption = [&](const char* name, int index, int count) {
            if (!o.count(name))
                return true;
            for (int k = 0; k < count; ++k)
                if (!Int(line, o[name] + std::size_t(k), v[index + k]))
                    return false;
            return true;
        };
        if (!intOption("version", 0, 1) || !intOption("fps", 1, 1) || !intOption("stage", 2, 2) ||
            !intOption("part", 6, 2) || !intOption("draworder", 8, 1))
            return false;
        if ((o.count("camera") && !Float(line, o["camera"], camera)) ||
            (o.count("metres") && !Float(line, o["metres"], metres)))
            return false;
        // Set even if the header gives no version, in which case it becomes 0. An earlier
        // "version" line is thus undone here, while a later one changes the layouts without
        // changing the number in the header.
        version_ = int(v[0]);
        PutTag(w, "FLAT");
        if (form == "short") {
            // Eight words make 32 bytes, with the version last. The draw order has no place in
            // this form, so a value given for it is read but not written.
            w.WriteU32(32).WriteInt(int(v[1])).WriteInt(int(v[2])).WriteInt(int(v[3]));
            w.WriteFloat(float(camera)).WriteFloat(float(metres)).WriteInt(int(v[6])).WriteInt(int(v[7]));
            w.WriteInt(int(v[0]));
        } else {
            // The version leads here. Nine words of settings and seven zero words make 16, or 64
            // bytes; adding a field means taking away one of the zeros.
            w.WriteU32(64).WriteInt(int(v[0])).WriteInt(int(v[1])).WriteInt(int(v[2])).WriteInt(int(v[3]));
            w.WriteFloat(float(camera)).WriteFloat(float(metres)).WriteInt(int(v[6])).WriteInt(int(v[7]));
            w.WriteInt(int(v[8]));
            for (int k = 0; k < 7; ++k)
                w.WriteInt(0);
        }
        return true;
    }

    // [timeline] Timeline blocks: layers and their keys.

    // A timeline block whose options start at position start: its payload
    // (packed from data version 4 unless "plain"), up to its "end".
    bool Timeline(const Line& line, std::size_t start, Bytes& payload)
    {
        // Lines are first gathered into layers and written only after "end", because counts that
        // precede the keys depend on lines still to come. The result replaces the payload's former
        // contents.
        std::map<std::string, std::size_t> o;
        if (!Options(
                line, start,
                {{"plain", 0}, {"packed", 0}, {"unpacked", 1}, {"count", 1}, {"size", 1}, {"nopad", 0}, {"cut", 1}}, o))
            return false;
        bytes::CByteWriter data;
        // The layer count comes first but is not yet known, so its place is remembered and patched
        // once the layers are written.
        std::size_t countAt = data.GetSize();
        data.WriteU32(0);
        std::uint32_t layers = 0;
        struct Layer {
            // Holds the two names, the kind and the first frame. The frame count belongs right
            // after them but is added in the second pass.
            bytes::CByteWriter head;
            std::int32_t kind = 0;
            // Optional, so that a stated 0 can be told from no statement at all and is written as
            // given.
            std::optional<std::int64_t> frames;
            std::optional<std::int64_t> keyCount;
            int graphicKeys = 0;
            // Graphic keys and script words share this buffer, in the order of their lines.
            bytes::CByteWriter keys;
            std::vector<std::int32_t> sounds;
            int scriptKeys = 0;
            Bytes raw;
        };
        std::vector<Layer> list;
        while (true) {
            if (at_ >= lines_.size())
                return Fail(line, "timeline without end");
            const Line& l = lines_[at_++];
            const std::string& word = l.tokens[0].text;
            if (IsEnd(l))
                break;
            if (word == "layer") {
                Layer layer;
                std::string name, ref;
                std::map<std::string, std::size_t> lo;
                if (!Text(l, 1, name) || !Text(l, 2, ref) ||
                    !Options(l, 3, {{"kind", 1}, {"first", 1}, {"frames", 1}}, lo))
                    return false;
                std::int64_t kind = 0, first = 0, frames = 0;
                if ((lo.count("kind") && !Int(l, lo["kind"], kind)) ||
                    (lo.count("first") && !Int(l, lo["first"], first)))
                    return false;
                if (lo.count("frames")) {
                    if (!Int(l, lo["frames"], frames))
                        return false;
                    layer.frames = frames;
                }
                PutName(layer.head, name);
                PutName(layer.head, ref);
                layer.kind = std::int32_t(kind);
                layer.head.WriteInt(std::int32_t(kind)).WriteInt(std::int32_t(first));
                list.push_back(std::move(layer));
                continue;
            }
            if (list.empty())
                return Fail(l, word + " outside a layer");
            // Taken afresh for each line, since adding a layer may move the others and leave an
            // older reference dangling.
            Layer& layer = list.back();
            if (word == "key") {
                if (!Key(l, layer.keys, layer.graphicKeys))
                    return false;
            } else if (word == "sound") {
                for (std::size_t i = 1; i < l.tokens.size(); ++i) {
                    std::int64_t f = 0;
                    if (!Int(l, i, f))
                        return false;
                    layer.sounds.push_back(std::int32_t(f));
                }
            } else if (word == "script") {
                for (std::size_t i = 1; i < l.tokens.size(); ++i) {
                    std::int64_t v = 0;
                    if (!Int(l, i, v))
                        return false;
                    layer.keys.WriteInt(std::int32_t(v));
                }
                // A zero word closes each script line: "script 5 6" stores 5, 6, 0 and counts as
                // one key, however many numbers it has.
                layer.keys.WriteInt(0);
                ++layer.scriptKeys;
            } else if (word == "keycount") {
                std::int64_t n = 0;
                if (!Int(l, 1, n))
                    return false;
                layer.keyCount = n;
            } else if (word == "raw") {
                // Several raw lines add up, and their bytes go after the layer's keys wherever the
                // lines stood among them.
                if (!Hex(l, 1, layer.raw))
                    return false;
            } else {
                return Fail(l, "unknown layer line: " + word);
            }
        }
        for (Layer& layer : list) {
            // A stated frame count wins. Otherwise a layer of kind 3 gets the number of its keys,
            // repeats included, and other kinds get 0.
            const std::int64_t frames = layer.frames ? *layer.frames : layer.kind == 3 ? layer.graphicKeys : 0;
            layer.head.WriteInt(std::int32_t(frames));
            data.WriteBytes(layer.head.GetBuffer().data(), layer.head.GetSize());
            // Kinds 4 and 5 carry a count word ahead of their data, and "keycount" replaces only
            // that word, not the data. For other kinds no such word is written, so "keycount" has
            // no effect there.
            if (layer.kind == 4) {
                data.WriteU32(std::uint32_t(layer.keyCount ? *layer.keyCount : std::int64_t(layer.sounds.size())));
                for (std::int32_t f : layer.sounds)
                    data.WriteInt(f);
            } else if (layer.kind == 5) {
                data.WriteU32(std::uint32_t(layer.keyCount ? *layer.keyCount : layer.scriptKeys));
            }
            data.WriteBytes(layer.keys.GetBuffer().data(), layer.keys.GetSize());
            data.WriteBytes(layer.raw.data(), layer.raw.size());
            ++layers;
        }
        // The option changes the stated number alone; the layers written stay the same.
        std::int64_t count = layers;
        if (o.count("count") && !Int(line, o["count"], count))
            return false;
        data.PatchInt(countAt, std::int32_t(std::uint32_t(count)));

        // "packed" wins if both words are given, and forces packing below version 4 as well.
        // Without either, the version in force at this block decides.
        const bool packed = o.count("packed") || (version_ >= 4 && !o.count("plain"));
        if (!packed) {
            payload = data.GetBuffer();
            return true;
        }
        std::int64_t unpacked = std::int64_t(data.GetSize());
        if (o.count("unpacked") && !Int(line, o["unpacked"], unpacked))
            return false;
        Bytes stream;
        if (!nutria::Deflate(data.GetBuffer().data(), data.GetSize(), -1, stream))
            return Fail(line, "deflate failed");
        bytes::CByteWriter w;
        // The packed form is the unpacked size, then the zlib stream. The size may be a false one
        // from the text; the stream is complete either way.
        w.WriteU32(std::uint32_t(unpacked)).WriteBytes(stream.data(), stream.size());
        payload = w.GetBuffer();
        return true;
    }

    bool Key(const Line& l, bytes::CByteWriter& keys, int& count)
    {
        // The accepted options come from kKeyOptions, so a new entry there is parsed without a
        // change here. It reaches the file only if a write is added below.
        std::map<std::string, int> arity;
        for (const KeyOption& k : kKeyOptions)
            arity[k.name] = k.count;
        arity["repeat"] = 1;
        std::map<std::string, std::size_t> o;
        if (!Options(l, 1, arity, o))
            return false;
        // Every option starts from its defaults and is then overwritten by what the line gives.
        // Names used below must exist in kKeyOptions with enough values: operator[] makes an empty
        // vector for an unknown name, so indexing it would read out of bounds.
        std::map<std::string, std::vector<double>> v;
        for (const KeyOption& k : kKeyOptions) {
            v[k.name].assign(k.defaults, k.defaults + k.count);
            if (o.count(k.name))
                for (int i = 0; i < k.count; ++i)
                    if (!Float(l, o[k.name] + std::size_t(i), v[k.name][std::size_t(i)]))
                        return false;
        }
        std::int64_t repeat = 1;
        if (o.count("repeat") && (!Int(l, o["repeat"], repeat) || repeat < 0))
            return Fail(l, "repeat needs a count");
        // Written as a subtraction because repeat may be close to the 64-bit limit, where adding
        // count would overflow. With 4194300 keys in the layer, a repeat of 4 still passes and 5
        // does not.
        if (repeat > kMaxKeys - count)
            return Fail(l, "too many keys");
        bytes::CByteWriter one;
        bool fits = true;
        // Once a value fails, fits stays false for the rest of the key. The words written
        // meanwhile do not matter, as the buffer is dropped before it reaches the layer.
        auto i32 = [&](double d) {
            std::int32_t word = 0;
            fits = fits && ToWord(d, word);
            one.WriteInt(word);
        };
        // From version 5 positions are floats; before that they are whole numbers, so 2.5 is
        // written as 2. Both take four bytes, and only the meaning of the word changes.
        for (double p : v["pos"]) {
            if (version_ >= 5)
                one.WriteFloat(float(p));
            else
                i32(p);
        }
        // The order of the names in these loops is the order in the file, so it must not be
        // rearranged.
        for (const char* name : {"scale", "rot"})
            for (double d : v[name])
                one.WriteFloat(float(d));
        for (const char* name : {"add", "mul", "alpha", "src", "blend"})
            for (double d : v[name])
                i32(d);
        // This word and the origin below exist only from their versions on, which makes a key four
        // bytes longer at 8 and again at 9.
        if (version_ >= 9)
            i32(v["texopt"][0]);
        for (double d : v["pivot"])
            i32(d);
        if (version_ >= 8)
            i32(v["origin"][0]);
        i32(v["flip"][0]);
        i32(v["flip"][1]);
        if (!fits)
            return Fail(l, "a whole-number field is out of range");
        // The key is encoded once and copied. A repeat of 0 checks the line but adds nothing.
        for (std::int64_t r = 0; r < repeat; ++r)
            keys.WriteBytes(one.GetBuffer().data(), one.GetSize());
        count += int(repeat);
        return true;
    }

    // [library] Library records: pictures, sounds, timelines, stop motions.
    bool Library(const Line& line, bytes::CByteWriter& w)
    {
        std::map<std::string, std::size_t> o;
        if (!Options(line, 1, {{"count", 1}}, o))
            return false;
        // Records collect in a separate body since the chunk's size and record count stand in
        // front of them.
        bytes::CByteWriter body;
        std::int64_t records = 0;
        while (true) {
            if (at_ >= lines_.size())
                return Fail(line, "library without end");
            const Line& l = lines_[at_++];
            if (IsEnd(l))
                break;
            const std::string& word = l.tokens[0].text;
            std::string name;
            if (!Text(l, 1, name))
                return false;
            Bytes data;
            std::int64_t kind = 0;
            std::size_t optionsAt = 2;
            // These three options apply to every kind of record and are handled together after the
            // data is built. Each branch adds its own, so an option of another kind is refused as
            // unknown.
            std::map<std::string, int> arity{{"size", 1}, {"nopad", 0}, {"cut", 1}};
            if (word == "picture") {
                kind = 2;
                arity.insert({{"mip", 1}, {"png", 2}, {"alpha", 0}, {"hex", 1}});
            } else if (word == "sound") {
                kind = 4;
                arity.insert({{"hex", 1}, {"bytes", 1}});
            } else if (word == "timeline") {
                kind = 5;
                arity.insert({{"plain", 0}, {"packed", 0}, {"unpacked", 1}, {"count", 1}});
            } else if (word == "stopmotion") {
                kind = 6;
                arity.insert({{"first", 1}, {"fpp", 1}, {"loop", 1}});
            } else if (word == "emitter") {
                kind = 7;
            } else if (word == "record") {
                // The one record whose kind comes from the text; it stays 0 if none is given.
                arity.insert({{"kind", 1}, {"hex", 1}});
            } else {
                return Fail(l, "unknown library record: " + word);
            }
            std::map<std::string, std::size_t> ro;
            if (!Options(l, optionsAt, arity, ro))
                return false;
            if (word == "picture") {
                // From version 1 a word precedes the picture's bytes, even if no mip is given.
                // Both the png and the hex form append after it.
                if (version_ >= 1) {
                    std::int64_t mip = 0;
                    if (ro.count("mip") && !Int(l, ro["mip"], mip))
                        return false;
                    bytes::CByteWriter m;
                    m.WriteInt(std::int32_t(mip));
                    data = m.GetBuffer();
                }
                if (ro.count("png")) {
                    std::int64_t width = 0, height = 0;
                    if (!Int(l, ro["png"], width) || !Int(l, ro["png"] + 1, height))
                        return false;
                    const Bytes png = Png(int(width), int(height), ro.count("alpha") != 0);
                    if (png.empty())
                        return Fail(l, "cannot make the picture");
                    data.insert(data.end(), png.begin(), png.end());
                } else if (ro.count("hex") && !Hex(l, ro["hex"], data)) {
                    return false;
                }
            } else if (word == "sound") {
                if (ro.count("hex") && !Hex(l, ro["hex"], data))
                    return false;
                std::int64_t n = 0;
                if (ro.count("bytes") && !Int(l, ro["bytes"], n))
                    return false;
                // Filler that depends only on the position: 1, 8, 15 and so on, cut to a byte, so
                // the 38th is 260 - 256 = 4. It follows any hex bytes, and a negative count adds
                // none.
                for (std::int64_t k = 0; k < n; ++k)
                    data.push_back(std::uint8_t(k * 7 + 1));
            } else if (word == "timeline") {
                // Its own options are read again by the block, which skips the record's.
                if (!Timeline(TimelineLine(l, ro), 0, data))
                    return false;
            } else if (word == "stopmotion") {
                std::string first;
                std::int64_t fpp = 1, loop = 0;
                if ((ro.count("first") && !Text(l, ro["first"], first)) ||
                    (ro.count("fpp") && !Int(l, ro["fpp"], fpp)) || (ro.count("loop") && !Int(l, ro["loop"], loop)))
                    return false;
                bytes::CByteWriter s;
                PutName(s, first);
                s.WriteInt(std::int32_t(fpp)).WriteInt(std::int32_t(loop));
                data = s.GetBuffer();
            } else if (word == "emitter") {
                // Like a timeline, an emitter goes on over the following lines up to its own
                // "end"; the other records are complete on their one line.
                if (!Emitter(l, data))
                    return false;
            } else {
                if ((ro.count("kind") && !Int(l, ro["kind"], kind)) || (ro.count("hex") && !Hex(l, ro["hex"], data)))
                    return false;
            }
            std::int64_t cut = 0;
            // The negative test must precede the conversion to an unsigned type, where -1 would
            // turn into a huge number. The cut also comes before the size is taken, so the default
            // size is that of the shortened data.
            if (ro.count("cut") && (!Int(l, ro["cut"], cut) || cut < 0 || std::size_t(cut) > data.size()))
                return Fail(l, "cut needs a count within the data");
            data.resize(data.size() - std::size_t(cut));
            std::int64_t size = std::int64_t(data.size());
            if (ro.count("size") && !Int(l, ro["size"], size))
                return false;
            PutName(body, name);
            body.WriteInt(std::int32_t(kind)).WriteInt(std::int32_t(size));
            body.WriteBytes(data.data(), data.size());
            // Padding follows the bytes actually written, not the stated size, and is not counted
            // in it. Data of 20 bytes with "cut 5" states 15 and gets one zero, which puts the
            // next record on a multiple of four.
            if (!ro.count("nopad"))
                for (std::size_t k = data.size(); k % 4 != 0; ++k)
                    body.WriteU8(0);
            ++records;
        }
        if (o.count("count") && !Int(line, o["count"], records))
            return false;
        PutTag(w, "LIBL");
        // The extra 4 is the record count word, which belongs to the chunk's payload.
        w.WriteU32(std::uint32_t(body.GetSize() + 4)).WriteU32(std::uint32_t(records));
        w.WriteBytes(body.GetBuffer().data(), body.GetSize());
        return true;
    }

    // The timeline options of a library record, as a line of their own.
    static Line TimelineLine(const Line& l, const std::map<std::string, std::size_t>& ro)
    {
        // Keeps the record's line number, so errors within the block's options point to the right
        // place. There is no leading word, which is why the block reads its options from position
        // 0.
        Line t{l.number, {}};
        for (const char* name : {"plain", "packed"})
            if (ro.count(name))
                t.tokens.push_back({name, false});
        for (const char* name : {"unpacked", "count"})
            if (ro.count(name)) {
                t.tokens.push_back({name, false});
                // The value token is copied whole, with its quoted flag, so a quoted number is
                // still refused. Its index is valid because Options has already checked that the
                // value is there.
                t.tokens.push_back(l.tokens[ro.at(name)]);
            }
        return t;
    }

    static Bytes Png(int width, int height, bool alpha)
    {
        surfacefactory::CSurface* s = surfacefactory::CSurface::Create(width, height, true, alpha);
        if (!s)
            return {};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char* p = s->GetPixelAddress(x, y);
                // The pattern follows from the position alone, with coordinates cut to a byte: at
                // x 300, y 2 with alpha the bytes are 44, 2, 128 and 46. Without alpha the fourth
                // is 255.
                p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = 128, p[3] = alpha ? std::uint8_t(x + y) : 255;
            }
        Bytes png = cgconv::EncodePNG(*s);
        // The surface is released only after encoding, which still reads its pixels; the PNG bytes
        // are held separately.
        s->Release();
        return png;
    }

    // [emitter] Emitter records, field by field.

    // An emitter block: one "field value" line each, up to "end"; the fields
    // the data version holds are written, absent ones with their defaults.
    bool Emitter(const Line& line, Bytes& data)
    {
        // Points into lines_, which does not change during the run. A field given twice keeps its
        // last value.
        std::map<std::string, const Token*> given;
        while (true) {
            if (at_ >= lines_.size())
                return Fail(line, "emitter without end");
            const Line& l = lines_[at_++];
            if (IsEnd(l))
                break;
            if (l.tokens.size() != 2)
                return Fail(l, "emitter lines are: field value");
            given[l.tokens[0].text] = &l.tokens[1];
            bool known = false;
            for (std::size_t k = 0; k < kEmitterFieldCount; ++k)
                known = known || l.tokens[0].text == kEmitterFields[k].name;
            if (!known)
                return Fail(l, "unknown emitter field: " + l.tokens[0].text);
        }
        bytes::CByteWriter w;
        // Goes by the table and not by the text, so the lines may come in any order while the
        // record keeps one layout. Reordering kEmitterFields changes the file.
        for (std::size_t k = 0; k < kEmitterFieldCount; ++k) {
            const EmitterField& f = kEmitterFields[k];
            // A field newer than the data version is accepted in the text but left out of the
            // record, so the same block can serve several versions.
            if (f.fromVersion > version_)
                continue;
            const auto it = given.find(f.name);
            const std::string text = it == given.end() ? std::string() : it->second->text;
            if (f.type == FieldType::Text) {
                // An absent text becomes an empty name, a single zero length word, so the fields
                // after it keep their places.
                PutName(w, text);
                continue;
            }
            double v = f.defaultValue;
            if (it != given.end()) {
                char* end = nullptr;
                // Whole numbers take the prefixes 0x and 0 here too. One beyond 64 bits is clamped
                // by strtoll to about 9.22e18 in size, which ToWord then refuses. An empty value
                // fails the check below, as nothing was read.
                v = f.type == FieldType::Float ? std::strtod(text.c_str(), &end)
                                               : double(std::strtoll(text.c_str(), &end, 0));
                if (end == text.c_str() || *end)
                    return Fail(line, std::string("emitter field ") + f.name + " is no number");
            }
            std::int32_t word = 0;
            if (f.type == FieldType::Float)
                w.WriteFloat(float(v));
            else if (ToWord(v, word))
                w.WriteInt(word);
            else
                return Fail(line, std::string("emitter field ") + f.name + " is out of range");
        }
        data = w.GetBuffer();
        return true;
    }

    std::vector<Line> lines_;
    // Index of the next unread line, shared by all the nested block readers; each leaves it just
    // past its own "end".
    std::size_t at_ = 0;
    // Starts at 0, so records before any header or "version" line get the oldest layout.
    int version_ = 0;
    std::size_t truncate_ = 0;
    std::string error_;
};

} // namespace

// [entry] CompileFlat.
bool CompileFlat(std::string_view text, std::vector<unsigned char>& file, std::string& error)
{
    std::vector<Line> lines;
    if (!SplitLines(text, lines, error))
        return false;
    // The tokens own copies of their text, so nothing in the compiler refers back to the caller's
    // view.
    return Compiler(std::move(lines)).Run(file, error);
}

} // namespace flatc
