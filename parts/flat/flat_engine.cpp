/*
 * Turns an animation name into a counted reference, from memory while someone still holds it, else
 * from disk or the archive. A request purges idle entries, tries the cache, then loads the
 * animation and its sound, and caches the result only when neither step fails. The cache and each
 * caller own one reference apiece.
 */
#include "parts/flat/flat_engine.h"

#include "base/common/path.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/memory.h"
#include "platform/text/sjis.h"

namespace partsengine {

namespace {

std::string MakeKey(const std::string& name) { return common::ToLowerASCII(common::RemoveExtension(name)); }

RefPtr<CFlatData> LoadFromBytes(const unsigned char* bytes, std::size_t size)
{
    auto data = RefPtr<CFlatData>::Adopt(new CFlatData);
    if (!data->Load(bytes, std::int64_t(size)))
        return nullptr;
    return data;
}

// An archive entry's bytes into buffer; false without the entry.
bool LoadEntry(IQVKFile* archive, const std::string& name, std::vector<unsigned char>& buffer)
{
    auto entry = RefPtr<IMemory>::Adopt(archive ? archive->Load(name.c_str()) : nullptr);
    if (!entry)
        return false;
    const unsigned char* bytes = entry->GetData();
    // An entry without bytes gives an empty range, so the buffer ends up empty and the call still
    // succeeds.
    buffer.assign(bytes, bytes + (bytes ? entry->GetSize() : 0));
    return true;
}

} // namespace

CFlatData* CFlatEngine::GetFlatData(const std::string& name)
{
    const std::string key = MakeKey(name);
    if (CFlatData* cached = FindCached(key))
        return cached;
    RefPtr<CFlatData> data = LoadFlatData(key);
    if (!data)
        return nullptr;
    std::vector<unsigned char> sound;
    // A missing sound is fine, but one that is found and rejected fails the whole animation, and
    // nothing is cached.
    if (LoadCompanionSound(key, sound) && !data->AddSoundData("", sound.data(), sound.size()))
        return nullptr;
    // Share adds the cache's own reference; Release then hands the local one to the caller.
    cache_[key] = RefPtr<CFlatData>::Share(data.Get());
    return data.Release();
}

void CFlatEngine::ReleaseAll()
{
    files_.Release();
    cache_.clear();
}

CFlatData* CFlatEngine::FindCached(const std::string& key)
{
    // Purging first means an animation nobody else holds is loaded again, even when it is the one
    // asked for.
    PurgeUnused();
    const auto it = cache_.find(key);
    if (it == cache_.end())
        return nullptr;
    it->second->AddRef();
    return it->second.Get();
}

void CFlatEngine::PurgeUnused()
{
    for (auto it = cache_.begin(); it != cache_.end();)
        it = it->second->GetRefCount() == 1 ? cache_.erase(it) : std::next(it);
}

RefPtr<CFlatData> CFlatEngine::LoadFlatData(const std::string& key) const
{
    std::vector<unsigned char> bytes;
    if (files_.IsDevelopment()) {
        const std::string loose = files_.Folder() + "\\" + key + ".flat";
        // A loose file is the animation, even when it does not load.
        if (filesystem::FileExists(loose))
            return filesystem::ReadFileToBuffer(loose, bytes) ? LoadFromBytes(bytes.data(), bytes.size()) : nullptr;
    }
    IQVKFile* archive = files_.Archive();
    auto entry = RefPtr<IMemory>::Adopt(archive ? archive->Load(key.c_str()) : nullptr);
    if (!entry || !entry->GetData())
        return nullptr;
    return LoadFromBytes(entry->GetData(), std::size_t(entry->GetSize()));
}

bool CFlatEngine::LoadCompanionSound(const std::string& key, std::vector<unsigned char>& buffer) const
{
    buffer.clear();
    // The first loose file that exists decides: when a .wav cannot be read, neither the .ogg nor
    // the archive is tried. With no loose sound the archive is used, even for an animation that
    // came from a loose file.
    if (files_.IsDevelopment())
        for (const char* extension : {".wav", ".ogg"}) {
            const std::string loose = files_.Folder() + "\\" + key + extension;
            if (filesystem::FileExists(loose))
                return filesystem::ReadFileToBuffer(loose, buffer);
        }
    return LoadEntry(files_.Archive(), key + platform::text::Sjis("／効果音"), buffer);
}

} // namespace partsengine
