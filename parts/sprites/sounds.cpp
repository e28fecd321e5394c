#include "parts/sprites/sounds.h"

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
    if (now - lastPlay_ < kMinimumInterval)
        return true;
    lastPlay_ = now;
    IPartsSoundChannels* channels = g_channels;
    if (!channels)
        return false;
    for (int offset : claimed_) {
        const int channel = CSoundManager::kFirstChannel + offset;
        if (!channels->IsPlaying(channel))
            return channels->Play(channel);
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

bool CSound::LoadSound(int number)
{
    if (number != number_) {
        // A channel that will not take the new sound leaves the old number in force.
        for (int offset : claimed_)
            if (!LoadChannel(offset, number))
                return true;
    }
    number_ = number;
    if (int(claimed_.size()) >= channelLimit_)
        return true;
    const int offset = channelBase_ + int(claimed_.size());
    claimed_.push_back(offset);
    return LoadChannel(offset, number);
}

std::uint32_t CSoundManager::Now() const { return clock_ ? clock_() : GetTickCountMonotonic(); }

CSound* CSoundManager::FindSound(int number)
{
    PurgeReleased();
    return FindPooled(number);
}

CSound* CSoundManager::FindPooled(int number)
{
    for (CSound* sound : pool_)
        if (sound && sound->GetNumber() == number) {
            sound->AddRef();
            return sound;
        }
    return nullptr;
}

CSound* CSoundManager::NewSound()
{
    PurgeReleased();
    return AddToPool();
}

CSound* CSoundManager::AddToPool()
{
    std::size_t index = 0;
    while (index < pool_.size() && pool_[index])
        ++index;
    if (index == pool_.size())
        pool_.push_back(nullptr);
    auto* sound = new CSound(*this, int(index) * kChannelsPerSound, kChannelsPerSound);
    pool_[index] = sound;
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
    CSound* sound = FindPooled(number);
    if (!sound)
        sound = AddToPool();
    if (!sound->LoadSound(number)) {
        sound->Release();
        return nullptr;
    }
    return sound;
}

void CSoundManager::PurgeReleased()
{
    for (CSound*& sound : pool_)
        if (sound && sound->References() == 1 && !sound->IsPlaying()) {
            CSound* gone = sound;
            sound = nullptr;
            gone->Release();
        }
}

void CSoundManager::ReleaseAll()
{
    // Drop the pool's references; sounds still held elsewhere live on outside the pool.
    for (CSound*& sound : pool_) {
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
