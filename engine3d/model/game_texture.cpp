/*
 * Loads decoded pictures through the resource manager, keeps an optional shrunken copy beside the
 * full image, and shares the resulting textures by key. A request to the texture manager ends in
 * Get, which searches the cache under the lock and on a miss builds a texture, hands it the
 * resource manager and the current reduction, and runs the load for its kind. The loads all finish
 * in Finish, which checks the size and makes the reduced copy, so both settings must be in place
 * before a load starts. The frame list sits on top and asks the manager for numbered names until
 * one is missing.
 */
#include "engine3d/model/game_texture.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/common/path.h"
#include "base/interfaces/surface.h"
#include "base/zlib/crc32.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/resource_manager.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

namespace {

// The %s takes the texture's first name; Finish passes the text through Sjis before it is
// reported.
constexpr const char* kTextureWarning = "テクスチャ [%s]\nは２の累乗サイズではありません";
constexpr const char* kNormalWarning = "法線テクスチャ [%s]\nは２の累乗サイズではありません";

// n & (n - 1) clears the lowest set bit, so only a power of two leaves 0: 64 & 63 is 0, but 96 &
// 95 is 64. Zero and negative sides are refused first.
bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

bool IsPowerOfTwoImage(ISurface* image) { return IsPowerOfTwo(image->GetWidth()) && IsPowerOfTwo(image->GetHeight()); }

// Sides beyond this cannot be a picture the decoders made; it also keeps the
// area sums of DownsampleImage inside 64 bits.
constexpr int kMaxSide = 1 << 16;

bool UsableSize(int width, int height) { return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide; }

// A picture with a second map gets an entry apart from the same picture alone: "a" and "b" give
// "a+b", "a" without a second name stays "a".
std::string CacheKey(const std::string& name, const std::string& secondName)
{
    return secondName.empty() ? name : name + "+" + secondName;
}

// Number 7 gives CG\CG00007.png. The longest 32-bit number takes 11 characters, so the result fits
// the buffer with room to spare.
std::string GameCGName(std::int32_t number)
{
    char name[32];
    std::snprintf(name, sizeof name, "CG\\CG%05d.png", static_cast<int>(number));
    return name;
}

// The first byte of a two-byte Shift_JIS character. The byte after it can have the value of '\',
// so MakeFrameName must step over it instead of testing it.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }

} // namespace

CGameTexture::~CGameTexture() { ReleaseImages(); }

// Runs before a load fetches its picture, so a load that fails leaves no image behind, not the
// previous one.
void CGameTexture::ReleaseImages()
{
    reducedImage.Reset();
    image.Reset();
}

// Hands out a bare pointer, null before a load; a later load or change of reduction can replace
// the surface behind it. A game CG has base -1, so reduction 1 is effectively 0 and still shows
// the full image, while reduction 2 shows the reduced one.
ISurface* CGameTexture::GetCurrentImage() const { return EffectiveReduction() < 1 ? image.Get() : reducedImage.Get(); }

void CGameTexture::SetName(const std::string& textureName)
{
    // name is a public field: assigning it without this method would leave nameCrc_ at the old
    // name's value.
    name = textureName;
    nameCrc_ = name.empty() ? 0 : nutria::Crc32(name.data(), name.size());
}

// The common end of the loads: takes over the fetched surface, or answers false when it is null. A
// null warning switches the power-of-two check off, which is how the loads pass on check == false.
bool CGameTexture::Finish(RefPtr<ISurface> held, const std::string& firstName, const char* warning, bool keepName)
{
    if (!held)
        return false;
    // A size no picture can have is refused before anything is made from it.
    if (!UsableSize(held->GetWidth(), held->GetHeight()))
        return false;
    image = std::move(held);
    // With an effective reduction of 0 or less this succeeds without making a copy. If a wanted
    // copy cannot be made, the full image goes too, so the failed load leaves nothing half done.
    if (!MakeReducedImage(image.Get())) {
        ReleaseImages();
        return false;
    }
    // Comes after the images are in place and its result is ignored: an odd size is reported but
    // does not fail the load.
    if (warning && !IsPowerOfTwoImage(image.Get()))
        ReportSealEngineError(Sjis(warning), firstName.c_str());
    if (keepName)
        SetName(firstName);
    return true;
}

