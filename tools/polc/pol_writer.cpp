// ".pol" model files of any version 0 to 5 written from a plain model,
// decoded back field by field, and turned into text and back; and the stock
// models and broken copies the tests use. The writer stores each colour as the
// version does; the decoder checks every count against the bytes left.
//
// Sections, each opened by its marker line "// [name]":
//   [writing]   the writer: materials, object slots and bones as a version stores them
//   [decoding]  the decoder: each field read and checked, with what and where it failed
//   [text]      quoting, the text formatter and the line tokenizer
//   [files]     Write, noting where each section starts; Decode and FormatText
//   [parsing]   ParseText: the text form read back, block by block
//   [fixtures]  the cube, the stacked floors and the broken copies
#include "tools/polc/pol_writer.h"

#include <cstdio>
#include <cstdlib>

#include "base/bytes/byte_reader.h"
#include "base/bytes/byte_writer.h"
#include "tools/common/text_numbers.h"

namespace polfile {

namespace {

using textnumbers::FloatText;
using textnumbers::ToFloat;
using textnumbers::ToInt32Bits;

// [writing] The writer: materials, object slots and bones as a version stores them.

std::uint32_t ColourByte(float component)
{
    const float scaled = component * 255.0f;
    // Written as a negated test so that NaN, which fails every comparison, ends up at 0 together
    // with the negative values. Converting a float that the integer type cannot hold is undefined,
    // so both ends of the range are settled before the cast below.
    if (!(scaled >= 0.0f))
        return 0;
    // The cast drops the fraction instead of rounding: 0.5 scales to 127.5 and gives 127, while
    // 1.0 and anything above give 255.
    return scaled >= 255.0f ? 255u : static_cast<std::uint32_t>(scaled);
}

// Appends the records of one model to out in file order, with v_ deciding at each step which
// fields exist and how wide they are. Nothing is patched afterwards, so each count goes out before
// its entries, and a change to a layout here needs the same change in CDecoder.
class CWriter {
public:
    explicit CWriter(std::int32_t version) : v_(version) {}

    // Public because Write puts the magic and the version in directly and reads the size between
    // sections.
    bytes::CByteWriter out;

    // Serves both material layouts. The two parameters exist from version 3 on; for an older
    // version they are left out, so values set in the model do not survive a round trip.
    void Textures(const std::vector<Texture>& textures)
    {
        out.WriteInt(std::int32_t(textures.size()));
        for (const Texture& t : textures) {
            out.WriteString(t.file.c_str()).WriteInt(t.type);
            if (v_ >= 3)
                out.WriteFloat(t.param1).WriteFloat(t.param2);
        }
    }

    // The material record of versions 4 and 5: name, container flag, textures, child count, then
    // each child in the same form. The recursion here has no depth limit, but
    // CDecoder::MaterialRecord refuses a depth above 64, so a model meant to be read back has to
    // stay within that.
    void MaterialRecord(const Material& m)
    {
        out.WriteString(m.name.c_str()).WriteInt(m.container ? 1 : 0);
        Textures(m.textures);
        out.WriteInt(std::int32_t(m.children.size()));
        for (const Material& child : m.children)
            MaterialRecord(child);
    }

    void Materials(const std::vector<Material>& materials)
    {
        out.WriteInt(std::int32_t(materials.size()));
        for (const Material& m : materials) {
            if (v_ >= 4) {
                MaterialRecord(m);
                continue;
            }
            // Before version 4 a material has just two levels. A child is stored as a name and its
            // textures, without its flag or its own children. The parent's flag is not stored
            // either: the decoder derives it from the child count, so a container without children
            // comes back as a plain material.
            out.WriteString(m.name.c_str());
            Textures(m.textures);
            out.WriteInt(std::int32_t(m.children.size()));
            for (const Material& child : m.children) {
                out.WriteString(child.name.c_str());
                Textures(child.textures);
            }
        }
    }

    // Influence counts and bone ids take four bytes in versions 0 and 1 and two bytes from version
    // 2 on. The decoder reads the short form as signed, so -1 is stored as 0xFFFF and comes back
    // as -1, while a value outside -32768 to 32767 does not come back unchanged.
    void Wide(std::int32_t value)
    {
        if (v_ <= 1)
            out.WriteInt(value);
        else
            out.WriteU16(static_cast<std::uint16_t>(value));
    }

    void Triple(const std::int32_t (&values)[3])
    {
        for (std::int32_t value : values)
            out.WriteInt(value);
    }

    // The stored count is in pairs, not floats. A leftover single float is dropped by both the
    // division and the loop bound: five floats give a count of 2 and the values at 0 to 3.
    void Pairs(const std::vector<float>& uvs)
    {
        out.WriteInt(std::int32_t(uvs.size() / 2));
        for (std::size_t i = 0; i + 1 < uvs.size(); i += 2)
            out.WriteFloat(uvs[i]).WriteFloat(uvs[i + 1]);
    }

    void Table(const std::vector<std::uint8_t>& table)
    {
        out.WriteInt(std::int32_t(table.size()));
        out.WriteBytes(table.data(), table.size());
    }

