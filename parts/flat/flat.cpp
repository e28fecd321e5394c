#include "parts/flat/flat.h"

#include <algorithm>

#include "base/common/path.h"
#include "base/filesystem/base_folder.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/main_system_services.h"
#include "base/mainsystem/main_system_registry.h"
#include "data/qvk_factory.h"
#include "platform/text/sjis_cursor.h"

namespace partsengine {

namespace {

// Reads `count` entries with `read`; false at the first that fails.
template <class Read>
bool ReadEach(fileimage::CFileImageAnalyser& image, Read read)
{
    std::uint32_t count = 0;
    if (!image.ReadU32(count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!read())
            return false;
    return true;
}

} // namespace

bool CPartsFileAccess::Init()
{
    Release();
    factory_ = RefPtr<IQVKFactory>::Share(GetQVKFactoryComponent());
    if (!factory_)
        return false;
    IMainSystem* mainSystem = GetMainSystemObject();
    auto* ini = mainSystem ? static_cast<IKelp0Ini2*>(mainSystem->QueryInterface(guids::IKelp0Ini2)) : nullptr;
    if (!ini) {
        Release(); // failed: no archive to look in
        return false;
    }
    auto* debugMode = static_cast<IDebugMode*>(mainSystem->QueryInterface(guids::IDebugMode));
    development_ = debugMode && debugMode->IsDebugMode();
    const char* codeName = ini->GetCodeName();
    const std::string baseFolder = common::AddBackslashIfMissing(filesystem::GetBaseFolder());
    const std::string archiveName = common::RemoveExtension(codeName ? codeName : "") + archiveSuffix_;
    // An archive that will not open leaves its entries missing, as no archive does.
    if (filesystem::FileExists(baseFolder + archiveName)) {
        factory_->Open(archiveNumber_, archiveName.c_str());
        archiveOpen_ = true;
    }
    folder_ = baseFolder + "Data\\" + folderName_;
    return true;
}

void CPartsFileAccess::Release()
{
    factory_.Reset();
    development_ = false;
    archiveOpen_ = false;
    folder_.clear();
}

bool CPartsFileAccess::Exists(const std::string& name, const char* extension) const
{
    if (development_ &&
        filesystem::FileExists(folder_ + "\\" + common::ToLowerASCII(common::RemoveExtension(name)) + extension))
        return true;
    return factory_ && factory_->Get(archiveNumber_)->Exist(name.c_str());
}

std::string NormalizeFlatName(const std::string& name)
{
    std::string normal = name;
    for (platform::text::CSjisCursor c(normal); !c.AtEnd(); c.Next())
        if (c.Byte() == '/')
            normal[c.Offset()] = '\\';
    return normal;
}

void CFlatProxyData::SetTextureProxy(const std::string& cgName, const std::string& textureName)
{
    textures_[NormalizeFlatName(textureName)] = cgName;
}

const std::string& CFlatProxyData::GetTextureProxyName(const std::string& textureName) const
{
    static const std::string kNone;
    const auto it = textures_.find(NormalizeFlatName(textureName));
    return it == textures_.end() ? kNone : it->second;
}

int CFlatProxyData::GetSoundProxy(const std::string& soundName) const
{
    const auto it = sounds_.find(NormalizeFlatName(soundName));
    return it == sounds_.end() ? 0 : it->second;
}

void CFlatProxyData::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteU32(std::uint32_t(textures_.size()));
    for (const auto& [texture, cg] : textures_)
        image.WriteString(texture.c_str()).WriteString(cg.c_str());
    image.WriteU32(std::uint32_t(sounds_.size()));
    for (const auto& [sound, number] : sounds_)
        image.WriteString(sound.c_str()).WriteInt(number);
    image.WriteFloat(speed);
}

bool CFlatProxyData::Load(fileimage::CFileImageAnalyser& image)
{
    ClearTextureProxies();
    ClearSoundProxies();
    return ReadEach(image,
                    [&] {
                        std::string texture, cg;
                        return image.ReadString(texture) && image.ReadString(cg) &&
                            (SetTextureProxy(cg, texture), true);
                    }) &&
        ReadEach(image,
                 [&] {
                     std::string sound;
                     int number = 0;
                     return image.ReadString(sound) && image.ReadInt(number) && (SetSoundProxy(sound, number), true);
                 }) &&
        image.ReadFloat(speed);
}

void CFlatLayerGraphicView::ReloadTexture(const std::string& name)
{
    const auto it = pictures.find(name);
    if (it != pictures.end())
        it->second = proxies_->GetTextureProxyName(name);
}

void CFlatLayerView::ReloadTexture(const std::string& name)
{
    for (CFlatLayerGraphicView& layer : graphicLayers)
        layer.ReloadTexture(name);
}

void CFlatLayerView::ReloadSound(const std::string& name)
{
    const auto it = soundLayers.find(NormalizeFlatName(name));
    if (it != soundLayers.end())
        it->second = proxies_->GetSoundProxy(name);
}

void MakeOpaqueColor(int color[4], int r, int g, int b)
{
    color[0] = std::clamp(r, 0, 255);
    color[1] = std::clamp(g, 0, 255);
    color[2] = std::clamp(b, 0, 255);
    color[3] = 255;
}

} // namespace partsengine
