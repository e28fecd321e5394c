#pragma once
#include <cstdint>
#include <vector>

#include "base/interfaces/parts_sound.h"
#include "parts/sprites/motion.h"

namespace partsengine {

class CSoundManager;

// The effect channels the parts sounds play on; null: none (nothing loads).
void SetPartsSoundChannels(IPartsSoundChannels* channels);
IPartsSoundChannels* GetPartsSoundChannels();

// One shared parts sound, counted by reference. It claims up to five effect
// channels, one per user, so that it can overlap itself.
class CSound {
public:
    static constexpr std::uint32_t kMinimumInterval = 50; // ms between two plays

    CSound(CSoundManager& manager, int channelBase, int channelLimit);
    virtual ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    int AddRef() { return ++references_; }
    int Release();
    int References() const { return references_; }
    // Plays on the first claimed channel that is idle. A play within the
    // minimum interval of the last one does nothing and answers true.
    bool Play();
    bool IsPlaying() const;
    bool Stop();
    // Loads sound n into every claimed channel when it is another, then
    // claims one more channel (up to the limit) and loads n there.
    bool LoadSound(int number);
    int GetNumber() const { return number_; }
    const std::vector<int>& ClaimedChannels() const { return claimed_; }

private:
    bool LoadChannel(int offset, int number) const;

    CSoundManager& manager_;
    int channelBase_;
    int channelLimit_;
    int references_ = 1;
    std::vector<int> claimed_; // offsets above the manager's first channel, in claim order
    int number_ = 0;
    std::uint32_t lastPlay_ = 0;
};

// The parts sound pool; its sounds use effect channels from 1000, at most 5
// per sound: the sound at pool index n has 1000 + 5n to 1000 + 5n + 4.
class CSoundManager {
public:
    static constexpr int kFirstChannel = 1000;
    static constexpr int kChannelsPerSound = 5;

    CSoundManager() = default;
    virtual ~CSoundManager() { ReleaseAll(); }
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // The pooled sound of that number with a reference added, or null.
    CSound* FindSound(int number);
    // A new empty pooled sound (one reference for the caller).
    CSound* NewSound();
    // The shared sound of that number, loaded or given one more channel,
    // with a reference for the caller; null when it does not load.
    CSound* CreateSound(int number);
    // Drops the pool's reference of every sound nobody else holds and that is not playing.
    void PurgeReleased();
    void ReleaseAll();
    std::size_t PoolSize() const { return pool_.size(); }
    // How many sounds the plain parts' state slots hold, as they note them.
    int HeldByParts() const { return heldByParts_; }
    void NoteHeldByParts(int change) { heldByParts_ += change; }

    // The millisecond clock the sounds read; replaceable for tests.
    using Clock = std::uint32_t (*)();
    void SetClock(Clock clock) { clock_ = clock; }
    std::uint32_t Now() const;

private:
    // FindSound and NewSound without their purge.
    CSound* FindPooled(int number);
    CSound* AddToPool();

    std::vector<CSound*> pool_; // slots keep their places; null when free
    Clock clock_ = nullptr;
    int heldByParts_ = 0;
};

// A sound cue: the sound of a number played once when the running time reaches its time.
class CMotionSound {
public:
    CMotionSound(int time, int soundNumber, CSoundManager& manager);
    virtual ~CMotionSound();
    CMotionSound(const CMotionSound&) = delete;
    CMotionSound& operator=(const CMotionSound&) = delete;

    int soundNumber;
    int time;
    CSound* sound = nullptr;
    bool played = false;
};

class CMotionSoundList {
public:
    virtual ~CMotionSoundList() { Clear(); }
    bool SetSounds(const std::vector<CMotionDataInt>& segments, CSoundManager& manager);
    // As SetSounds, only for the cues at or after the current time.
    bool Rebuild(int currentTime, const std::vector<CMotionDataInt>& segments, CSoundManager& manager);
    bool Update(int time);
    void Clear();
    std::size_t Size() const { return sounds_.size(); }

private:
    std::vector<CMotionSound*> sounds_;
};

} // namespace partsengine
