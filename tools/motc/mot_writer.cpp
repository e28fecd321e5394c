/*
 * Builds skeletal motions, from text or from generated poses, and turns them into .mot bytes or
 * back into text. ParseText and the generators give each track exactly one key per frame, and
 * Write and FormatText rely on that without checking it. Crouch reshapes the result of Walk, and
 * AddTail extends a motion that already has tracks. Break changes either a copy of the motion
 * before writing or the bytes afterwards, so it depends on the header layout that Write produces.
 */
#include "tools/motc/mot_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "base/bytes/byte_writer.h"
#include "tools/common/text_numbers.h"

namespace motfile {

// The header takes 16 bytes: "MOT" with its terminating zero, the version, the frame count and the
// track count. Keys are written as they are found, not counted against frameCount; Break uses this
// to write a header that disagrees with its tracks.
std::vector<unsigned char> Write(const Motion& motion)
{
    bytes::CByteWriter w;
    w.WriteString("MOT").WriteInt(motion.version).WriteInt(motion.frameCount);
    w.WriteInt(static_cast<std::int32_t>(motion.tracks.size()));
    for (const Track& track : motion.tracks) {
        w.WriteString(track.name.c_str()).WriteInt(track.id).WriteInt(track.parent);
        for (const Key& key : track.keys) {
            w.WriteFloat(key.t[0]).WriteFloat(key.t[1]).WriteFloat(key.t[2]);
            // In memory q is x, y, z, w, but the file wants w first.
            w.WriteFloat(key.q[3]).WriteFloat(key.q[0]).WriteFloat(key.q[1]).WriteFloat(key.q[2]);
            // Fills the key up to 44 bytes: 12 for the translation, 16 for the rotation and these
            // 16 zeros.
            const unsigned char reserved[16] = {};
            w.WriteBytes(reserved, sizeof reserved);
        }
    }
    return w.GetBuffer();
}

namespace {

using textnumbers::FloatText;
using textnumbers::ToFloat;
using textnumbers::ToInt;

// Words of one line; a quoted word keeps its spaces and may be empty.
bool Split(const std::string& line, std::vector<std::string>& words, std::string& error)
{
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        // '\r' counts as a blank, so text with CRLF line ends splits the same way.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
        } else if (line[i] == '#') {
            // A '#' opens a comment only where a word could start; inside quotes or in the middle
            // of a word it is an ordinary character.
            break;
        } else if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                error = "a quote is not closed";
                return false;
            }
            // The quotes stay on the word, so ParseText can tell a quoted name from a bare one and
            // strips them itself.
            words.push_back(line.substr(i, close + 1 - i));
            i = close + 1;
        } else {
            std::size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
                ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

} // namespace

// Reads line by line and stops at the first error, in which case motion keeps what was read so
// far. The "mot" line has to come first, because its frame count decides how many keys each track
// must have.
bool ParseText(const std::string& text, Motion& motion, std::string& error)
{
    motion = Motion();
    bool header = false;
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> w;
    int number = 0;
    // Captures number by reference, so the message names the line being read at the time of the
    // call.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    // With no track yet there is nothing to complete, so the first "track" line passes.
    auto trackComplete = [&]() {
        return motion.tracks.empty() || motion.tracks.back().keys.size() == static_cast<std::size_t>(motion.frameCount);
    };
    while (std::getline(in, line)) {
        ++number;
        std::string why;
        if (!Split(line, w, why))
            return fail(why);
        if (w.empty())
            continue;
        if (w[0] == "mot") {
            if (header)
                return fail("a second \"mot\" line");
            if (w.size() != 2 || !ToInt(w[1], motion.frameCount) || motion.frameCount < 0)
                return fail("\"mot\" wants a frame count of 0 or more");
            header = true;
        } else if (!header) {
            return fail("the text starts with \"mot <frame count>\"");
        } else if (w[0] == "track") {
            // A track has no end mark; the next "track" line closes it, and the check after the
            // loop closes the last one.
            if (!trackComplete())
                return fail("the track before has " + std::to_string(motion.tracks.back().keys.size()) + " keys, not " +
                            std::to_string(motion.frameCount));
            Track track;
            // Split yields a word starting with a quote only if that quote is closed, so testing
            // the first character is enough. An empty name, "", has size 2 and is accepted.
            if (w.size() != 4 || w[1].size() < 2 || w[1][0] != '"' || !ToInt(w[2], track.id) ||
                !ToInt(w[3], track.parent))
                return fail("\"track\" wants a quoted name, an id and a parent id");
            track.name = w[1].substr(1, w[1].size() - 2);
            motion.tracks.push_back(std::move(track));
        } else if (w[0] == "key") {
            // Must come before the key count test, which calls back() on the track list.
            if (motion.tracks.empty())
                return fail("a key before the first track");
            // After "mot 0" even the first key is refused here.
            if (motion.tracks.back().keys.size() == static_cast<std::size_t>(motion.frameCount))
                return fail("more keys than the " + std::to_string(motion.frameCount) + " frames");
            Key key;
            if (w.size() != 8 || !ToFloat(w[1], key.t[0]) || !ToFloat(w[2], key.t[1]) || !ToFloat(w[3], key.t[2]) ||
                !ToFloat(w[4], key.q[0]) || !ToFloat(w[5], key.q[1]) || !ToFloat(w[6], key.q[2]) ||
                !ToFloat(w[7], key.q[3]))
                return fail("\"key\" wants seven numbers: tx ty tz qx qy qz qw");
            motion.tracks.back().keys.push_back(key);
        } else {
            return fail("unknown word \"" + w[0] + "\"");
        }
    }
    if (!header) {
        error = "no \"mot\" line";
        return false;
    }
    // Runs after the last line, so the message names the track rather than a line number.
    if (!trackComplete()) {
        error = "the last track has " + std::to_string(motion.tracks.back().keys.size()) + " keys, not " +
            std::to_string(motion.frameCount);
        return false;
    }
    return true;
}