    void ObjectRecord(const Object& o)
    {
        out.WriteString(o.name.c_str()).WriteInt(o.material).WriteInt(std::int32_t(o.vertices.size()));
        for (const Vertex& vertex : o.vertices) {
            out.WriteFloat(vertex.x).WriteFloat(vertex.y).WriteFloat(vertex.z);
            Wide(std::int32_t(vertex.influences.size()));
            for (const Influence& influence : vertex.influences) {
                Wide(influence.boneId);
                out.WriteFloat(influence.weight);
            }
        }
        // These flags decide which index triples each face carries, and the decoder makes the same
        // decision from the tables it has just read. The two must agree, or the fields after the
        // first differing triple are read from the wrong place. The UV tests ask for two floats
        // because Pairs writes a single one as a count of 0, which the decoder sees as an empty
        // set.
        const bool uv2 = v_ >= 1 && o.uv2.size() >= 2;
        const bool uv3 = v_ >= 3 && o.uv3.size() >= 2;
        const bool alpha = v_ >= 2 && !o.alphas.empty();
        const bool corner = v_ >= 3 && !o.corners.empty();
        Pairs(o.uv1);
        // From its version on, a table is written even when it is empty, as a count of 0; it is
        // only the matching triple in the faces that disappears.
        if (v_ >= 1)
            Pairs(o.uv2);
        if (v_ >= 3)
            Pairs(o.uv3);
        out.WriteInt(std::int32_t(o.colours.size()));
        for (const Colour& c : o.colours) {
            // Versions 0 and 1 store a colour as three floats, later ones as one packed word. A
            // packed colour going into an old version is split into bytes and divided by 255, and
            // its top byte is not stored: 0x80FF0000 becomes 1, 0, 0.
            if (v_ <= 1) {
                if (c.rgb)
                    out.WriteFloat(c.r).WriteFloat(c.g).WriteFloat(c.b);
                else
                    out.WriteFloat(float((c.word >> 16) & 0xFF) / 255.0f)
                        .WriteFloat(float((c.word >> 8) & 0xFF) / 255.0f)
                        .WriteFloat(float(c.word & 0xFF) / 255.0f);
            } else {
                // Float colours are packed with the top byte set to 0xFF, then red, green and blue
                // downwards. The shifts bind tighter than the ors, so 1, 0.5, 0 gives 0xFFFF7F00.
                // A colour that is already a word passes through untouched.
                out.WriteU32(c.rgb ? 0xFF000000u | ColourByte(c.r) << 16 | ColourByte(c.g) << 8 | ColourByte(c.b)
                                   : c.word);
            }
        }
        if (v_ >= 2)
            Table(o.alphas);
        if (v_ >= 3)
            Table(o.corners);
        out.WriteInt(std::int32_t(o.faces.size()));
        for (const Face& f : o.faces) {
            Triple(f.v);
            Triple(f.uv1);
            if (uv2)
                Triple(f.uv2);
            if (uv3)
                Triple(f.uv3);
            Triple(f.colour);
            if (alpha)
                Triple(f.alpha);
            if (corner)
                Triple(f.corner);
            for (float n : f.normals)
                out.WriteFloat(n);
            out.WriteInt(f.sub);
        }
    }

    void Slots(const std::vector<Slot>& slots)
    {
        out.WriteInt(std::int32_t(slots.size()));
        for (const Slot& slot : slots) {
            if (slot.empty) {
                // An empty slot is the marker -1 and nothing else; whatever slot.marker or
                // slot.object hold is ignored.
                out.WriteInt(-1);
                continue;
            }
            // The marker is written as the model has it, without a check, which lets Broken
            // produce a slot that the decoder refuses.
            out.WriteInt(slot.marker);
            ObjectRecord(slot.object);
            // Only versions 0 and 1 have a trailer after the object: a lead value, a count, then
            // complete object records, each behind a 0 marker. For later versions the trailer in
            // the model is not written.
            if (v_ <= 1) {
                out.WriteInt(slot.trailerLead).WriteInt(std::int32_t(slot.trailer.size()));
                for (const Object& dropped : slot.trailer) {
                    out.WriteInt(0);
                    ObjectRecord(dropped);
                }
            }
        }
    }

    void Bones(const std::vector<Bone>& bones)
    {
        out.WriteInt(std::int32_t(bones.size()));
        for (const Bone& b : bones) {
            out.WriteString(b.name.c_str()).WriteInt(b.id).WriteInt(b.parent);
            out.WriteFloat(b.position[0]).WriteFloat(b.position[1]).WriteFloat(b.position[2]);
            // The file stores the rotation with its fourth component first, while the model keeps
            // it last. CDecoder::Run reads index 3 first to undo this, so the two orders have to
            // change together.
            out.WriteFloat(b.rotation[3]).WriteFloat(b.rotation[0]).WriteFloat(b.rotation[1]).WriteFloat(b.rotation[2]);
        }
    }

private:
    std::int32_t v_;
};

// [decoding] The decoder: each field read and checked, with what and where it failed.

class CDecoder {
public:
    // The reader is built on the caller's buffer by pointer and size, so the byte vector must stay
    // alive and unchanged while the decoder is in use. One decoder serves one Run, since the
    // position and the error carry over.
    explicit CDecoder(const std::vector<unsigned char>& bytes) : in_(bytes.data(), bytes.size()) {}

