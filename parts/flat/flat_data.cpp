/*
 * Holds the contents of a flat library in maps by name: textures, sounds, timelines, stop motions
 * and emitters. Lookups share one helper that normalises the name asked for and returns a plain
 * pointer, still owned by the map. Layers refer to nested timelines by name, so counting z layers
 * goes back through the library at each level. The info text is built from all this on first
 * request and kept until Clear.
 */
#include "parts/flat/flat_data.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/common/imemory.h"
#include "base/interfaces/memory.h"
#include "base/interfaces/surface.h"
#include "parts/flat/flat_reader.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"

namespace partsengine {

namespace {

// Only the name asked for is normalised, so a key is found only if it was stored in normal form. A
// missing name gives null.
template <class Map>
auto* Find(const Map& map, const std::string& name)
{
    const auto it = map.find(NormalizeFlatName(name));
    return it == map.end() ? nullptr : it->second.Get();
}

// A graphic layer counts as 1, or as the whole count of the timeline its reference names. Two
// picture layers and one layer showing a timeline of 3 make 5.
int CountZ(const CFlatTimeLineData& timeLine, const CFlatData& data, std::map<const CFlatTimeLineData*, int>& memo,
           int depth)
{
    // The 0 goes in before the layers are walked, which is what ends a cycle. Map iterators
    // survive the insertions made by the recursion, so the result can be written through this one
    // afterwards.
    const auto [it, first] = memo.try_emplace(&timeLine, 0);
    // A timeline met again on its own path (a cycle, which loading refuses) adds nothing.
    if (!first || depth > kMaxFlatNesting)
        return it->second;
    std::int64_t sum = 0;
    for (const RefPtr<CFlatLayerData>& layer : timeLine.Layers()) {
        if (layer->kind != CFlatLayerData::kGraphic)
            continue;
        const CFlatTimeLineData* nested = data.GetTimeLine(layer->reference);
        // Each term is at most INT_MAX, so the 64-bit sum cannot overflow before it is capped.
        sum = std::min<std::int64_t>(sum + (nested ? CountZ(*nested, data, memo, depth + 1) : 1), INT_MAX);
    }
    it->second = int(sum);
    return it->second;
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs a copy taken before it.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(n > 0 ? std::size_t(n) : 0, '\0');
    // The size passed includes the string's own terminator, which vsnprintf overwrites with
    // another null. A failed or empty format gives an empty string.
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

// The smallest power of two at least the side; 1 for none.
std::int64_t PowerOfTwoAtLeast(int side)
{
    // 64 bits, since a side above 2^30 needs 2^31, which int cannot hold. 600 gives 1024, and 512
    // stays 512.
    std::int64_t p = 1;
    while (p < side)
        p *= 2;
    return p;
}

} // namespace

std::string NormalizeFlatName(const std::string& name)
{
    std::string normal = name;
    // One byte replaces one byte, so the offsets stay right while the cursor walks the string
    // being changed.
    for (platform::text::CSjisCursor c(normal); !c.AtEnd(); c.Next())
        if (c.Byte() == '/')
            normal[c.Offset()] = '\\';
    return normal;
}

bool ReadFlatName(bytes::CByteReader& reader, std::string& name)
{
    std::uint32_t length = 0;
    if (!reader.ReadU32(length))
        return false;
    // Names fill whole groups of four bytes: a length of 5 takes 8 bytes, and 8 takes 8. In 32
    // bits a length of 0xFFFFFFFF would wrap to an area of 0 and pass the check below.
    const std::uint64_t area = (std::uint64_t(length) + 3) & ~std::uint64_t(3);
    return area <= reader.GetRemaining() && reader.ReadFixedString(std::size_t(area), name);
}

// The neutral key: unit scale, full multiply colour and alpha, nothing added. originMode and
// textureOption start at 1, not 0.
void CFlatKeyDataGraphic::Reset()
{
    posX = posY = 0;
    scaleX = scaleY = 1;
    srcX = srcY = srcWidth = srcHeight = 0;
    rotX = rotY = rotZ = 0;
    pivotX = pivotY = 0;
    originMode = 1;
    flipV = flipH = false;
    std::fill(std::begin(mulColor), std::end(mulColor), 255);
    std::fill(std::begin(addColor), std::end(addColor), 0);
    blend = 0;
    textureOption = 1;
    alpha = 255;
}

void CFlatLayerData::Clear()
{
    kind = 0;
    name.clear();
    reference.clear();
    firstFrame = frameCount = 0;
    graphicKeys.clear();
    soundKeys.clear();
    scriptKeys.clear();
}

void CFlatLayerData::MakeRootSoundLayer()
{
    Clear();
    kind = kSound;
    name = platform::text::Sjis("ルートサウンドレイヤ");
    // One frame from frame 0, just enough to hold the single default key below.
    frameCount = 1;
    soundKeys.emplace(0, RefPtr<CFlatKeyDataSound>::Adopt(new CFlatKeyDataSound));
}

void CFlatTimeLineData::Clear()
{
    layers_.clear();
    // -1 means no frames, so a first layer ending at frame 0 already raises it.
    endFrame_ = -1;
}

void CFlatTimeLineData::Append(RefPtr<CFlatLayerData> layer)
{
    // Far frames of outside data stay within int's range.
    const std::int64_t last = std::int64_t(layer->firstFrame) + layer->frameCount - 1;
    // The end is that of the layer reaching furthest: frames 0 to 9 and then 5 to 14 give 9, then
    // 14. It is worked out before the move below empties the pointer.
    endFrame_ = std::int32_t(std::clamp<std::int64_t>(std::max<std::int64_t>(endFrame_, last), INT_MIN, INT_MAX));
    layers_.push_back(std::move(layer));
}

void CFlatTimeLineData::AddRootSoundLayer()
{
    auto layer = RefPtr<CFlatLayerData>::Adopt(new CFlatLayerData);
    layer->MakeRootSoundLayer();
    Append(std::move(layer));
}

int CFlatTimeLineData::CountZLayers(const CFlatData& data) const
{
    // Counted once per timeline, so timelines shown by many layers cost no more.
    std::map<const CFlatTimeLineData*, int> memo;
    return CountZ(*this, data, memo, 0);
}

CFlatData::~CFlatData() = default;

void CFlatData::Clear()
{
    frameRate = 0;
    frameTime = 0;
    stageWidth = stageHeight = 0;
    cameraDistance = stageWidthMetres = pixelsPerMetre = metresPerPixel = 0;
    partWidth = partHeight = 0;
    drawOrderCount = 1;
    mainTimeLine_.Reset();
    // Keyed by surface, so these entries must go together with the textures they describe.
    mipMaps_.clear();
    textures_.clear();
    sounds_.clear();
    timeLines_.clear();
    stopMotions_.clear();
    emitters_.clear();
    infoText_.clear();
}

bool CFlatData::AddSoundData(const std::string& name, const void* bytes, std::size_t size)
{
    // The upper bound is there because Alloc takes its size as an int.
    if (!bytes || size == 0 || size > std::size_t(INT_MAX))
        return false;
    auto memory = RefPtr<IMemory>::Adopt(new common::CIMemory);
    if (!memory->Alloc(int(size)))
        return false;
    // The bytes are copied, so the caller keeps its own buffer. A second sound of the same name
    // replaces the first.
    std::memcpy(memory->GetData(), bytes, size);
    sounds_[name] = std::move(memory);
    return true;
}

bool CFlatData::HasTexture(const std::string& name) const { return Find(textures_, name) != nullptr; }
bool CFlatData::HasSound(const std::string& name) const { return Find(sounds_, name) != nullptr; }
bool CFlatData::HasTimeLine(const std::string& name) const { return Find(timeLines_, name) != nullptr; }
bool CFlatData::HasStopMotion(const std::string& name) const { return Find(stopMotions_, name) != nullptr; }
bool CFlatData::HasEmitter(const std::string& name) const { return Find(emitters_, name) != nullptr; }
ISurface* CFlatData::GetTexture(const std::string& name) const { return Find(textures_, name); }
IMemory* CFlatData::GetSound(const std::string& name) const { return Find(sounds_, name); }
CFlatTimeLineData* CFlatData::GetTimeLine(const std::string& name) const { return Find(timeLines_, name); }
CFlatStopMotionData* CFlatData::GetStopMotion(const std::string& name) const { return Find(stopMotions_, name); }
CFlatEmitterData* CFlatData::GetEmitter(const std::string& name) const { return Find(emitters_, name); }

bool CFlatData::IsMipMapped(ISurface* surface) const
{
    const auto it = mipMaps_.find(surface);
    // A surface with no entry counts as not mip-mapped, as does any value other than 1.
    return it != mipMaps_.end() && it->second == 1;
}

void CFlatData::GetTextureSize(const std::string& name, int& width, int& height) const
{
    // A stop motion goes before a texture of the same name and answers with the size of its first
    // picture. If no texture is found the outputs stay as they were.
    const CFlatStopMotionData* series = GetStopMotion(name);
    if (ISurface* texture = GetTexture(series ? series->firstPictureName : name)) {
        width = texture->GetWidth();
        height = texture->GetHeight();
    }
}

void CFlatData::GetTextureNames(std::vector<std::string>& names) const
{
    names.clear();
    for (const auto& [name, texture] : textures_)
        names.push_back(name);
}

void CFlatData::GetSoundNames(std::vector<std::string>& names) const
{
    names.clear();
    for (const auto& [name, sound] : sounds_)
        names.push_back(name);
}

std::string CFlatData::GetInfoText()
{
    using platform::text::Sjis;
    // Changes made after the first call do not show until Clear empties the text.
    if (!infoText_.empty())
        return infoText_;
    std::string textures;
    float total = 0;
    for (const auto& [name, texture] : textures_) {
        const int width = texture->GetWidth(), height = texture->GetHeight();
        const bool mipMapped = IsMipMapped(texture.Get());
        // An estimate with both sides rounded up to powers of two, four bytes a pixel, and half as
        // much again for mip maps. 600 x 400 counts as 1024 x 512, so 2048 kb, or 3072 kb with mip
        // maps.
        const float kb = float(PowerOfTwoAtLeast(width)) * float(PowerOfTwoAtLeast(height)) * 4.0f *
            (mipMapped ? 1.5f : 1.0f) / 1024.0f;
        total += kb;
        const char* yes = Sjis("あり");
        const char* no = Sjis("なし");
        textures += Format(Sjis(" >> %s [%d x %d]\n >> αマップ%s ミップマップ%s\n >> %f kb\n\n"), name.c_str(), width,
                           height, texture->HasAlpha() ? yes : no, mipMapped ? yes : no, double(kb));
    }
    // May be null, in which case the end frame prints as -1, the same as for an empty timeline.
    const CFlatTimeLineData* main = mainTimeLine_.Get();
    infoText_ = Format("FPS\n > %d\n\n", frameRate) +
        Format(Sjis("ビューサイズ (px)\n > [%d, %d]\n\n"), stageWidth, stageHeight) +
        Format(Sjis("カメラからの距離 (m)\n > %f\n\n"), double(cameraDistance)) +
        Format(Sjis("１ｍのピクセル数\n > %f\n\n"), double(float(stageWidth) / stageWidthMetres)) +
        Format(Sjis("パーツとしてのサイズ (px)\n > [%d, %d]\n\n"), partWidth, partHeight) +
        Format(Sjis("終了フレーム\n > %d\n\n"), main ? main->GetEndFrame() : -1) +
        Format(Sjis("サウンド数\n > %d\n\n"), int(sounds_.size())) +
        Format(Sjis("テクスチャ数\n > %d枚 %f kb\n\n"), int(textures_.size()), double(total)) + textures;
    return infoText_;
}

} // namespace partsengine
