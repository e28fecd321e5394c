#include "engine3d/model/mot_data.h"

#include <cstdint>

#include "engine3d/foundation/error_report.h"
#include "platform/text/sjis.h"

namespace sealengine {

namespace {

constexpr const char kUnsupportedVersionMessage[] = "MOTファイル【 %d 】には対応していません";

// The least a track record takes besides its frames: an empty name's NUL,
// the id and the parent id.
constexpr std::uint64_t kTrackHeadBytes = 1 + 4 + 4;

} // namespace

bool CMOTData::Read(const void* image, std::size_t size)
{
    tracks.clear();
    bytes::CByteReader reader(image, size);
    if (!ReadHeader(reader))
        return false;
    // Every track holds this many frames; a negative count is no count.
    std::int32_t frames = 0;
    if (!reader.ReadInt(frames) || frames < 0)
        return false;
    frameCount = frames;
    return ReadTracks(reader);
}

bool CMOTData::ReadHeader(bytes::CByteReader& reader)
{
    std::string tag;
    if (!reader.ReadString(tag) || tag != "MOT")
        return false;
    std::int32_t fileVersion = 0;
    if (!reader.ReadInt(fileVersion))
        return false;
    if (fileVersion != 0)
        return ReportSealEngineError(platform::text::Sjis(kUnsupportedVersionMessage), fileVersion);
    version = 0;
    return true;
}

bool CMOTData::ReadTracks(bytes::CByteReader& reader)
{
    std::int32_t count = 0;
    if (!reader.ReadInt(count))
        return false;
    tracks.clear();
    if (count <= 0)
        return true;
    // Counts are checked against the bytes left before anything is sized, so
    // that a damaged count fails at once instead of reserving gigabytes. In 64
    // bits neither product can overflow: both factors are below 2^31 and 2^38.
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(frameCount) * kFrameRecordBytes;
    const std::uint64_t trackBytes = kTrackHeadBytes + frameBytes;
    if (static_cast<std::uint64_t>(count) > reader.GetRemaining() / trackBytes)
        return false;
    tracks.resize(static_cast<std::size_t>(count));
    for (MOTTrack& track : tracks) {
        if (!reader.ReadString(track.name) || !reader.ReadInt(track.id) || !reader.ReadInt(track.parentId))
            return false;
        const unsigned char* frames = reader.Take(static_cast<std::size_t>(frameBytes));
        if (!frames)
            return false;
        track.keys.resize(static_cast<std::size_t>(frameCount));
        bytes::CSpanReader span{frames};
        for (CSQT& key : track.keys) {
            float tx, ty, tz, qw, qx, qy, qz;
            span.ReadFloat(tx), span.ReadFloat(ty), span.ReadFloat(tz);
            span.ReadFloat(qw), span.ReadFloat(qx), span.ReadFloat(qy), span.ReadFloat(qz);
            span.at += kFrameRecordBytes - 28; // reserved
            key.translation = {tx * unitScale, ty * unitScale, tz * unitScale};
            key.rotation = {qx, qy, qz, qw};
        }
    }
    return true;
}

std::string CMOTData::GetTrackName(std::int32_t index) const
{
    if (index < 0 || index >= GetTrackCount())
        return std::string();
    return tracks[static_cast<std::size_t>(index)].name;
}

} // namespace sealengine
