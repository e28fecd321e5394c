// Reading flat animation files: the chunks, timelines, layers, keys and library.
#include "parts/flat/flat_reader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "base/bytes/byte_order.h"
#include "base/fileimage/file_image_analyser.h"
#include "base/interfaces/i_decode_cg.h"
#include "base/zlib/inflate.h"
#include "render/picture/decode_cg.h"

namespace partsengine {

namespace {

// Compares exactly four bytes: tag needs that many readable, and name must have four characters.
bool IsTag(const unsigned char* tag, const char* name) { return std::memcmp(tag, name, 4) == 0; }

// The layers a timeline expands to through its nested timelines, memoised;
// -1 for a cycle or nesting past the limit.
std::int64_t ExpandedLayers(const CFlatTimeLineData& timeLine, const CFlatData& data,
                            std::map<const CFlatTimeLineData*, std::int64_t>& memo, int depth)
{
    // The entry starts at -1 and gets its sum only when the walk is done. A timeline met again
    // after that costs one lookup, however many layers refer to it.
    const auto [it, first] = memo.try_emplace(&timeLine, -1);
    if (!first)
        return it->second; // -1 while on the current path: a cycle
    if (depth > kMaxFlatNesting)
        return -1;
    // Each layer counts as one, and a graphic layer naming a timeline adds that timeline's layers:
    // three layers, one of them nesting a timeline of four, make 7.
    std::int64_t sum = 0;
    for (const RefPtr<CFlatLayerData>& layer : timeLine.Layers()) {
        ++sum;
        if (layer->kind == CFlatLayerData::kGraphic)
            if (const CFlatTimeLineData* nested = data.GetTimeLine(layer->reference)) {
                const std::int64_t n = ExpandedLayers(*nested, data, memo, depth + 1);
                if (n < 0)
                    return -1;
                sum += n;
            }
        // Held to one above the limit after each layer: still recognisably too many, yet the sum
        // cannot keep growing through repeated nesting.
        sum = std::min(sum, kMaxFlatLayerInstances + 1);
    }
    it->second = sum;
    return sum;
}

} // namespace

// The record comes without a length, so the caller must supply RecordSize(version) bytes. The
// order of the reads is the layout: 25 values from version 9 on, 24 at version 8 and 23 below
// that. Fields an older version lacks keep what Reset gave them.
void CFlatKeyDataGraphic::Read(int version, const unsigned char* record)
{
    Reset();
    bytes::CSpanReader r{record};
    if (version >= 5) {
        r.ReadFloat(posX), r.ReadFloat(posY);
    } else {
        // Before version 5 the position is stored as integers, so it is read as such and
        // converted.
        std::int32_t x = 0, y = 0;
        r.ReadInt(x), r.ReadInt(y);
        posX = float(x), posY = float(y);
    }
    r.ReadFloat(scaleX), r.ReadFloat(scaleY);
    r.ReadFloat(rotX), r.ReadFloat(rotY), r.ReadFloat(rotZ);
    for (std::int32_t& c : addColor)
        r.ReadInt(c);
    for (std::int32_t& c : mulColor)
        r.ReadInt(c);
    r.ReadInt(alpha);
    r.ReadInt(srcX), r.ReadInt(srcY), r.ReadInt(srcWidth), r.ReadInt(srcHeight);
    r.ReadInt(blend);
    if (version >= 9)
        r.ReadInt(textureOption);
    r.ReadInt(pivotX), r.ReadInt(pivotY);
    if (version >= 8)
        r.ReadInt(originMode);
    // Only the value 1 flips, and the flag for flipV comes before the one for flipH.
    std::int32_t flip = 0;
    r.ReadInt(flip);
    flipV = flip == 1;
    r.ReadInt(flip);
    flipH = flip == 1;
}

// A key is a run of words ended by 0: 1 is followed by the jump's frame, 2 sets the stop, and
// other values are passed over. The words 1, 12, 2, 0 give jumpFrame 12 with stop set. Data that
// ends before the 0 fails.
bool CFlatKeyDataScript::Read(bytes::CByteReader& reader)
{
    for (;;) {
        std::int32_t word = 0;
        if (!reader.ReadInt(word))
            return false;
        if (word == 0)
            return true;
        if (word == 1 && !reader.ReadInt(jumpFrame))
            return false;
        if (word == 2)
            stop = true;
    }
}

bool CFlatLayerData::Read(bytes::CByteReader& reader, int version)
{
    Clear();
    if (!ReadFlatName(reader, name) || !ReadFlatName(reader, reference) || !reader.ReadInt(kind) ||
        !reader.ReadInt(firstFrame) || !reader.ReadInt(frameCount))
        return false;
    switch (kind) {
    case kGraphic: return ReadGraphicKeys(reader, version);
    case kSound: return ReadSoundKeys(reader);
    case kScript: return ReadScriptKeys(reader);
    // A layer of another kind is kept with its five header fields alone, and the next layer is
    // read straight after them. BuildLayers makes no view for it.
    default: return true;
    }
}

bool CFlatLayerData::ReadGraphicKeys(bytes::CByteReader& reader, int version)
{
    // One key per frame: a negative count has no keys to give, and the keys
    // must be there before room is made for them.
    const std::size_t size = CFlatKeyDataGraphic::RecordSize(version);
    // The product is taken in 64 bits so that a large count cannot wrap round and pass the test.
    if (frameCount < 0 || std::uint64_t(frameCount) * size > reader.GetRemaining())
        return false;
    graphicKeys.reserve(std::size_t(frameCount));
    for (std::int32_t i = 0; i < frameCount; ++i) {
        auto key = RefPtr<CFlatKeyDataGraphic>::Adopt(new CFlatKeyDataGraphic);
        // Take has the bytes for each key, because the whole run was measured above.
        key->Read(version, reader.Take(size));
        graphicKeys.push_back(std::move(key));
    }
    return true;
}

bool CFlatLayerData::ReadSoundKeys(bytes::CByteReader& reader)
{
    std::uint32_t count = 0;
    if (!fileimage::ReadRecordCount(reader, count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t frame = 0;
        // A sound key is nothing but its frame number; the sound itself is named by the layer's
        // reference. A second key on the same frame makes emplace report false and fails the
        // layer.
        if (!reader.ReadInt(frame) ||
            !soundKeys.emplace(frame, RefPtr<CFlatKeyDataSound>::Adopt(new CFlatKeyDataSound)).second)
            return false;
    }
    return true;
}

bool CFlatLayerData::ReadScriptKeys(bytes::CByteReader& reader)
{
    std::uint32_t count = 0;
    if (!fileimage::ReadRecordCount(reader, count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t frame = 0;
        // A repeated frame is refused before its words are read.
        if (!reader.ReadInt(frame) || scriptKeys.count(frame))
            return false;
        auto key = RefPtr<CFlatKeyDataScript>::Adopt(new CFlatKeyDataScript);
        if (!key->Read(reader))
            return false;
        scriptKeys.emplace(frame, std::move(key));
    }
    return true;
}

bool CFlatTimeLineData::Read(bytes::CByteReader& reader, int version)
{
    Clear();
    std::uint32_t count = 0;
    if (!fileimage::ReadRecordCount(reader, count))
        return false;
    // No room is made for the count: each layer must be read to be kept.
    for (std::uint32_t i = 0; i < count; ++i) {
        auto layer = RefPtr<CFlatLayerData>::Adopt(new CFlatLayerData);
        if (!layer->Read(reader, version))
            return false;
        Append(std::move(layer));
    }
    return true;
}

// The reads are chained in file order and stop at the first that fails. A series needs at least
// one frame per picture; loopMode is taken as it comes.
bool CFlatStopMotionData::Read(bytes::CByteReader& reader)
{
    firstPictureName.clear();
    framesPerPicture = 0;
    loopMode = kOnce;
    return ReadFlatName(reader, firstPictureName) && reader.ReadInt(framesPerPicture) && reader.ReadInt(loopMode) &&
        framesPerPicture >= 1;
}

// Depends on dataVersion, so the FLAT chunk has to come before the timelines. From version 4 on
// the data is a 32-bit unpacked size followed by the packed bytes; older data is read in place.
RefPtr<CFlatTimeLineData> ReadFlatTimeLine(const CFlatData& data, const unsigned char* bytes, std::size_t size)
{
    // Holds the bytes that reader points into after unpacking, so it must live until the timeline
    // has been read.
    std::vector<unsigned char> unpacked;
    bytes::CByteReader reader(bytes, size);
    if (data.dataVersion >= 4) {
        std::uint32_t unpackedSize = 0;
        // The size is read first: only its success shows that there are four bytes, without which
        // size - 4 would wrap round.
        if (!reader.ReadU32(unpackedSize) ||
            !nutria::InflateExactly(bytes + 4, size - 4, unpackedSize, kMaxFlatTimeLineBytes, unpacked))
            return nullptr;
        reader = bytes::CByteReader(unpacked.data(), unpacked.size());
    }
    auto timeLine = RefPtr<CFlatTimeLineData>::Adopt(new CFlatTimeLineData);
    if (!timeLine->Read(reader, data.dataVersion))
        return nullptr;
    return timeLine;
}

// Walks chunks of a four-byte tag, a payload size and the payload. Null or empty input returns
// before Clear and leaves earlier data alone; a later failure can leave the object partly filled.
bool CFlatData::Load(const void* bytes, std::int64_t size)
{
    if (!bytes || size <= 0)
        return false;
    Clear();
    bytes::CByteReader reader(bytes, std::size_t(size));
    while (!reader.AtEnd()) {
        const unsigned char* tag = reader.Take(4);
        std::uint32_t payload = 0;
        if (!tag || !reader.ReadU32(payload) || payload > reader.GetRemaining())
            return false;
        if (IsTag(tag, "FLAT") && payload == 32) {
            ReadHeader32(reader);
        } else if (IsTag(tag, "FLAT") && payload == 64) {
            ReadHeader64(reader);
        } else if (IsTag(tag, "MTLC")) {
            RefPtr<CFlatTimeLineData> timeLine = ReadFlatTimeLine(*this, reader.Take(payload), payload);
            if (!timeLine)
                return false;
            // Done for the main timeline only; timelines from the library are stored without it.
            timeLine->AddRootSoundLayer();
            mainTimeLine_ = std::move(timeLine);
        } else if (IsTag(tag, "LIBL")) {
            // The records are read one after another; the next chunk starts after the last.
            if (!ReadLibrary(reader))
                return false;
        }
        // Any other chunk is not skipped: its payload is read as the next chunks.
    }
    // Layers refer to timelines by name, and the library may follow the main timeline, so nesting
    // can be judged only once the last chunk is in.
    if (!CheckNesting())
        return false;
    // Below version 7 the count is made from the main timeline and replaces whatever a header set.
    // It is handed the whole data, so it waits for the library.
    if (dataVersion < 7 && mainTimeLine_)
        drawOrderCount = mainTimeLine_->CountZLayers(*this);
    return true;
}

bool CFlatData::CheckNesting() const
{
    // One memo serves all the checks, so timelines shared between several others are walked once.
    // Library timelines are tested even if the main one does not use them.
    std::map<const CFlatTimeLineData*, std::int64_t> memo;
    auto fits = [&](const CFlatTimeLineData& t) {
        const std::int64_t n = ExpandedLayers(t, *this, memo, 0);
        return n >= 0 && n <= kMaxFlatLayerInstances;
    };
    for (const auto& [name, timeLine] : timeLines_)
        if (!fits(*timeLine.Get()))
            return false;
    return !mainTimeLine_ || fits(*mainTimeLine_.Get());
}

void CFlatData::ReadHeader32(bytes::CByteReader& reader)
{
    reader.ReadInt(frameRate), reader.ReadInt(stageWidth), reader.ReadInt(stageHeight);
    reader.ReadFloat(cameraDistance), reader.ReadFloat(stageWidthMetres);
    reader.ReadInt(partWidth), reader.ReadInt(partHeight), reader.ReadInt(dataVersion);
    frameTime = 1.0f / float(frameRate);
    // With a stage 800 pixels and 4 metres wide this gives 200 pixels per metre, and 0.005 metres
    // per pixel below.
    pixelsPerMetre = float(stageWidth) / stageWidthMetres;
    metresPerPixel = 1.0f / pixelsPerMetre;
}

void CFlatData::ReadHeader64(bytes::CByteReader& reader)
{
    reader.ReadInt(dataVersion), reader.ReadInt(frameRate), reader.ReadInt(stageWidth), reader.ReadInt(stageHeight);
    reader.ReadFloat(cameraDistance), reader.ReadFloat(stageWidthMetres);
    reader.ReadInt(partWidth), reader.ReadInt(partHeight), reader.ReadInt(drawOrderCount);
    // The nine values above take 36 bytes; skipping 28 completes the 64 and puts the reader on the
    // next tag.
    reader.Skip(28);
    frameTime = 1.0f / float(frameRate);
    pixelsPerMetre = float(stageWidth) / stageWidthMetres;
    metresPerPixel = 1.0f / pixelsPerMetre;
}

bool CFlatData::ReadLibrary(bytes::CByteReader& reader)
{
    std::uint32_t count = 0;
    if (!reader.ReadU32(count))
        return false;
    decodecg::CDecodeCG* component = GetDecodeCGComponent();
    // The reference from QueryInterface is taken over here and released on return. One decoder
    // serves the whole library, and without it even a library with no pictures fails.
    auto decoder = RefPtr<IDecodeCG>::Adopt(
        component ? static_cast<IDecodeCG2*>(component->QueryInterface(guids::DecodeCG2)) : nullptr);
    if (!decoder)
        return false;
    // Each record takes at least 13 bytes, so a count beyond the bytes ends at the first record that is not there.
    for (std::uint32_t i = 0; i < count; ++i)
        if (!ReadLibraryRecord(reader, *decoder.Get()))
            return false;
    return true;
}

bool CFlatData::ReadLibraryRecord(bytes::CByteReader& reader, IDecodeCG& decoder)
{
    std::string name;
    std::int32_t kind = 0, size = 0;
    if (!ReadFlatName(reader, name) || !reader.ReadInt(kind) || !reader.ReadInt(size) || size < 1 ||
        std::size_t(size) > reader.GetRemaining())
        return false;
    const unsigned char* data = reader.Take(std::size_t(size));
    // Data is padded to a multiple of four: 13 bytes are followed by 3, while 16 are followed by
    // none. The padding is skipped here so that the next record starts in the right place.
    if (!reader.Skip(std::size_t((4 - size % 4) % 4)) || NameTaken(name))
        return false;
    return AddLibraryItem(name, kind, data, std::size_t(size), decoder);
}

// Names are unique across all five maps, not just within a kind: a layer's reference is a bare
// name without a kind, so it must lead to one item.
bool CFlatData::NameTaken(const std::string& name) const
{
    return textures_.count(name) || sounds_.count(name) || timeLines_.count(name) || stopMotions_.count(name) ||
        emitters_.count(name);
}

bool CFlatData::AddLibraryItem(const std::string& name, std::int32_t kind, const unsigned char* data, std::size_t size,
                               IDecodeCG& decoder)
{
    // Bounded to this item's bytes, so a faulty record cannot read on into the next one.
    bytes::CByteReader record(data, size);
    switch (kind) {
    case 2: {
        std::int32_t mipMap = 0;
        // Version 0 has no such value; the picture then starts at the first byte.
        if (dataVersion >= 1 && !record.ReadInt(mipMap))
            return false;
        // Measured before the call, because the order in which arguments are evaluated is not
        // fixed and Take changes what remains.
        const std::size_t left = record.GetRemaining();
        auto texture = RefPtr<ISurface>::Adopt(decoder.Decode(record.Take(left), int(left)));
        if (!texture)
            return false;
        // Keyed by the surface's address, so it has to come before the move below, which empties
        // texture. The entry in textures_ then holds the surface.
        mipMaps_[texture.Get()] = mipMap;
        textures_[name] = std::move(texture);
        return true;
    }
    case 4: return AddSoundData(name, data, size);
    case 5: {
        // Given the raw bytes and not record, since ReadFlatTimeLine sets up its own reader and
        // may have to unpack first.
        RefPtr<CFlatTimeLineData> timeLine = ReadFlatTimeLine(*this, data, size);
        if (!timeLine)
            return false;
        timeLines_[name] = std::move(timeLine);
        return true;
    }
    case 6: {
        auto series = RefPtr<CFlatStopMotionData>::Adopt(new CFlatStopMotionData);
        if (!series->Read(record))
            return false;
        stopMotions_[name] = std::move(series);
        return true;
    }
    case 7: {
        // Stored only after a full read; on failure the RefPtr drops the half-read emitter and the
        // name stays free.
        auto emitter = RefPtr<CFlatEmitterData>::Adopt(new CFlatEmitterData);
        if (!emitter->Read(dataVersion, record))
            return false;
        emitters_[name] = std::move(emitter);
        return true;
    }
    default: return true; // other kinds are skipped, their names not taken
    }
}

} // namespace partsengine
