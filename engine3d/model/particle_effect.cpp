#include "engine3d/model/particle_effect.h"

#include <algorithm>

#include "base/common/path.h"
#include "base/component/ref_ptr.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/memory.h"
#include "engine3d/foundation/resource_manager.h"

namespace sealengine {

CParticleEffect::CParticleEffect(const std::string& name, const std::string& fileName)
    : name_(name),
      fileName_(fileName)
{}

CParticleEffect::~CParticleEffect() = default;

bool CParticleEffect::Load(const void* bytes, int size)
{
    if (size < 0 || (!bytes && size > 0))
        return false;
    const auto* first = static_cast<const char*>(bytes);
    text_.assign(first, first + size);
    ++loadCount_;
    return true;
}

void CParticleEffect::SetSource(IMemory* sound, const std::string& soundName)
{
    sound_ = RefPtr<IMemory>::Share(sound);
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
    first = emitters.front().first;
    last = emitters.front().last;
    for (const auto& e : emitters) {
        first = std::min(first, e.first);
        last = std::max(last, e.last);
    }
}

CParticleEffect* ReadParticleEffect(CResourceManager& resources, const std::string& name)
{
    const std::string fileName = CResourceManager::MakeEffectFileName(name);
    RefPtr<IMemory> bytes;
    if (!resources.ReadFileToMemory(fileName, bytes) || !bytes || bytes->GetSize() <= 0)
        return nullptr;
    auto effect = RefPtr<CParticleEffect>::Adopt(new CParticleEffect(name, fileName));
    if (!effect->Load(bytes->GetData(), bytes->GetSize()))
        return nullptr;
    bytes.Reset();
    const std::string soundName = common::ChangeExtension(fileName, ".wav");
    if (!resources.ReadFileToMemory(soundName, bytes))
        return nullptr;
    if (bytes && bytes->GetSize() > 0)
        effect->SetSource(bytes.Get(), soundName);
    return effect.Release();
}

} // namespace sealengine
