#pragma once
#include <cstddef>

// The sound engine's effect channels as the 3D particle effects use them, by
// channel number: each effect view loads its companion sound into a channel
// of its own and keeps it in step with the effect's frame.
class IEffectSoundChannels {
public:
    // Loads a sound file held in memory (decoded at once; the block need not
    // outlive the call) into the channel, making it when it is missing;
    // false when the channel or the data fails.
    virtual bool LoadFromMemory(int channel, const void* data, std::size_t size) = 0;
    virtual bool IsPlaying(int channel) = 0;
    // The channel's sound length in milliseconds; 0 when it is missing.
    virtual int GetLength(int channel) = 0;
    // Moves the play position to the milliseconds; false when the channel is missing.
    virtual bool Seek(int channel, int milliseconds) = 0;
    virtual bool Play(int channel) = 0;
    // Stops the channel when it exists and deletes it.
    virtual void DeleteChannel(int channel) = 0;

protected:
    ~IEffectSoundChannels() = default;
};
