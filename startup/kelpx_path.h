#pragma once
#include <string>

#include "base/interfaces/i_kelpx_path.h"

namespace kelp0 {

// The base, game and user-data folders of the run-time.
class CKelpxPath : public IKelpxPath {
public:
    // Takes the program's base folder and chooses the user-data folder; true.
    bool Init(const std::string& gameName);

    const char* GetBaseFolder() override { return baseFolder_.c_str(); }
    const char* GetGameFolder() override { return gameFolder_.c_str(); }
    const char* GetUserDataFolder() override { return userDataFolder_.c_str(); }

private:
    void ChooseUserDataFolder(const std::string& gameName);
    void UseDocumentsFolder(const std::string& gameName);
    void UseAppDataFolder(const std::string& gameName);
    void UseMakerFolderUnder(std::string folder, const std::string& gameName);

    std::string baseFolder_;
    std::string gameFolder_;
    std::string userDataFolder_;
};

} // namespace kelp0
