/*
 * Owns the output device, a silent looping buffer and the pools of effect and music buffers. Setup
 * tears all of it down and rebuilds the device, and runs on without one when none can be opened.
 * Buffers keep a raw device pointer, so every teardown empties the pools before the device is
 * reset.
 */
#include "services/sound/direct_sound.h"

#include "base/debug/debug_print.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_window.h"
#include "base/mainsystem/main_system_registry.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "services/sound/direct_music_buffer.h"
#include "services/sound/direct_sound_buffer.h"

namespace kiwi {
namespace {

// A function-local static is built on first use, so a factory can be set even during static
// initialisation of another source file.
AudioDeviceFactory& Factory()
{
    static AudioDeviceFactory factory;
    return factory;
}

// 0.4 seconds of the output format.
constexpr std::uint32_t kNoiseStepBytes = 70560;

} // namespace

void SetAudioDeviceFactory(AudioDeviceFactory factory) { Factory() = std::move(factory); }

CDirectSound::CDirectSound()
    : effectPool_(std::make_unique<CDirectSoundBufferList<CDirectSoundBuffer>>()),
      musicPool_(std::make_unique<CDirectSoundBufferList<CDirectMusicBuffer>>())
{}

CDirectSound::~CDirectSound()
{
    // Buffers go before the device they play on.
    effectPool_->Clear();
    musicPool_->Clear();
    noiseStep_.reset();
    device_.reset();
}

// Deletes the object at zero, so it must live on the heap and the caller must not touch it after a
// return of 0.
int CDirectSound::Release()
{
    const int left = --refs_;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

bool CDirectSound::Setup(ITimer* clock)
{
    noiseStep_.reset();
    effectPool_->Clear();
    musicPool_->Clear();
    device_.reset();
    // The result is ignored on purpose: with device_ null the holder goes on in silent mode.
    CreateDevice();
    clock_ = clock;
    if (device_) {
        // A silent buffer keeps the output running, as the engine's timing expects.
        noiseStep_ = device_->CreateBuffer({2, 44100, 16}, kNoiseStepBytes);
        if (noiseStep_) {
            // The volume drops to the minimum before playback starts, so nothing is heard even for
            // a moment.
            noiseStep_->SetVolume(platform::audio::kVolumeMin);
            noiseStep_->Play(true);
        }
    }
    return true;
}

bool CDirectSound::CreateDevice()
{
    IMainSystem* mainSystem = GetMainSystemObject();
    auto* window = mainSystem ? static_cast<IWindow*>(mainSystem->QueryInterface(guids::IWindow)) : nullptr;
    // Without a window handle no device is opened and no message appears.
    if (!window || !window->GetHWND())
        return false;
    device_ = Factory() ? Factory()() : platform::audio::CAudioDevice::OpenDefault();
    if (!device_) {
        // The flag outlives Setup, so repeated failures show the box once per holder.
        if (!errorShown_) {
            errorShown_ = true;
            ShowErrorMessage("%s",
                             platform::text::Sjis("DirectSoundの初期化に失敗しました\nDirectXがインストールされてい"
                                                  "ないか、\nサウンドカードが正しく動作していない可能性があります\n"));
        }
        return false;
    }
    return true;
}

} // namespace kiwi
