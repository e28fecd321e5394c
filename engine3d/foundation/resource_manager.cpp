/*
 * Turns names into bytes and pictures, preferring a loose file under the base folder in debug mode
 * and otherwise using the archive. A picture request resolves aliases into a cache key, looks
 * there first, and on a miss reads, decodes and merges one or two files into a surface that it
 * adds to the cache. The picture lock is held across that whole path, while the stores of later
 * layers are called with neither the store lock nor the picture lock held. Open must come before
 * reading, as it sets the base folder, the debug mode and the archive index.
 */
#include "engine3d/foundation/resource_manager.h"

#include <climits>

#include "base/common/path.h"
#include "base/filesystem/file_ops.h"
#include "base/filesystem/find_file.h"
#include "base/interfaces/main_system_services.h"
#include "engine3d/foundation/error_report.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"

namespace sealengine {

using platform::text::Sjis;

namespace {

// N\last(N): the folder that holds a model or effect and the file named after it.
std::string FileInOwnFolder(const std::string& name, const char* extension)
{
    // The last part of the name is used twice: "chara\hero" with ".pol" gives
    // "chara\hero\hero.pol".
    return common::AddBackslashIfMissing(name) + common::GetFileNamePart(name) + extension;
}

// False for a null surface and for zero or negative sizes, so callers that pass this test may go
// on to address pixel (0, 0).
bool SameSize(ISurface* a, ISurface* b)
{
    return a && b && a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() && a->GetWidth() > 0 &&
        a->GetHeight() > 0;
}

bool IsWritable32(ISurface* destination)
{
    return destination && destination->GetBitsPerPixel() == 32 && destination->HasPixel();
}

// The byte that holds a destination pixel's alpha: its separate plane where
// it has one, else the pixel's fourth byte.
unsigned char* AlphaByte(ISurface* surface, int x, int y)
{
    // The plane is asked first, so on a surface with a separate plane the fourth pixel byte is
    // left unwritten. The fallback assumes four bytes per pixel, so the surface must be 32-bit.
    if (unsigned char* alpha = surface->GetAlphaAddress(x, y))
        return alpha;
    return surface->GetPixelAddress(x, y) + 3;
}

// A source's own alpha value, when it has one.
unsigned char SourceAlpha(ISurface* source, int x, int y)
{
    if (const unsigned char* alpha = source->GetAlphaAddress(x, y))
        return *alpha;
    // Without a plane, a 32-bit pixel gives its fourth byte and other depths count as opaque, 255.
    return source->GetBitsPerPixel() == 32 ? source->GetPixelAddress(x, y)[3] : 255;
}

// The first byte of a source pixel: blue for 32 and 24 bits, the value for 8.
bool FirstByte(ISurface* source, int x, int y, unsigned char& value)
{
    const int bits = source->GetBitsPerPixel();
    // Other depths are refused with the value left as it was, so a caller must test the result or
    // know the format beforehand.
    if (bits != 32 && bits != 24 && bits != 8)
        return false;
    value = source->GetPixelAddress(x, y)[0];
    return true;
}

template <class PerPixel>
void ForEachPixel(ISurface* surface, PerPixel perPixel)
{
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            perPixel(x, y);
}

} // namespace

int CResourceData::GetSize()
{
    if (memory)
        return memory->GetSize();
    // A vector too long for an int reports 0, which makes HasData false instead of handing out a
    // wrapped or negative size.
    return bytes.size() > std::size_t(INT_MAX) ? 0 : static_cast<int>(bytes.size());
}

const unsigned char* CResourceData::GetData()
{
    if (memory)
        return memory->GetData();
    // An empty vector may still return a non-null pointer from data(), so emptiness is turned into
    // null here.
    return bytes.empty() ? nullptr : bytes.data();
}

void CResourceData::Reset()
{
    memory.Reset();
    bytes.clear();
}

// The first three services are held by reference, but the debug mode is kept as a bare pointer: it
// must still be valid whenever Open is called.
CResourceManager::CResourceManager(IGraph* graph, IDecodeCG* decoder, ISurfaceFactory* factory, IDebugMode* debugMode)
    : factory_(RefPtr<ISurfaceFactory>::Share(factory)),
      graph_(RefPtr<IGraph>::Share(graph)),
      decoder_(RefPtr<IDecodeCG>::Share(decoder)),
      debugMode_(debugMode)
{}

CResourceManager::~CResourceManager()
{
    // The stores go first, the last made first: the game textures and the
    // models hold pictures of the cache.
    while (!stores_.empty())
        stores_.pop_back();
    // No store is left by now, so this empties just the pictures. It also clears their owner
    // field, so a picture still held elsewhere can be released later without reaching the
    // destroyed cache.
    EmptyCaches();
    archive_.Close();
    decoder_.Reset();
    factory_.Reset();
}

bool CResourceManager::Open(const std::string& baseFolder)
{
    // Cached pictures are keyed by name alone, not by base folder, so they must go before the same
    // names can refer to other files.
    EmptyCaches();
    archive_.Close();
    development_ = debugMode_ && debugMode_->IsDebugMode();
    root_ = common::AddBackslashIfMissing(baseFolder);
    const std::string archive = root_ + "Data\\3DData.red";
    filesystem::CFindFile find;
    std::string found;
    // A missing archive, or a folder of that name, counts as success: the manager then works from
    // loose files, if debug mode allows them.
    if (!find.FindFirst(archive, found) || find.IsDirectory())
        return true;
    return archive_.LoadIndex(archive);
}

void CResourceManager::TrimCaches()
{
    ++trims;
    // A picture whose last outside holder goes here queues itself for removal, so the picture trim
    // below can drop it in the same frame. In the opposite order it would wait for the next one.
    for (CResourceStore* store : Stores())
        store->TrimStore();
    pictureCache_.Trim();
}

void CResourceManager::ClearCaches()
{
    ++clears;
    EmptyCaches();
}

void CResourceManager::EmptyCaches()
{
    {
        // GetPicture holds this lock from lookup to insertion, so clearing waits for a picture
        // being loaded. The lock is released before the stores are called, because a store's own
        // lock comes before it in the lock order.
        thread::CCriticalLock lock(pictureLock_);
        pictureCache_.Clear();
    }
    for (CResourceStore* store : Stores())
        store->EmptyStore();
}

CResourceStore* CResourceManager::FindStoreOf(std::type_index kind)
{
    // Store and FindStore call this with the lock already held, so it relies on the lock being
    // re-entrant.
    thread::CCriticalLock lock(storeLock_);
    for (auto& [storeKind, store] : stores_)
        if (storeKind == kind)
            return store.get();
    return nullptr;
}

std::vector<CResourceStore*> CResourceManager::Stores()
{
    // The pointers are copied so that callers can run store code after the lock is released. They
    // stay valid because stores are removed in the destructor alone, and growth of the vector
    // moves the owning pointers, not the stores.
    thread::CCriticalLock lock(storeLock_);
    std::vector<CResourceStore*> stores;
    for (auto& entry : stores_)
        stores.push_back(entry.second.get());
    return stores;
}

bool CResourceManager::IsSafeLooseName(const std::string& name)
{
    // Names come from scripts and saves: none may reach outside the base folder.
    std::size_t componentStart = 0;
    bool escapes = false;
    // Judges one component between separators. For "a\..\b" the second runs from 2 to 4 and
    // matches, while "..a" has length 3 and does not.
    const auto endComponent = [&](std::size_t end) {
        if (name.compare(componentStart, end - componentStart, "..") == 0 && end - componentStart == 2)
            escapes = true;
    };
    for (platform::text::CSjisCursor c(name); !c.AtEnd(); c.Next()) {
        // The second byte of a Shift-JIS character can equal a backslash (0x5C), so double-byte
        // characters are skipped rather than taken for separators.
        if (c.IsDoubleByte())
            continue;
        const char byte = c.Byte();
        if (byte == ':' || ((byte == '\\' || byte == '/') && c.Offset() == 0))
            return false;
        if (byte == '\\' || byte == '/') {
            endComponent(c.Offset());
            componentStart = c.Offset() + 1;
        }
    }
    // The last component has no separator after it, so it is judged here; without this a name such
    // as "a\.." would pass.
    endComponent(name.size());
    return !escapes;
}

bool CResourceManager::FileExists(const std::string& name)
{
    // The name is checked before the file system is touched, and callers that read loose files
    // rely on this test, as they join the name to the base folder without checking again.
    return development_ && !name.empty() && IsSafeLooseName(name) && filesystem::FileExists(root_ + name);
}

bool CResourceManager::Exists(const std::string& name) { return FileExists(name) || archive_.Exists(name); }

bool CResourceManager::ReadFile(const std::string& name, CResourceData& data)
{
    data.Reset();
    // A loose file hides an archive entry of the same name, and if it then fails to read there is
    // no fallback to the archive.
    if (FileExists(name))
        return filesystem::ReadFileToBuffer(root_ + name, data.bytes);
    return ReadArchiveEntry(name, data.memory);
}

bool CResourceManager::ReadFileToMemory(const std::string& name, RefPtr<IMemory>& memory)
{
    memory.Reset();
    if (FileExists(name)) {
        memory.Reset(filesystem::LoadFileToMemory(root_ + name));
        return static_cast<bool>(memory);
    }
    return ReadArchiveEntry(name, memory);
}

bool CResourceManager::ReadArchiveEntry(const std::string& name, RefPtr<IMemory>& memory)
{
    memory.Reset();
    // A missing entry is a success with null memory, so callers that need the data must test both
    // the result and the memory.
    if (!archive_.Exists(name))
        return true;
    memory.Reset(archive_.Load(name));
    if (!memory)
        return ReportSealEngineError(Sjis("QARデータ【 %s 】の取得に失敗しました"), name.c_str());
    return true;
}

std::string CResourceManager::ResolveAlias(const std::string& name)
{
    // One step only: a target that is itself an alias is not resolved further, which matches the
    // single step the archive takes on loading.
    return archive_.IsAlias(name) ? archive_.GetAliasTarget(name) : name;
}

std::string CResourceManager::MakePolFileName(const std::string& name) { return FileInOwnFolder(name, ".pol"); }

std::string CResourceManager::MakeOprFileName(const std::string& name) { return FileInOwnFolder(name, ".opr"); }

std::string CResourceManager::MakeEffectFileName(const std::string& name) { return FileInOwnFolder(name, ".3de"); }

std::string CResourceManager::MakeMotionFileName(const std::string& folder, const std::string& motion)
{
    return common::AddBackslashIfMissing(folder) + motion + ".mot";
}

bool CResourceManager::MotionExists(const std::string& folder, const std::string& motion)
{
    return Exists(MakeMotionFileName(folder, motion));
}

ISurface* CResourceManager::CreateSurface(int width, int height)
{
    return factory_ ? factory_->CreateSurface(width, height, 32) : nullptr;
}

ISurface* CResourceManager::DecodeBytes(const unsigned char* data, int size)
{
    // Empty input and a missing decoder both end as null, the same result callers handle for a
    // failed decode.
    if (!decoder_ || !data || size <= 0)
        return nullptr;
    return decoder_->Decode(data, size);
}

ISurface* CResourceManager::DecodeLoose(const std::string& name)
{
    std::vector<unsigned char> bytes;
    // Expects a name that FileExists has accepted. The upper bound keeps the cast to int below
    // from overflowing.
    if (!filesystem::ReadFileToBuffer(root_ + name, bytes) || bytes.empty() || bytes.size() > std::size_t(INT_MAX))
        return nullptr;
    return DecodeBytes(bytes.data(), static_cast<int>(bytes.size()));
}

RefPtr<CResourceSurface> CResourceManager::GetSurface(const std::string& name)
{
    return GetPicture(name, "", Merge::None);
}

RefPtr<CResourceSurface> CResourceManager::GetSurfaceWithAlphaMap(const std::string& name, const std::string& alphaName)
{
    return GetPicture(name, alphaName, Merge::AlphaMap);
}

RefPtr<CResourceSurface> CResourceManager::GetSurfaceWithAlpha(const std::string& name)
{
    return GetPicture(name, "", Merge::Alpha);
}

RefPtr<CResourceSurface> CResourceManager::GetCombinedSurface(const std::string& name, const std::string& secondName)
{
    return GetPicture(name, secondName, Merge::Combined);
}

RefPtr<CResourceSurface> CResourceManager::GetPicture(const std::string& name, const std::string& secondName,
                                                      Merge merge)
{
    thread::CCriticalLock lock(pictureLock_);
    // The key tells the merges apart: for "a" and "b" it is "a" for a plain picture, "a/b" with an
    // alpha map, "a:A" with alpha and "a/b:A" combined. With aliases resolved, an alias shares the
    // entry of its target.
    std::string key = ResolveAlias(name);
    if (merge == Merge::AlphaMap || merge == Merge::Combined)
        key += "/" + ResolveAlias(secondName);
    if (merge == Merge::Alpha || merge == Merge::Combined)
        key += ":A";
    if (RefPtr<CResourceSurface> cached = pictureCache_.Find(key))
        return cached;

    const bool twoPictures = merge == Merge::AlphaMap || merge == Merge::Combined;
    RefPtr<ISurface> first;
    RefPtr<ISurface> second;
    const bool loose = FileExists(name);
    if (loose) {
        first.Reset(DecodeLoose(name));
        if (!first)
            return nullptr;
        if (twoPictures) {
            // The source chosen for the first picture binds the second: with a loose first file, a
            // second present only in the archive is an error.
            if (!FileExists(secondName))
                return ReportSealEngineError(Sjis("アルファマップファイル【 %s 】が存在しませんでした"),
                                             secondName.c_str()),
                       nullptr;
            second.Reset(DecodeLoose(secondName));
            if (!second)
                return nullptr;
        }
    } else {
        const bool combined = merge == Merge::Combined;
        RefPtr<IMemory> bytes;
        if (!ReadArchiveEntry(name, bytes) || !bytes)
            return nullptr;
        first.Reset(DecodeBytes(bytes->GetData(), bytes->GetSize()));
        if (!first) {
            if (combined)
                ReportSealEngineError(Sjis("【 %s 】\nＣＧの展開に失敗しました"), name.c_str());
            return nullptr;
        }
        if (twoPictures) {
            // The same buffer is reused, so the first file's bytes are released before the second
            // file is loaded.
            if (!ReadArchiveEntry(secondName, bytes) || !bytes)
                return nullptr;
            second.Reset(DecodeBytes(bytes->GetData(), bytes->GetSize()));
            if (!second) {
                if (combined)
                    ReportSealEngineError(Sjis("【 %s 】\nＣＧの展開に失敗しました"), secondName.c_str());
                return nullptr;
            }
        }
    }

    RefPtr<ISurface> result;
    switch (merge) {
    case Merge::None: result = std::move(first); break;
    case Merge::AlphaMap: result.Reset(MergeAlphaMap(first.Get(), second.Get())); break;
    case Merge::Alpha: result.Reset(MakeSurfaceWithAlpha(first.Get())); break;
    case Merge::Combined:
        result.Reset(CombineSurfaces(first.Get(), second.Get()));
        if (!result && !loose)
            ReportSealEngineError(Sjis("【 %s 】\n【 %s 】\nサーフェス統合に失敗しました"), name.c_str(),
                                  secondName.c_str());
        break;
    }
    if (!result)
        return nullptr;
    // The new object's first reference becomes the caller's and Add takes another for the cache.
    // When the caller's side lets go and the count falls to 1, the picture is queued for the next
    // trim.
    auto surface = RefPtr<CResourceSurface>::Adopt(new CResourceSurface(result.Get(), key, &pictureCache_));
    if (!pictureCache_.Add(key, surface.Get())) {
        // Add refuses a key already present. The owner is cleared so that letting go of the
        // rejected object does not touch the cache.
        surface->SetOwner(nullptr);
        return nullptr;
    }
    return surface;
}

ISurface* CResourceManager::MergeAlphaMap(ISurface* picture, ISurface* alphaMap)
{
    if (!factory_ || !picture || !alphaMap || !picture->HasPixel())
        return nullptr;
    // Sizes are compared here, ahead of the copies that would also refuse them, so that a mismatch
    // is reported with both sizes.
    if (!SameSize(picture, alphaMap))
        return ReportSealEngineError(Sjis("統合されるテクスチャのサイズが一致しません。%d x %d != %d x %d"),
                                     picture->GetWidth(), picture->GetHeight(), alphaMap->GetWidth(),
                                     alphaMap->GetHeight()),
               nullptr;
    RefPtr<ISurface> result =
        RefPtr<ISurface>::Adopt(factory_->CreateSurfaceWithAlpha(picture->GetWidth(), picture->GetHeight(), 32));
    // The order matters: copying a 32-bit picture also writes its own alpha, which the map must
    // then overwrite. The map's values go in unchanged, so 200 stays 200.
    if (!result || !CopySurfacePixels(result.Get(), picture) || !CopyAlphaFrom(result.Get(), alphaMap))
        return nullptr;
    return result.Release();
}

ISurface* CResourceManager::MakeSurfaceWithAlpha(ISurface* picture)
{
    if (!factory_ || !picture || !picture->HasPixel())
        return nullptr;
    RefPtr<ISurface> result =
        RefPtr<ISurface>::Adopt(factory_->CreateSurface(picture->GetWidth(), picture->GetHeight(), 32));
    if (!result || !CopySurfacePixels(result.Get(), picture))
        return nullptr;
    // The result holds inverted alpha, so a picture without alpha, taken as opaque 255, gets 255 -
    // 255 = 0.
    const bool ok = picture->HasAlpha() ? CopyInverseAlphaFrom(result.Get(), picture) : FillAlpha(result.Get(), 0);
    return ok ? result.Release() : nullptr;
}

ISurface* CResourceManager::CombineSurfaces(ISurface* first, ISurface* second)
{
    if (!factory_ || !first || !first->HasPixel() || !SameSize(first, second))
        return nullptr;
    RefPtr<ISurface> result =
        RefPtr<ISurface>::Adopt(factory_->CreateSurfaceWithAlpha(first->GetWidth(), first->GetHeight(), 32));
    // Unlike MergeAlphaMap, the second picture goes in inverted: a value of 200 becomes alpha 55.
    // It must again come after the pixel copy, which may write alpha itself.
    if (!result || !CopySurfacePixels(result.Get(), first) || !CopyInverseAlphaFrom(result.Get(), second))
        return nullptr;
    return result.Release();
}

bool CResourceManager::CopySurfacePixels(ISurface* destination, ISurface* source)
{
    if (!IsWritable32(destination) || !SameSize(destination, source))
        return false;
    // A source without pixels is not a failure: the destination becomes opaque white.
    if (!source->HasPixel()) {
        ForEachPixel(destination, [&](int x, int y) {
            unsigned char* p = destination->GetPixelAddress(x, y);
            p[0] = p[1] = p[2] = 255;
            *AlphaByte(destination, x, y) = 255;
        });
        return true;
    }
    const int bits = source->GetBitsPerPixel();
    if (bits != 32 && bits != 24 && bits != 8)
        return false;
    ForEachPixel(destination, [&](int x, int y) {
        const unsigned char* s = source->GetPixelAddress(x, y);
        unsigned char* d = destination->GetPixelAddress(x, y);
        // An 8-bit value is spread over the three colour bytes as grey. For 8-bit and 24-bit
        // sources the destination's alpha is not written, so callers set it afterwards.
        if (bits == 8) {
            d[0] = d[1] = d[2] = s[0];
            return;
        }
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
        if (bits == 32)
            *AlphaByte(destination, x, y) = SourceAlpha(source, x, y);
    });
    return true;
}

bool CResourceManager::CopyAlphaFrom(ISurface* destination, ISurface* source)
{
    if (!IsWritable32(destination) || !SameSize(destination, source))
        return false;
    // The alpha is looked for in order: the source's own, then 255 when it has no pixels either,
    // then the first byte of each pixel, which reads a grey picture as a map.
    if (source->HasAlpha()) {
        ForEachPixel(destination, [&](int x, int y) { *AlphaByte(destination, x, y) = SourceAlpha(source, x, y); });
        return true;
    }
    if (!source->HasPixel())
        return FillAlpha(destination, 255);
    unsigned char probe = 0;
    // Tests the depth once on the first pixel. It is the same for the whole surface, so the loop
    // below can ignore FirstByte's result.
    if (!FirstByte(source, 0, 0, probe))
        return false;
    ForEachPixel(destination, [&](int x, int y) { FirstByte(source, x, y, *AlphaByte(destination, x, y)); });
    return true;
}

bool CResourceManager::CopyInverseAlphaFrom(ISurface* destination, ISurface* source)
{
    if (!IsWritable32(destination) || !SameSize(destination, source))
        return false;
    const int bits = source->GetBitsPerPixel();
    // This test comes before the one for alpha, so a 32-bit source with pixels gives its first
    // byte even when it also has alpha: 200 there becomes 55.
    if (source->HasPixel() && bits == 32) {
        ForEachPixel(destination,
                     [&](int x, int y) { *AlphaByte(destination, x, y) = 255 - source->GetPixelAddress(x, y)[0]; });
        return true;
    }
    if (source->HasAlpha()) {
        ForEachPixel(destination,
                     [&](int x, int y) { *AlphaByte(destination, x, y) = 255 - SourceAlpha(source, x, y); });
        return true;
    }
    // With neither pixels nor alpha the source counts as opaque, whose inverse is 0; CopyAlphaFrom
    // fills 255 in the same case.
    if (!source->HasPixel())
        return FillAlpha(destination, 0);
    if (bits != 24 && bits != 8)
        return false;
    ForEachPixel(destination,
                 [&](int x, int y) { *AlphaByte(destination, x, y) = 255 - source->GetPixelAddress(x, y)[0]; });
    return true;
}

bool CResourceManager::FillAlpha(ISurface* destination, int alpha)
{
    if (!destination || destination->GetBitsPerPixel() != 32 || destination->GetWidth() <= 0 ||
        destination->GetHeight() <= 0)
        return false;
    // The cast keeps the low eight bits, so values are expected within 0 to 255; 256 would be
    // written as 0.
    ForEachPixel(destination, [&](int x, int y) { *AlphaByte(destination, x, y) = static_cast<unsigned char>(alpha); });
    return true;
}

} // namespace sealengine
