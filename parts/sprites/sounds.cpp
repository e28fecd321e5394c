#include "parts/sprites/sounds.h"

#include <climits>

#include "base/thread/timer.h"

namespace partsengine {
namespace {
IPartsSoundChannels* g_channels = nullptr;
} // namespace

void SetPartsSoundChannels(IPartsSoundChannels* channels) { g_channels = channels; }
IPartsSoundChannels* GetPartsSoundChannels() { return g_channels; }

CSound::CSound(CSoundManager& manager, int channelBase, int channelLimit)
    : manager_(manager),
      channelBase_(channelBase),
      channelLimit_(channelLimit)
{}

CSound::~CSound()
{
    if (IPartsSoundChannels* channels = g_channels)
        for (int offset : claimed_)
            channels->DeleteChannel(CSoundManager::kFirstChannel + offset);
}

int CSound::Release()
{
    const int left = --references_;
    if (left == 0)
        delete this;
    return left;
}

bool CSound::Play()
{
    const std::uint32_t now = manager_.Now();
    if (everPlayed_ && now - lastPlay_ < kMinimumInterval)
        return true;
    IPartsSoundChannels* channels = g_channels;
    if (!channels)
        return false;
    for (int offset : claimed_) {
        const int channel = CSoundManager::kFirstChannel + offset;
        if (channels->IsPlaying(channel))
            continue;
        // Only a play that sounded starts the interval: a cue refused for busy
        // channels must sound when it is tried again at the next frame.
        if (!channels->Play(channel))
            return false;
        lastPlay_ = now;
        everPlayed_ = true;
        return true;
    }
    return false;
}

bool CSound::IsPlaying() const
{
    IPartsSoundChannels* channels = g_channels;
    if (!channels)
        return false;
    for (int offset : claimed_)
        if (channels->IsPlaying(CSoundManager::kFirstChannel + offset))
            return true;
    return false;
}

bool CSound::Stop()
{
    IPartsSoundChannels* channels = g_channels;
    if (!channels)
        return false;
    for (int offset : claimed_)
        if (!channels->Stop(CSoundManager::kFirstChannel + offset))
            return false;
    return true;
}

bool CSound::LoadChannel(int offset, int number) const
{
    IPartsSoundChannels* channels = g_channels;
    return channels && channels->LoadSound(CSoundManager::kFirstChannel + offset, number);
}

int CSound::Claim()
{
    const int offset = channelBase_ + int(claimed_.size());
    claimed_.push_back(offset);
    return offset;
}

bool CSound::LoadSound(int number)
{
    if (number != number_) {
        // A channel that will not take the new sound leaves the old number in force.
        for (int offset : claimed_)
            if (!LoadChannel(offset, number))
                return false;
    }
    number_ = number;
    if (int(claimed_.size()) >= channelLimit_)
        return true;
    // A failed load keeps the offset claimed: the channel may exist already.
    return LoadChannel(Claim(), number);
}

bool CSound::LoadFromMemory(const void* data, std::size_t size)
{
    number_ = 0;
    if (int(claimed_.size()) >= channelLimit_)
        return true;
    const int offset = Claim();
    IPartsSoundChannels* channels = g_channels;
    return channels && channels->LoadFromMemory(CSoundManager::kFirstChannel + offset, data, size);
}

std::uint32_t CSoundManager::Now() const { return clock_ ? clock_() : GetTickCountMonotonic(); }

CSound* CSoundManager::FindSound(SoundPool pool, int number)
{
    PurgeReleased();
    return FindPooled(pool, number);
}

CSound* CSoundManager::FindPooled(SoundPool pool, int number)
{
    for (CSound* sound : Pool(pool))
        if (sound && sound->GetNumber() == number) {
            sound->AddRef();
            return sound;
        }
    return nullptr;
}

CSound* CSoundManager::NewSound(SoundPool pool)
{
    PurgeReleased();
    return AddToPool(pool);
}

CSound* CSoundManager::AddToPool(SoundPool pool)
{
    std::vector<CSound*>& slots = Pool(pool);
    std::size_t index = 0;
    while (index < slots.size() && slots[index])
        ++index;
    // Each index takes a block of five channels in each pool; past int's
    // range channel numbers would wrap onto others.
    constexpr std::size_t kBlock = 2 * kChannelsPerSound;
    if (index >= std::size_t(INT_MAX - kFirstChannel) / kBlock)
        return nullptr;
    if (index == slots.size())
        slots.push_back(nullptr);
    const int base = int(index * kBlock) + (pool == SoundPool::Memory ? kChannelsPerSound : 0);
    auto* sound = new CSound(*this, base, kChannelsPerSound);
    slots[index] = sound;
    sound->AddRef(); // the caller's; the pool keeps the first
    return sound;
}

CSound* CSoundManager::CreateSound(int number)
{
    // No sound has a number below 1: the sound engine would refuse to load it.
    if (number < 1)
        return nullptr;
    // One purge serves both the look-up and the new slot.
    PurgeReleased();
    CSound* sound = FindPooled(SoundPool::Numbered, number);
    if (!sound)
        sound = AddToPool(SoundPool::Numbered);
    if (sound && !sound->LoadSound(number)) {
        sound->Release();
        return nullptr;
    }
    return sound;
}

CSound* CSoundManager::CreateSoundFromMemory(const void* data, std::size_t size)
{
    CSound* sound = NewSound(SoundPool::Memory);
    if (sound && !sound->LoadFromMemory(data, size)) {
        // The pool's reference goes at the next purge, with the channel.
        sound->Release();
        return nullptr;
    }
    return sound;
}

void CSoundManager::Purge(std::vector<CSound*>& pool)
{
    for (CSound*& sound : pool)
        if (sound && sound->References() == 1 && !sound->IsPlaying()) {
            CSound* gone = sound;
            sound = nullptr;
            gone->Release();
        }
}

void CSoundManager::PurgeReleased()
{
    Purge(numbered_);
    Purge(memory_);
}

void CSoundManager::ReleaseAll()
{
    // Drop the pools' references; sounds still held elsewhere live on outside the pools.
    for (std::vector<CSound*>* pool : {&numbered_, &memory_})
        for (CSound*& sound : *pool) {
            CSound* gone = sound;
            sound = nullptr;
            if (gone)
                gone->Release();
        }
}

CMotionSound::CMotionSound(int time, int soundNumber, CSoundManager& manager) : soundNumber(soundNumber), time(time)
{
    sound = manager.CreateSound(soundNumber);
}

CMotionSound::~CMotionSound()
{
    if (sound)
        sound->Release();
}

void CMotionSoundList::Clear()
{
    for (CMotionSound* s : sounds_)
        delete s;
    sounds_.clear();
}

bool CMotionSoundList::SetSounds(const std::vector<CMotionDataInt>& segments, CSoundManager& manager)
{
    return Rebuild(INT_MIN, segments, manager);
}

bool CMotionSoundList::Rebuild(int currentTime, const std::vector<CMotionDataInt>& segments, CSoundManager& manager)
{
    Clear();
    for (const CMotionDataInt& s : segments)
        if (s.beginTime >= currentTime)
            sounds_.push_back(new CMotionSound(s.beginTime, s.beginValue, manager));
    return true;
}

bool CMotionSoundList::Update(int time)
{
    for (CMotionSound* s : sounds_) {
        if (s->played || s->time > time)
            continue;
        if (!s->sound || s->sound->Play())
            s->played = true;
    }
    return true;
}

} // namespace partsengine
