#include "engine3d/scene/sound_manager.h"

#include "base/interfaces/i_main_system_tools.h"

namespace sealengine {

std::int32_t CSoundManager::NewHandle()
{
    thread::CCriticalLock hold(lock_);
    std::int32_t number = nextNumber_;
    // The set is ordered: walk the used numbers from the first one up and
    // stop at the first gap.
    for (auto it = usedNumbers_.lower_bound(number); it != usedNumbers_.end() && *it == number; ++it)
        ++number;
    usedNumbers_.insert(number);
    return number;
}

void CSoundManager::FreeHandle(std::int32_t number)
{
    thread::CCriticalLock hold(lock_);
    usedNumbers_.erase(number);
}

bool CSoundManager::IsInUse(std::int32_t number)
{
    thread::CCriticalLock hold(lock_);
    return usedNumbers_.count(number) != 0;
}

std::int32_t CSoundManager::Now() const { return timer_ ? static_cast<std::int32_t>(timer_->GetTime()) : 0; }

bool CSoundManager::NeedsSync(std::int32_t effectTime, std::int32_t length, const std::string& name)
{
    if (!timer_)
        return false;
    const auto entry = startTimes_.find(name);
    if (entry == startTimes_.end())
        return true;
    // 32-bit wrap-around arithmetic, as the clock itself wraps.
    const std::uint32_t elapsed = static_cast<std::uint32_t>(Now()) - static_cast<std::uint32_t>(entry->second);
    if (elapsed < static_cast<std::uint32_t>(length)) {
        const std::int64_t drift = std::int64_t{static_cast<std::int32_t>(elapsed)} - effectTime;
        return (drift < 0 ? -drift : drift) >= 200;
    }
    // Run out, or the clock is before the entry: forget it and start afresh.
    startTimes_.erase(entry);
    return true;
}

void CSoundManager::MarkStarted(const std::string& name, std::int32_t effectTime)
{
    startTimes_[name] =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(Now()) - static_cast<std::uint32_t>(effectTime));
}

} // namespace sealengine