bool CGameTexture::LoadTexture(const std::string& textureName, bool check)
{
    if (!resources)
        return false;
    ReleaseImages();
    return Finish(resources->GetSurface(textureName), textureName, check ? kTextureWarning : nullptr, true);
}

bool CGameTexture::LoadTextureWithAlphaMap(const std::string& textureName, const std::string& alphaName, bool check)
{
    if (!resources)
        return false;
    ReleaseImages();
    return Finish(resources->GetSurfaceWithAlphaMap(textureName, alphaName), textureName,
                  check ? kTextureWarning : nullptr, true);
}

// Normal maps have no check parameter: an odd size is reported whichever of the two normal loads
// is used.
bool CGameTexture::LoadNormalMap(const std::string& textureName)
{
    if (!resources)
        return false;
    ReleaseImages();
    return Finish(resources->GetSurfaceWithAlpha(textureName), textureName, kNormalWarning, true);
}

// The combined surface comes from both names, but only the first becomes the texture's name and
// appears in the warning.
bool CGameTexture::LoadNormalMapPair(const std::string& textureName, const std::string& secondName)
{
    if (!resources)
        return false;
    ReleaseImages();
    return Finish(resources->GetCombinedSurface(textureName, secondName), textureName, kNormalWarning, true);
}

// Passes no name and no warning, so name and CRC keep what they had, which is empty and 0 in a
// texture Get has just made.
bool CGameTexture::LoadGameCG(std::int32_t number)
{
    if (!resources)
        return false;
    ReleaseImages();
    return Finish(resources->GetSurface(GameCGName(number)), std::string(), nullptr, false);
}

bool CGameTexture::MakeReducedImage(ISurface* source)
{
    // The old copy goes first, so lowering the effective reduction to 0 or less simply leaves
    // none, and a failure further down cannot leave a copy of the wrong size.
    reducedImage.Reset();
    const std::int64_t effective = EffectiveReduction();
    if (effective <= 0)
        return true;
    if (!source || !UsableSize(source->GetWidth(), source->GetHeight()))
        return false;
    // A script may ask for any reduction: past 31 every side is 1 anyway.
    const int s = static_cast<int>(std::min<std::int64_t>(effective, 31));
    // Each reduction step halves both sides, rounding down but not below 1: 256 x 3 at an
    // effective reduction of 2 becomes 64 x 1.
    const int w = std::max(source->GetWidth() >> s, 1);
    const int h = std::max(source->GetHeight() >> s, 1);
    ISurfaceFactory* factory = resources ? resources->GetSurfaceFactory() : nullptr;
    if (!factory)
        return false;
    const bool withAlpha = source->HasPixel() && source->HasAlpha();
    // The copy is asked for with 32 bits because DownsampleImage accepts no other depth.
    reducedImage.Reset(withAlpha ? factory->CreateSurfaceWithAlpha(w, h, 32) : factory->CreateSurface(w, h, 32));
    if (!reducedImage)
        return false;
    // A source without pixels still gets a copy of the reduced size, but there is nothing to
    // average into it.
    if (source->HasPixel() &&
        !DownsampleImage(reducedImage.Get(), w, h, source, source->GetWidth(), source->GetHeight())) {
        reducedImage.Reset();
        return false;
    }
    return true;
}

