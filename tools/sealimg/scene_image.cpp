// Scene state images made, read and damaged from one description of their
// layout: the four visitors (bytes written, bytes read, text written, text
// read) walk the same field list, so they cannot drift apart. The byte writer
// notes each field's offset, which is where Damage cuts or patches a copy.
//
// Sections, each opened by its marker line "// [name]":
//   [layout]    the one description of the layout: lights, objects, the scene
//   [bytes]     the byte writer, noting offsets, and the checked byte reader
//   [text]      the text writer and reader, one field a line
//   [images]    Write, Decode, FormatText and ParseText
//   [fixtures]  the populated sample and the damaged copies
#include "tools/sealimg/scene_image.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "tools/common/text_numbers.h"

namespace sceneimage {

namespace {

using textnumbers::ToFloat;
using textnumbers::ToInt32Bits;

// [layout] One description of the layout, walked by every visitor.
//
// A visitor answers ok() and takes: I (one int), Ints (n ints on one line),
// F (n floats on one line), B (a byte flag), S (a text), Tag (4 bytes),
// FloatList and IntList (a count and the values), and List (a count, then
// each element's fields), given the least bytes an element takes.

template <class V>
void VisitLight(V& v, LightBlock& l)
{
    // The tag is not compared with a fixed text, so a block with another tag is read and kept as
    // it stands.
    v.Tag("litp", l.tag);
    v.I("litp-version", l.version);
    // No count is stored; the number of floats is the array's own size.
    v.F("litp-values", l.values.data(), l.values.size());
}

// Walks one object's fields in stored order. The order of these calls is the format: moving,
// adding or dropping one changes the bytes and the text alike, and images written earlier would no
// longer decode. The names serve as the text's keys, as labels in errors and as keys of the offset
// map that Damage searches, so renaming one reaches all three.
template <class V>
void VisitObject(V& v, Object& o)
{
    v.I("kind", o.kind);
    v.S("name", o.name);
    v.F("position", o.position.data(), 3);
    v.F("transform", o.transform.data(), 9);
    // A corner is three floats, hence at least 12 bytes. The byte reader uses this number to
    // refuse a count that the rest of the image cannot hold.
    v.List("corners", o.corners, 12, [&](std::array<float, 3>& c) { v.F("corner", c.data(), 3); });
    v.List("uvs", o.uvs, 8, [&](std::array<float, 2>& uv) { v.F("uv", uv.data(), 2); });
    v.F("colours", o.colours.data(), 15);
    v.B("visible", o.flags[0]);
    v.B("draw-flag-0", o.flags[1]);
    v.B("draw-flag-1", o.flags[2]);
    v.B("draw-flag-2", o.flags[3]);
    v.IntList("line-flags", o.lineFlags);
    v.B("use-speed", o.useSpeed);
    v.F("reserved", &o.reserved, 1);
    v.I("current-mode", o.current.mode);
    v.F("current-frames", o.current.values.data(), 5);
    v.I("next-mode", o.next.mode);
    v.F("next-frames", o.next.values.data(), 5);
    v.S("motion", o.motion);
    v.S("next-motion", o.nextMotion);
    v.B("blend-on", o.blendOn);
    v.B("user-flag-1", o.userFlag1);
    v.F("blend-weight", &o.blendWeight, 1);
    v.IntList("links", o.links);
    v.F("frame-rate", &o.frameRate, 1);
    v.I("billboard-frames", o.billboardFrames);
    v.B("has-light", o.hasLight);
    // The light block is present only when the flag is set. The readers have filled hasLight in
    // the call just above, so the test sees the value from the input; ok() keeps a reader that has
    // failed out of the block.
    if (v.ok() && o.hasLight)
        VisitLight(v, o.light);
    v.F("build-param", &o.buildParam, 1);
    v.F("motion-param", &o.motionParam, 1);
    v.B("object-thread-loading", o.threadLoading);
    v.B("user-flag-2", o.userFlag2);
}

// Walks the whole image in stored order. The version is read and kept but not judged, so an image
// with another version number is still decoded by this layout, and the caller decides what to make
// of it.
template <class V>
void VisitScene(V& v, Scene& s)
{
    v.I("version", s.version);
    // An empty slot is its flag byte alone, which is why the least size is 1. With slots 0 and 2
    // filled out of three, the bytes after the count are 1, an object, 0, 1, an object.
    v.List("slots", s.slots, 1, [&](Slot& slot) {
        v.B("slot", slot.filled);
        if (v.ok() && slot.filled)
            VisitObject(v, slot.object);
    });
    v.B("list-thread-loading", s.listThreadLoading);
    v.F("camera-position", s.cameraPosition.data(), 3);
    v.F("yaw", &s.yaw, 1);
    v.F("pitch", &s.pitch, 1);
    v.B("depth-of-field", s.depthOfField);
    v.F("depth-of-field-values", s.depthOfFieldValues.data(), 3);
    v.I("shadow-mode", s.shadowMode);
    v.I("shadow-fitting", s.shadowFitting);
    v.F("scene-vector-1", s.sceneVector1.data(), 3);
    v.F("light-direction", s.lightDirection.data(), 3);
    v.F("scene-vector-2", s.sceneVector2.data(), 3);
    v.F("scene-vector-3", s.sceneVector3.data(), 3);
    v.F("scene-value-1", &s.sceneValue1, 1);
    v.F("shadow-bias", &s.shadowBias, 1);
    v.I("shadow-map-level", s.shadowMapLevel);
    v.FloatList("split-margins", s.splitMargins);
    v.FloatList("split-second", s.splitSecond);
    v.FloatList("split-depths", s.splitDepths);
    v.F("scene-factor", &s.sceneFactor, 1);
    v.I("fog-value", s.fogValue);
    v.F("scene-value-2", &s.sceneValue2, 1);
    v.F("scene-value-3", &s.sceneValue3, 1);
    v.F("scene-colour", s.sceneColour.data(), 4);
    v.F("soft-fog-edge-width", &s.softFogEdgeWidth, 1);
    v.F("scene-float-1", &s.sceneFloat1, 1);
    v.F("scene-float-2", &s.sceneFloat2, 1);
    v.F("float-pairs-as-stored", s.floatPairsAsStored.data(), 4);
    // The two members pass through an array so that they share one line in the text. Copying them
    // back is what hands the readers' values to the scene; for the writers it changes nothing.
    std::int32_t size[2] = {s.projectionWidth, s.projectionHeight};
    v.Ints("projection-size", size, 2);
    s.projectionWidth = size[0], s.projectionHeight = size[1];
    v.F("projection", s.projectionValues.data(), 3);
    v.Ints("viewport", s.viewport.data(), 4);
    v.I("draw-mode", s.drawMode);
    // Two ints make 8 bytes. The pair is rebuilt afterwards for the same reason as the projection
    // size above.
    v.List("render-options", s.renderOptions, 8, [&](std::pair<std::int32_t, std::int32_t>& option) {
        std::int32_t pair[2] = {option.first, option.second};
        v.Ints("option", pair, 2);
        option = {pair[0], pair[1]};
    });
    v.Ints("switches", s.switches.data(), 10);
    v.I("texture-reduction", s.textureReduction);
    v.I("scene-count-value", s.sceneCountValue);
    VisitLight(v, s.light);
    v.FloatList("ssao", s.ssao);
    // The least record has an empty name: 1 byte for its NUL, 4 for the number, 4 for alpha, 12
    // for the position, 4 each for size and scroll, and 1 for the flag make 30. A field added here
    // has to be added to that sum.
    v.List("back-cg", s.backCG, 30, [&](BackCG& cg) {
        v.S("cg-name", cg.name);
        v.I("cg-number", cg.number);
        v.F("cg-alpha", &cg.alpha, 1);
        v.F("cg-position", cg.position.data(), 3);
        v.F("cg-size", &cg.sizeFactor, 1);
        v.F("cg-scroll", &cg.scrollFactor, 1);
        v.B("cg-visible", cg.visible);
    });
    v.FloatList("four-values", s.fourValues);
    v.B("thread-loading", s.threadLoading);
    v.B("suspended", s.suspended);
}

// [bytes] The byte writer, noting offsets, and the checked byte reader.

class ByteWriter {
public:
    // The map belongs to the caller and may be null, in which case no offsets are noted.
    explicit ByteWriter(std::map<std::string, std::size_t>* offsets) : offsets_(offsets) {}
    bool ok() const { return true; }

