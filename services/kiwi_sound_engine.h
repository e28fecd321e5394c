#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"
#include "base/interfaces/effect_sound.h"
#include "base/interfaces/parts_sound.h"
#include "services/sound/sact_sound.h"

class IComponentSupplier;
class IEXFile;

namespace kiwi {

class CDirectSound;
class CKiwiSoundEngine;

// Registered with the main system: releasing it finalises the engine.
class CFinalizer final : public IInterface {
public:
    explicit CFinalizer(CKiwiSoundEngine* engine) : engine_(engine) {}
    int AddRef() override { return 1; }
    int Release() override;
    void Forget() { engine_ = nullptr; }

private:
    CKiwiSoundEngine* engine_;
};

// The sound engine: the device holder, the music and effects channel sets,
// the EX wrapper the volume calculation reads, and its finaliser. The parts
// engine's sounds and the 3D particle effects' sounds play on its effect
// channels.
class CKiwiSoundEngine : public partsengine::IPartsSoundChannels, public IEffectSoundChannels {
public:
    explicit CKiwiSoundEngine(IComponentSupplier* supplier = nullptr);
    virtual ~CKiwiSoundEngine();
    CKiwiSoundEngine(const CKiwiSoundEngine&) = delete;
    CKiwiSoundEngine& operator=(const CKiwiSoundEngine&) = delete;

    bool Init();
    void ReleaseAll();
    void MarkFinalised() { finalised_ = true; }
    bool IsInitialised() const { return initialised_; }

    void SetPlayInBackground(bool on);
    // The game window's foreground state, kept up to date by the main window.
    void SetWindowActive(bool active);
    bool IsWindowActive() const { return windowActive_; }

    CSactSound* GetMusic() { return music_; }
    CSactSound* GetEffects() { return effects_; }
    CEXFileWrapper& GetEXWrapper() { return exWrapper_; }

    // The operations of the script library and the C-style calls, by set.
    bool MusicExists(int number) { return music_ && music_->ExistsSound(number); }
    bool LoadMusic(int channel, int number) { return music_ && music_->LoadNumbered(channel, number); }
    bool MusicDelete(int channel) { return music_ && music_->DeleteChannel(channel); }
    bool MusicPlay(int channel) { return music_ && music_->Play(channel); }
    bool StopMusicChannel(int channel) { return music_ && music_->Stop(channel); }
    bool IsMusicPlaying(int channel) { return music_ && music_->IsPlaying(channel); }
    bool SetMusicLoopCount(int channel, int count) { return music_ && music_->SetLoopCount(channel, count); }
    int MusicGetLoopCount(int channel) { return music_ ? music_->GetLoopCount(channel) : 0; }
    bool MusicPause(int channel) { return music_ && music_->Pause(channel); }
    bool MusicResume(int channel) { return music_ && music_->Resume(channel); }
    bool MusicIsPaused(int channel) { return music_ && music_->IsPaused(channel); }
    bool FadeMusic(int channel, int ms, int volume, bool stop)
    {
        return music_ && music_->Fade(channel, ms, volume, stop);
    }
    bool MusicStopFade(int channel) { return music_ && music_->StopFade(channel); }
    bool MusicIsFading(int channel) { return music_ && music_->IsFading(channel); }
    int GetMusicPosition(int channel) { return music_ ? music_->GetPosition(channel) : 0; }
    int GetMusicLength(int channel) { return music_ ? music_->GetLength(channel) : 0; }
    bool MusicSeek(int channel, int ms) { return music_ && music_->Seek(channel, ms); }
    static int MulDiv1000(int a, int b);
    bool SoundExists(int number) { return effects_ && effects_->ExistsSound(number); }
    bool LoadEffect(int channel, int number) { return effects_ && effects_->LoadNumbered(channel, number); }
    bool DeleteEffectChannel(int channel) { return effects_ && effects_->DeleteChannel(channel); }
    bool PlayEffectChannel(int channel) { return effects_ && effects_->Play(channel); }
    bool StopEffectChannel(int channel) { return effects_ && effects_->Stop(channel); }
    bool IsEffectPlaying(int channel) { return effects_ && effects_->IsPlaying(channel); }
    bool FadeEffect(int channel, int ms, int volume, bool stop)
    {
        return effects_ && effects_->Fade(channel, ms, volume, stop);
    }
    bool SoundStopFade(int channel) { return effects_ && effects_->StopFade(channel); }
    bool SoundIsFading(int channel) { return effects_ && effects_->IsFading(channel); }
    bool SoundSeek(int channel, int ms) { return effects_ && effects_->Seek(channel, ms); }
    int GetEffectLength(int channel) { return effects_ ? effects_->GetLength(channel) : 0; }
    int SoundGetGroup(int channel) { return effects_ ? effects_->GetGroup(channel) : 0; }
    int GetEffectSoundGroup(int number) { return effects_ ? effects_->GetSoundGroup(number) : 0; }
    int SoundGetLengthOfNumber(int number) { return effects_ ? effects_->GetSoundLength(number) : 0; }
    int GetParentSoundGroup(int group);

