#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "base/component/ref_ptr.h"
#include "base/interfaces/memory.h"
#include "base/interfaces/surface.h"
#include "parts/flat/flat_emitter_data.h"
#include "parts/flat/flat_ref_counted.h"

class IDecodeCG;

namespace partsengine {

class CFlatData;

// A name as the flat library looks it up: '/' read as '\', letter case kept.
std::string NormalizeFlatName(const std::string& name);

// A padded name field of a flat file: a length L, then L bytes rounded up to
// a multiple of 4; the name ends at the first NUL of that area.
bool ReadFlatName(bytes::CByteReader& reader, std::string& name);

// One graphic key: where a layer's picture stands on one frame and how it is
// coloured. Fields as the file gives them; positions are floats whatever the
// data version.
class CFlatKeyDataGraphic final : public CFlatRefCounted {
public:
    int GetKeyType() const { return 0; }
    void Reset();
    // One key record of the data version (92, 96 or 100 bytes) from bytes known to hold it.
    void Read(int version, const unsigned char* record);
    // The bytes of one key record of that data version.
    static std::size_t RecordSize(int version) { return version < 8 ? 92 : version == 8 ? 96 : 100; }

    float posX = 0, posY = 0;
    float scaleX = 1, scaleY = 1;
    std::int32_t srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0; // width or height 0: the whole picture
    float rotX = 0, rotY = 0, rotZ = 0;                           // degrees
    std::int32_t pivotX = 0, pivotY = 0;
    std::int32_t originMode = 1;
    bool flipV = false, flipH = false;
    std::int32_t mulColor[3] = {255, 255, 255};
    std::int32_t addColor[3] = {0, 0, 0};
    std::int32_t blend = 0; // 0: the enclosing key's
    std::int32_t textureOption = 1;
    std::int32_t alpha = 255;

private:
    ~CFlatKeyDataGraphic() override = default;
};

// A frame on which a sound layer's sound starts.
class CFlatKeyDataSound final : public CFlatRefCounted {
public:
    int GetKeyType() const { return 1; }

private:
    ~CFlatKeyDataSound() override = default;
};

// A script key: a jump, a stop, or both (the jump counts).
class CFlatKeyDataScript final : public CFlatRefCounted {
public:
    int GetKeyType() const { return 2; }
    // One command list, ended by the word 0.
    bool Read(bytes::CByteReader& reader);

    std::int32_t jumpFrame = -1; // -1: no jump
    bool stop = false;

private:
    ~CFlatKeyDataScript() override = default;
};

// One layer of a timeline and its keys.
class CFlatLayerData final : public CFlatRefCounted {
public:
    enum Kind { kGraphic = 3, kSound = 4, kScript = 5 };

    // One layer record; false when it does not read completely.
    bool Read(bytes::CByteReader& reader, int version);
    void Clear();
    // The main timeline's layer that starts the companion sound on frame 0.
    void MakeRootSoundLayer();

    std::int32_t kind = 0;
    std::string name;
    std::string reference; // the library name the layer uses
    std::int32_t firstFrame = 0;
    std::int32_t frameCount = 0;
    // Graphic: index i is the key of frame firstFrame + i.
    std::vector<RefPtr<CFlatKeyDataGraphic>> graphicKeys;
    std::map<std::int32_t, RefPtr<CFlatKeyDataSound>> soundKeys;
    std::map<std::int32_t, RefPtr<CFlatKeyDataScript>> scriptKeys;

private:
    ~CFlatLayerData() override = default;
    bool ReadGraphicKeys(bytes::CByteReader& reader, int version);
    bool ReadSoundKeys(bytes::CByteReader& reader);
    bool ReadScriptKeys(bytes::CByteReader& reader);
};

// A timeline: its layers in file order and the last frame any of them spans.
class CFlatTimeLineData final : public CFlatRefCounted {
public:
    // Timeline data; the layers read before a failing one stay.
    bool Read(bytes::CByteReader& reader, int version);
    void Clear();
    void AddRootSoundLayer();
    // The draw-order steps the timeline needs: one per graphic layer, a
    // nested timeline's own count for a layer showing one. Held to int's range.
    int CountZLayers(const CFlatData& data) const;