    // Reads the sections in the order Write lays them down. Entries are appended to the model
    // before they are read, so after a failure the model holds everything decoded up to that
    // point, including the entry that was cut. Bytes after the last bone are not looked at.
    bool Run(Model& model)
    {
        std::string magic;
        // When the string itself cannot be read, String has already recorded its own message, and
        // Fail keeps the first one. The text here is therefore reported only for a string that was
        // read but differs from "POL".
        if (!String(magic, "magic") || magic != "POL")
            return Fail("no \"POL\" magic");
        if (!Int(model.version, "version") || model.version < 0 || model.version > 5)
            return Fail("a version outside 0 to 5");
        // Must be set before any section is read, because the helpers below choose their layout by
        // v_.
        v_ = model.version;
        std::int32_t count = 0;
        if (!Count(count, "material count"))
            return false;
        // The reference from emplace_back stays valid during the call because the list grows again
        // only after the entry is finished.
        for (std::int32_t i = 0; i < count; ++i)
            if (!(v_ >= 4 ? MaterialRecord(model.materials.emplace_back(), 0)
                          : FlatMaterial(model.materials.emplace_back())))
                return false;
        if (!Count(count, "object slot count"))
            return false;
        for (std::int32_t i = 0; i < count; ++i)
            if (!SlotRecord(model.slots.emplace_back()))
                return false;
        if (!Count(count, "bone count"))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            Bone& b = model.bones.emplace_back();
            if (!String(b.name, "bone name") || !Int(b.id, "bone id") || !Int(b.parent, "bone parent") ||
                !Float(b.position[0]) || !Float(b.position[1]) || !Float(b.position[2]) || !Float(b.rotation[3]) ||
                !Float(b.rotation[0]) || !Float(b.rotation[1]) || !Float(b.rotation[2]))
                return false;
        }
        return true;
    }

    // Stays empty unless something failed; Decode hands it to its caller as it is.
    std::string error;

private:
    // Keeps the first message only. Failures pass up through several callers that may add a
    // broader one, and the innermost, noted first, is the most exact. It returns false so that a
    // check can end in "|| Fail(...)".
    bool Fail(const std::string& what)
    {
        if (error.empty())
            error = "at byte " + std::to_string(in_.GetPosition()) + ": " + what;
        return false;
    }
    bool Int(std::int32_t& value, const char* what)
    {
        return in_.ReadInt(value) || Fail(std::string("cut in the ") + what);
    }
    bool Float(float& value) { return in_.ReadFloat(value) || Fail("cut in a float"); }
    bool String(std::string& value, const char* what)
    {
        return in_.ReadString(value) || Fail(std::string("no end to the ") + what);
    }
    // Every entry takes at least one byte: a larger count cannot be whole.
    bool Count(std::int32_t& count, const char* what)
    {
        if (!Int(count, what))
            return false;
        // A negative count is taken as an empty list, not as an error.
        if (count < 0)
            count = 0;
        // Refusing the count here keeps a damaged one from driving a huge loop or, in Table, a
        // huge allocation: a count of 1000000 with 200 bytes left fails before any entry is
        // created.
        return std::size_t(count) <= in_.GetRemaining() || Fail(std::string("a ") + what + " past the end");
    }
    bool Wide(std::int32_t& value, const char* what)
    {
        if (v_ <= 1)
            return Int(value, what);
        std::int16_t narrow = 0;
        if (!in_.ReadShort(narrow))
            return Fail(std::string("cut in the ") + what);
        // Widening from a signed 16-bit value keeps the sign, so 0xFFFF becomes -1, as in the
        // four-byte form.
        value = narrow;
        return true;
    }
    bool Triple(std::int32_t (&values)[3])
    {
        return Int(values[0], "face") && Int(values[1], "face") && Int(values[2], "face");
    }

    bool Textures(std::vector<Texture>& textures)
    {
        std::int32_t count = 0;
        if (!Count(count, "texture count"))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            Texture& t = textures.emplace_back();
            if (!String(t.file, "texture name") || !Int(t.type, "texture type"))
                return false;
            if (v_ >= 3 && (!Float(t.param1) || !Float(t.param2)))
                return false;
        }
        return true;
    }

    bool FlatMaterial(Material& m)
    {
        std::int32_t count = 0;
        if (!String(m.name, "material name") || !Textures(m.textures) || !Int(count, "sub-material count"))
            return false;
        // The old layout has no container flag, so any count other than 0 marks a container. This
        // has to come before the clamp below, since a negative count also sets the flag while
        // giving no children; Count would have hidden the sign, which is why Int is used above.
        m.container = count != 0;
        if (count < 0)
            count = 0;
        if (std::size_t(count) > in_.GetRemaining())
            return Fail("a sub-material count past the end");
        for (std::int32_t i = 0; i < count; ++i) {
            Material& child = m.children.emplace_back();
            if (!String(child.name, "sub-material name") || !Textures(child.textures))
                return false;
        }
        return true;
    }

    bool MaterialRecord(Material& m, int depth)
    {
        // Bounds the recursion, so that a file of nested records cannot exhaust the call stack.
        // The outermost material has depth 0, so 65 levels pass and the next one fails.
        if (depth > 64)
            return Fail("materials nested deeper than 64");
        std::int32_t container = 0, count = 0;
        if (!String(m.name, "material name") || !Int(container, "container flag") || !Textures(m.textures) ||
            !Count(count, "child count"))
            return false;
        m.container = container != 0;
        // Growing m.children does not move m itself, which sits in its parent's list, so the
        // reference held by each level of the recursion stays valid.
        for (std::int32_t i = 0; i < count; ++i)
            if (!MaterialRecord(m.children.emplace_back(), depth + 1))
                return false;
        return true;
    }

    bool Pairs(std::vector<float>& uvs)
    {
        std::int32_t count = 0;
        if (!Count(count, "UV count"))
            return false;
        // The count is in pairs, so a count of 3 reads six floats.
        for (std::int32_t i = 0; i < 2 * count; ++i)
            if (!Float(uvs.emplace_back()))
                return false;
        return true;
    }

    bool Table(std::vector<std::uint8_t>& table)
    {
        std::int32_t count = 0;
        if (!Count(count, "byte table count"))
            return false;
        // Count has already held the size to the bytes left, so the table cannot become larger
        // than the file.
        table.resize(count);
        return in_.ReadBytes(table.data(), table.size()) || Fail("cut in a byte table");
    }