// Writes the word order that ParseText expects, with qw last, unlike the file's w-first order. The
// version is not part of the text.
std::string FormatText(const Motion& motion)
{
    std::string out = "mot " + std::to_string(motion.frameCount) + "\n";
    for (const Track& track : motion.tracks) {
        out += "track \"" + track.name + "\" " + std::to_string(track.id) + " " + std::to_string(track.parent) + "\n";
        for (const Key& k : track.keys) {
            out += "key";
            for (float v : {k.t[0], k.t[1], k.t[2], k.q[0], k.q[1], k.q[2], k.q[3]})
                out += " " + FloatText(v);
            out += "\n";
        }
    }
    return out;
}

namespace {

// A rotation by degrees about one axis (0 x, 1 y, 2 z).
Key Turn(int axis, float degrees, float tx, float ty, float tz)
{
    Key key;
    // A quaternion takes half the angle, in radians, hence 360 rather than 180. For 90 degrees
    // half is about 0.785, and both sine and cosine are about 0.707.
    const float half = degrees * 3.14159265f / 360.0f;
    key.q[axis] = std::sin(half);
    key.q[3] = std::cos(half);
    key.t[0] = tx;
    key.t[1] = ty;
    key.t[2] = tz;
    return key;
}

// The phase of a frame, 0 to 1 over the motion.
float Phase(std::int32_t frame, std::int32_t frames)
{
    // Dividing by frames - 1 makes the last frame reach exactly 1: five frames give 0, 0.25, 0.5,
    // 0.75, 1. A single frame gets 0 instead of a division by zero.
    return frames > 1 ? static_cast<float>(frame) / static_cast<float>(frames - 1) : 0.0f;
}

} // namespace

// One full sine wave about z, starting and ending upright so that the motion can loop. Five frames
// give about 0, 30, 0, -30 and 0 degrees. With 0 frames the track exists but has no keys.
Motion Swing(std::int32_t frames)
{
    Motion motion;
    motion.frameCount = frames;
    Track& bone = motion.tracks.emplace_back();
    bone.name = "swing";
    bone.id = 1;
    for (std::int32_t f = 0; f < frames; ++f)
        bone.keys.push_back(Turn(2, 30.0f * std::sin(2 * 3.14159265f * Phase(f, frames)), 0, 40, 0));
    return motion;
}

// Parents come before their children, and Crouch relies on this order of bones. Only the hip, the
// one bone with parent -1, travels: z goes from 0 to 40 over the motion.
Motion Walk(std::int32_t frames)
{
    Motion motion;
    motion.frameCount = frames;
    struct Bone {
        const char* name;
        std::int32_t id, parent;
        float tx, ty, swing, sign;
    };
    // Legs swing opposite ways; each knee bends half as far as its thigh swings.
    const Bone bones[] = {{"hip", 10, -1, 0, 36, 0, 0},
                          {"thigh_l", 11, 10, -4, 0, 25, 1},
                          {"shin_l", 12, 11, 0, -18, 12, 1},
                          {"thigh_r", 13, 10, 4, 0, 25, -1},
                          {"shin_r", 14, 13, 0, -18, 12, -1}};
    for (const Bone& b : bones) {
        Track& track = motion.tracks.emplace_back();
        track.name = b.name;
        track.id = b.id;
        track.parent = b.parent;
        for (std::int32_t f = 0; f < frames; ++f) {
            const float phase = Phase(f, frames);
            // At phase 0.25 the sine is 1, so thigh_l is at 25 degrees, shin_l at 12, thigh_r at
            // -25 and shin_r at -12, while the hip stays at 0.
            const float angle = b.sign * b.swing * std::sin(2 * 3.14159265f * phase);
            track.keys.push_back(Turn(0, angle, b.tx, b.ty, b.parent == -1 ? 40.0f * phase : 0.0f));
        }
    }
    return motion;
}

