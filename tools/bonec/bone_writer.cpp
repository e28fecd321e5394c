/*
 * Converts skeleton settings between a File, the binary layout and a line-based text. ParseText
 * fills a File one line at a time through ParseBone and ParseShape, which both walk the words with
 * Floats; FormatText turns a File back into text and Write lays the same fields out as bytes.
 * Chain builds a File from a count alone. Break calls Write and then damages the bytes at offsets
 * worked out from the two size constants, so those must follow every change to the layout in
 * Write.
 */
#include "tools/bonec/bone_writer.h"

#include <limits>
#include <sstream>

#include "base/bytes/byte_writer.h"
#include "tools/common/text_numbers.h"

namespace bonefile {

namespace {

using textnumbers::FloatText;
using textnumbers::ToFloat;
using textnumbers::ToInt;

// The tag with its ending zero, the version and the bone count: 4 + 4 + 4 bytes.
constexpr std::size_t kHeaderSize = 12;
// The dynamic int, the two limit vectors and three single floats: 4 + 12 + 12 + 12 bytes.
constexpr std::size_t kBoneSize = 40;

void WriteFloats(bytes::CByteWriter& w, const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        w.WriteFloat(v[i]);
}

void Split(const std::string& line, std::vector<std::string>& words)
{
    words.clear();
    // Without a '#', find gives npos and substr keeps the whole line. A '#' inside a word cuts it
    // there. The >> below skips '\r' as white space, so text with CRLF line ends reads the same.
    std::istringstream in(line.substr(0, line.find('#')));
    std::string word;
    while (in >> word)
        words.push_back(word);
}

// Reads "<key> <n floats>" at words[at], moving at past them.
bool Floats(const std::vector<std::string>& w, std::size_t& at, const char* key, float* out, int n)
{
    // The length is tested first, so w[at] and the n words after it exist when they are read.
    if (at + 1 + static_cast<std::size_t>(n) > w.size() || w[at] != key)
        return false;
    for (int i = 0; i < n; ++i)
        if (!ToFloat(w[at + 1 + static_cast<std::size_t>(i)], out[i]))
            return false;
    // Only a full match moves at: "min" at word 2 with three floats leaves it at 6. After a
    // failure out may already hold the first floats.
    at += 1 + static_cast<std::size_t>(n);
    return true;
}

bool ParseBone(const std::vector<std::string>& w, Bone& bone)
{
    if (w.size() < 2 || (w[1] != "static" && w[1] != "dynamic"))
        return false;
    bone.dynamic = w[1] == "dynamic" ? 1 : 0;
    std::size_t at = 2;
    // Each call starts where the one before it stopped, so the keys must come in this order. A
    // good line has 2 + 4 + 4 + 2 + 2 + 2 = 16 words, and the last test refuses anything after
    // them.
    return Floats(w, at, "min", bone.minimum, 3) && Floats(w, at, "max", bone.maximum, 3) &&
        Floats(w, at, "damping", &bone.damping, 1) && Floats(w, at, "mass", &bone.mass, 1) &&
        Floats(w, at, "factor", &bone.collisionFactor, 1) && at == w.size();
}

bool ParseShape(const std::vector<std::string>& w, Shape& shape)
{
    if (w.size() < 2 || !ToInt(w[1], shape.type))
        return false;
    std::size_t at = 2;
    if (!Floats(w, at, "p", shape.p, 3) || !Floats(w, at, "q", shape.q, 3) ||
        !Floats(w, at, "radius", &shape.radius, 1))
        return false;
    if (at + 2 > w.size() || w[at] != "bone" || !ToInt(w[at + 1], shape.bone))
        return false;
    at += 2;
    if (at == w.size())
        return true;
    if (w[at] != "indices")
        return false;
    // All remaining words must be numbers. "indices" with nothing after it is accepted and gives
    // the empty list, the same as leaving the word out.
    for (++at; at < w.size(); ++at) {
        std::int32_t index = 0;
        if (!ToInt(w[at], index))
            return false;
        shape.indices.push_back(index);
    }
    return true;
}

std::string Vector(const char* key, const float* v)
{
    return std::string(" ") + key + " " + FloatText(v[0]) + " " + FloatText(v[1]) + " " + FloatText(v[2]);
}

} // namespace

std::vector<unsigned char> Write(const File& file)
{
    bytes::CByteWriter w;
    w.WriteString("BON").WriteInt(file.version).WriteInt(static_cast<std::int32_t>(file.bones.size()));
    for (const Bone& bone : file.bones) {
        w.WriteInt(bone.dynamic);
        WriteFloats(w, bone.minimum, 3);
        WriteFloats(w, bone.maximum, 3);
        w.WriteFloat(bone.damping).WriteFloat(bone.mass).WriteFloat(bone.collisionFactor);
    }
    // The count is written even when there are no shapes, so it is found at 12 + 40 * bones in
    // every file; "huge-shapes" in Break counts on that.
    w.WriteInt(static_cast<std::int32_t>(file.shapes.size()));
    for (const Shape& shape : file.shapes) {
        w.WriteInt(shape.type);
        WriteFloats(w, shape.p, 3);
        WriteFloats(w, shape.q, 3);
        // The index count comes after 4 + 12 + 12 + 4 + 4 = 36 bytes of the shape record, the 36
        // that Break uses.
        w.WriteFloat(shape.radius).WriteInt(shape.bone).WriteInt(static_cast<std::int32_t>(shape.indices.size()));
        for (std::int32_t index : shape.indices)
            w.WriteInt(index);
    }
    return w.GetBuffer();
}

bool ParseText(const std::string& text, File& file, std::string& error)
{
    // Drops whatever the caller's file held. The text has no word for the version, so it stays at
    // the default 0.
    file = File();
    bool header = false;
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> w;
    int number = 0;
    // Returns false so that a caller can set the error and leave in one statement.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number matches what a text editor shows.
        ++number;
        Split(line, w);
        if (w.empty())
            continue;
        if (w[0] == "bon") {
            if (header)
                return fail("a second \"bon\" line");
            if (w.size() != 1)
                return fail("\"bon\" stands alone");
            header = true;
        } else if (!header) {
            return fail("the text starts with \"bon\"");
        } else if (w[0] == "bone") {
            // The bone is appended before it is parsed, so after an error file can end in a
            // half-filled record; use file only when the result is true.
            if (!ParseBone(w, file.bones.emplace_back()))
                return fail("\"bone\" wants static|dynamic, min x y z, max x y z, damping, mass and factor");
        } else if (w[0] == "shape") {
            if (!ParseShape(w, file.shapes.emplace_back()))
                return fail("\"shape\" wants a type, p x y z, q x y z, radius, bone and optional indices");
        } else {
            return fail("unknown word \"" + w[0] + "\"");
        }
    }
    // Reached without a header only when the text is empty or has nothing but blank and comment
    // lines.
    if (!header) {
        error = "no \"bon\" line";
        return false;
    }
    return true;
}

