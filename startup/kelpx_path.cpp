/*
 * Works out the folders the run-time uses. Init sets the base folder first and uses it as the game
 * folder too; SaveFolderSetting.ini below it then selects where user data goes: application data
 * for mode 1, the base folder for mode 2, documents otherwise. The finished paths end in a
 * backslash, so callers can append a name directly.
 */
#include "startup/kelpx_path.h"

#include "base/common/path.h"
#include "base/filesystem/base_folder.h"
#include "base/filesystem/file_ops.h"
#include "platform/fs/user_folders.h"
#include "startup/save_folder_setting.h"

namespace kelp0 {

namespace {
const char kMakerFolder[] = "Marrowind";

// "X:\" keeps its backslash: without it the text would name the drive's current folder.
bool IsDriveRoot(const std::string& folder)
{
    return folder.size() == 3 && folder[1] == ':' && folder[2] == '\\' &&
        ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z'));
}
} // namespace

bool CKelpxPath::Init(const std::string& gameName)
{
    std::string base = filesystem::GetBaseFolder();
    if (!IsDriveRoot(base))
        base = common::RemoveTrailingBackslash(base);
    baseFolder_ = common::AddBackslashIfMissing(base);
    gameFolder_ = baseFolder_;
    // Must follow the assignment of baseFolder_, from which the settings path and the fallback
    // folder are built.
    ChooseUserDataFolder(gameName);
    return true;
}

void CKelpxPath::ChooseUserDataFolder(const std::string& gameName)
{
    CSaveFolderSetting setting;
    setting.Load(baseFolder_ + "InstallInfo\\SaveFolderSetting.ini");
    switch (setting.GetMode()) {
    case 1: UseAppDataFolder(gameName); break;
    case 2: userDataFolder_ = baseFolder_; break;
    default: UseDocumentsFolder(gameName); break;
    }
}

void CKelpxPath::UseDocumentsFolder(const std::string& gameName)
{
    UseMakerFolderUnder(platform::fs::DocumentsFolder(true), gameName);
}

void CKelpxPath::UseAppDataFolder(const std::string& gameName)
{
    UseMakerFolderUnder(platform::fs::AppDataFolder(true), gameName);
}

void CKelpxPath::UseMakerFolderUnder(std::string folder, const std::string& gameName)
{
    // When the system reports no folder, user data goes below the base folder instead.
    if (folder.empty())
        folder = baseFolder_;
    folder = common::AddBackslashIfMissing(folder) + kMakerFolder + "\\" + gameName;
    filesystem::CreateDirectoryTree(folder);
    userDataFolder_ = common::AddBackslashIfMissing(folder);
}

} // namespace kelp0