    const std::vector<RefPtr<CFlatLayerData>>& Layers() const { return layers_; }
    std::int32_t GetEndFrame() const { return endFrame_; }

private:
    ~CFlatTimeLineData() override = default;
    void Append(RefPtr<CFlatLayerData> layer);

    std::vector<RefPtr<CFlatLayerData>> layers_;
    std::int32_t endFrame_ = -1;
};

// One stop-motion series: pictures named after the first, each shown for some frames.
class CFlatStopMotionData final : public CFlatRefCounted {
public:
    enum LoopMode { kOnce = 0, kLoop = 1, kBackAndForth = 2, kSingle = 3 };
    bool Read(bytes::CByteReader& reader);

    std::string firstPictureName;
    std::int32_t framesPerPicture = 1;
    std::int32_t loopMode = kOnce;

private:
    ~CFlatStopMotionData() override = default;
};

// One loaded flat animation: its stage, main timeline and library, shared by
// every sprite that shows it and not changed after loading.
class CFlatData final : public CFlatRefCounted {
public:
    // Clears, then reads a whole file image; false for one that is not a
    // flat file (what was read before the fault stays).
    bool Load(const void* bytes, std::int64_t size);
    void Clear();
    // Keeps a copy of the bytes as a library sound; false for no bytes.
    bool AddSoundData(const std::string& name, const void* bytes, std::size_t size);

    bool HasTexture(const std::string& name) const;
    bool HasSound(const std::string& name) const;
    bool HasTimeLine(const std::string& name) const;
    bool HasStopMotion(const std::string& name) const;
    bool HasEmitter(const std::string& name) const;
    // No reference added; null when the library has no such name.
    ISurface* GetTexture(const std::string& name) const;
    IMemory* GetSound(const std::string& name) const;
    CFlatTimeLineData* GetTimeLine(const std::string& name) const;
    CFlatStopMotionData* GetStopMotion(const std::string& name) const;
    CFlatEmitterData* GetEmitter(const std::string& name) const;
    CFlatTimeLineData* GetMainTimeLine() const { return mainTimeLine_.Get(); }
    bool IsMipMapped(ISurface* surface) const;
    // The texture's size (a stop-motion series: its first picture's); the outputs stay without one.
    void GetTextureSize(const std::string& name, int& width, int& height) const;
    // Empty the list, then every name in name order.
    void GetTextureNames(std::vector<std::string>& names) const;
    void GetSoundNames(std::vector<std::string>& names) const;
    // The developer's summary of the stage and textures, built once.
    std::string GetInfoText();

    std::int32_t frameRate = 0;
    float frameTime = 0; // seconds per frame
    std::int32_t stageWidth = 0, stageHeight = 0;
    float cameraDistance = 0; // metres
    float stageWidthMetres = 0;
    float pixelsPerMetre = 0;
    float metresPerPixel = 0;
    std::int32_t partWidth = 0, partHeight = 0;
    std::int32_t dataVersion = 0;
    std::int32_t drawOrderCount = 1;

private:
    ~CFlatData() override;
    void ReadHeader32(bytes::CByteReader& reader);
    void ReadHeader64(bytes::CByteReader& reader);
    bool ReadLibrary(bytes::CByteReader& reader);
    bool ReadLibraryRecord(bytes::CByteReader& reader, IDecodeCG& decoder);
    bool AddLibraryItem(const std::string& name, std::int32_t kind, const unsigned char* data, std::size_t size,
                        IDecodeCG& decoder);
    bool NameTaken(const std::string& name) const;
    // Refuses nested timelines that refer to themselves, nest too deep or
    // expand to too many layers.
    bool CheckNesting() const;

    RefPtr<CFlatTimeLineData> mainTimeLine_;
    std::map<std::string, RefPtr<ISurface>> textures_;
    std::map<ISurface*, std::int32_t> mipMaps_;
    std::map<std::string, RefPtr<IMemory>> sounds_;
    std::map<std::string, RefPtr<CFlatTimeLineData>> timeLines_;
    std::map<std::string, RefPtr<CFlatStopMotionData>> stopMotions_;
    std::map<std::string, RefPtr<CFlatEmitterData>> emitters_;
    std::string infoText_;
};

} // namespace partsengine