// Keeps less than Write does: the version is left out, and a dynamic of 5 becomes "dynamic", which
// parses back as 1.
std::string FormatText(const File& file)
{
    std::string out = "bon\n";
    for (const Bone& b : file.bones)
        out += std::string("bone ") + (b.dynamic != 0 ? "dynamic" : "static") + Vector("min", b.minimum) +
            Vector("max", b.maximum) + " damping " + FloatText(b.damping) + " mass " + FloatText(b.mass) + " factor " +
            FloatText(b.collisionFactor) + "\n";
    for (const Shape& s : file.shapes) {
        out += "shape " + std::to_string(s.type) + Vector("p", s.p) + Vector("q", s.q) + " radius " +
            FloatText(s.radius) + " bone " + std::to_string(s.bone);
        if (!s.indices.empty()) {
            out += " indices";
            for (std::int32_t index : s.indices)
                out += " " + std::to_string(index);
        }
        out += "\n";
    }
    return out;
}

File Chain(std::int32_t count)
{
    File file;
    for (std::int32_t i = 0; i < count; ++i) {
        Bone& bone = file.bones.emplace_back();
        // The root keeps the defaults of Bone, static with the full range, and gets no shape. A
        // count of 4 thus gives 4 bones and 3 shapes, with indices {0, 1}, {1, 2} and {2, 3}.
        if (i == 0)
            continue;
        bone.dynamic = 1;
        for (int axis = 0; axis < 3; ++axis)
            bone.minimum[axis] = -45, bone.maximum[axis] = 45;
        Shape& shape = file.shapes.emplace_back();
        shape.p[1] = 1.0f;
        shape.radius = 0.25f;
        shape.bone = i;
        shape.indices = {i - 1, i};
    }
    return file;
}

// Every false return comes before out is assigned, so a refused kind leaves the caller's buffer as
// it was.
bool Break(const std::string& kind, const File& file, std::vector<unsigned char>& out)
{
    File f = file;
    if (kind == "short-bone") {
        if (f.bones.empty())
            return false;
        // With no shapes, only the 4-byte shape count follows the bones. The resize drops it and
        // one byte more: 4 bones go from 176 bytes to 171.
        f.shapes.clear();
        out = Write(f);
        out.resize(kHeaderSize + kBoneSize * f.bones.size() - 1);
        return true;
    }
    if (kind == "short-shape" || kind == "huge-indices") {
        if (f.shapes.empty())
            return false;
        out = Write(f);
        if (kind == "short-shape") {
            // This byte belongs to the last shape's last index, or to its index count when it has
            // none.
            out.pop_back();
        } else {
            // Header, bones, shape count and the fixed part of the first shape: with 4 bones 12 +
            // 160 + 4 + 36 = 212.
            const std::size_t at = kHeaderSize + kBoneSize * f.bones.size() + 4 + 36;
            bytes::StoreI32(out.data() + at, std::numeric_limits<std::int32_t>::max());
        }
        return true;
    }
    if (kind == "version-1")
        f.version = 1;
    else if (kind != "bad-tag" && kind != "huge-shapes")
        return false;
    out = Write(f);
    if (kind == "bad-tag")
        out[0] = 'N';
    // Only the count changes; the file keeps its length, so the count promises far more records
    // than there are bytes.
    if (kind == "huge-shapes")
        bytes::StoreI32(out.data() + kHeaderSize + kBoneSize * f.bones.size(),
                        std::numeric_limits<std::int32_t>::max());
    return true;
}

} // namespace bonefile