bool DownsampleImage(ISurface* target, int W, int H, ISurface* source, int sw, int sh)
{
    if (!target || !source || target->GetBitsPerPixel() != 32 || source->GetBitsPerPixel() != 32)
        return false;
    if (!UsableSize(W, H) || !UsableSize(sw, sh) || target->GetWidth() < W || target->GetHeight() < H ||
        source->GetWidth() < sw || source->GetHeight() < sh)
        return false;
    using I = std::int64_t;
    // The weights of one target pixel add up to exactly sw * sh, so dividing by this area gives
    // the mean, and an even colour comes out unchanged.
    const I area = I{sw} * sh;
    for (int y = 0; y < H; ++y) {
        // Works in whole numbers by scaling both grids: a target row is sh units high and a source
        // row H units, and likewise for columns with sw and W. Shrinking 3 columns to 2, target
        // column 0 spans 0 to 3; source column 0 (0 to 2) counts 2 and column 1 (2 to 4) counts 1.
        const I top = I{y} * sh, bottom = I{y + 1} * sh;
        const int firstRow = static_cast<int>(top / H);
        // When bottom falls on a source row's border, this names the row after it, which the
        // overlap test then skips. For the last target row it would be sh itself, hence the limit.
        const int lastRow = std::min(static_cast<int>(bottom / H), sh - 1);
        unsigned char* out = target->GetPixelAddress(0, y);
        for (int x = 0; x < W; ++x) {
            const I left = I{x} * sw, right = I{x + 1} * sw;
            const int firstColumn = static_cast<int>(left / W);
            const int lastColumn = std::min(static_cast<int>(right / W), sw - 1);
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (int r = firstRow; r <= lastRow; ++r) {
                const I rowOverlap = std::min(bottom, I{r + 1} * H) - std::max(top, I{r} * H);
                if (rowOverlap <= 0)
                    continue;
                // The address is fetched anew for each row, so rows need not follow one another
                // without gaps in memory.
                const unsigned char* in = source->GetPixelAddress(0, r);
                for (int c = firstColumn; c <= lastColumn; ++c) {
                    const I columnOverlap = std::min(right, I{c + 1} * W) - std::max(left, I{c} * W);
                    if (columnOverlap <= 0)
                        continue;
                    const auto weight = static_cast<std::uint64_t>(rowOverlap * columnOverlap);
                    for (int b = 0; b < 4; ++b)
                        sum[b] += in[c * 4 + b] * weight;
                }
            }
            for (int b = 0; b < 4; ++b)
                out[x * 4 + b] = static_cast<unsigned char>(sum[b] / static_cast<std::uint64_t>(area));
        }
    }
    return true;
}

std::string MakeFrameName(const std::string& path, int n)
{
    // Load relies on this: without an alpha name its frames get an empty alpha name as well, which
    // means no alpha map.
    if (path.empty())
        return std::string();
    // The last '.' after the last '\', stepping over two-byte characters.
    std::size_t dot = std::string::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (IsLeadByte(c)) {
            ++i;
            continue;
        }
        // A '.' in a folder name is no extension: in a.b\wall the '\' forgets the dot found before
        // it.
        if (c == '\\')
            dot = std::string::npos;
        else if (c == '.')
            dot = i;
    }
    const std::string number = "[" + std::to_string(n) + "].";
    // Without an extension the trailing dot stays: wall, 1 gives wall[1].
    if (dot == std::string::npos)
        return path + number;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return path.substr(0, dot) + number + extension;
}

void CGameTextureList::Clear()
{
    for (RefPtr<CGameTexture>& texture : textures)
        texture.Reset(); // first frame first
    textures.clear();
}

bool CGameTextureList::Load(const std::string& alphaName, const std::string& colourName, CGameTextureManager* manager)
{
    Clear();
    if (colourName.empty())
        return true;
    // A missing manager ends in the same report as a picture that cannot be loaded.
    RefPtr<CGameTexture> texture = manager ? manager->GetTexture(colourName, alphaName, true) : nullptr;
    if (!texture) {
        if (alphaName.empty())
            return ReportSealEngineError(Sjis("テクスチャ【 %s 】\nの読み込みに失敗しました"), colourName.c_str());
        return ReportSealEngineError(Sjis("テクスチャ【 %s 】\n【 %s 】\nの読み込みに失敗しました"), colourName.c_str(),
                                     alphaName.c_str());
    }
    textures.push_back(std::move(texture));
    CResourceManager* resources = manager->GetResourceManager();
    // Frames are numbered from 1 without gaps: with wall[1] and wall[3] present, only wall[1]
    // joins the base texture. A later frame that is absent or fails to load ends the list but not
    // the call, which still succeeds.
    for (int n = 1; resources; ++n) {
        const std::string frame = MakeFrameName(colourName, n);
        const std::string alphaFrame = MakeFrameName(alphaName, n);
        if (!resources->FileExists(frame) && !resources->Archive().Exists(frame))
            break;
        // When an alpha map is in use, a frame needs its own numbered one; a colour frame without
        // it ends the list.
        if (!alphaFrame.empty() && !resources->FileExists(alphaFrame) && !resources->Archive().Exists(alphaFrame))
            break;
        RefPtr<CGameTexture> next = manager->GetTexture(frame, alphaFrame, true);
        if (!next)
            break;
        textures.push_back(std::move(next));
    }
    return true;
}