    // Values come by non-const reference because the same visitor calls also serve the readers,
    // which fill them.
    void I(const char* name, std::int32_t& value) { Ints(name, &value, 1); }
    void Ints(const char* name, std::int32_t* values, std::size_t n)
    {
        // Marked before the bytes are added, so the offset is that of the field's first byte.
        Mark(name);
        for (std::size_t i = 0; i < n; ++i)
            Put32(std::uint32_t(values[i]));
    }
    void F(const char* name, float* values, std::size_t n)
    {
        Mark(name);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t bits;
            // Copies the bit pattern, so infinities, negative zero and NaN bits are stored without
            // conversion.
            std::memcpy(&bits, &values[i], 4);
            Put32(bits);
        }
    }
    void B(const char* name, bool& value)
    {
        Mark(name);
        bytes.push_back(value ? 1 : 0);
    }
    void S(const char* name, std::string& text)
    {
        Mark(name);
        bytes.insert(bytes.end(), text.begin(), text.end());
        // The NUL is the only end mark, so a text that holds one itself would be read back
        // shorter.
        bytes.push_back(0);
    }
    void Tag(const char* name, std::string& tag)
    {
        Mark(name);
        // Four bytes go out whatever the tag's length: "ab" is padded to 'a', 'b', 0, 0, and a
        // longer one is cut.
        for (std::size_t i = 0; i < 4; ++i)
            bytes.push_back(i < tag.size() ? static_cast<unsigned char>(tag[i]) : 0);
    }
    void FloatList(const char* name, std::vector<float>& list)
    {
        std::int32_t count = std::int32_t(list.size());
        I(name, count);
        // The empty name keeps Mark from noting the values. The list's name therefore points at
        // its count, which is what Damage overwrites.
        F("", list.data(), list.size());
    }
    void IntList(const char* name, std::vector<std::int32_t>& list)
    {
        std::int32_t count = std::int32_t(list.size());
        I(name, count);
        Ints("", list.data(), list.size());
    }
    template <class T, class Each>
    void List(const char* name, std::vector<T>& list, std::size_t, Each each)
    {
        std::int32_t count = std::int32_t(list.size());
        I(name, count);
        for (T& element : list)
            each(element);
    }

