#include "engine3d/render3d/particle_effect_view.h"

#include <algorithm>

#include "base/interfaces/effect_sound.h"
#include "engine3d/model/particle_effect.h"
#include "engine3d/scene/sound_manager.h"
#include "engine3d/scene/instance.h"

namespace sealengine {

CParticleEffectView::CParticleEffectView(CSoundManager* sounds) : sounds_(sounds) {}

CParticleEffectView::~CParticleEffectView() { Clear(); }

void CParticleEffectView::Clear()
{
    ReleaseSound();
    prepared_ = false;
    name_.clear();
    loadCount_ = -1;
}

bool CParticleEffectView::SetupSound(const CParticleEffect& effect)
{
    ReleaseSound();
    IMemory* sound = effect.GetSound();
    if (!sound)
        return true;
    if (!sounds_)
        return false;
    // The number stays the view's, even when the load fails, until released.
    soundNumber_ = sounds_->NewHandle();
    IEffectSoundChannels* channels = sounds_->GetChannels();
    if (!channels || !channels->LoadFromMemory(soundNumber_, sound->GetData(), std::size_t(std::max(sound->GetSize(), 0))))
        return false;
    soundName_ = effect.GetSoundName();
    return true;
}

void CParticleEffectView::ReleaseSound()
{
    if (soundNumber_ != -1) {
        if (IEffectSoundChannels* channels = sounds_->GetChannels())
            channels->DeleteChannel(soundNumber_);
        sounds_->FreeHandle(soundNumber_);
        soundNumber_ = -1;
    }
    soundName_.clear();
}

bool CParticleEffectView::Initialize(const CParticleEffect* effect, CSurfaceTextureManager*)
{
    Clear();
    if (!effect)
        return false;
    if (!SetupSound(*effect))
        return false;
    name_ = effect->GetName();
    loadCount_ = effect->GetLoadCount();
    return true;
}

bool CParticleEffectView::MatchesSource(const std::string& name, std::int32_t loadCount) const
{
    return loadCount_ == loadCount && name_ == name;
}

bool CParticleEffectView::PrepareResources(IGraphEngine*)
{
    prepared_ = true;
    return true;
}

bool CParticleEffectView::Build(CInstance*, ParticleCameraRecord&) { return true; }

bool CParticleEffectView::Update(CInstance* object, std::int32_t, float, const math::Vector3&, const math::Vector3&,
                                 const math::Vector3&, const math::Matrix4&, const math::Matrix4&, std::int32_t,
                                 IGraphEngine*)
{
    // Nothing runs before the resources are prepared; after that the
    // object must still have its effect.
    if (!prepared_)
        return true;
    return object && object->GetParticleEffect();
}

void CParticleEffectView::Draw() {}

bool CParticleEffectView::Draw(int, CRenderer*, IGraphEngine*) { return true; }

} // namespace sealengine
