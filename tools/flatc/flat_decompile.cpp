// Flat file bytes to the text form.
#include "tools/flatc/flat_text.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "base/bytes/byte_reader.h"
#include "base/zlib/deflate.h"
#include "base/zlib/inflate.h"
#include "tools/common/text_numbers.h"
#include "tools/flatc/flat_emitter_fields.h"
#include "tools/flatc/flat_text_keys.h"

namespace flatc {

namespace {

using namespace detail;
using textnumbers::FloatText;
using Bytes = std::vector<unsigned char>;

// ---------------------------------------------------------------- bytes to text

// Bytes that are not whole Shift-JIS characters are written escaped, so the
// text survives conversion to UTF-8 and back.
std::string Quote(std::string_view s)
{
    std::string q = "\"";
    auto escape = [&](unsigned char c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", c);
        q += buf;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Lead byte ranges of two-byte Shift-JIS characters. A lead at the end of the string, or
        // before a byte that is no valid trail, falls through to the escape test below.
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (lead && i + 1 < s.size()) {
            const auto t = static_cast<unsigned char>(s[i + 1]);
            if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) {
                // The pair is copied whole before the backslash test. In 0x83 0x5C the second byte
                // equals an ASCII backslash, and escaping it alone would split the character.
                q += s.substr(i, 2);
                ++i;
                continue;
            }
        }
        if (c == '"' || c == '\\') {
            q += '\\';
            // 0xA1 to 0xDF are single-byte half-width katakana and stay as they are. What gets
            // escaped here is control bytes, 0x7F, and high bytes that form no character, such as
            // 0x80, 0xA0, 0xFD or a lone lead.
            q += char(c);
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && !(c >= 0xA1 && c <= 0xDF))) {
            escape(c);
        } else {
            q += char(c);
        }
    }
    return q + "\"";
}

// Writes two lowercase digits per byte, high half first, so 0x3F becomes 3f. Zero bytes give just
// a pair of quotes.
std::string HexText(const unsigned char* p, std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s = "\"";
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s + "\"";
}

// Tags are ASCII: any other byte is written escaped.
std::string TagText(const unsigned char* p)
{
    std::string q = "\"";
    for (int i = 0; i < 4; ++i) {
        char buf[8];
        const bool plain = p[i] >= 0x20 && p[i] < 0x7F && p[i] != '"' && p[i] != '\\';
        // Both formats take an int, which p[i] is promoted to, so one call serves the plain and
        // the escaped case.
        std::snprintf(buf, sizeof buf, plain ? "%c" : "\\x%02x", p[i]);
        q += buf;
    }
    return q + "\"";
}

// Whether %.9g and back gives the same bytes: not for NaN payloads, and a
// zero's sign is lost where zero is the default left out.
bool Exact(float f) { return !std::isnan(f) && !(f == 0 && std::signbit(f)); }