    bool ObjectRecord(Object& o)
    {
        std::int32_t count = 0;
        if (!String(o.name, "object name") || !Int(o.material, "material index") || !Count(count, "vertex count"))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            Vertex& vertex = o.vertices.emplace_back();
            std::int32_t influences = 0;
            if (!Float(vertex.x) || !Float(vertex.y) || !Float(vertex.z) || !Wide(influences, "influence count"))
                return false;
            // The influence count comes through Wide and not through Count, so it gets its own
            // check. A negative value skips both this test and the loop, leaving the vertex
            // without influences.
            if (influences > 0 && std::size_t(influences) > in_.GetRemaining())
                return Fail("an influence count past the end");
            for (std::int32_t k = 0; k < influences; ++k) {
                Influence& influence = vertex.influences.emplace_back();
                if (!Wide(influence.boneId, "bone id") || !Float(influence.weight))
                    return false;
            }
        }
        if (!Pairs(o.uv1) || (v_ >= 1 && !Pairs(o.uv2)) || (v_ >= 3 && !Pairs(o.uv3)))
            return false;
        if (!Count(count, "colour count"))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            Colour& c = o.colours.emplace_back();
            // How a colour was stored is kept with it, so that writing the model again in the same
            // version takes the branch without conversion, and the text form shows "rgb" or
            // "colour" accordingly.
            c.rgb = v_ <= 1;
            if (c.rgb ? !(Float(c.r) && Float(c.g) && Float(c.b)) : !in_.ReadU32(c.word))
                return Fail("cut in a colour");
        }
        if ((v_ >= 2 && !Table(o.alphas)) || (v_ >= 3 && !Table(o.corners)))
            return false;
        if (!Count(count, "face count"))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            Face& f = o.faces.emplace_back();
            // Whether the optional triples are present is not stored in the face; it follows from
            // the tables read above being non-empty. The tables therefore have to be decoded
            // before the faces, and the version needs no test here because an absent table stays
            // empty.
            if (!Triple(f.v) || !Triple(f.uv1) || (!o.uv2.empty() && !Triple(f.uv2)) ||
                (!o.uv3.empty() && !Triple(f.uv3)) || !Triple(f.colour) || (!o.alphas.empty() && !Triple(f.alpha)) ||
                (!o.corners.empty() && !Triple(f.corner)))
                return false;
            for (float& n : f.normals)
                if (!Float(n))
                    return false;
            if (!Int(f.sub, "sub-material id"))
                return false;
        }
        return true;
    }

    bool SlotRecord(Slot& slot)
    {
        if (!Int(slot.marker, "slot marker"))
            return false;
        if (slot.marker == -1) {
            slot.empty = true;
            return true;
        }
        if (slot.marker != 0)
            return Fail("a slot marker other than 0 or -1");
        if (!ObjectRecord(slot.object))
            return false;
        // From version 2 on the slot ends with its object; the trailer below belongs to versions 0
        // and 1.
        if (v_ >= 2)
            return true;
        std::int32_t count = 0;
        if (!Int(slot.trailerLead, "trailer") || slot.trailerLead != 1)
            return Fail("a trailer that does not start with 1");
        if (!Count(count, "trailer count"))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t zero = 0;
            if (!Int(zero, "trailer marker") || zero != 0)
                return Fail("a trailer record without its 0 marker");
            if (!ObjectRecord(slot.trailer.emplace_back()))
                return false;
        }
        return true;
    }

    bytes::CByteReader in_;
    // Remains 0 until Run has read the version from the header.
    std::int32_t v_ = 0;
};

// [text] Quoting, the text formatter and the line tokenizer.

