#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "base/thread/critical_section.h"

class IEffectSoundChannels;
class ITimer;

namespace sealengine {

// Hands out the effect-channel numbers that the scenes' particle-effect
// views load their sounds into, holds the sound engine's effect channels
// they load and play them through, and tells those views when a silent
// sound must be started again at the effect's own time.
class CSoundManager {
public:
    // Lowest number handed out.
    static constexpr std::int32_t kFirstNumber = 5000;

    CSoundManager() = default;
    virtual ~CSoundManager() = default;
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // Not owned: the main system's millisecond clock, null until the
    // component stores it.
    void SetTimer(ITimer* timer) { timer_ = timer; }
    ITimer* GetTimer() const { return timer_; }
    // Not owned: the sound engine's effect channels, handed over by the main
    // system once the components are made and taken back before they go;
    // null without a sound engine.
    void SetChannels(IEffectSoundChannels* channels) { channels_ = channels; }
    IEffectSoundChannels* GetChannels() const { return channels_; }

    // The lowest free number from kFirstNumber up, now in use. Safe on the
    // worker thread: views set up by jobs take their numbers there.
    std::int32_t NewHandle();
    // Gives a number back; a number not in use is ignored.
    void FreeHandle(std::int32_t number);

    // Whether the named sound, of the given length, must be (re)started at
    // the effect time; milliseconds. Main thread only, like the start times.
    // Drops the entry of a sound that has run its length.
    bool NeedsSync(std::int32_t effectTime, std::int32_t length, const std::string& name);
    // Records that the named sound was just started at the effect time:
    // its entry becomes timer now - effect time (timer 0 without a timer).
    void MarkStarted(const std::string& name, std::int32_t effectTime);

    // Per sound name, timer value at start minus the effect time started at.
    std::map<std::string, std::int32_t>& StartTimes() { return startTimes_; }
    bool IsInUse(std::int32_t number);

private:
    std::int32_t Now() const;

    ITimer* timer_ = nullptr;
    IEffectSoundChannels* channels_ = nullptr;
    std::int32_t nextNumber_ = kFirstNumber;
    std::set<std::int32_t> usedNumbers_;
    thread::CCriticalSection lock_;
    std::map<std::string, std::int32_t> startTimes_;
};

} // namespace sealengine