// A padded name that reads back to the same bytes: its padding all zeros.
bool ReadName(bytes::CByteReader& r, std::string& name)
{
    std::uint32_t length = 0;
    if (!r.ReadU32(length))
        return false;
    // Rounds the length up to a multiple of four: 5 takes 8 bytes, 8 takes 8. The sum is done in
    // 64 bits because a length near the 32-bit maximum would wrap to a small area and pass the
    // size check.
    const std::uint64_t area = (std::uint64_t(length) + 3) & ~std::uint64_t(3);
    if (area > r.GetRemaining())
        return false;
    const unsigned char* p = r.Take(std::size_t(area));
    name.assign(reinterpret_cast<const char*>(p), length);
    // The name is already assigned when the padding is checked, so a caller must not use it after
    // a false return.
    for (std::uint64_t i = length; i < area; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// Walks the chunks once, appending to out_. Each structured form is an attempt: a method that
// returns false leaves out_ as it found it, and the caller then writes the same bytes as hex. The
// version from the header chunk decides how the chunks after it are laid out, so chunks have to be
// handled in file order.
class Decompiler {
public:
    std::string Run(const unsigned char* data, std::size_t size)
    {
        bytes::CByteReader r(data, size);
        while (!r.AtEnd()) {
            // A chunk needs eight bytes, four of tag and four of size. Fewer than that are kept as
            // trailing hex and end the walk.
            if (r.GetRemaining() < 8) {
                const std::size_t n = r.GetRemaining();
                out_ += "trailing hex " + HexText(r.Take(n), n) + "\n";
                break;
            }
            const unsigned char* tag = r.Take(4);
            std::uint32_t p = 0;
            r.ReadU32(p);
            // The chunk claims more than is left. The claimed size is written next to the bytes
            // present: a size of 100 with 20 bytes left gives "size 100" and 20 bytes of hex.
            if (p > r.GetRemaining()) {
                const std::size_t n = r.GetRemaining();
                out_ += "chunk " + TagText(tag) + " size " + std::to_string(p) + " hex " + HexText(r.Take(n), n) + "\n";
                break;
            }
            const unsigned char* payload = r.Take(p);
            // The length is given because the tag has no terminator in the file.
            const std::string t(reinterpret_cast<const char*>(tag), 4);
            // The work happens inside the conditions: an empty branch below means the call
            // succeeded and has already written its text. A failed call moves on to the final
            // else, as do unknown tags and a FLAT chunk of any size but 32 or 64.
            if (t == "FLAT" && (p == 32 || p == 64)) {
                Header(payload, p);
            } else if (t == "MTLC" && Timeline(payload, p, "timeline", "")) {
            } else if (t == "LIBL" && Library(payload, p)) {
            } else {
                out_ += "chunk " + TagText(tag) + " hex " + HexText(payload, p) + "\n";
            }
        }
        return out_;
    }

private:
    // The 64-byte form has the version first and the draw order after the part size; the 32-byte
    // form has the version last and no draw order. The seven fields between are the same in both.
    void Header(const unsigned char* payload, std::size_t size)
    {
        bytes::CByteReader r(payload, size);
        std::int32_t v = 0, fps = 0, w = 0, h = 0, pw = 0, ph = 0, order = 1;
        float camera = 0, metres = 0;
        if (size == 64)
            r.ReadInt(v);
        r.ReadInt(fps), r.ReadInt(w), r.ReadInt(h), r.ReadFloat(camera), r.ReadFloat(metres), r.ReadInt(pw),
            r.ReadInt(ph);
        if (size == 32)
            r.ReadInt(v);
        else
            r.ReadInt(order);
        // Set before the exactness check, so later chunks are read by the right version even when
        // this header ends up as hex.
        version_ = v;
        // Reserved bytes other than zeros, or floats that do not come back, are written as they are.
        bool exact = Exact(camera) && Exact(metres);
        // Eight four-byte fields and the draw order fill bytes 0 to 35 of the long form, so the
        // reserved area starts at 36.
        for (std::size_t i = 36; size == 64 && i < size; ++i)
            exact = exact && payload[i] == 0;
        // The hex form is followed by a version line, which states the number in the text without
        // anyone having to pick it out of the hex.
        if (!exact) {
            out_ += "chunk \"FLAT\" hex " + HexText(payload, size) + "\nversion " + std::to_string(v) + "\n";
            return;
        }
        char buf[256];
        std::snprintf(buf, sizeof buf, "header %s version %d fps %d stage %d %d camera %s metres %s part %d %d",
                      size == 32 ? "short" : "long", v, fps, w, h, FloatText(camera).c_str(), FloatText(metres).c_str(),
                      pw, ph);
        out_ += buf;
        if (size == 64)
            out_ += " draworder " + std::to_string(order);
        out_ += "\n";
    }

    // The lines of a timeline block opened with opening; false (nothing
    // written) when the bytes do not read back as one.
    bool Timeline(const unsigned char* payload, std::size_t size, const std::string& opening, const std::string& indent)
    {
        Bytes unpacked;
        const unsigned char* data = payload;
        std::size_t n = size;
        std::string options;
        // From version 4 the block is a 32-bit unpacked size followed by a compressed stream.
        // ReadU32 is tested first, so size - 4 is not evaluated for a payload under four bytes.
        if (version_ >= 4) {
            bytes::CByteReader r(payload, size);
            std::uint32_t u = 0;
            if (!r.ReadU32(u) || !nutria::InflateExactly(payload + 4, size - 4, u, std::size_t(1) << 30, unpacked))
                return false;
            // Only a stream our own deflate writes comes back as the same bytes.
            Bytes again;
            // The sizes are compared before memcmp, which would otherwise read past the end of a
            // shorter payload.
            if (!nutria::Deflate(unpacked.data(), unpacked.size(), -1, again) || again.size() != size - 4 ||
                std::memcmp(again.data(), payload + 4, again.size()) != 0)
                return false;
            data = unpacked.data();
            n = unpacked.size();
        }
        bytes::CByteReader r(data, n);
        std::uint32_t count = 0;
        if (!r.ReadU32(count))
            return false;
        // Lines collect here rather than in out_, so an early return simply drops them.
        std::string body;
        // A zero count, or one with the top bit set, is taken to have no layers. The second kind
        // is kept as a count option on the opening line; the block must still end right there to
        // be accepted.
        if (count == 0 || (count & 0x80000000u)) {
            if (count != 0)
                options += " count " + std::to_string(count);
        } else {
            for (std::uint32_t i = 0; i < count; ++i)
                if (!Layer(r, body, indent + "  "))
                    return false;
        }
        // Leftover bytes would have no place in the text. Key cannot report failure itself, so a
        // float it could not write exactly is noticed here, after all the layers are read.
        if (!r.AtEnd() || lossy_) {
            lossy_ = false;
            return false;
        }
        out_ += indent + opening + options + "\n" + body + indent + "end\n";
        return true;
    }

    // Reads one layer, appending to body as it goes. On false, body may hold half a layer and the
    // caller has to discard it. Kinds other than 3, 4 and 5 have nothing after the five leading
    // fields.
    bool Layer(bytes::CByteReader& r, std::string& body, const std::string& indent)
    {
        std::string name, ref;
        std::int32_t kind = 0, first = 0, frames = 0;
        if (!ReadName(r, name) || !ReadName(r, ref) || !r.ReadInt(kind) || !r.ReadInt(first) || !r.ReadInt(frames))
            return false;
        body += indent + "layer " + Quote(name) + " " + Quote(ref) + " kind " + std::to_string(kind) + " first " +
            std::to_string(first) + " frames " + std::to_string(frames) + "\n";
        const std::string in = indent + "  ";
        if (kind == 3) {
            if (frames < 0)
                return false;
            // Must match what Key reads: 23 four-byte fields make 92 bytes, version 8 adds origin
            // for 96, and version 9 adds texopt for 100.
            const std::size_t keySize = version_ < 8 ? 92 : version_ == 8 ? 96 : 100;
            std::string last;
            int repeat = 0;
            // Writes the pending run of equal keys. Three keys A, A, B give "key A repeat 2" and
            // then "key B"; a run of one has no repeat.
            auto flush = [&] {
                if (repeat > 0)
                    body += in + "key" + last + (repeat > 1 ? " repeat " + std::to_string(repeat) : "") + "\n";
            };
            for (std::int32_t k = 0; k < frames; ++k) {
                const unsigned char* p = r.Take(keySize);
                if (!p)
                    return false;
                const std::string key = Key(p);
                // Runs are found by comparing the text of the keys, not their bytes.
                if (repeat > 0 && key == last) {
                    ++repeat;
                    continue;
                }
                flush();
                last = key;
                repeat = 1;
            }
            // The last run has no differing key after it to push it out. With zero frames repeat
            // is still 0 and nothing is written.
            flush();
        } else if (kind == 4 || kind == 5) {
            // These kinds carry their own item count; frames is written on the layer line but does
            // not drive the reading, as it does for kind 3.
            std::uint32_t n = 0;
            if (!r.ReadU32(n))
                return false;
            // A count with the top bit set is kept as a number and no items are read for it.
            if (n & 0x80000000u) {
                body += in + "keycount " + std::to_string(n) + "\n";
                return true;
            }
            if (kind == 4) {
                std::string line = in + "sound";
                for (std::uint32_t k = 0; k < n; ++k) {
                    std::int32_t f = 0;
                    if (!r.ReadInt(f))
                        return false;
                    line += " " + std::to_string(f);
                }
                if (n > 0)
                    body += line + "\n";
            } else {
                for (std::uint32_t k = 0; k < n; ++k) {
                    std::string line = in + "script";
                    std::int32_t word = 0;
                    if (!r.ReadInt(word))
                        return false;
                    // The first word is written whatever its value; the zero that ends the list is
                    // looked for only after it. The words 0 7 9 0 become "script 0 7 9".
                    line += " " + std::to_string(word);
                    while (true) {
                        if (!r.ReadInt(word))
                            return false;
                        if (word == 0)
                            break;
                        line += " " + std::to_string(word);
                    }
                    body += line + "\n";
                }
            }
        }
        return true;
    }

    // The non-default fields of one graphic key record.
    std::string Key(const unsigned char* p)
    {
        bytes::CByteReader r(p, 100);
        // A double holds every 32-bit integer and every float exactly, so one vector type serves
        // both kinds of field.
        std::vector<double> f;
        auto i32 = [&] {
            std::int32_t v = 0;
            r.ReadInt(v);
            f.push_back(v);
        };
        auto flt = [&] {
            float v = 0;
            r.ReadFloat(v);
            lossy_ = lossy_ || !Exact(v);
            f.push_back(v);
        };
        std::map<std::string, std::vector<double>> v;
        // From here the order of reads is the byte layout of the record. Each group is gathered in
        // f, stored under its option name, and f is emptied for the next; the position is two
        // floats from version 5 and two integers before.
        version_ >= 5 ? (flt(), flt()) : (i32(), i32());
        v["pos"] = f, f.clear();
        flt(), flt(), v["scale"] = f, f.clear();
        flt(), flt(), flt(), v["rot"] = f, f.clear();
        i32(), i32(), i32(), v["add"] = f, f.clear();
        i32(), i32(), i32(), v["mul"] = f, f.clear();
        i32(), v["alpha"] = f, f.clear();
        i32(), i32(), i32(), i32(), v["src"] = f, f.clear();
        i32(), v["blend"] = f, f.clear();
        if (version_ >= 9)
            i32(), v["texopt"] = f, f.clear();
        i32(), i32(), v["pivot"] = f, f.clear();
        if (version_ >= 8)
            i32(), v["origin"] = f, f.clear();
        i32(), i32(), v["flip"] = f, f.clear();
        std::string text;
        // Output follows the order of kKeyOptions, not that of the record. Options this version
        // does not have were not put in the map and are skipped. A group is left out only when all
        // its values equal the defaults, so one changed value writes the whole group.
        for (const KeyOption& k : kKeyOptions) {
            const auto it = v.find(k.name);
            if (it == v.end() || std::equal(it->second.begin(), it->second.end(), k.defaults))
                continue;
            text += std::string(" ") + k.name;
            for (double d : it->second)
                text += " " + (IsFloatOption(k.name) ? FloatText(float(d)) : std::to_string(std::int64_t(d)));
        }
        return text;
    }

    // Has to agree with the groups Key reads through flt; a float group missing here would lose
    // its fraction in the integer conversion.
    bool IsFloatOption(const std::string& name) const
    {
        return name == "scale" || name == "rot" || (name == "pos" && version_ >= 5);
    }

    bool Library(const unsigned char* payload, std::size_t size)
    {
        bytes::CByteReader r(payload, size);
        std::uint32_t count = 0;
        if (!r.ReadU32(count))
            return false;
        // Record appends straight to out_, so a bad entry late in the list is undone by restoring
        // this copy, which also removes the entries already written.
        const std::string saved = out_;
        out_ += "library\n";
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string name;
            std::int32_t kind = 0, d = 0;
            // The size must be at least 1 and fit in what is left; a negative one is stopped
            // before the cast to an unsigned type.
            if (!ReadName(r, name) || !r.ReadInt(kind) || !r.ReadInt(d) || d < 1 || std::size_t(d) > r.GetRemaining()) {
                out_ = saved;
                return false;
            }
            const unsigned char* data = r.Take(std::size_t(d));
            // Entries are padded to a multiple of four: a size of 5 is followed by three bytes, a
            // size of 8 by none. A nonzero pad byte rejects the library, since the text has
            // nowhere to keep it.
            for (std::int32_t k = d; k % 4 != 0; ++k) {
                std::uint8_t pad = 1;
                if (!r.ReadU8(pad) || pad != 0) {
                    out_ = saved;
                    return false;
                }
            }
            Record(name, kind, data, std::size_t(d));
        }
        if (!r.AtEnd()) {
            out_ = saved;
            return false;
        }
        out_ += "end\n";
        return true;
    }

    // Tries the form that fits the kind and otherwise ends at the generic record line, which keeps
    // kind and bytes as they are. It therefore cannot fail, and Library needs no result from it.
    void Record(const std::string& name, std::int32_t kind, const unsigned char* data, std::size_t d)
    {
        const std::string q = Quote(name);
        bytes::CByteReader r(data, d);
        // From version 1 a picture starts with a four-byte mip value; data too short to hold it
        // goes to the generic line.
        if (kind == 2 && (version_ < 1 || d >= 4)) {
            std::int32_t mip = 0;
            if (version_ >= 1)
                r.ReadInt(mip);
            const std::size_t n = r.GetRemaining();
            out_ += "  picture " + q + (version_ >= 1 ? " mip " + std::to_string(mip) : "") + " hex " +
                HexText(r.Take(n), n) + "\n";
            return;
        }
        if (kind == 4) {
            out_ += "  sound " + q + " hex " + HexText(data, d) + "\n";
            return;
        }
        // Version_ applies to a nested timeline too, so from version 4 its data is a compressed
        // block of its own.
        if (kind == 5 && Timeline(data, d, "timeline " + q, "  "))
            return;
        if (kind == 6) {
            std::string first;
            std::int32_t fpp = 0, loop = 0;
            // AtEnd is part of the test because extra bytes after the loop value would not show in
            // the stopmotion line.
            if (ReadName(r, first) && r.ReadInt(fpp) && r.ReadInt(loop) && r.AtEnd()) {
                out_ += "  stopmotion " + q + " first " + Quote(first) + " fpp " + std::to_string(fpp) + " loop " +
                    std::to_string(loop) + "\n";
                return;
            }
        }
        if (kind == 7 && Emitter(q, data, d))
            return;
        out_ += "  record " + q + " kind " + std::to_string(kind) + " hex " + HexText(data, d) + "\n";
    }

    bool Emitter(const std::string& q, const unsigned char* data, std::size_t d)
    {
        bytes::CByteReader r(data, d);
        std::string body;
        // The table order is the byte order of the record. Fields newer than the file's version
        // are not in the bytes and must be skipped without reading, or all later fields would
        // shift.
        for (std::size_t k = 0; k < kEmitterFieldCount; ++k) {
            const EmitterField& f = kEmitterFields[k];
            if (f.fromVersion > version_)
                continue;
            std::string value;
            if (f.type == FieldType::Text) {
                std::string text;
                if (!ReadName(r, text))
                    return false;
                // Empty text is the value left out, as a default number is below.
                if (!text.empty())
                    body += std::string("    ") + f.name + " " + Quote(text) + "\n";
                continue;
            }
            // Integers and floats both go through a double so that one comparison with the default
            // serves both.
            double v = 0;
            if (f.type == FieldType::Float) {
                float x = 0;
                if (!r.ReadFloat(x) || std::isnan(x))
                    return false;
                v = x;
                value = FloatText(x);
            } else {
                std::int32_t x = 0;
                if (!r.ReadInt(x))
                    return false;
                v = x;
                value = std::to_string(x);
            }
            // A float's sign of zero counts as its bytes do.
            if (v != f.defaultValue || (f.type == FieldType::Float && std::signbit(v)))
                body += std::string("    ") + f.name + " " + value + "\n";
        }
        if (!r.AtEnd())
            return false;
        // Written only once every field has been read and no bytes remain, so a failed attempt
        // leaves out_ free for the generic record line.
        out_ += "  emitter " + q + "\n" + body + "  end\n";
        return true;
    }

    std::string out_;
    // Stays 0 until a header is read, so chunks before it are read with the oldest layout.
    int version_ = 0;
    bool lossy_ = false; // a key float that would not come back as its bytes
};

} // namespace

std::string DecompileFlat(const unsigned char* data, std::size_t size) { return Decompiler().Run(data, size); }

} // namespace flatc