    std::vector<unsigned char> bytes;

private:
    void Mark(const char* name)
    {
        // emplace keeps the first offset under a name and ignores repeats. With several objects or
        // records, "corners" is that of the first filled slot and "cg-alpha" that of the first
        // back-cg record.
        if (offsets_ && *name)
            offsets_->emplace(name, bytes.size());
    }
    // Puts the lowest byte first whatever the machine's own order: 0x12345678 becomes 78 56 34 12.
    void Put32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }

    std::map<std::string, std::size_t>* offsets_;
};

// Reads the fields back with a bounds check before the bytes are used. The first failure fills
// error, and from then on the field calls return without reading, so the layout functions need no
// test after each field and the message names the field that failed first.
class ByteReader {
public:
    explicit ByteReader(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}
    bool ok() const { return error.empty(); }

    void I(const char* name, std::int32_t& value) { Ints(name, &value, 1); }
    void Ints(const char* name, std::int32_t* values, std::size_t n)
    {
        // Asks for each value separately, so a run that is cut keeps what came before the end:
        // three ints with 10 bytes left read two and fail at the third.
        for (std::size_t i = 0; i < n && Need(name, 4); ++i)
            values[i] = std::int32_t(Get32());
    }
    void F(const char* name, float* values, std::size_t n)
    {
        for (std::size_t i = 0; i < n && Need(name, 4); ++i) {
            const std::uint32_t bits = Get32();
            std::memcpy(&values[i], &bits, 4);
        }
    }
    void B(const char* name, bool& value)
    {
        // Only the byte 1 is true. A 2 reads as false and would be written back as 0, so an image
        // with such a byte does not come back identical.
        if (Need(name, 1))
            value = bytes_[at_++] == 1;
    }
    void S(const char* name, std::string& text)
    {
        if (!ok())
            return;
        std::size_t end = at_;
        // Looks for the NUL within the buffer. at_ moves only once one is found, so the error for
        // an unended text gives the place where it starts.
        while (end < bytes_.size() && bytes_[end] != 0)
            ++end;
        if (end == bytes_.size())
            return Fail(name, "the text has no end");
        text.assign(bytes_.begin() + std::ptrdiff_t(at_), bytes_.begin() + std::ptrdiff_t(end));
        at_ = end + 1;
    }
    void Tag(const char* name, std::string& tag)
    {
        if (!Need(name, 4))
            return;
        tag.assign(bytes_.begin() + std::ptrdiff_t(at_), bytes_.begin() + std::ptrdiff_t(at_ + 4));
        at_ += 4;
    }
    void FloatList(const char* name, std::vector<float>& list)
    {
        // Count has checked that the values fit and has sized the list, so this reads exactly
        // list.size() floats.
        if (Count(name, 4, list))
            F(name, list.data(), list.size());
    }
    void IntList(const char* name, std::vector<std::int32_t>& list)
    {
        if (Count(name, 4, list))
            Ints(name, list.data(), list.size());
    }
    template <class T, class Each>
    void List(const char* name, std::vector<T>& list, std::size_t least, Each each)
    {
        if (!Count(name, least, list))
            return;
        for (T& element : list) {
            // Stops after the first element that failed; those behind it keep their default
            // values.
            if (!ok())
                return;
            each(element);
        }
    }

