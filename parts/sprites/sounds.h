#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/interfaces/parts_sound.h"
#include "parts/sprites/part_motion.h"

namespace partsengine {

class CSoundManager;

// The effect channels the parts sounds play on; null: none (nothing loads).
void SetPartsSoundChannels(IPartsSoundChannels* channels);
IPartsSoundChannels* GetPartsSoundChannels();

enum class SoundPool { Numbered, Memory };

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
    // minimum interval of the last one that sounded does nothing and answers true.
    bool Play();
    bool IsPlaying() const;
    bool Stop();
    // Loads sound n into every claimed channel when it is another, then
    // claims one more channel (up to the limit) and loads n there. False when
    // a channel will not take it (the old number then stays).
    bool LoadSound(int number);
    // Claims one more channel (up to the limit) and loads the block into it;
    // the sound then has number 0. The block is decoded at once, not kept.
    bool LoadFromMemory(const void* data, std::size_t size);
    int GetNumber() const { return number_; }
    const std::vector<int>& ClaimedChannels() const { return claimed_; }

private:
    bool LoadChannel(int offset, int number) const;
    // The next offset, appended to the claimed ones.
    int Claim();

    CSoundManager& manager_;
    int channelBase_;
    int channelLimit_;
    int references_ = 1;
    std::vector<int> claimed_; // offsets above the manager's first channel, in claim order
    int number_ = 0;
    std::uint32_t lastPlay_ = 0;
    bool everPlayed_ = false; // until then no interval holds a play back
};

// The parts sound pools: sounds loaded by number, shared by number, and
// sounds loaded from memory blocks, one per block. Their sounds use effect
// channels from 1000, at most 5 per sound; the two pools take turns in blocks
// of five so that they never share a channel: the sound at index n has
// 1000 + 10n to 1000 + 10n + 4 in the numbered pool and 1000 + 10n + 5 to
// 1000 + 10n + 9 in the memory pool.
class CSoundManager {
public:
    static constexpr int kFirstChannel = 1000;
    static constexpr int kChannelsPerSound = 5;

    CSoundManager() = default;
    virtual ~CSoundManager() { ReleaseAll(); }
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // After a purge, the first sound of the pool with that number, with a
    // reference added, or null.
    CSound* FindSound(SoundPool pool, int number);
    // After a purge, a new empty sound in the pool (one reference for the
    // caller, the pool keeps another); null only when no channel numbers are left.
    CSound* NewSound(SoundPool pool);
    // The shared sound of that number, loaded or given one more channel,
    // with a reference for the caller; null when it does not load.
    CSound* CreateSound(int number);
    // A new sound loaded from the block (which need not outlive the call),
    // with a reference for the caller; null when the block does not load.
    CSound* CreateSoundFromMemory(const void* data, std::size_t size);
    // Drops the pool's reference of every sound nobody else holds and that
    // is not playing, in both pools; slots keep their places.
    void PurgeReleased();
    void ReleaseAll();
    std::size_t PoolSize(SoundPool pool) const { return Pool(pool).size(); }
    // How many sounds the plain parts' state slots hold, as they note them.
    int HeldByParts() const { return heldByParts_; }
    void NoteHeldByParts(int change) { heldByParts_ += change; }

    // The millisecond clock the sounds read; replaceable for tests.
    using Clock = std::uint32_t (*)();
    void SetClock(Clock clock) { clock_ = clock; }
    std::uint32_t Now() const;

private:
    std::vector<CSound*>& Pool(SoundPool pool) { return pool == SoundPool::Memory ? memory_ : numbered_; }
    const std::vector<CSound*>& Pool(SoundPool pool) const { return pool == SoundPool::Memory ? memory_ : numbered_; }
    static void Purge(std::vector<CSound*>& pool);
    // FindSound and NewSound without their purge.
    CSound* FindPooled(SoundPool pool, int number);
    CSound* AddToPool(SoundPool pool);

    std::vector<CSound*> numbered_; // slots keep their places; null when free
    std::vector<CSound*> memory_;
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
