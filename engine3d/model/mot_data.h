#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "engine3d/model/bone.h"

// A ".mot" motion file: tag "MOT\0", version 0, frame count F, track count T,
// then per track a NUL-terminated name, id, parent id and F 44-byte frame
// records (translation, rotation w x y z, 16 reserved bytes). Little-endian.
namespace sealengine {

struct MOTTrack {
    std::string name; // Shift-JIS
    std::int32_t id = 0;
    std::int32_t parentId = -1;
    std::vector<CSQT> keys; // one per frame
};

class CMOTData {
public:
    static constexpr std::size_t kFrameRecordBytes = 44;

    virtual ~CMOTData() = default;

    // Parses a whole image; bytes after the last track are ignored. A failed
    // read keeps the tracks read before it.
    bool Read(const void* image, std::size_t size);
    // The tag and the version.
    bool ReadHeader(bytes::CByteReader& reader);
    // The track count and the tracks, of frameCount frames each.
    bool ReadTracks(bytes::CByteReader& reader);

    // The empty string out of range.
    std::string GetTrackName(std::int32_t index) const;
    std::int32_t GetTrackCount() const { return static_cast<std::int32_t>(tracks.size()); }

    float unitScale = 1.0f; // applied to every translation read
    std::int32_t version = -1;
    std::int32_t frameCount = 0;
    std::vector<MOTTrack> tracks;
};

} // namespace sealengine