    std::size_t Remaining() const { return bytes_.size() - at_; }
    std::string error;

private:
    bool Need(const char* name, std::size_t n)
    {
        // Returning here keeps the first error from being replaced by a later one.
        if (!ok())
            return false;
        if (Remaining() < n) {
            Fail(name, "the image ends");
            return false;
        }
        return true;
    }
    // Reads a count and sizes the list, but first checks that the bytes left can hold that many
    // elements of the least size. Dividing the rest, instead of multiplying the count, cannot
    // overflow, and a count such as 0x7FFFFFFF is refused before memory is taken for it. With 100
    // bytes left and a least size of 12, a count of 8 passes and 9 fails. least must not be 0.
    template <class T>
    bool Count(const char* name, std::size_t least, std::vector<T>& list)
    {
        std::int32_t count = 0;
        const std::size_t start = at_;
        I(name, count);
        if (!ok())
            return false;
        if (count < 0 || std::size_t(count) > Remaining() / least) {
            // Steps back so that the error gives the count's own offset. Remaining() then includes
            // the count's four bytes again, which the message takes off.
            at_ = start;
            Fail(name,
                 "count " + std::to_string(count) +
                     (count < 0 ? " is negative"
                                : " is more than the " + std::to_string(Remaining() - 4) + " bytes left can hold"));
            return false;
        }
        // Replaces whatever the list held, including the elements a new object or scene starts
        // with, so the size is exactly the stored count.
        list.assign(std::size_t(count), T{});
        return true;
    }
    void Fail(const char* name, const std::string& why)
    {
        // at_ is where reading stopped, which inside a run of values is the value that did not
        // fit, not the start of the field.
        error = std::string(name) + " at byte " + std::to_string(at_) + ": " + why;
    }
    // Does no check of its own: Need must have granted four bytes first. Each byte is widened
    // before the shift, since 0x80 or more moved up by 24 would reach the sign bit of an int.
    std::uint32_t Get32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t(bytes_[at_ + std::size_t(i)]) << (8 * i);
        at_ += 4;
        return v;
    }

    // A reference, so the buffer has to outlive the reader.
    const std::vector<unsigned char>& bytes_;
    std::size_t at_ = 0;
};

// [text] The text writer and reader, one field a line.

// Every NaN as "nan": the text keeps no sign for it.
std::string FloatText(float value) { return std::isnan(value) ? "nan" : textnumbers::FloatText(value); }

