#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes ".mot" motion files from plain values, reads and writes their text
// form, makes sample motions and broken files, for fixtures and by hand. It
// writes the layout itself, apart from the engine's reader.
namespace motfile {

struct Key {
    float t[3] = {0, 0, 0};    // translation, as stored (unscaled)
    float q[4] = {0, 0, 0, 1}; // rotation x, y, z, w
};

struct Track {
    std::string name;
    std::int32_t id = 0;
    std::int32_t parent = -1;
    std::vector<Key> keys; // written as they are, whatever the frame count
};

struct Motion {
    std::int32_t version = 0;
    std::int32_t frameCount = 0;
    std::vector<Track> tracks;
};

std::vector<unsigned char> Write(const Motion& motion);

// Text form, '#' starts a comment:
//   mot <frame count>
//   track "<name>" <id> <parent id>
//   key <tx> <ty> <tz> <qx> <qy> <qz> <qw>      one per frame of the track above
// Parsing wants exactly the frame count of keys in every track; error names the line.
bool ParseText(const std::string& text, Motion& motion, std::string& error);
std::string FormatText(const Motion& motion);

// One bone swinging about Z, +-30 degrees over the frames.
Motion Swing(std::int32_t frames);
// A hip with two legs of two bones each, walking along +Z with swinging legs.
Motion Walk(std::int32_t frames);
// Walk's bones crouching once over the frames: the hip sinks and rises, the
// thighs turn forward and the shins back.
Motion Crouch(std::int32_t frames);
// Appends a tail of count bones to a motion, held still behind its first
// track (the hip), each bone the child of the one before.
void AddTail(Motion& motion, std::int32_t count);

// A material-track text to go with a motion: object colour and alpha keys,
// then two meshes with colour, alpha and texture-frame keys, some written
// out of frame order.
std::string SampleMPR();

// A broken copy written from a motion: "short-frame" (the last frame record
// 43 bytes), "version-1", "bad-tag", "negative-frames" (frame count -1),
// "huge-frames" and "huge-tracks" (counts of 2^31 - 1), "parent-loop" (a
// readable file whose first track's parent is its last track, so that the
// parent links loop). False for an unknown kind or a motion without the
// tracks and frames the kind needs.
bool Break(const std::string& kind, const Motion& motion, std::vector<unsigned char>& out);

} // namespace motfile
