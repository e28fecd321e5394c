#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/thread/thread.h"
#include "platform/ui/message_box.h"
#include "platform/window/main_thread.h"

#include "services/sound/direct_music_buffer.h"
#include "services/sound/direct_sound.h"
#include "services/sound/direct_sound_buffer.h"
#include "services/sound/thread_stop.h"
#include "tests/services/sound/sound_system.h"
#include "tools/wavgen/wav_writer.h"

namespace {

using soundtest::Eventually;

std::vector<unsigned char> ToneWav(int ms, wavgen::Format format = {})
{
    return wavgen::Wav(format, wavgen::Tone(format, format.samplesPerSec * ms / 1000));
}

// The device holder on the test's main system, and one buffer of each pool.
class SoundBufferTest : public ::testing::TestWithParam<bool> {
protected:
    explicit SoundBufferTest(bool withDevice = true) : system_(withDevice)
    {
        holder_.Setup(static_cast<ITimer*>(system_.QueryInterface(guids::ITimer)));
    }
    kiwi::CDirectSoundBuffer* Effect() { return holder_.EffectPool().Get(1, holder_.GetClock(), holder_.GetDevice()); }
    kiwi::CDirectMusicBuffer* Music() { return holder_.MusicPool().Get(1, holder_.GetClock(), holder_.GetDevice()); }
    bool Load(ISoundBuffer* buffer, const std::vector<unsigned char>& bytes)
    {
        return buffer->Load(bytes.data(), static_cast<int>(bytes.size()));
    }