    // The effect channels as the parts sounds and the particle effects use them.
    bool LoadSound(int channel, int soundNumber) override
    {
        return effects_ && effects_->LoadNumbered(channel, soundNumber);
    }
    bool LoadFromMemory(int channel, const void* data, std::size_t size) override;
    bool Play(int channel) override { return effects_ && effects_->Play(channel); }
    bool IsPlaying(int channel) override { return effects_ && effects_->IsPlaying(channel); }
    bool Stop(int channel) override { return effects_ && effects_->Stop(channel); }
    void DeleteChannel(int channel) override;
    int GetLength(int channel) override { return GetEffectLength(channel); }
    bool Seek(int channel, int milliseconds) override { return SoundSeek(channel, milliseconds); }

private:
    bool CreateChannelSets();
    void UpdateAllVolumes();

    bool initialised_ = false;
    bool finalised_ = false;
    bool initialising_ = false;
    bool playInBackground_ = true;
    bool windowActive_ = true;
    IComponentSupplier* supplier_;
    RefPtr<IEXFile> mainEX_;
    CEXFileWrapper exWrapper_;
    bool exWrapperFilled_ = false;
    RefPtr<CDirectSound> device_;
    CSactSound* music_ = nullptr;
    CSactSound* effects_ = nullptr;
    CFinalizer finalizer_{this};
};

} // namespace kiwi

// The KiwiSoundEngine component as the main system lists it, with its script library "KiwiSoundEngine".
extern const ComponentDescriptor kKiwiSoundEngineComponent;
extern const ScriptLibrary kKiwiSoundEngineLibrary;
// Replaces any engine with a new one and initialises it; the result of the initialisation.
bool CreateKiwiSoundEngine(IComponentSupplier* supplier = nullptr);
// The slot's object without a reference added, or null.
kiwi::CKiwiSoundEngine* GetKiwiSoundEngine();

// The C-style channel operations other components call; false or 0 without the engine or its set.
bool LoadMusic(int channel, int number);
bool StopMusicChannel(int channel);
bool IsMusicPlaying(int channel);
bool SetMusicLoopCount(int channel, int count);
bool FadeMusic(int channel, int ms, int volume, bool stop);
int GetMusicPosition(int channel);
int GetMusicLength(int channel);
bool LoadEffect(int channel, int number);
bool DeleteEffectChannel(int channel);
bool PlayEffectChannel(int channel);
bool StopEffectChannel(int channel);
bool IsEffectPlaying(int channel);
bool FadeEffect(int channel, int ms, int volume, bool stop);
int GetEffectLength(int channel);
int GetEffectSoundGroup(int number);
int GetParentSoundGroup(int group);