std::string Quote(const std::string& text)
{
    std::string out = "\"";
    // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative, pass
    // the test for control characters and print as more than two hex digits. As it is, they are
    // copied unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // Control characters are escaped because ParseText cuts the text at line feeds before
            // it looks at quotes. A line feed in a name becomes \x0A and stays on its line.
            out += char(c);
        } else if (c < 0x20 || c == 0x7F) {
            // Exactly enough for the backslash, the x, two digits and the closing null.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

void Triple(std::string& out, const char* key, const std::int32_t (&values)[3])
{
    out += std::string(" ") + key;
    for (std::int32_t value : values)
        out += " " + std::to_string(value);
}

class CFormatter {
public:
    // Builds the indented text that ParseText reads back. The version matters only for the faces,
    // which show the optional groups under the same conditions as CWriter::ObjectRecord uses; the
    // tables themselves are printed whatever the version.
    explicit CFormatter(std::int32_t version) : v_(version) {}
    std::string out;

    void Line(int depth, const std::string& text) { out += std::string(2 * depth, ' ') + text + "\n"; }

    void MaterialBlock(const Material& m, int depth)
    {
        // The block closes with its own "end", so children nest between the two lines, and
        // ParseText finds the parent by what is still open, not by the indentation.
        Line(depth, "material " + Quote(m.name) + (m.container ? " container" : ""));
        for (const Texture& t : m.textures)
            Line(depth + 1,
                 "texture " + Quote(t.file) + " " + std::to_string(t.type) + " " + FloatText(t.param1) + " " +
                     FloatText(t.param2));
        for (const Material& child : m.children)
            MaterialBlock(child, depth + 1);
        Line(depth, "end");
    }

    void ObjectBody(const Object& o, int depth)
    {
        for (const Vertex& vertex : o.vertices) {
            std::string line = "vertex " + FloatText(vertex.x) + " " + FloatText(vertex.y) + " " + FloatText(vertex.z);
            // Influences follow the position as id and weight pairs without a count; the parser
            // gets their number from the length of the line.
            for (const Influence& influence : vertex.influences)
                line += " " + std::to_string(influence.boneId) + " " + FloatText(influence.weight);
            Line(depth, line);
        }
        const char* names[3] = {"uv1", "uv2", "uv3"};
        const std::vector<float>* sets[3] = {&o.uv1, &o.uv2, &o.uv3};
        for (int s = 0; s < 3; ++s)
            for (std::size_t i = 0; i + 1 < sets[s]->size(); i += 2)
                Line(depth,
                     std::string(names[s]) + " " + FloatText((*sets[s])[i]) + " " + FloatText((*sets[s])[i + 1]));
        for (const Colour& c : o.colours) {
            char word[16];
            std::snprintf(word, sizeof word, "0x%08X", c.word);
            Line(depth,
                 c.rgb ? "rgb " + FloatText(c.r) + " " + FloatText(c.g) + " " + FloatText(c.b)
                       : std::string("colour ") + word);
        }
        for (std::uint8_t a : o.alphas)
            Line(depth, "alpha " + std::to_string(a));
        for (std::uint8_t c : o.corners)
            Line(depth, "corner " + std::to_string(c));
        for (const Face& f : o.faces) {
            std::string line = "face";
            Triple(line, "v", f.v);
            Triple(line, "uv1", f.uv1);
            if (v_ >= 1 && o.uv2.size() >= 2)
                Triple(line, "uv2", f.uv2);
            if (v_ >= 3 && o.uv3.size() >= 2)
                Triple(line, "uv3", f.uv3);
            Triple(line, "colour", f.colour);
            if (v_ >= 2 && !o.alphas.empty())
                Triple(line, "alpha", f.alpha);
            if (v_ >= 3 && !o.corners.empty())
                Triple(line, "corner", f.corner);
            line += " normals";
            for (float n : f.normals)
                line += " " + FloatText(n);
            line += " sub " + std::to_string(f.sub);
            Line(depth, line);
        }
    }

private:
    std::int32_t v_;
};

// Splits one line into words and quoted names; '#' outside quotes ends it.
bool Tokenize(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted, std::string& error)
{
    // words and quoted grow together, one entry each per token, so quoted[i] tells whether
    // words[i] stood in quotes. That lets the parser insist on quotes around a name, and an empty
    // name "" still counts as a word.
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string text;
            ++i;
            for (;;) {
                if (i >= line.size()) {
                    error = "a name without its closing quote";
                    return false;
                }
                char d = line[i++];
                if (d == '"')
                    break;
                if (d == '\\') {
                    if (i >= line.size()) {
                        error = "a name without its closing quote";
                        return false;
                    }
                    d = line[i++];
                    if (d == 'x') {
                        if (i + 2 > line.size()) {
                            error = "a short \\x escape";
                            return false;
                        }
                        d = char(std::strtoul(line.substr(i, 2).c_str(), nullptr, 16));
                        i += 2;
                    }
                }
                text += d;
            }
            words.push_back(text);
            quoted.push_back(true);
        } else {
            const std::size_t start = i;
            // A bare word runs to the next blank or '#'; a quote in its middle does not end it and
            // becomes part of the word.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#')
                ++i;
            words.push_back(line.substr(start, i - start));
            quoted.push_back(false);
        }
    }
    return true;
}

} // namespace

// [files] Write, noting where each section starts; Decode and FormatText.
std::vector<unsigned char> Write(const Model& model, Sections* sections)
{
    CWriter writer(model.version);
    Sections at;
    writer.out.WriteString("POL").WriteInt(model.version);
    // Each offset is the buffer size at that moment, so it marks the end of one section and the
    // start of the next. These reads have to stay between the calls that write the sections. The
    // header offset is not set here and keeps its initial value.
    at.materials = writer.out.GetSize();
    writer.Materials(model.materials);
    at.objects = writer.out.GetSize();
    writer.Slots(model.slots);
    at.bones = writer.out.GetSize();
    writer.Bones(model.bones);
    at.end = writer.out.GetSize();
    // The offsets are optional; a caller that wants just the bytes passes null.
    if (sections)
        *sections = at;
    return writer.out.GetBuffer();
}

bool Decode(const std::vector<unsigned char>& bytes, Model& model, std::string& error)
{
    // Clears what the caller passed in, since the decoder only appends. On success error comes
    // back empty; on failure the model keeps the part that was decoded.
    model = Model();
    CDecoder decoder(bytes);
    const bool ok = decoder.Run(model);
    error = decoder.error;
    return ok;
}

std::string FormatText(const Model& model)
{
    CFormatter f(model.version);
    f.Line(0, "pol " + std::to_string(model.version));
    for (const Material& m : model.materials)
        f.MaterialBlock(m, 0);
    for (const Slot& slot : model.slots) {
        if (slot.empty) {
            f.Line(0, "slot empty");
            continue;
        }
        f.Line(0, "object " + Quote(slot.object.name) + " " + std::to_string(slot.object.material));
        // Printed only when it differs from 0, the one marker the decoder accepts for a filled
        // slot, so ordinary files do not show it. The lead below is handled the same way around 1.
        if (slot.marker != 0)
            f.Line(1, "marker " + std::to_string(slot.marker));
        if (slot.trailerLead != 1)
            f.Line(1, "lead " + std::to_string(slot.trailerLead));
        f.ObjectBody(slot.object, 1);
        for (const Object& dropped : slot.trailer) {
            f.Line(1, "trailer " + Quote(dropped.name) + " " + std::to_string(dropped.material));
            f.ObjectBody(dropped, 2);
            f.Line(1, "end");
        }
        f.Line(0, "end");
    }
    for (const Bone& b : model.bones)
        f.Line(0,
               "bone " + Quote(b.name) + " " + std::to_string(b.id) + " " + std::to_string(b.parent) + " pos " +
                   FloatText(b.position[0]) + " " + FloatText(b.position[1]) + " " + FloatText(b.position[2]) +
                   " rot " + FloatText(b.rotation[0]) + " " + FloatText(b.rotation[1]) + " " +
                   FloatText(b.rotation[2]) + " " + FloatText(b.rotation[3]));
    return f.out;
}

