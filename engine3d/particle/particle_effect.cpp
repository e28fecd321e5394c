/*
 * Keeps an effect's text and a counted reference to its sound, writes the text to the effect's
 * file, and works out the range its emitters cover.
 */
#include "engine3d/particle/particle_effect.h"

#include <algorithm>

#include "base/filesystem/file_ops.h"
#include "base/interfaces/memory.h"

namespace sealengine {

CParticleEffect::CParticleEffect(const std::string& name, const std::string& fileName)
    : name_(name),
      fileName_(fileName)
{}

CParticleEffect::~CParticleEffect()
{
    if (sound_)
        sound_->Release();
}

void CParticleEffect::ReleaseReference()
{
    if (references_.Decrement() <= 0)
        delete this;
}

bool CParticleEffect::Load(const void* bytes, int size)
{
    if (size < 0 || (!bytes && size > 0))
        return false;
    const auto* first = static_cast<const char*>(bytes);
    // Null bytes with size 0 pass the check above and leave the text empty.
    text_.assign(first, first + size);
    ++loadCount_;
    return true;
}

void CParticleEffect::SetSource(IMemory* sound, const std::string& soundName)
{
    // The new sound is referenced before the old one is released, so setting the sound already
    // held cannot drop its last reference in between.
    if (sound)
        sound->AddRef();
    if (sound_)
        sound_->Release();
    sound_ = sound;
    soundName_ = soundName;
}

bool CParticleEffect::Save(const CParticleEffect& effect)
{
    const std::vector<unsigned char> bytes(effect.text_.begin(), effect.text_.end());
    return filesystem::WriteBufferToFile(bytes, effect.fileName_);
}

void ComputeParticleBounds(const CParticleEffect& effect, int& first, int& last)
{
    const auto& emitters = effect.GetEmitters();
    if (emitters.empty()) {
        first = 0;
        last = 0;
        return;
    }
    // Starting from the first emitter, not from 0, keeps 0 out of the range: emitters 5..20 and
    // 8..30 give 5..30.
    first = emitters.front().first;
    last = emitters.front().last;
    for (const auto& e : emitters) {
        first = std::min(first, e.first);
        last = std::max(last, e.last);
    }
}

} // namespace sealengine
