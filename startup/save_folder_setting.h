#pragma once
#include <cstdint>
#include <string>

namespace kelp0 {

// The save-folder mode of "InstallInfo\SaveFolderSetting.ini":
// 0 = Documents, 1 = Application Data, 2 = the base folder.
class CSaveFolderSetting {
public:
    // True with mode 0 when the file is missing; false (mode unchanged) when it
    // cannot be read or is not a valid setting.
    bool Load(const std::string& fileName);
    int32_t GetMode() const { return mode_; }

private:
    int32_t mode_ = 0;
};

} // namespace kelp0
