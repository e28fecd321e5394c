#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "base/interfaces/effect_sound.h"

namespace soundtest {

// Effect channels in memory: what was loaded where, and every seek and play.
// A loaded channel is as long as the length a test gives, or else the byte
// count times the length per byte; it plays until a test says otherwise.
class FakeEffectSounds final : public IEffectSoundChannels {
public:
    bool LoadFromMemory(int channel, const void* data, std::size_t size) override
    {
        if (!canLoad)
            return false;
        channels[channel] = std::string(static_cast<const char*>(data), size);
        return true;
    }
    bool IsPlaying(int channel) override { return channels.count(channel) && playing; }
    int GetLength(int channel) override
    {
        if (!channels.count(channel))
            return 0;
        return length >= 0 ? length : int(channels[channel].size()) * lengthPerByte;
    }
    bool Seek(int channel, int milliseconds) override
    {
        seeks.push_back(milliseconds);
        return channels.count(channel) != 0;
    }
    bool Play(int channel) override
    {
        plays.push_back(channel);
        return channels.count(channel) != 0;
    }
    void DeleteChannel(int channel) override
    {
        channels.erase(channel);
        deleted.push_back(channel);
    }

    bool canLoad = true;
    bool playing = false;
    int lengthPerByte = 1;
    int length = -1;
    std::map<int, std::string> channels;
    std::vector<int> seeks, plays, deleted;
};

} // namespace soundtest