std::string Quote(const std::string& text)
{
    std::string out = "\"";
    // unsigned char matters here: as signed values, bytes from 0x80 up would be negative and pass
    // the test for control bytes, so Shift-JIS text would be escaped throughout.
    for (unsigned char c : text) {
        if (c < 0x20 || c == '"' || c == '%' || c == 0x7F) {
            // The percent sign, two hex digits and the NUL fill the four bytes exactly. A quote
            // comes out as %22 and a line feed as %0A.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Writes each field as a line of its name and values. Elements of a List follow their count line,
// indented by two more spaces for each level; the indentation is for people, as TextReader drops
// it.
class TextWriter {
public:
    bool ok() const { return true; }

    void I(const char* name, std::int32_t& value) { Ints(name, &value, 1); }
    void Ints(const char* name, std::int32_t* values, std::size_t n)
    {
        Begin(name);
        for (std::size_t i = 0; i < n; ++i)
            out << ' ' << values[i];
        End();
    }
    void F(const char* name, float* values, std::size_t n)
    {
        Begin(name);
        for (std::size_t i = 0; i < n; ++i)
            out << ' ' << FloatText(values[i]);
        End();
    }
    void B(const char* name, bool& value)
    {
        Begin(name);
        out << ' ' << (value ? 1 : 0);
        End();
    }
    void S(const char* name, std::string& text)
    {
        Begin(name);
        out << ' ' << Quote(text);
        End();
    }
    void Tag(const char* name, std::string& tag) { S(name, tag); }
    void FloatList(const char* name, std::vector<float>& list)
    {
        Begin(name);
        out << ' ' << list.size();
        for (float value : list)
            out << ' ' << FloatText(value);
        End();
    }
    void IntList(const char* name, std::vector<std::int32_t>& list)
    {
        // Count and values share one line, unlike those of List: the flags 0, 1, 1 give
        // "line-flags 3 0 1 1".
        Begin(name);
        out << ' ' << list.size();
        for (std::int32_t value : list)
            out << ' ' << value;
        End();
    }
    template <class T, class Each>
    void List(const char* name, std::vector<T>& list, std::size_t, Each each)
    {
        Begin(name);
        out << ' ' << list.size();
        End();
        // Raised after the count line and lowered after the last element, so the fields that
        // follow return to the list's own level.
        ++depth_;
        for (T& element : list)
            each(element);
        --depth_;
    }

    std::ostringstream out;

private:
    void Begin(const char* name) { out << std::string(std::size_t(depth_) * 2, ' ') << name; }
    void End() { out << '\n'; }
    int depth_ = 0;
};

// Reads the lines FormatText writes, one field a line in the same order.
class TextReader {
public:
    // Splits the text into words up front and drops blank lines and lines that begin with '#'.
    // Each kept line carries its number in the full text, so dropped lines do not shift the
    // numbers in messages.
    explicit TextReader(const std::string& text)
    {
        std::istringstream in(text);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            // The '\r' is skipped too, so a blank line of a text with CRLF ends counts as blank.
            const std::size_t first = line.find_first_not_of(" \t\r");
            if (first == std::string::npos || line[first] == '#')
                continue;
            lines_.push_back({number, Split(line.substr(first))});
        }
    }
    bool ok() const { return error.empty(); }

    void I(const char* name, std::int32_t& value) { Ints(name, &value, 1); }
    void Ints(const char* name, std::int32_t* values, std::size_t n)
    {
        const auto* words = Take(name, n);
        // words is null when the line did not match, and the loop is then skipped. Word 0 is the
        // name, so value i is word i + 1.
        for (std::size_t i = 0; words && i < n; ++i)
            if (!ToInt32Bits((*words)[i + 1], values[i]))
                return Fail("\"" + (*words)[i + 1] + "\" is no int32");
    }
    void F(const char* name, float* values, std::size_t n)
    {
        const auto* words = Take(name, n);
        for (std::size_t i = 0; words && i < n; ++i)
            if (!ToFloat((*words)[i + 1], values[i]))
                return Fail("\"" + (*words)[i + 1] + "\" is no float");
    }
    void B(const char* name, bool& value)
    {
        std::int32_t v = 0;
        I(name, v);
        // Stricter than the byte reader, which takes a 2 as false: here it is an error.
        if (ok() && v != 0 && v != 1)
            return Fail("a flag is 0 or 1");
        value = v == 1;
    }
    void S(const char* name, std::string& text)
    {
        const auto* words = Take(name, 1);
        if (words && !Unquote((*words)[1], text))
            Fail("a text is quoted, with %XX escapes");
    }
    void Tag(const char* name, std::string& tag)
    {
        S(name, tag);
        // The byte writer would pad or cut a tag of another length without a word, so a wrong one
        // is refused here.
        if (ok() && tag.size() != 4)
            Fail("a tag has 4 bytes");
    }
    void FloatList(const char* name, std::vector<float>& list)
    {
        const auto* words = TakeCounted(name);
        if (!words)
            return;
        // The name and the count are the first two words. TakeCounted has made sure that both are
        // there; otherwise the subtraction would wrap to a huge size.
        list.resize(words->size() - 2);
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!ToFloat((*words)[i + 2], list[i]))
                return Fail("\"" + (*words)[i + 2] + "\" is no float");
    }
    void IntList(const char* name, std::vector<std::int32_t>& list)
    {
        const auto* words = TakeCounted(name);
        if (!words)
            return;
        list.resize(words->size() - 2);
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!ToInt32Bits((*words)[i + 2], list[i]))
                return Fail("\"" + (*words)[i + 2] + "\" is no int32");
    }
    template <class T, class Each>
    void List(const char* name, std::vector<T>& list, std::size_t, Each each)
    {
        std::int32_t count = 0;
        I(name, count);
        if (!ok())
            return;
        // Each element takes at least one line, so a count above the number of lines in the whole
        // text cannot be met. Testing it first keeps a mistyped count from claiming memory.
        if (count < 0 || std::size_t(count) > lines_.size())
            return Fail("a count from 0 up to the lines that follow");
        list.assign(std::size_t(count), T{});
        for (T& element : list) {
            if (!ok())
                return;
            each(element);
        }
    }

    bool AtEnd() const { return next_ == lines_.size(); }
    // Gives -1 once the lines are used up, which Fail turns into "at the end".
    int LineNumber() const { return next_ < lines_.size() ? lines_[next_].number : -1; }
    std::string error;

private:
    struct Line {
        int number;
        std::vector<std::string> words;
    };

    static std::vector<std::string> Split(const std::string& line)
    {
        std::vector<std::string> words;
        std::istringstream in(line);
        std::string word;
        while (in >> word)
            words.push_back(word);
        return words;
    }
    static bool Unquote(const std::string& word, std::string& text)
    {
        // The size test matters for a lone quote, which is both the first and the last character.
        if (word.size() < 2 || word.front() != '"' || word.back() != '"')
            return false;
        text.clear();
        for (std::size_t i = 1; i + 1 < word.size(); ++i) {
            if (word[i] != '%') {
                text += word[i];
                continue;
            }
            // Both digits have to stand before the closing quote: "%41" in its quotes passes,
            // while "%4" would take the quote as a digit.
            if (i + 3 >= word.size())
                return false;
            char* end = nullptr;
            const std::string hex = word.substr(i + 1, 2);
            const long v = std::strtol(hex.c_str(), &end, 16);
            // strtol stops at the first character that is no hex digit, so %4G leaves end on the
            // 'G' and is refused.
            if (*end)
                return false;
            text += char(v);
            // Moves to the second digit; the loop's own step then goes past it.
            i += 2;
        }
        return true;
    }
    // The next line, which must be the field with n values.
    const std::vector<std::string>* Take(const char* name, std::size_t n)
    {
        const std::vector<std::string>* words = Next(name);
        if (words && words->size() != n + 1) {
            // Next has already moved on. Stepping back makes Fail give the number of this line.
            --next_;
            Fail(std::string(name) + " takes " + std::to_string(n) + " value(s)");
            return nullptr;
        }
        return words;
    }
    // The next line, which must be the field with its count and as many values.
    const std::vector<std::string>* TakeCounted(const char* name)
    {
        const std::vector<std::string>* words = Next(name);
        std::int32_t count = -1;
        // The size is tested first, so word 1 exists when it is read and the subtraction cannot
        // wrap. The count has to match the words present: "ssao 2 1" fails because one value is
        // there.
        if (words &&
            (words->size() < 2 || !ToInt32Bits((*words)[1], count) || count < 0 ||
             std::size_t(count) != words->size() - 2)) {
            --next_;
            Fail(std::string(name) + " takes its count and as many values");
            return nullptr;
        }
        return words;
    }
    // Hands out the next line if its first word is the wanted name, and moves on only then. Fields
    // are not searched for, so a line out of place is an error. The pointer stays good because
    // lines_ does not change after the constructor.
    const std::vector<std::string>* Next(const char* name)
    {
        if (!ok())
            return nullptr;
        if (next_ == lines_.size()) {
            Fail(std::string("the text ends before ") + name);
            return nullptr;
        }
        const Line& line = lines_[next_];
        if (line.words[0] != name) {
            Fail(std::string("wanted ") + name + ", found " + line.words[0]);
            return nullptr;
        }
        ++next_;
        return &line.words;
    }
    void Fail(const std::string& why)
    {
        // Keeps the first error, as later ones would merely follow from it.
        if (!ok())
            return;
        const int number = LineNumber();
        error = (number > 0 ? "line " + std::to_string(number) : std::string("at the end")) + ": " + why;
    }

    std::vector<Line> lines_;
    std::size_t next_ = 0;
};

