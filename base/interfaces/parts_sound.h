#pragma once
#include <cstddef>

namespace partsengine {

// The sound engine's effect channels as the parts sounds use them, by
// channel number.
class IPartsSoundChannels {
public:
    // Loads the numbered sound into the channel, making the channel when it
    // is missing, and sets its volume at once; false when either fails.
    virtual bool LoadSound(int channel, int soundNumber) = 0;
    // Loads a sound file held in memory (decoded at once; the block need not
    // outlive the call) into the channel, making it when it is missing, and
    // sets its volume at once; false when the channel or the data fails.
    virtual bool LoadFromMemory(int channel, const void* data, std::size_t size) = 0;
    virtual bool Play(int channel) = 0;
    virtual bool IsPlaying(int channel) = 0;
    // False when the channel is missing or does not stop.
    virtual bool Stop(int channel) = 0;
    // Stops the channel when it exists and deletes it.
    virtual void DeleteChannel(int channel) = 0;

protected:
    ~IPartsSoundChannels() = default;
};

} // namespace partsengine
