#pragma once
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/component/shared_ref_counted.h"
#include "base/interfaces/memory.h"

namespace sealengine {

class CResourceManager;

// A particle-effect definition as the scene objects and the resource manager
// use it. This holds the definition's text and what the core reads; the
// emitters and their parsing come with the particle system itself.
class CParticleEffect : public CSharedRefCounted<IInterface> {
public:
    CParticleEffect(const std::string& name, const std::string& fileName); // one reference
    ~CParticleEffect() override;
    CParticleEffect(const CParticleEffect&) = delete;
    CParticleEffect& operator=(const CParticleEffect&) = delete;

    void AddReference() { AddRef(); }
    void ReleaseReference() { Release(); }
    int GetReferenceCount() { return GetRefCount(); }

    // Takes the definition's text; false for a negative size or null bytes
    // with a size. Each success raises the load count.
    bool Load(const void* bytes, int size);
    // Keeps a reference of the effect's sound (the one held before is
    // released) and its file name; a null buffer lets go of the sound.
    void SetSource(IMemory* sound, const std::string& soundName);
    // Writes the definition's text to the effect's file; false when the
    // write fails.
    static bool Save(const CParticleEffect& effect);

    const std::string& GetName() const { return name_; }
    const std::string& GetFileName() const { return fileName_; }
    int GetLoadCount() const { return loadCount_; }
    int GetLoopStartFrame() const { return loopStart_; }
    int GetLoopEndFrame() const { return loopEnd_; }
    IMemory* GetSound() const { return sound_.Get(); }
    const std::string& GetSoundName() const { return soundName_; }
    // The emitters' first and last frames, in definition order.
    struct CEmitterFrames {
        int first = 0;
        int last = 0;
    };
    const std::vector<CEmitterFrames>& GetEmitters() const { return emitters_; }

private:
    std::string name_;
    std::string fileName_;
    int loadCount_ = 0;
    int loopStart_ = -1;
    int loopEnd_ = -1;
    std::string text_;
    std::vector<CEmitterFrames> emitters_;
    RefPtr<IMemory> sound_;
    std::string soundName_;
};

// Over all emitters, the smallest first frame and the largest last frame;
// 0 and 0 without emitters.
void ComputeParticleBounds(const CParticleEffect& effect, int& first, int& last);

// The effect name\last.3de read through the manager, with the sound beside
// it (".wav") when there is one: one reference, the caller's, or null for a
// missing or bad definition or a sound that cannot be read.
CParticleEffect* ReadParticleEffect(CResourceManager& resources, const std::string& name);

} // namespace sealengine
