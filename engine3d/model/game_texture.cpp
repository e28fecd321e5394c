#include "engine3d/model/game_texture.h"

#include "base/interfaces/surface.h"
#include "engine3d/core/error_report.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

namespace {

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

std::string CacheKey(const std::string& name, const std::string& secondName)
{
    return secondName.empty() ? name : name + "+" + secondName;
}

} // namespace

CGameTexture::~CGameTexture()
{
    if (image)
        image->Release();
}

void CGameTexture::AddReference()
{
    thread::CCriticalLock hold(lock_);
    ++referenceCount_;
}

std::int32_t CGameTexture::ReleaseReference()
{
    std::int32_t count;
    {
        thread::CCriticalLock hold(lock_);
        count = --referenceCount_;
    }
    if (count == 0)
        delete this;
    return count;
}

std::int32_t CGameTexture::GetReferenceCount()
{
    thread::CCriticalLock hold(lock_);
    return referenceCount_;
}

void CGameTextureList::Clear()
{
    for (CGameTexture* texture : textures)
        if (texture)
            texture->ReleaseReference();
    textures.clear();
}

bool CGameTextureList::Load(const std::string& alphaName, const std::string& colourName,
                            CGameTextureManager* manager)
{
    Clear();
    if (colourName.empty())
        return true;
    CGameTexture* texture = manager ? manager->GetTexture(colourName, alphaName, true) : nullptr;
    if (!texture) {
        if (alphaName.empty())
            return ReportSealEngineError(Sjis("テクスチャ【 %s 】\nの読み込みに失敗しました"), colourName.c_str());
        return ReportSealEngineError(Sjis("テクスチャ【 %s 】\n【 %s 】\nの読み込みに失敗しました"),
                                     colourName.c_str(), alphaName.c_str());
    }
    textures.push_back(texture);
    return true;
}

CGameTexture* CGameTextureManager::GetTexture(const std::string& colourName, const std::string& alphaName,
                                              bool check)
{
    return Get(colourName, alphaName, check, "テクスチャ [%s]\nは２の累乗サイズではありません");
}

CGameTexture* CGameTextureManager::GetNormalTexture(const std::string& normalName, const std::string& secondName)
{
    return Get(normalName, secondName, true, "法線テクスチャ [%s]\nは２の累乗サイズではありません");
}

CGameTexture* CGameTextureManager::Get(const std::string& name, const std::string& secondName, bool check,
                                       const char* warning)
{
    thread::CCriticalLock hold(lock_);
    const std::string key = CacheKey(name, secondName);
    if (auto found = cache_.find(key); found != cache_.end()) {
        found->second->AddReference();
        return found->second;
    }
    ISurface* image = source_ ? source_(name, secondName) : nullptr;
    if (!image)
        return nullptr;
    auto* texture = new CGameTexture;
    texture->image = image;
    if (check && !(IsPowerOfTwo(image->GetWidth()) && IsPowerOfTwo(image->GetHeight())))
        ReportSealEngineError(Sjis(warning), name.c_str());
    texture->name = name;
    texture->AddReference();
    cache_[key] = texture;
    return texture;
}

void CGameTextureManager::Clear()
{
    thread::CCriticalLock hold(lock_);
    for (auto& entry : cache_)
        entry.second->ReleaseReference();
    cache_.clear();
}

} // namespace sealengine
