#pragma once
#include "base/interfaces/guid.h"

// Told of every volume-group change; implemented by the sound engine's channel
// sets. Not reference-counted.
class IChangeVolumeCallback {
public:
    virtual void SetGroupVolume(int group, int volume) = 0;
    virtual void SetGroupMute(int group, bool muted) = 0;
    virtual ~IChangeVolumeCallback() = default;
};

// The player's volume groups (0-63): a volume 0-100 and a mute flag each.
// Names are Shift-JIS. Not reference-counted.
class IVolumeValancer {
public:
    virtual void SetGroupCount(int count) = 0;
    virtual void SetGroupName(int group, const char* name) = 0;
    // Stores the volume limited to 0-100 but hands the listeners the value as given.
    virtual void SetGroupVolume(int group, int volume) = 0;
    virtual void SetGroupMute(int group, bool muted) = 0;
    virtual int GetGroupCount() = 0;
    // Null outside 0-63.
    virtual const char* GetGroupName(int group) = 0;
    virtual int GetGroupVolume(int group) = 0;
    virtual int GetGroupDefaultVolume(int group) = 0;
    virtual bool IsGroupMuted(int group) = 0;
    virtual void AddChangeVolumeCallback(IChangeVolumeCallback* listener) = 0;
    // A listener that goes away takes itself off first; unknown ones are ignored.
    virtual void RemoveChangeVolumeCallback(IChangeVolumeCallback*) {}
    virtual ~IVolumeValancer() = default;
};

namespace guids {
inline constexpr GUID IVolumeValancer = MakeGUID("9A16DB70-DB00-4986-A826-F46BFE13CD79");
} // namespace guids
