#pragma once
#include <map>
#include <vector>

#include "parts/sprites/motion.h"

namespace partsengine {

class CSoundManager;

// One shared parts sound, counted by reference. Until the sound engine plays
// for the parts, a sound of a positive number loads and each play is recorded
// by its manager.
class CSound {
public:
    CSound(CSoundManager& manager, int number) : manager_(manager), number_(number) {}
    virtual ~CSound() = default;
    void AddRef() { ++references_; }
    void Release();
    bool LoadSound(int number);
    bool Play();
    int GetNumber() const { return number_; }

private:
    CSoundManager& manager_;
    int number_;
    int references_ = 1;
    bool loaded_ = false;
};

// The parts sound pool; its sounds use sound-engine channels from 1000, at most 5 per sound.
class CSoundManager {
public:
    static constexpr int kFirstChannel = 1000;
    static constexpr int kChannelsPerSound = 5;

    virtual ~CSoundManager() { ReleaseAll(); }
    // The pooled sound of that number with a reference added, or null.
    CSound* FindSound(int number);
    // A new pooled sound of that number (one reference for the caller).
    CSound* NewSound(int number);
    // A loaded sound of that number with a reference for the caller, or null.
    CSound* LoadSound(int number);
    void ReleaseAll();

    // Sounds played, in order.
    const std::vector<int>& Played() const { return played_; }
    void ClearPlayed() { played_.clear(); }

private:
    friend class CSound;
    void Forget(CSound* sound);
    std::map<int, CSound*> pool_;
    std::vector<int> played_;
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