CGameTextureManager* CGameTextureManager::Of(CResourceManager& resources)
{
    return &resources.Store<CGameTextureManager>();
}

// check matters only when the texture is loaded for the first time; a cached one comes back
// without a second warning.
RefPtr<CGameTexture> CGameTextureManager::GetTexture(const std::string& colourName, const std::string& alphaName,
                                                     bool check)
{
    return Get(CacheKey(colourName, alphaName), Kind::Colour, colourName, alphaName, check, 0);
}

RefPtr<CGameTexture> CGameTextureManager::GetNormalTexture(const std::string& normalName, const std::string& secondName)
{
    return Get(CacheKey(normalName, secondName), Kind::Normal, normalName, secondName, true, 0);
}

RefPtr<CGameTexture> CGameTextureManager::GetGameTexture(std::int32_t number)
{
    return Get("CGTexture/" + std::to_string(number), Kind::GameCG, std::string(), std::string(), false, number);
}

RefPtr<CGameTexture> CGameTextureManager::Get(const std::string& key, Kind kind, const std::string& name,
                                              const std::string& secondName, bool check, std::int32_t number)
{
    // Held through the load as well, so two threads asking for the same new key cannot both decode
    // it: the second waits and finds the entry.
    thread::CCriticalLock hold(lock_);
    if (auto found = cache_.find(key); found != cache_.end())
        return RefPtr<CGameTexture>::Share(found->second.Get());
    auto texture = RefPtr<CGameTexture>::Adopt(new CGameTexture(kind == Kind::GameCG ? -1 : 0));
    // Must precede the load: the load refuses to run without resources, and Finish sizes the
    // reduced copy by the reduction.
    texture->resources = resources_;
    if (texture->reduction != reduction_)
        texture->reduction = reduction_;
    bool loaded = false;
    switch (kind) {
    case Kind::Colour:
        loaded = secondName.empty() ? texture->LoadTexture(name, check)
                                    : texture->LoadTextureWithAlphaMap(name, secondName, check);
        break;
    case Kind::Normal:
        loaded = secondName.empty() ? texture->LoadNormalMap(name) : texture->LoadNormalMapPair(name, secondName);
        break;
    case Kind::GameCG: loaded = texture->LoadGameCG(number); break;
    }
    // A failure is not cached, so the next request for the key tries again.
    if (!loaded)
        return nullptr;
    // The cache's own reference beside the caller's. ReleaseUnused counts on there being exactly
    // one of these per entry.
    cache_[key] = RefPtr<CGameTexture>::Share(texture.Get());
    return texture;
}

bool CGameTextureManager::SetReduction(std::int32_t value)
{
    if (value == reduction_)
        return true;
    thread::CCriticalLock hold(lock_);
    for (auto& entry : cache_) {
        CGameTexture* texture = entry.second.Get();
        if (texture->reduction == value)
            continue;
        texture->reduction = value;
        // Builds the new copy from the full image already held, without decoding again; a texture
        // without an image only takes the value.
        if (texture->image && !texture->MakeReducedImage(texture->image.Get()))
            return false;
    }
    // Set only once the whole cache has followed; Get reads it for the textures made from then on.
    reduction_ = value;
    return true;
}

void CGameTextureManager::ReleaseUnused()
{
    thread::CCriticalLock hold(lock_);
    for (auto it = cache_.begin(); it != cache_.end();) {
        // A count of 1 is the cache's own reference. Get needs the same lock, so no caller can
        // obtain the texture from the cache between this test and the erase.
        if (it->second->GetReferenceCount() == 1)
            it = cache_.erase(it);
        else
            ++it;
    }
}

// Callers' references keep their textures alive, but a later request for the same key loads a new,
// separate texture.
void CGameTextureManager::Clear()
{
    thread::CCriticalLock hold(lock_);
    for (auto& entry : cache_)
        entry.second.Reset(); // in key order
    cache_.clear();
}

std::size_t CGameTextureManager::GetEntryCount()
{
    thread::CCriticalLock hold(lock_);
    return cache_.size();
}

} // namespace sealengine
