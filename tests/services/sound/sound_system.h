#pragma once
// The fake main system as the sound engine sees it: a clock the test moves, a
// game window (with it the engine gets a null audio device on that clock;
// without it the engine runs silent), the start-up settings, the archive
// factory over a game folder, an EX table, the finaliser list and the volume
// groups. It is the program's main system while it lives.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/mainsystem/main_system_registry.h"
#include "data/ex/ex_file.h"
#include "data/qvk_factory.h"
#include "platform/audio/audio_device.h"
#include "platform/text/sjis.h"
#include "services/sound/direct_music_buffer.h"
#include "services/sound/direct_sound.h"
#include "services/sound/direct_sound_buffer.h"
#include "startup/component_supplier.h"
#include "startup/main_system_tools.h"
#include "startup/sound_volume_manager.h"
#include "tests/data/qvk/qvk_test_archives.h"
#include "tests/support/fake_main_system.h"

namespace soundtest {

// Polls a condition for up to two seconds of real time: the buffers' threads act on their own.
inline bool Eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 2000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// Whether a thread has ended or has begun at least turns more turns than it
// had: its counter goes up as each turn begins, so all but the last of them
// ran wholly after the clock moved.
inline bool TookTurns(bool running, unsigned now, unsigned before, unsigned turns)
{
    return !running || now - before >= turns;
}

// Waits until every thread of the buffer has acted on the clock as it stands;
// false when one took no turn for two seconds. A fade acts on the turn that
// reads the clock; the play thread notices an end on one turn and restarts or
// stops on the next.
inline bool Settle(kiwi::CDirectSoundBuffer* effect)
{
    const unsigned play = effect->GetPlayTurns();
    const unsigned fade = effect->GetFadeTurns();
    return Eventually([&] {
        return TookTurns(effect->IsPlaying(), effect->GetPlayTurns(), play, 3) &&
            TookTurns(effect->IsFading(), effect->GetFadeTurns(), fade, 2);
    });
}

// The stream thread acts on the clock on the turn that reads it, paused or not.
inline bool Settle(kiwi::CDirectMusicBuffer* music)
{
    const unsigned stream = music->GetStreamTurns();
    const unsigned fade = music->GetFadeTurns();
    return Eventually([&] {
        return TookTurns(music->IsPlaying() || music->IsPaused(), music->GetStreamTurns(), stream, 2) &&
            TookTurns(music->IsFading(), music->GetFadeTurns(), fade, 2);
    });
}

class SoundSystem final : public testsupport::FakeMainSystem {
public:
    explicit SoundSystem(bool withDevice = true) : FakeMainSystem({guids::ITimer, guids::IKelp0Ini2})
    {
        // Not 0: an effect started at clock 0 is not ended by the clock.
        time = 1000;
        gameName = regName = "Game";
        window = this;
        Answer(guids::IWindow, withDevice);
        Provide(guids::IQVKFactory, [] { return static_cast<IQVKFactory*>(GetQVKFactoryComponent()); });
        Provide(guids::EXFile, [this]() -> void* {
            if (ex_)
                ex_->AddRef();
            return static_cast<IEXFile*>(ex_);
        });
        Provide(guids::ISetCallback, static_cast<ISetCallback*>(&callbacks));
        Provide(guids::IVolumeValancer, static_cast<IVolumeValancer*>(&volumes));
        CreateMainSystemRegistry();
        RegisterMainSystemObject(this);
        kQVKFactoryComponent.create({});
        kiwi::SetAudioDeviceFactory(
            [this] { return platform::audio::CAudioDevice::OpenNull([this] { return std::uint64_t(time.load()); }); });
        volumes.SetGroupCount(8);
        SetParents({-1, -1, -1, -1, -1, -1, -1, -1});
    }
    ~SoundSystem() override
    {
        kiwi::SetAudioDeviceFactory(nullptr);
        kQVKFactoryComponent.release();
        if (ex_)
            ex_->Release();
        callbacks.Drop();
        ReleaseMainSystemRegistry();
    }
    // The volume table's parent column, one row per group.
    void SetParents(const std::vector<int>& parents)
    {
        std::string text = "Ｅ＿ＳＥボリューム計算(int 親サウンドグループ番号) {";
        for (int parent : parents)
            text += " " + std::to_string(parent) + ";";
        text += " }";
        SetEXText(text);
    }
    // The game's EX data from its source text (UTF-8), such as data without the volume table.
    void SetEXText(const std::string& text)
    {
        const std::string sjis = platform::text::UTF8ToCP932(text);
        if (ex_)
            ex_->Release();
        ex_ = new exfile::CEXFile;
        ex_->LoadTextFromMemory(sjis.data(), static_cast<int>(sjis.size()));
    }
    // The game's EX data from a binary EX file, as a game's folder holds it.
    bool SetEXFile(const std::string& path)
    {
        if (ex_)
            ex_->Release();
        ex_ = new exfile::CEXFile;
        return ex_->LoadBinary(path.c_str());
    }

    // Moves the clock in steps, and after each (and before the first, for
    // threads just started) waits until the buffer's threads have acted on it:
    // each step is seen, however busy the machine.
    template <class Buffer>
    void Advance(unsigned ms, Buffer* buffer, unsigned step = 20)
    {
        for (unsigned done = 0;; done += step) {
            if (!Settle(buffer)) {
                ADD_FAILURE() << "the sound's threads took no turn at clock " << time.load();
                return;
            }
            if (done >= ms)
                return;
            time += std::min(step, ms - done);
        }
    }

    qvktest::GameFolder game;
    kelp0::CSetCallback callbacks; // the main system's own finaliser registry
    kelp0::CSoundVolumeManager volumes;
    kelp0::CComponentSupplier supplier;

private:
    exfile::CEXFile* ex_ = nullptr;
};

} // namespace soundtest