// [parsing] ParseText: the text form read back, block by block.
bool ParseText(const std::string& text, Model& model, std::string& error)
{
    // The parser is a small state machine over lines: the variables below say which block is open,
    // and each keyword is accepted only in a fitting state. Material and object blocks exclude
    // each other. The error is written only on failure, and the model then keeps what was read
    // before it.
    model = Model();
    // The pointers stay valid because, while a material is open, new ones go only into the
    // innermost block's children, so no list containing an open material grows. Slots and trailer
    // records are likewise added only when none of their kind is open.
    std::vector<Material*> materials; // open material blocks
    Slot* slot = nullptr;             // open object block
    Object* object = nullptr;         // the object or trailer record being filled
    bool inTrailer = false;

    std::size_t lineNumber = 0, start = 0;
    // The test is <= so that a last line without a line feed is still read. With "a\nb", the
    // second pass starts at 2 and takes "b"; start then becomes 4, past the size of 3, and the
    // loop ends.
    while (start <= text.size()) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string::npos)
            stop = text.size();
        const std::string line = text.substr(start, stop - start);
        start = stop + 1;
        ++lineNumber;

        std::vector<std::string> w;
        std::vector<bool> quoted;
        std::string why;
        // Returns false so that a caller can write "return fail(...)", and puts the number of the
        // current line, counted from 1, in front of the message.
        auto fail = [&](const std::string& message) {
            error = "line " + std::to_string(lineNumber) + ": " + message;
            return false;
        };
        if (!Tokenize(line, w, quoted, why))
            return fail(why);
        if (w.empty())
            continue;
        const std::string& key = w[0];
        // Reads count numbers starting at word from. The length is tested first, so a line that is
        // too short fails before any word is touched or output written.
        auto ints = [&](std::size_t from, std::size_t count, std::int32_t* out) {
            if (w.size() < from + count)
                return false;
            for (std::size_t i = 0; i < count; ++i)
                if (!ToInt32Bits(w[from + i], out[i]))
                    return false;
            return true;
        };
        auto floats = [&](std::size_t from, std::size_t count, float* out) {
            if (w.size() < from + count)
                return false;
            for (std::size_t i = 0; i < count; ++i)
                if (!ToFloat(w[from + i], out[i]))
                    return false;
            return true;
        };
        // True when the line has exactly count words and the second one stood in quotes.
        auto named = [&](std::size_t count) { return w.size() == count && quoted.size() > 1 && quoted[1]; };

        if (key == "end") {
            // Closes the innermost open block. With a trailer open, object goes back to the slot's
            // main object, so lines after the trailer's end add to that one again; the next end
            // closes the slot.
            if (!materials.empty())
                materials.pop_back();
            else if (inTrailer)
                inTrailer = false, object = &slot->object;
            else if (slot)
                slot = nullptr, object = nullptr;
            else
                return fail("an end with nothing open");
        } else if (key == "pol" && !slot && materials.empty()) {
            if (w.size() != 2 || !ToInt32Bits(w[1], model.version))
                return fail("pol wants a version");
        } else if (key == "material" && !slot) {
            if (!(named(2) || (named(3) && w[2] == "container")))
                return fail("material wants a name in quotes and perhaps \"container\"");
            // With a block open the new material becomes a child of the innermost one, otherwise
            // it goes to the top level.
            auto& list = materials.empty() ? model.materials : materials.back()->children;
            Material& m = list.emplace_back();
            m.name = w[1];
            m.container = w.size() == 3;
            materials.push_back(&m);
        } else if (key == "texture" && !materials.empty()) {
            Texture& t = materials.back()->textures.emplace_back();
            // The word count is tested first, which makes the reads of quoted[1] and w[2] valid.
            // The two parameters come together or not at all.
            if (!(w.size() == 3 || w.size() == 5) || !quoted[1] || !ToInt32Bits(w[2], t.type) ||
                (w.size() == 5 && !(ToFloat(w[3], t.param1) && ToFloat(w[4], t.param2))))
                return fail("texture wants a file in quotes, a type and perhaps two parameters");
            t.file = w[1];
        } else if (key == "slot" && !slot && materials.empty()) {
            if (w.size() != 2 || w[1] != "empty")
                return fail("slot wants \"empty\"");
            model.slots.emplace_back().empty = true;
        } else if (key == "object" && !slot && materials.empty()) {
            slot = &model.slots.emplace_back();
            object = &slot->object;
            if (!named(3) || !ToInt32Bits(w[2], object->material))
                return fail("object wants a name in quotes and a material index");
            object->name = w[1];
        } else if (key == "trailer" && slot && !inTrailer) {
            object = &slot->trailer.emplace_back();
            inTrailer = true;
            if (!named(3) || !ToInt32Bits(w[2], object->material))
                return fail("trailer wants a name in quotes and a material index");
            object->name = w[1];
        } else if ((key == "marker" || key == "lead") && slot && !inTrailer) {
            if (w.size() != 2 || !ToInt32Bits(w[1], key == "marker" ? slot->marker : slot->trailerLead))
                return fail(key + " wants a number");
        } else if (key == "vertex" && object) {
            Vertex& vertex = object->vertices.emplace_back();
            // The keyword, three coordinates and n pairs make 4 + 2n words, so an odd number means
            // half a pair: six words are one influence, seven are an error. The coordinates are
            // read one by one because they are separate members and not an array.
            if (w.size() < 4 || w.size() % 2 != 0 || !floats(1, 1, &vertex.x) || !floats(2, 1, &vertex.y) ||
                !floats(3, 1, &vertex.z))
                return fail("vertex wants x y z and bone id, weight pairs");
            for (std::size_t i = 4; i < w.size(); i += 2) {
                Influence& influence = vertex.influences.emplace_back();
                if (!ToInt32Bits(w[i], influence.boneId) || !ToFloat(w[i + 1], influence.weight))
                    return fail("vertex wants x y z and bone id, weight pairs");
            }
        } else if ((key == "uv1" || key == "uv2" || key == "uv3") && object) {
            float uv[2];
            if (w.size() != 3 || !floats(1, 2, uv))
                return fail(key + " wants u v");
            auto& set = key == "uv1" ? object->uv1 : key == "uv2" ? object->uv2 : object->uv3;
            set.push_back(uv[0]);
            set.push_back(uv[1]);
        } else if (key == "colour" && object) {
            std::int32_t word = 0;
            if (w.size() != 2 || !ToInt32Bits(w[1], word))
                return fail("colour wants a word");
            // The word passes through a signed integer and the cast brings back the same 32 bits,
            // so colours with the top bit set keep their value.
            object->colours.emplace_back().word = static_cast<std::uint32_t>(word);
        } else if (key == "rgb" && object) {
            Colour& c = object->colours.emplace_back();
            c.rgb = true;
            float rgb[3];
            if (w.size() != 4 || !floats(1, 3, rgb))
                return fail("rgb wants three numbers");
            c.r = rgb[0], c.g = rgb[1], c.b = rgb[2];
        } else if ((key == "alpha" || key == "corner") && object) {
            std::int32_t value = 0;
            if (w.size() != 2 || !ToInt32Bits(w[1], value) || value < 0 || value > 255)
                return fail(key + " wants a byte");
            (key == "alpha" ? object->alphas : object->corners).push_back(std::uint8_t(value));
        } else if (key == "face" && object) {
            Face& f = object->faces.emplace_back();
            // A face line is a series of named groups in any order. Each branch moves i past its
            // name and values: 4 for a triple, 10 for the normals, 2 for sub. Groups left out keep
            // the initial values of the face, and a repeated group overwrites the earlier one.
            for (std::size_t i = 1; i < w.size();) {
                const std::string& group = w[i];
                std::int32_t* target = group == "v" ? f.v
                    : group == "uv1"                ? f.uv1
                    : group == "uv2"                ? f.uv2
                    : group == "uv3"                ? f.uv3
                    : group == "colour"             ? f.colour
                    : group == "alpha"              ? f.alpha
                    : group == "corner"             ? f.corner
                                                    : nullptr;
                if (target) {
                    if (!ints(i + 1, 3, target))
                        return fail(group + " wants three indices");
                    i += 4;
                } else if (group == "normals") {
                    if (!floats(i + 1, 9, f.normals))
                        return fail("normals wants nine numbers");
                    i += 10;
                } else if (group == "sub") {
                    if (!ints(i + 1, 1, &f.sub))
                        return fail("sub wants a number");
                    i += 2;
                } else {
                    return fail("face: unknown group \"" + group + "\"");
                }
            }
        } else if (key == "bone" && !slot && materials.empty()) {
            Bone& b = model.bones.emplace_back();
            if (w.size() != 13 || !quoted[1] || !ToInt32Bits(w[2], b.id) || !ToInt32Bits(w[3], b.parent) ||
                w[4] != "pos" || !floats(5, 3, b.position) || w[8] != "rot" || !floats(9, 4, b.rotation))
                return fail("bone wants a name in quotes, id, parent, pos x y z and rot x y z w");
            b.name = w[1];
        } else {
            return fail("\"" + key + "\" does not belong here");
        }
    }
    // A block still open at the end of the text is an error, reported without a line number
    // because no single line is at fault.
    if (slot || !materials.empty()) {
        error = "the text ends inside a block";
        return false;
    }
    return true;
}

