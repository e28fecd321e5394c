#pragma once
// The main system as the sound engine sees it: a clock the test moves, a game
// window (with it the engine gets a null audio device on that clock; without
// it the engine runs silent), the start-up settings, the archive factory over
// a game folder, an EX table, the finaliser list and the volume groups.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/mainsystem/main_system_registry.h"
#include "data/ex/ex_file.h"
#include "data/qvk_factory.h"
#include "platform/audio/audio_device.h"
#include "platform/text/sjis.h"
#include "services/sound/direct_sound.h"
#include "startup/component_supplier.h"
#include "startup/main_system_tools.h"
#include "startup/sound_volume_manager.h"
#include "tests/data/qvk/qvk_test_archives.h"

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

class SoundSystem final : public IMainSystem {
public:
    explicit SoundSystem(bool withDevice = true) : withDevice_(withDevice)
    {
        CreateMainSystemRegistry();
        RegisterMainSystemObject(this);
        kQVKFactoryComponent.create({});
        kiwi::SetAudioDeviceFactory(
            [this] { return platform::audio::CAudioDevice::OpenNull([this] { return std::uint64_t(now.load()); }); });
        volumes.SetGroupCount(8);
        SetParents({-1, -1, -1, -1, -1, -1, -1, -1});
    }
    ~SoundSystem() override
    {
        kiwi::SetAudioDeviceFactory(nullptr);
        kQVKFactoryComponent.release();
        if (ex_)
            ex_->Release();
        finalizers.Drop();
        ReleaseMainSystemRegistry();
    }
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // The volume table's parent column, one row per group; "" leaves the game without an EX table.
    void SetParents(const std::vector<int>& parents)
    {
        std::string text = "Ｅ＿ＳＥボリューム計算(int 親サウンドグループ番号) {";
        for (int parent : parents)
            text += " " + std::to_string(parent) + ";";
        text += " }";
        const std::string sjis = platform::text::Sjis(text.c_str());
        if (ex_)
            ex_->Release();
        ex_ = new exfile::CEXFile;
        ex_->LoadTextFromMemory(sjis.data(), static_cast<int>(sjis.size()));
    }

    // Moves the clock in steps, giving the threads real time to take their turns.
    // With a settle step, each move also waits for it (a stream thread's turns).
    void Advance(unsigned ms, unsigned step = 20, const std::function<void()>& settle = {})
    {
        // Threads just started take their first look at the clock before it moves.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        for (unsigned done = 0; done < ms; done += step) {
            now += std::min(step, ms - done);
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            if (settle)
                settle();
        }
    }

    void* QueryInterface(const GUID& id) override
    {
        if (id == guids::ITimer)
            return static_cast<ITimer*>(&timer_);
        if (id == guids::IWindow)
            return withDevice_ ? static_cast<IWindow*>(&window_) : nullptr;
        if (id == guids::IKelp0Ini2)
            return static_cast<IKelp0Ini2*>(&ini_);
        if (id == guids::IQVKFactory)
            return static_cast<IQVKFactory*>(GetQVKFactoryComponent());
        if (id == guids::EXFile && ex_) {
            ex_->AddRef();
            return static_cast<IEXFile*>(ex_);
        }
        if (id == guids::ISetCallback)
            return static_cast<ISetCallback*>(&finalizers);
        if (id == guids::IVolumeValancer)
            return static_cast<IVolumeValancer*>(&volumes);
        return nullptr;
    }

    // Not 0: an effect started at clock 0 is not ended by the clock.
    std::atomic<unsigned> now{1000};
    qvktest::GameFolder game;
    kelp0::CSetCallback finalizers;
    kelp0::CSoundVolumeManager volumes;
    kelp0::CComponentSupplier supplier;

private:
    struct Timer final : ITimer {
        explicit Timer(SoundSystem& s) : s_(s) {}
        unsigned GetTime() override { return s_.now.load(); }
        SoundSystem& s_;
    };
    struct Window final : IWindow {
        void* GetHWND() override { return this; }
        bool ResetPlacement() override { return true; }
        bool IsActive() override { return true; }
    };
    struct Ini final : IKelp0Ini2 {
        int GetIniFileVersion() override { return 1; }
        const char* GetGameName() override { return "Game"; }
        const char* GetRegName() override { return "Game"; }
        const char* GetCodeName() override { return "Game.jab"; }
        const char* GetDLL() override { return ""; }
        const char* GetLoadDLL(int) override { return nullptr; }
        const char* GetSaveFolder() override { return "SaveData"; }
    };

    bool withDevice_;
    Timer timer_{*this};
    Window window_;
    Ini ini_;
    exfile::CEXFile* ex_ = nullptr;
};

} // namespace soundtest
