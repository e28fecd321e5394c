#pragma once
#include <array>
#include <string>
#include <vector>

#include "base/interfaces/volume_valancer.h"
#include "platform/fs/atomic_write.h"
#include "startup/ini_file.h"

class IKelpxPath;
class IKelp0Ini2;

namespace kelp0 {

// The player's volume groups between the scripts and the sound engine: every
// change goes to the listeners, and the values persist in "Volume.sav".
class CSoundVolumeManager : public IVolumeValancer {
public:
    static constexpr int MaxGroups = 64;

    struct Group {
        int volume = 100;
        int defaultVolume = 100;
        bool muted = false;
        std::string name;
    };

    CSoundVolumeManager() = default;
    ~CSoundVolumeManager() override = default;

    void SetGroupCount(int count) override;
    void SetGroupName(int group, const char* name) override;
    void SetGroupVolume(int group, int volume) override;
    void SetGroupMute(int group, bool muted) override;
    int GetGroupCount() override { return groupCount_; }
    const char* GetGroupName(int group) override;
    int GetGroupVolume(int group) override;
    int GetGroupDefaultVolume(int group) override;
    bool IsGroupMuted(int group) override;
    void AddChangeVolumeCallback(IChangeVolumeCallback* listener) override;
    void RemoveChangeVolumeCallback(IChangeVolumeCallback* listener) override;

    // The folder service and start-up settings that make up the settings folder; not owned.
    void SetServices(IKelpxPath* paths, IKelp0Ini2* ini);
    // Volumes and defaults from the start-up file's VolumeValancer entries (-1: the default rate).
    void InitVolumes(const std::vector<startup::CVolumeInfo>& entries, int defaultRate);
    // A missing file is no failure; other failures show a message and answer false.
    bool Load();
    bool Save();
    // The components that registered listeners are gone after a reset; forget them without calling.
    void ForgetListeners() { listeners_.clear(); }

    // Full path of "Volume.sav"; empty while a service is missing.
    std::string GetFilePath() const;

    // "Volume.sav" bytes and their parse; Parse stores volumes and mute flags without calling listeners.
    std::vector<unsigned char> BuildImage() const;
    bool ParseImage(const std::vector<unsigned char>& bytes);

private:
    static bool IsValidGroup(int group) { return group >= 0 && group < MaxGroups; }

    std::array<Group, MaxGroups> groups_{};
    int groupCount_ = 0;
    std::vector<IChangeVolumeCallback*> listeners_;
    std::string fileName_ = "Volume.sav";
    IKelpxPath* paths_ = nullptr;
    IKelp0Ini2* ini_ = nullptr;
    // The file as Load read it: a close that saves the same bytes to the same
    // file then checks it with one lstat.
    platform::fs::FileSnapshot loaded_;
};

} // namespace kelp0
