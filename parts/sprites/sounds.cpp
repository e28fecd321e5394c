#include "parts/sprites/sounds.h"

namespace partsengine {

void CSound::Release()
{
    if (--references_ > 0)
        return;
    manager_.Forget(this);
    delete this;
}

bool CSound::LoadSound(int number)
{
    number_ = number;
    loaded_ = number > 0;
    return loaded_;
}

bool CSound::Play()
{
    if (!loaded_)
        return false;
    manager_.played_.push_back(number_);
    return true;
}

CSound* CSoundManager::FindSound(int number)
{
    const auto it = pool_.find(number);
    if (it == pool_.end())
        return nullptr;
    it->second->AddRef();
    return it->second;
}

CSound* CSoundManager::NewSound(int number)
{
    auto* sound = new CSound(*this, number);
    if (!pool_.emplace(number, sound).second) {
        delete sound;
        return FindSound(number);
    }
    sound->AddRef(); // the pool's own reference
    return sound;
}

CSound* CSoundManager::LoadSound(int number)
{
    CSound* sound = FindSound(number);
    if (!sound)
        sound = NewSound(number);
    if (sound && !sound->LoadSound(number)) {
        sound->Release();
        return nullptr;
    }
    return sound;
}

void CSoundManager::Forget(CSound* sound)
{
    const auto it = pool_.find(sound->GetNumber());
    if (it != pool_.end() && it->second == sound)
        pool_.erase(it);
}

void CSoundManager::ReleaseAll()
{
    // Drop the pool's references; sounds still held elsewhere live on outside the pool.
    std::map<int, CSound*> pool;
    pool.swap(pool_);
    for (auto& [number, sound] : pool)
        sound->Release();
}

CMotionSound::CMotionSound(int time, int soundNumber, CSoundManager& manager) : soundNumber(soundNumber), time(time)
{
    sound = manager.LoadSound(soundNumber);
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