// Overwrites four bytes in place, lowest first as ByteWriter stores them. The buffer must reach at
// least four bytes past at.
void Patch32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

// [images] Write, Decode, FormatText and ParseText.
std::vector<unsigned char> Write(const Scene& scene, std::map<std::string, std::size_t>* offsets)
{
    ByteWriter writer(offsets);
    // The visitors need a scene they may write to, because the readers fill it; the copy leaves
    // the caller's untouched.
    Scene copy = scene;
    VisitScene(writer, copy);
    return writer.bytes;
}

bool Decode(const std::vector<unsigned char>& bytes, Scene& scene, std::string& error)
{
    ByteReader reader(bytes);
    // Scene() and not Scene{}: g++ 12 takes the aggregate temporary's text for unset.
    scene = Scene();
    VisitScene(reader, scene);
    // On failure scene holds what was read up to that point and defaults beyond it, so it counts
    // only when the result is true.
    if (!reader.ok()) {
        error = reader.error;
        return false;
    }
    // Bytes left over are an error as well: an image decodes only if the layout accounts for it to
    // the last byte.
    if (reader.Remaining() != 0) {
        error = std::to_string(reader.Remaining()) + " bytes after the image";
        return false;
    }
    return true;
}

std::string FormatText(const Scene& scene)
{
    TextWriter writer;
    Scene copy = scene;
    VisitScene(writer, copy);
    // The heading starts with '#', so ParseText skips it as a comment.
    return "# scene state image\n" + writer.out.str();
}