// [fixtures] The cube, the stacked floors and the broken copies.
Model Cube(std::int32_t version)
{
    Model model;
    model.version = version;
    Material& m = model.materials.emplace_back();
    m.name = "cube";
    m.container = true;
    m.textures.push_back({"cube.png", 1, 1.0f, 1.0f});
    Material& sub = m.children.emplace_back();
    sub.name = "cube-normal";
    sub.textures.push_back({"cube_n.png", 8, 0.5f, 2.0f});

    Object& o = model.slots.emplace_back().object;
    o.name = "cube";
    // The three bits of the index choose the signs of x, y and z: vertex 5, binary 101, lies at 1,
    // -1, 1. The quads below build on this; {0, 2, 6, 4} are the four vertices with bit 0 clear,
    // so the side at x = -1.
    for (int i = 0; i < 8; ++i) {
        Vertex& vertex = o.vertices.emplace_back();
        vertex.x = (i & 1) ? 1.0f : -1.0f;
        vertex.y = (i & 2) ? 1.0f : -1.0f;
        vertex.z = (i & 4) ? 1.0f : -1.0f;
        vertex.influences.push_back({0, 1.0f});
    }
    o.uv1 = {0, 0, 1, 0, 1, 1, 0, 1};
    // Each optional table is filled only for versions that store it, so that the model holds
    // nothing its version would drop.
    if (version >= 1)
        o.uv2 = {0.5f, 0.5f};
    if (version >= 3)
        o.uv3 = {0.25f, 0.75f};
    o.colours.emplace_back();
    if (version >= 2)
        o.alphas = {0xFF};
    if (version >= 3)
        o.corners = {0, 1};
    // Every quad turns the same way: the cross product of its first two edges points against its
    // normal. For quad 0 the edges from vertex 0 to 2 and 6 are 0, 2, 0 and 0, 2, 2, giving 4, 0,
    // 0 beside the normal -1, 0, 0. A new quad has to keep this order.
    const int quads[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    const float normals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int q = 0; q < 6; ++q)
        for (int half = 0; half < 2; ++half) {
            Face& f = o.faces.emplace_back();
            // Splits the quad as a fan around its first vertex: half 0 takes positions 0, 1, 2 and
            // half 1 takes 0, 2, 3, so {0, 2, 6, 4} becomes 0, 2, 6 and 0, 6, 4.
            const int corners[3] = {quads[q][0], quads[q][1 + half], quads[q][2 + half]};
            for (int c = 0; c < 3; ++c) {
                f.v[c] = corners[c];
                f.uv1[c] = c + half;
                f.corner[c] = half;
                // The nine floats hold one normal per corner, so corner 2 fills places 6 to 8. All
                // three corners get the normal of the side, which keeps the cube flat.
                for (int k = 0; k < 3; ++k)
                    f.normals[3 * c + k] = normals[q][k];
            }
        }
    // Only versions 0 and 1 store a trailer, so only they get a dropped object to exercise it.
    if (version <= 1) {
        Object& dropped = model.slots[0].trailer.emplace_back();
        dropped.name = "cube-lod";
        dropped.vertices.push_back({0, 0, 0, {{0, 1.0f}}});
    }
    Bone& root = model.bones.emplace_back();
    root.name = "root";
    return model;
}

