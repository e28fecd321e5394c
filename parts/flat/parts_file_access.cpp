/*
 * Finds parts files of one kind in the game's archive and, in development mode, in a loose folder
 * first. Init has to succeed before lookups can find anything; it gathers the factory, the mode
 * and the folder, and Release puts all of these back.
 */
#include "parts/flat/parts_file_access.h"

#include "base/common/path.h"
#include "base/filesystem/base_folder.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/main_system_services.h"
#include "base/mainsystem/main_system_registry.h"
#include "data/qvk_factory.h"

namespace partsengine {

bool CPartsFileAccess::Init()
{
    // Starting from the released state lets Init be called again without keeping an old mode or
    // folder.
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
    // The archive is named after the game's code name, its extension replaced by the suffix;
    // without a code name the suffix alone is left.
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
    // The name's own extension gives way to the one passed in: "Menu.X" with ".y" looks for
    // "menu.y".
    if (development_ &&
        filesystem::FileExists(folder_ + "\\" + common::ToLowerASCII(common::RemoveExtension(name)) + extension))
        return true;
    return factory_ && factory_->Get(archiveNumber_)->Exist(name.c_str());
}

} // namespace partsengine