bool ParseText(const std::string& text, Scene& scene, std::string& error)
{
    TextReader reader(text);
    scene = Scene();
    VisitScene(reader, scene);
    // Tested only when the fields were read without error; otherwise this message would replace
    // the one that tells the cause.
    if (reader.ok() && !reader.AtEnd())
        reader.error = "line " + std::to_string(reader.LineNumber()) + ": more than the image holds";
    error = reader.error;
    return error.empty();
}

// [fixtures] The populated sample and the damaged copies.
Scene Sample()
{
    // Fields not set below keep their defaults. Slot 1 stays empty between two filled ones, so the
    // image also holds the case of a slot that is a flag byte alone.
    Scene s;
    s.slots.resize(3);
    Object& model = s.slots[0].object;
    s.slots[0].filled = true;
    model.kind = 2;
    model.name = "Model\\Cube";
    model.position = {1.5f, -2.0f, 3.25f};
    model.transform = {0, 1, 0, 90, -15, 5, 2, 2, 2};
    // Indexing does not grow a list: this relies on a new Object having at least three corners, as
    // links[0] and ssao[0] below rely on a first element.
    model.corners[2] = {1, 2, 3};
    model.colours[13] = 0.5f; // alpha
    model.lineFlags = {0, 1, 1};
    model.current = {2, {1.5f, 0, 3, 0, 3}};
    model.next = {1, {0.5f, 0, 5, 1, 4}};
    model.motion = "walk";
    model.nextMotion = "run";
    model.blendOn = true;
    model.blendWeight = 0.25f;
    model.links[0] = 2;
    model.frameRate = 60.0f;
    model.threadLoading = false;
    Object& light = s.slots[2].object;
    s.slots[2].filled = true;
    light.kind = 4;
    light.name = "Light\\sun.litp";
    // Without the flag VisitObject would leave the light block out, and the values set next would
    // not reach the image.
    light.hasLight = true;
    light.light.values.fill(2.5f);
    light.userFlag2 = true;
    s.cameraPosition = {0, 5, -20};
    s.yaw = -90.0f;
    s.pitch = 725.0f;
    s.depthOfField = true;
    s.depthOfFieldValues = {12.0f, 2.8f, 50.0f};
    s.shadowMode = 1;
    s.splitDepths = {0.0f, 0.5f, 1.0f};
    s.sceneColour = {0.25f, 0.5f, 0.75f, 1.0f};
    s.floatPairsAsStored = {4, 1, 2, 3};
    s.projectionWidth = 640;
    s.projectionHeight = 480;
    s.projectionValues = {1.0f, 500.0f, 60.0f};
    s.viewport = {10, 20, 640, 480};
    s.drawMode = 1;
    s.renderOptions.emplace_back(5, 7);
    s.switches = {1, 0, 0, 0, 1, 2, 0, 0, 3, 0};
    s.light.values.fill(1.0f);
    s.ssao[0] = 0.5f;
    // Damage needs a back-cg record for cut-backcg, and a filled slot for cut-object and
    // huge-corners; without them those kinds return false.
    s.backCG.resize(2);
    s.backCG[0].number = 12;
    s.backCG[1].name = "CG\\sky";
    s.backCG[1].alpha = 0.5f;
    s.backCG[1].position = {10, 20, 0};
    s.backCG[1].visible = false;
    s.fourValues = {1, 2, 3, 4};
    return s;
}