    soundtest::SoundSystem system_;
    kiwi::CDirectSound holder_;
};

class EffectTimingTest : public SoundBufferTest {
protected:
    EffectTimingTest() : SoundBufferTest(GetParam()) {}
};

TEST_P(EffectTimingTest, PlaysItsLengthTheCountedNumberOfTimes)
{
    EXPECT_EQ(holder_.GetDevice() != nullptr, GetParam());
    kiwi::CDirectSoundBuffer* effect = Effect();
    ASSERT_TRUE(Load(effect, ToneWav(1500, {1, 1, 22050, 16})));
    EXPECT_EQ(effect->GetLength(), 1500);
    effect->SetLoopCount(3);
    ASSERT_TRUE(effect->Play());
    system_.Advance(1000, effect);
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_NEAR(effect->GetPosition(), 1000, 30);
    // Play on a playing sound does not restart it.
    EXPECT_TRUE(effect->Play());
    EXPECT_NEAR(effect->GetPosition(), 1000, 30);
    system_.Advance(3300, effect); // the third pass is under way
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_LT(effect->GetPosition(), 1500);
    system_.Advance(300, effect);
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_EQ(effect->GetPosition(), 0);
}

TEST_P(EffectTimingTest, EndlessPlayLastsUntilStopped)
{
    kiwi::CDirectSoundBuffer* effect = Effect();
    ASSERT_TRUE(Load(effect, ToneWav(200)));
    effect->SetLoopCount(0);
    ASSERT_TRUE(effect->Play());
    system_.Advance(1000, effect);
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_TRUE(effect->Stop());
    EXPECT_FALSE(effect->IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutDevice, EffectTimingTest, ::testing::Bool());

// While the device cannot report the buffer's status the time is not counted as
// played, and the end it signals meanwhile does not end the pass: the clock does.
TEST_F(SoundBufferTest, TimeWhileTheDeviceIsLostIsNotPlayed)
{
    kiwi::CDirectSoundBuffer* effect = Effect();
    ASSERT_TRUE(Load(effect, ToneWav(1000)));
    effect->SetLoopCount(1);
    ASSERT_TRUE(effect->Play());
    system_.Advance(200, effect);
    holder_.GetDevice()->SetLost(true);
    system_.Advance(300, effect);
    EXPECT_NEAR(effect->GetPosition(), 200, 30);
    holder_.GetDevice()->SetLost(false);
    system_.Advance(700, effect); // the buffer itself ended at 1000 ms of clock
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_NEAR(effect->GetPosition(), 900, 30);
    system_.Advance(300, effect); // 100 ms past the data's length, counted without the lost time
    EXPECT_FALSE(effect->IsPlaying());
}

TEST_F(SoundBufferTest, EffectFadesRampWaitAndStop)
{
    kiwi::CDirectSoundBuffer* effect = Effect();
    ASSERT_TRUE(Load(effect, ToneWav(5000)));
    ASSERT_TRUE(effect->Play());
    ASSERT_TRUE(effect->Fade(1000, 0, true));
    system_.Advance(500, effect);
    EXPECT_TRUE(effect->IsFading());
    EXPECT_LE(effect->GetVolume(), 55);
    EXPECT_GE(effect->GetVolume(), 40);
    // Stopping the fade jumps to its target and stops the sound.
    EXPECT_TRUE(effect->StopFade());
    EXPECT_EQ(effect->GetVolume(), 0);
    EXPECT_FALSE(effect->IsPlaying());

    // No time, or a negative one, completes at once; volumes above 100 are 100.
    for (const int ms : {0, -5}) {
        ASSERT_TRUE(effect->Fade(ms, 30, false)) << ms;
        EXPECT_FALSE(effect->IsFading()) << ms;
        EXPECT_EQ(effect->GetVolume(), 30) << ms;
    }
    ASSERT_TRUE(effect->Play());
    ASSERT_TRUE(effect->Fade(0, 150, true));
    EXPECT_EQ(effect->GetVolume(), 100);
    EXPECT_FALSE(effect->IsPlaying());
}

TEST_F(SoundBufferTest, EffectRefusesWhatTheDeviceCannotPlay)
{
    kiwi::CDirectSoundBuffer* effect = Effect();
    EXPECT_FALSE(effect->Seek(0));
    EXPECT_FALSE(effect->Play());
    wavgen::Format rate48;
    rate48.samplesPerSec = 48000;
    wavgen::Format bits32;
    bits32.bitsPerSample = 32;
    wavgen::Format threeChannels;
    threeChannels.channels = 3;
    for (const auto& format : {rate48, bits32, threeChannels})
        EXPECT_FALSE(Load(effect, ToneWav(100, format))) << format.samplesPerSec << " " << format.bitsPerSample;
    EXPECT_FALSE(Load(effect, {}));
    EXPECT_TRUE(Load(effect, ToneWav(100, {1, 1, 22050, 8})));
    EXPECT_TRUE(effect->Seek(50));
}

// A thread asks for the device-lost message (its buffer cannot be made on a
// lost device) while the main thread stops another sound, whose play thread
// is slow to end: the stop holds the buffer's stop lock, so the box, shown by
// the main thread, waits until the stop is over; the user's acts behind it
// (here stopping that sound again) never run inside it.
TEST_F(SoundBufferTest, TheDeviceLostMessageFromAThreadWaitsForAStopUnderWay)
{
    // Static: the fixture's device, which reads it, outlives the test's body.
    static struct Stall {
        std::atomic<bool> on{false};
        std::atomic<bool> boxRan{false};
    } stall;
    stall.on = stall.boxRan = false;
    // The play thread reads the device's clock on each turn: once stalled it
    // waits there until the box has run, or a while when nothing runs it.
    kiwi::SetAudioDeviceFactory([this] {
        return platform::audio::CAudioDevice::OpenNull([this] {
            if (stall.on.exchange(false))
                for (int i = 0; i < 300 && !stall.boxRan; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return std::uint64_t(system_.time.load());
        });
    });
    holder_.Setup(static_cast<ITimer*>(system_.QueryInterface(guids::ITimer)));
    kiwi::CDirectSoundBuffer* playing = Effect();
    kiwi::CDirectSoundBuffer* loading = holder_.EffectPool().Get(2, holder_.GetClock(), holder_.GetDevice());
    ASSERT_TRUE(Load(playing, ToneWav(5000)));
    playing->SetLoopCount(0);
    ASSERT_TRUE(playing->Play());
    ASSERT_TRUE(soundtest::Settle(playing));
    holder_.GetDevice()->SetLost(true);

    struct Box {
        std::vector<std::string> texts;
        std::atomic<bool> asked{false};
        bool onMain = false;
        bool afterTheStop = false;
    } box;
    std::atomic<bool> stopped{false};
    platform::ui::SetMessageAnswerProvider([&](const platform::ui::MessageBoxRequest& request) {
        box.asked = true;
        // As the drawn box does: the main thread shows it.
        platform::window::CallOnMainThread([&] {
            box.texts.push_back(request.text);
            box.onMain = platform::window::IsMainThread();
            box.afterTheStop = stopped;
            playing->Stop();
            stall.boxRan = true;
        });
        return platform::ui::MessageAnswer::Ok;
    });
    struct Loader {
        kiwi::CDirectSoundBuffer* buffer;
        std::vector<unsigned char> wav;
        std::atomic<bool> loaded{true};
    } loader{loading, ToneWav(100)};
    thread::CThread worker;
    ASSERT_TRUE(worker.Start(
        [](void* p) -> unsigned {
            auto& l = *static_cast<Loader*>(p);
            l.loaded = l.buffer->Load(l.wav.data(), static_cast<int>(l.wav.size()));
            return 0;
        },
        &loader));
    ASSERT_TRUE(soundtest::Eventually([&] { return box.asked.load(); }));
    stall.on = true;
    EXPECT_TRUE(playing->Stop());
    stopped = true;
    worker.Wait();
    platform::ui::SetMessageAnswerProvider(nullptr);
    holder_.GetDevice()->SetLost(false);

    EXPECT_FALSE(loader.loaded);
    EXPECT_EQ(box.texts,
              std::vector<std::string>{"DirectSoundのデバイスが消失しました\nサウンドカードが正しく動作していな"
                                       "い可能性があります\n"});
    EXPECT_TRUE(box.onMain);
    EXPECT_TRUE(box.afterTheStop) << "the box ran inside the stop";
    EXPECT_FALSE(playing->IsPlaying());
}

TEST(SoundVolume, AttenuationInHundredthsOfADecibel)
{
    const std::pair<int, int> cases[] = {{1, -4000}, {50, -602}, {100, 0}, {150, 0}, {0, -10000}, {-3, -10000}};
    for (const auto& [volume, attenuation] : cases)
        EXPECT_EQ(kiwi::AttenuationOf(volume), attenuation) << volume;
}

// Three seconds of music at 44,100 Hz stereo: one second is 176,400 bytes.
class MusicTest : public SoundBufferTest {
protected:
    void SetUp() override
    {
        music_ = Music();
        ASSERT_TRUE(Load(music_, ToneWav(3000)));
    }
    void Advance(unsigned ms, unsigned step = 20) { system_.Advance(ms, music_, step); }
    kiwi::CDirectMusicBuffer* music_ = nullptr;
};

TEST_F(MusicTest, EndlessLoopWrapsBetweenItsPoints)
{
    EXPECT_EQ(music_->GetLoopCount(), 0);
    music_->SetLoopPoints(44100, 88200); // 1 s to 2 s
    ASSERT_TRUE(music_->Play());
    EXPECT_EQ(music_->GetLength(), 3000);
    Advance(1800);
    EXPECT_NEAR(music_->GetPosition(), 1800, 60);
    Advance(500); // past the loop end: back at 1.3 s
    EXPECT_NEAR(music_->GetPosition(), 1300, 60);
    Advance(1000);
    EXPECT_NEAR(music_->GetPosition(), 1300, 60);
    EXPECT_TRUE(music_->IsPlaying());
}

TEST_F(MusicTest, PauseAndResumeContinueWhereItPaused)
{
    ASSERT_TRUE(music_->Play());
    Advance(300);
    ASSERT_TRUE(music_->Pause());
    EXPECT_FALSE(music_->Pause());
    EXPECT_TRUE(music_->IsPaused());
    EXPECT_FALSE(music_->IsPlaying());
    const int paused = music_->GetPosition();
    EXPECT_NEAR(paused, 300, 40);
    Advance(3000, 100);
    EXPECT_EQ(music_->GetPosition(), paused);
    ASSERT_TRUE(music_->Resume());
    EXPECT_FALSE(music_->Resume());
    Advance(200);
    EXPECT_NEAR(music_->GetPosition(), paused + 200, 60);
}

TEST_F(MusicTest, SeekAnswersItsTargetUntilTheSoughtBytesPlay)
{
    ASSERT_TRUE(music_->Play());
    Advance(300);
    EXPECT_FALSE(music_->Seek(3000)); // at the loop end
    ASSERT_TRUE(music_->Seek(1500));
    EXPECT_EQ(music_->GetPosition(), 1500);
    Advance(400);
    EXPECT_EQ(music_->GetPosition(), 1500);
    // The second already in the buffer plays out; the sought bytes follow it.
    Advance(1100);
    EXPECT_NEAR(music_->GetPosition(), 2300, 60);
}

TEST_F(MusicTest, CountedPassesEndTheStream)
{
    music_->SetLoopCount(1);
    ASSERT_TRUE(music_->Play());
    Advance(2800);
    EXPECT_TRUE(music_->IsPlaying());
    Advance(150);
    EXPECT_TRUE(music_->IsPlaying()); // the last half second is heard
    Advance(200);
    EXPECT_FALSE(music_->IsPlaying());
    EXPECT_EQ(music_->GetPosition(), 0);
}

TEST_F(MusicTest, BadLoopRegionEndsAtOnce)
{
    music_->SetLoopPoints(100, 100);
    EXPECT_TRUE(music_->Play());
    EXPECT_TRUE(Eventually([&] { return !music_->IsPlaying(); }));
}

TEST_F(MusicTest, FadeStopsWhereItWasStopped)
{
    ASSERT_TRUE(music_->Play());
    ASSERT_TRUE(music_->Fade(1000, 0, true));
    Advance(500);
    EXPECT_LE(music_->GetVolume(), 52);
    EXPECT_TRUE(music_->StopFade());
    EXPECT_NEAR(music_->GetVolume(), 50, 6);
    EXPECT_FALSE(music_->IsPlaying());
    EXPECT_TRUE(music_->Fade(0, 150, false));
    EXPECT_EQ(music_->GetVolume(), 150);
    EXPECT_TRUE(music_->Fade(-20, 40, false));
    EXPECT_EQ(music_->GetVolume(), 40);
}

TEST(MusicSilent, StreamsWithoutADeviceAndNeverEndsByItself)
{
    soundtest::SoundSystem system(false);
    kiwi::CDirectSound holder;
    holder.Setup(static_cast<ITimer*>(system.QueryInterface(guids::ITimer)));
    auto* music = holder.MusicPool().Get(1, holder.GetClock(), nullptr);
    const auto bytes = ToneWav(500);
    ASSERT_TRUE(music->Load(bytes.data(), int(bytes.size())));
    music->SetLoopCount(1);
    ASSERT_TRUE(music->Play());
    system.Advance(2000, music, 200);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->GetPosition(), 0);
    EXPECT_TRUE(music->Stop());
    EXPECT_FALSE(music->IsPlaying());
}

std::vector<std::string>& StopTexts()
{
    static std::vector<std::string> texts;
    return texts;
}

// A thread that does not heed its stop in time is reported once, and can still be waited for.
TEST(ThreadStop, ATimeoutIsReportedAndTheThreadStillJoins)
{
    StopTexts().clear();
    SetDebugLogSink([](const char* text) { StopTexts().push_back(text); });
    thread::CThread idle;
    EXPECT_EQ(kiwi::AwaitSignalledThread(idle, "T\nタイムアウト\n", "T\nスレッド崩壊\n", 10),
              thread::CThread::WaitResult::Ended);

    thread::CEvent release;
    ASSERT_TRUE(release.Create());
    thread::CThread late;
    ASSERT_TRUE(late.Start([](void* event) -> unsigned { return static_cast<thread::CEvent*>(event)->Wait() ? 0 : 1; },
                           &release));
    EXPECT_EQ(kiwi::AwaitSignalledThread(late, "T\nタイムアウト\n", "T\nスレッド崩壊\n", 10),
              thread::CThread::WaitResult::TimedOut);
    EXPECT_TRUE(late.IsRunning());
    release.Set();
    EXPECT_EQ(kiwi::AwaitSignalledThread(late, "T\nタイムアウト\n", "T\nスレッド崩壊\n", 5000),
              thread::CThread::WaitResult::Ended);
    late.Wait();
    SetDebugLogSink(nullptr);
    EXPECT_EQ(StopTexts(), std::vector<std::string>{platform::text::Sjis("T\nタイムアウト\n")});
}

} // namespace