Model Floors(std::int32_t version, int count)
{
    Model model;
    model.version = version;
    Material& m = model.materials.emplace_back();
    m.name = "floor";
    m.textures.push_back({"floor.png", 1, 1.0f, 1.0f});
    Object& o = model.slots.emplace_back().object;
    o.name = "floors";
    o.uv1 = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int i = 0; i < count; ++i) {
        // The first floor is the highest and the last one lies at 0: with a count of 3 the heights
        // are 5, 2.5 and 0.
        const float y = 2.5f * float(count - 1 - i);
        // Taken before this floor's vertices are added, so it is the index of its first one. The
        // second floor has base 4 and gets the faces 4, 5, 6 and 4, 6, 7.
        const std::int32_t base = std::int32_t(o.vertices.size());
        const float xz[4][2] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
        for (const auto& p : xz)
            o.vertices.push_back({p[0], y, p[1], {}});
        for (int half = 0; half < 2; ++half) {
            Face& f = o.faces.emplace_back();
            f.v[0] = base;
            f.v[1] = base + 1 + half;
            f.v[2] = base + 2 + half;
            f.uv1[0] = 0;
            f.uv1[1] = 1 + half;
            f.uv1[2] = 2 + half;
        }
    }
    return model;
}

const std::vector<std::string>& BrokenKinds()
{
    // The names have to match the comparisons in Broken. Not every kind exists in every version:
    // "trailer-not-1" needs version 0 or 1, and "bad-corner" needs 3 or later.
    static const std::vector<std::string> kinds = {"marker-2",   "trailer-not-1", "bad-corner",  "unbound-vertex",
                                                   "cut-header", "cut-materials", "cut-objects", "cut-bones"};
    return kinds;
}

bool Broken(const std::string& kind, std::int32_t version, std::vector<unsigned char>& out)
{
    // Starts from a whole cube and spoils one thing. A false result means that the kind is unknown
    // or has no meaning in this version, so a caller looping over BrokenKinds should skip it.
    Model model = Cube(version);
    Object& cube = model.slots[0].object;
    if (kind == "marker-2") {
        model.slots[0].marker = 2;
    } else if (kind == "trailer-not-1") {
        if (version > 1)
            return false;
        model.slots[0].trailerLead = 0;
    } else if (kind == "bad-corner") {
        if (version < 3)
            return false;
        // One past the last entry: the table has two corners, so the index becomes 2. The record
        // keeps its normal layout, and only this value is out of range.
        cube.faces[5].corner[1] = std::int32_t(cube.corners.size());
    } else if (kind == "unbound-vertex") {
        // The vertex is written with an influence count of 0, which leaves the layout valid but
        // ties the vertex to no bone.
        cube.vertices[3].influences.clear();
    } else if (kind.rfind("cut-", 0) == 0) {
        Sections at;
        out = Write(model, &at);
        std::size_t from = 0, to = 0;
        if (kind == "cut-header")
            from = at.header, to = at.materials;
        else if (kind == "cut-materials")
            from = at.materials, to = at.objects;
        else if (kind == "cut-objects")
            from = at.objects, to = at.bones;
        else if (kind == "cut-bones")
            from = at.bones, to = at.end;
        else
            return false;
        // Ends the file halfway through the chosen section and keeps all the sections before it
        // whole. A section from byte 40 to 100 would leave 70 bytes.
        out.resize(from + (to - from) / 2);
        return true;
    } else {
        return false;
    }
    out = Write(model);
    return true;
}

} // namespace polfile