const std::vector<std::string>& DamageKinds()
{
    // Damage compares with these names one by one, so a new kind has to be added in both places.
    static const std::vector<std::string> kinds{"version-1",      "cut-backcg",   "cut-object", "huge-slots",
                                                "negative-slots", "huge-corners", "huge-list",  "negative-list",
                                                "huge-options",   "huge-backcg",  "yaw-1e30",   "pitch-inf"};
    return kinds;
}

// Decodes the image, writes it again to learn where the fields lie, then patches or cuts that
// copy. The result is false for an image that does not decode, an unknown kind, or a kind whose
// field the image lacks. out may already hold the undamaged copy by then, so it counts only on
// true.
bool Damage(const std::string& kind, const std::vector<unsigned char>& image, std::vector<unsigned char>& out)
{
    Scene scene;
    std::string error;
    if (!Decode(image, scene, error))
        return false;
    // These two kinds change a value, not the layout, so they go in through the scene and the
    // result still decodes.
    if (kind == "yaw-1e30")
        scene.yaw = 1e30f;
    else if (kind == "pitch-inf")
        scene.pitch = std::numeric_limits<float>::infinity();
    std::map<std::string, std::size_t> at;
    // The offsets belong to this new copy, so the patches go there and not into a copy of the
    // input bytes.
    out = Write(scene, &at);
    const auto field = [&](const char* name, std::size_t& offset) {
        const auto it = at.find(name);
        if (it == at.end())
            return false;
        offset = it->second;
        return true;
    };
    std::size_t offset = 0;
    if (kind == "yaw-1e30" || kind == "pitch-inf")
        return true;
    // The comma expression makes the patch count as true, so the result hangs on whether the field
    // was found.
    if (kind == "version-1")
        return field("version", offset) && (Patch32(out, offset, 1), true);
    if (kind == "cut-backcg") {
        // The last record loses its visible byte: the count still fits.
        std::size_t record = 0;
        // four-values starts right behind the back-cg list, so offset - 1 is the last record's
        // final byte. cg-alpha is looked up just to make sure that there is a record. In the
        // sample the second name has six bytes, so at least 30 + 36 - 1 = 65 bytes are left for
        // two records of at least 30; the count passes and reading fails at cg-visible.
        return field("cg-alpha", record) && field("four-values", offset) && (out.resize(offset - 1), true);
    }
    if (kind == "cut-object")
        return field("colours", offset) && (out.resize(offset + 6), true);
    // Entry i here belongs to entry i of fields below, so the two lists have to keep the same
    // order and length.
    const std::pair<const char*, std::int32_t> counts[] = {{"huge-slots", 0x7FFFFFFF},   {"negative-slots", -1},
                                                           {"huge-corners", 0x7FFFFFFF}, {"huge-list", 0x7FFFFFFF},
                                                           {"negative-list", -1},        {"huge-options", 0x7FFFFFFF},
                                                           {"huge-backcg", 0x7FFFFFFF}};
    const char* const fields[] = {"slots",        "slots",          "corners", "split-depths",
                                  "split-depths", "render-options", "back-cg"};
    // The patch lands on the list's count, since that is what its name marks. The -1 goes in as FF
    // FF FF FF, which the byte reader takes as a negative count and refuses before it reads an
    // element.
    for (std::size_t i = 0; i < std::size(counts); ++i)
        if (kind == counts[i].first)
            return field(fields[i], offset) && (Patch32(out, offset, std::uint32_t(counts[i].second)), true);
    return false;
}

} // namespace sceneimage
