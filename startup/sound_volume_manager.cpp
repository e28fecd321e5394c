/*
 * Keeps the volume, default volume, mute flag and name of up to 64 sound groups, passes volume and
 * mute settings on to registered listeners, and stores both in a small binary file. InitVolumes
 * overwrites the volume of every group, so it has to run before Load or the saved values are lost.
 * Neither of them calls the listeners. Load and Save need SetServices first, because the path is
 * built from both services and an empty path makes them return false.
 */
#include "startup/sound_volume_manager.h"

#include <algorithm>

#include "base/common/path.h"
#include "base/filesystem/settings_file.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"

namespace kelp0 {

using platform::text::Sjis;

namespace {
int ClampVolume(int volume) { return std::clamp(volume, 0, 100); }
} // namespace

void CSoundVolumeManager::SetGroupCount(int count)
{
    // An out-of-range count is ignored and the old one stays; the upper limit also lets BuildImage
    // store the count in one byte.
    if (count >= 0 && count <= MaxGroups)
        groupCount_ = count;
}

void CSoundVolumeManager::SetGroupName(int group, const char* name)
{
    if (IsValidGroup(group))
        groups_[group].name = name ? name : "";
}

void CSoundVolumeManager::SetGroupVolume(int group, int volume)
{
    if (IsValidGroup(group))
        groups_[group].volume = ClampVolume(volume);
    // Listeners are called in the order they were added while the vector is being walked, so a
    // listener must not add or remove callbacks from inside the call.
    for (IChangeVolumeCallback* listener : listeners_)
        listener->SetGroupVolume(group, volume);
}

void CSoundVolumeManager::SetGroupMute(int group, bool muted)
{
    if (IsValidGroup(group))
        groups_[group].muted = muted;
    for (IChangeVolumeCallback* listener : listeners_)
        listener->SetGroupMute(group, muted);
}

const char* CSoundVolumeManager::GetGroupName(int group)
{
    // The pointer belongs to the group's string and may go stale once SetGroupName changes it. A
    // valid group without a name gives an empty string, not null.
    return IsValidGroup(group) ? groups_[group].name.c_str() : nullptr;
}

int CSoundVolumeManager::GetGroupVolume(int group) { return IsValidGroup(group) ? groups_[group].volume : 0; }

int CSoundVolumeManager::GetGroupDefaultVolume(int group)
{
    return IsValidGroup(group) ? groups_[group].defaultVolume : 0;
}

bool CSoundVolumeManager::IsGroupMuted(int group) { return IsValidGroup(group) && groups_[group].muted; }

void CSoundVolumeManager::AddChangeVolumeCallback(IChangeVolumeCallback* listener) { listeners_.push_back(listener); }

void CSoundVolumeManager::RemoveChangeVolumeCallback(IChangeVolumeCallback* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void CSoundVolumeManager::SetServices(IKelpxPath* paths, IKelp0Ini2* ini)
{
    paths_ = paths;
    ini_ = ini;
}

void CSoundVolumeManager::InitVolumes(const std::vector<startup::CVolumeInfo>& entries, int defaultRate)
{
    for (Group& group : groups_)
        group.volume = ClampVolume(defaultRate);
    const std::size_t count = std::min<std::size_t>(MaxGroups, entries.size());
    for (std::size_t i = 0; i < count; ++i) {
        const int value = entries[i].value;
        // -1 keeps the rate set above as the volume and records it as the default. With a rate of
        // 70, entries -1 and 40 leave group 0 at 70 and group 1 at 40.
        if (value == -1) {
            groups_[i].defaultVolume = defaultRate;
        } else {
            groups_[i].defaultVolume = value;
            groups_[i].volume = ClampVolume(value);
        }
    }
}

std::string CSoundVolumeManager::GetFilePath() const
{
    if (!paths_ || !ini_)
        return {};
    const std::string userData = common::AddBackslashIfMissing(paths_->GetUserDataFolder());
    return common::AddBackslashIfMissing(userData + ini_->GetSaveFolder()) + fileName_;
}

std::vector<unsigned char> CSoundVolumeManager::BuildImage() const
{
    // Two header bytes, a zero and the group count, are followed by volume, mute flag and a zero
    // for each group, so two groups make 8 bytes. Volumes fit a byte because they are clamped to
    // 0..100 when stored.
    std::vector<unsigned char> bytes{0, static_cast<unsigned char>(groupCount_)};
    for (int i = 0; i < groupCount_; ++i) {
        bytes.push_back(static_cast<unsigned char>(groups_[i].volume));
        bytes.push_back(groups_[i].muted ? 1 : 0);
        bytes.push_back(0);
    }
    return bytes;
}

bool CSoundVolumeManager::ParseImage(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < 2)
        return false;
    const std::size_t count = bytes[1];
    for (std::size_t i = 0; i < count; ++i) {
        // The record of group 1 starts at 2 + 3 * 1 = 5 and must fit whole. Records past the 64th
        // are still length-checked but not stored, and groupCount_ does not follow the file.
        const std::size_t at = 2 + 3 * i;
        if (at + 3 > bytes.size())
            return false;
        if (i < MaxGroups) {
            groups_[i].volume = ClampVolume(bytes[at]);
            groups_[i].muted = bytes[at + 1] != 0;
        }
    }
    return true;
}

bool CSoundVolumeManager::Save()
{
    const std::string path = GetFilePath();
    if (path.empty())
        return false;
    const std::vector<unsigned char> bytes = BuildImage();
    return filesystem::WriteSettingsFile(path, bytes,
                                         {.atomic = {.keepIfSame = true, .lastRead = &loaded_}, .makeFolder = true});
}

bool CSoundVolumeManager::Load()
{
    const std::string path = GetFilePath();
    if (path.empty())
        return false;
    std::vector<unsigned char> bytes;
    const filesystem::ReadResult read = filesystem::ReadSettingsFile(path, bytes, {.stamp = &loaded_.stamp});
    loaded_.bytes = bytes;
    if (read != filesystem::ReadResult::Read)
        return read == filesystem::ReadResult::Absent;
    if (!ParseImage(bytes))
        return ShowErrorMessage(Sjis("セーブファイル【 %s 】\nの解析に失敗しました"), path.c_str());
    return true;
}

} // namespace kelp0