Motion Crouch(std::int32_t frames)
{
    // Walk supplies the names, ids, parents and x and y offsets; the rotations and the forward
    // travel are replaced below.
    Motion motion = Walk(frames);
    // Down and up again: deepest halfway, standing at both ends.
    for (std::int32_t f = 0; f < frames; ++f) {
        // Half a sine wave, so depth goes from 0 to 1 and back without turning negative. A single
        // frame has phase 0 and stands.
        const float depth = std::sin(3.14159265f * Phase(f, frames));
        // One angle per track in Walk's order: hip, left thigh and shin, right thigh and shin. A
        // bone added to Walk needs an entry here too, or turns[i] reads past the end.
        const float turns[] = {0, -70.0f * depth, 110.0f * depth, -70.0f * depth, 110.0f * depth};
        for (std::size_t i = 0; i < motion.tracks.size(); ++i) {
            Key& key = motion.tracks[i].keys[std::size_t(f)];
            key = Turn(0, turns[i], key.t[0], key.t[1], 0.0f);
        }
        // Lowers the hip from 36 to 20 at full depth, while the thighs turn by -70 degrees and the
        // shins by 110.
        motion.tracks[0].keys[std::size_t(f)].t[1] = 36.0f - 16.0f * depth;
    }
    return motion;
}

// Takes the first track as the hip and chains the new bones from it. Call it after Crouch or Walk
// has built the motion; without tracks, or with a count of 0, nothing changes.
void AddTail(Motion& motion, std::int32_t count)
{
    if (motion.tracks.empty())
        return;
    std::int32_t parent = motion.tracks.front().id;
    // Finds the highest id in use so that new ids cannot collide. Walk ends at 14, so its tail
    // bones get 15, 16 and so on.
    std::int32_t id = parent;
    for (const Track& track : motion.tracks)
        id = std::max(id, track.id);
    for (std::int32_t i = 0; i < count; ++i) {
        Track& bone = motion.tracks.emplace_back();
        bone.name = "tail" + std::to_string(i + 1);
        bone.id = ++id;
        bone.parent = parent;
        // The first bone sits up and back on the hip, the others trail behind it.
        bone.keys.assign(std::size_t(motion.frameCount), i == 0 ? Turn(0, 0, 0, 4, -6) : Turn(0, 0, 0, 0, -8));
        // The next bone hangs on this one: after Walk the parents run 10, 15, 16. An id is kept
        // rather than a reference, since emplace_back may move the tracks.
        parent = bone.id;
    }
}

// The leading numbers are not sorted: MeshMulDiffuse has 20 before 0, and MeshTextureAnime has 20,
// 0, 10. A reader of this sample therefore meets entries out of order.
std::string SampleMPR()
{
    return "// object\n"
           "ObjectMulDiffuse = (0, 1, 1, 1)\n"
           "ObjectMulDiffuse = (20, 1, 0.5, 0.25)\n"
           "ObjectAddAmbient = (10, 0.25, 0, 0)\n"
           "ObjectMulAlpha = (0, 1.0)\n"
           "ObjectMulAlpha = (30, 0)\n"
           "Mesh = \"body\"\n"
           "MeshMulDiffuse = (20, 0, 0, 0)\n"
           "MeshMulDiffuse = (0, 1, 1, 1)\n"
           "MeshAddAmbient = (5, 0.5, 0.5, 0.5)\n"
           "MeshMulAlpha = (8, 0.5)\n"
           "Mesh = \"eyes\"\n"
           "MeshTextureAnime = (20, 2)\n"
           "MeshTextureAnime = (0, 0)\n"
           "MeshTextureAnime = (10, 1)\n";
}

// Returns false, leaving out untouched, for an unknown kind or a motion that cannot show the
// damage. The caller's motion stays as it was, because the changes go to a copy.
bool Break(const std::string& kind, const Motion& motion, std::vector<unsigned char>& out)
{
    Motion m = motion;
    const bool framed = !m.tracks.empty() && m.frameCount > 0;
    if (kind == "short-frame") {
        if (!framed)
            return false;
        out = Write(m);
        // The file ends one byte early, inside the last key's reserved bytes. This is why a track
        // and at least one frame are required.
        out.pop_back();
        return true;
    }
    if (kind == "version-1") {
        m.version = 1;
    } else if (kind == "negative-frames") {
        m.frameCount = -1;
    } else if (kind == "huge-frames") {
        // Only the count in the header grows; Write still puts out the keys that exist.
        m.frameCount = std::numeric_limits<std::int32_t>::max();
    } else if (kind == "parent-loop") {
        if (m.tracks.size() < 2)
            return false;
        // For Walk the hip's parent becomes 14, which closes the ring 10, 14, 13, 10.
        m.tracks.front().parent = m.tracks.back().id;
    } else if (kind != "bad-tag" && kind != "huge-tracks") {
        // The two kinds excepted above change no field of the motion; they patch the written bytes
        // below.
        return false;
    }
    out = Write(m);
    if (kind == "bad-tag")
        out[0] = 'N';
    // Offset 12 holds the track count, after the tag, version and frame count of four bytes each.
    // It is patched here because Write takes the count from the real number of tracks.
    if (kind == "huge-tracks")
        bytes::StoreI32(out.data() + 12, std::numeric_limits<std::int32_t>::max());
    return true;
}

} // namespace motfile
