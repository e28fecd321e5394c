/*
 * Reads the save-folder mode from a small tagged binary file and keeps the old mode if the content
 * is not valid.
 */
#include "startup/save_folder_setting.h"

#include "base/filesystem/file.h"
#include "base/filesystem/file_ops.h"

namespace kelp0 {

bool CSaveFolderSetting::Load(const std::string& fileName)
{
    if (!filesystem::FileExists(fileName)) {
        mode_ = 0;
        return true;
    }
    filesystem::CFile file;
    if (!file.OpenRead(fileName))
        return false;
    std::string tag;
    int32_t reserved = 0;
    int32_t mode = 0;
    if (!file.ReadFourCC(tag) || tag != "SFSF" || !file.ReadInt(reserved) || reserved != 0 || !file.ReadInt(mode))
        return false;
    // As unsigned, -1 becomes 4294967295, so one comparison rejects negative modes and those above
    // 2.
    if (static_cast<uint32_t>(mode) > 2)
        return false;
    mode_ = mode;
    return true;
}

} // namespace kelp0
