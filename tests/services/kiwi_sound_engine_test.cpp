/*
 * Drives the sound engine both by script function number, through Call, and through its C++
 * objects. The fixture's system_ supplies the game folder, group volumes, finaliser callbacks and
 * a clock to advance. Tests first write the archives and information tables they need, then call
 * Create, which sets up the one engine that Call and GetKiwiSoundEngine reach. TearDown releases
 * that engine, so nothing carries over to the next test. Volumes are percentages that multiply
 * along a chain of groups, and times are in milliseconds.
 */
#include <gtest/gtest.h>

#include <climits>

#include "parts/sprites/sounds.h"
#include "platform/text/sjis.h"
#include "services/kiwi_sound_engine.h"
#include "services/sound/direct_music_buffer.h"
#include "services/sound/direct_sound.h"
#include "services/sound/direct_sound_buffer.h"
#include "tests/services/sound/sound_system.h"
#include "tools/wavgen/wav_writer.h"
#include "tools/xxipack/xxi_writer.h"

namespace {

using soundtest::Eventually;

// The length in samples is rate * ms / 1000: 1500 ms at 22050 Hz gives 33075. Tests then expect
// the same milliseconds back from the length functions.
std::string ToneWav(int ms, wavgen::Format format = {})
{
    const auto bytes = wavgen::Wav(format, wavgen::Tone(format, format.samplesPerSec * ms / 1000));
    return {bytes.begin(), bytes.end()};
}

std::string Stored(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

// One script call: the result word, or -1 when the library refused the call.
std::intptr_t Call(int function, std::vector<std::intptr_t> args = {})
{
    // Missing arguments become 0, so a function finds four readable words however few the test
    // gives.
    args.resize(4);
    // The -7 stays when a function is accepted but writes no result, which keeps that case apart
    // from the -1 of a refused call.
    std::intptr_t result = -7;
    if (!kKiwiSoundEngineLibrary.Call(function, args.data(), &result))
        return -1;
    return result;
}

// Creating the engine is left to each test, because its files and parent table have to be in place
// first. TearDown also runs after tests that have released the engine themselves, so release is
// called twice there.
class SoundEngineTest : public ::testing::Test {
protected:
    explicit SoundEngineTest(bool withDevice = true) : system_(withDevice) {}
    void TearDown() override { kKiwiSoundEngineComponent.release(); }
    bool Create() { return CreateKiwiSoundEngine(&system_.supplier); }

    soundtest::SoundSystem system_;
};

// TEST_F needs a fixture with a default constructor, so the choice of no device is made in a class
// of its own.
class SilentEngineTest : public SoundEngineTest {
protected:
    SilentEngineTest() : SoundEngineTest(false) {}
};

TEST_F(SilentEngineTest, EffectsKeepTheirTimingWithoutADevice)
{
    system_.game.Write("GameWA.qvk", qvktest::Archive({{"00001.wav", ToneWav(1500, {1, 1, 22050, 16})}}));
    ASSERT_TRUE(Create());
    EXPECT_EQ(Call(19, {1}), 1); // SoundExists
    EXPECT_EQ(Call(19, {2}), 0);
    EXPECT_EQ(Call(20, {1, 1}), 1); // SoundLoad
    EXPECT_EQ(Call(20, {0, 1}), 0); // channel 0 has no buffer
    EXPECT_EQ(Call(29, {1}), 1500); // SoundGetLength
    EXPECT_EQ(Call(32, {1}), 1500); // SoundGetLengthOfNumber
    EXPECT_EQ(Call(22, {1}), 1);    // SoundPlay
    // GetChannel with false answers null for a missing channel instead of making one. The cast
    // gives Advance the concrete buffer whose playback it moves on.
    auto* effect =
        dynamic_cast<kiwi::CDirectSoundBuffer*>(GetKiwiSoundEngine()->GetEffects()->GetChannel(1, false)->buffer);
    ASSERT_NE(effect, nullptr);
    // 1400 of 1500 ms have passed and the sound still plays; 200 more make 1600, past its end.
    system_.Advance(1400, effect);
    EXPECT_EQ(Call(24, {1}), 1); // SoundIsPlaying
    system_.Advance(200, effect);
    EXPECT_EQ(Call(24, {1}), 0);
    EXPECT_EQ(Call(1, {1}), 0); // no music archive
}

TEST_F(SoundEngineTest, DispatcherAnswersEveryNumberUpTo38)
{
    ASSERT_TRUE(Create());
    EXPECT_EQ(Call(39), -1);
    EXPECT_EQ(Call(-1), -1);
    // Function 18 computes a * b / 1000 and cuts towards zero, so -1 * 1 gives 0 and not -1. The
    // last row needs a 64-bit product, 4000000000000. Its quotient 4000000000 does not fit a
    // signed 32-bit word.
    const std::pair<std::vector<std::intptr_t>, std::intptr_t> mulDiv[] = {
        {{1000, 44100}, 44100}, {{-1, 1}, 0}, {{-3000, 7}, -21}, {{2000000000, 2000}, 4000000000LL}};
    // Both sides are narrowed to 32 bits, so 4000000000 is compared as -294967296 whatever the
    // upper half of the result word holds.
    for (const auto& [args, expected] : mulDiv)
        EXPECT_EQ(static_cast<std::int32_t>(Call(18, args)), static_cast<std::int32_t>(expected)) << args[0];
    // Functions 33 to 38 answer the constants 0 to 5. They need no engine, as function 35 shows
    // again after the release below.
    for (int group = 0; group < 6; ++group)
        EXPECT_EQ(Call(33 + group), group);
    // Channels that do not exist answer 0, and function 0 writes no result.
    for (int function : {3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15, 16, 17, 21, 22, 23, 24, 26, 27, 28, 29})
        EXPECT_EQ(Call(function, {5, 100}), 0) << function;
    EXPECT_EQ(Call(0, {1}), -7);
    // Without an engine every function still answers, with 0.
    kKiwiSoundEngineComponent.release();
    EXPECT_EQ(Call(24, {1}), 0);
    EXPECT_EQ(Call(35), 2);
}

TEST_F(SoundEngineTest, InitOnceAndNotAfterTheFinaliser)
{
    ASSERT_TRUE(Create());
    kiwi::CKiwiSoundEngine* engine = GetKiwiSoundEngine();
    // A second Init succeeds without doing the work again: the count of 1 shows that no second
    // finaliser was registered.
    EXPECT_TRUE(engine->Init());
    EXPECT_EQ(system_.callbacks.Count(), 1u);
    // The finaliser releases the sound sets while the engine object stays. From then on Init
    // refuses, GetEffects is null and loading answers 0.
    system_.callbacks.CallFinalizers();
    EXPECT_FALSE(engine->Init());
    EXPECT_EQ(engine->GetEffects(), nullptr);
    EXPECT_EQ(Call(20, {1, 1}), 0);
    // Group changes no longer reach the released sets.
    system_.volumes.SetGroupVolume(2, 30);
    EXPECT_TRUE(Create());
}

// Group volumes, mute and the parent chain of the EX table give each channel its volume.
TEST_F(SoundEngineTest, EffectiveVolumeFollowsTheGroupChain)
{
    // Each step multiplies by volume / 100, ending with master group 0. The parent chain gives 50%
    // * 50% * 80% = 20. Group 0 counts once as the channel's group and once as master, so 50
    // becomes 25. In the cycle group 2 is counted again before the walk stops: 50% * 80% * 50% *
    // 50% = 10.
    const struct {
        const char* name;
        std::vector<int> parents; // by group
        std::vector<std::pair<int, int>> volumes;
        int mutedGroup;
        int group;
        int expected;
    } cases[] = {
        {"group and master", {-1, -1, -1}, {{2, 50}, {0, 80}}, -1, 2, 40},
        {"muted group", {-1, -1, -1}, {{2, 50}, {0, 80}}, 2, 2, 0},
        {"master twice", {-1, -1, -1}, {{0, 50}}, -1, 0, 25},
        {"parent chain", {-1, -1, 5, -1, -1, -1}, {{2, 50}, {5, 50}, {0, 80}}, -1, 2, 20},
        {"cycle 2-7-2", {-1, -1, 7, -1, -1, -1, -1, 2}, {{2, 50}, {7, 80}, {0, 50}}, -1, 2, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system_.SetParents(c.parents);
        // system_ lives through all the cases, so volumes and mutes of the previous one have to be
        // reset.
        for (int group = 0; group < 8; ++group) {
            system_.volumes.SetGroupVolume(group, 100);
            system_.volumes.SetGroupMute(group, false);
        }
        ASSERT_TRUE(Create());
        for (const auto& [group, volume] : c.volumes)
            system_.volumes.SetGroupVolume(group, volume);
        if (c.mutedGroup >= 0)
            system_.volumes.SetGroupMute(c.mutedGroup, true);
        kiwi::CSactSound* effects = GetKiwiSoundEngine()->GetEffects();
        // A channel made by hand with null for its other arguments will do, since the group is
        // what the cases vary.
        kiwi::CSoundChannel channel(nullptr, nullptr, c.group, nullptr);
        EXPECT_EQ(effects->CalcChannelVolume(&channel), c.expected);
        // Released here so that the next case creates its engine after its own SetParents.
        kKiwiSoundEngineComponent.release();
    }
}

TEST_F(SoundEngineTest, BackgroundPlayAndTheWindowSilenceAndRestore)
{
    const std::string wav = ToneWav(100);
    ASSERT_TRUE(Create());
    kiwi::CSactSound* effects = GetKiwiSoundEngine()->GetEffects();
    // Loading from memory needs no archive, and a sound without a table row lands in group 2,
    // whose volume the next line sets.
    ASSERT_TRUE(effects->LoadFromMemory(3, wav.data(), int(wav.size())));
    system_.volumes.SetGroupVolume(2, 60);
    EXPECT_EQ(effects->GetVolume(3), 60);
    // Losing the window alone silences nothing. Function 0 with 0 switches background play off,
    // which mutes the sound because the window is already inactive; with 1 the volume returns.
    GetKiwiSoundEngine()->SetWindowActive(false);
    EXPECT_EQ(effects->GetVolume(3), 60); // still playing in the background
    Call(0, {0});
    EXPECT_EQ(effects->GetVolume(3), 0);
    Call(0, {1});
    EXPECT_EQ(effects->GetVolume(3), 60);
    // The volume is reached by a fade that may still be running, so its end is waited for instead
    // of checked once.
    EXPECT_TRUE(Eventually([&] { return !effects->IsFading(3); }));
}

TEST_F(SoundEngineTest, ArchivesAndInformationTablesShapeLoadedSounds)
{
    system_.game.Write("GameWA.qvk", qvktest::Archive({{"00001.wav", ToneWav(200)}}));
    system_.game.Write("GameBA.qvk", qvktest::Archive({{"00000.wav", ToneWav(1000)}}));
    xxipack::BinaryTable effects;
    effects.numofLink = 2;
    effects.numofDWORD = 4;
    // Two rows of four cells, for sounds 0 and 1. The checks below show three of the columns: loop
    // count first, group third, the sound's own volume fourth. Sound 1 therefore loops twice in
    // group 4 at 50.
    effects.cells = {1, 0, -1, 0, /* sound 1: */ 2, 0, 4, 50};
    system_.game.Write("GameWA.wai", Stored(xxipack::EncodeBinary(effects)));
    system_.game.Write("GameBA.bgi",
                       Stored(xxipack::EncodeText("Version = 1\nNumofLink = 1\nNumofDWORD = 5\nNumofString = 0\n"
                                                  "DWORD {\n 0, 0, 0, 22050, 5, 0\n}\n")));
    ASSERT_TRUE(Create());
    // Function 31 looks the group up by sound number in the table, so it answers before anything
    // is loaded; function 30 further down asks the loaded channel.
    EXPECT_EQ(Call(31, {1}), 4); // the row's group
    EXPECT_EQ(Call(31, {0}), 2); // -1: the default group
    EXPECT_EQ(Call(31, {9}), 2); // no row
    EXPECT_EQ(Call(20, {1, 1}), 1);
    EXPECT_EQ(Call(30, {1}), 4);
    system_.volumes.SetGroupVolume(4, 80);
    kiwi::CSactSound* sounds = GetKiwiSoundEngine()->GetEffects();
    // Group 4 at 80 and the sound's own 50 give 80 * 50 / 100 = 40.
    EXPECT_EQ(sounds->GetVolume(1), 40); // the sound's own volume 50
    EXPECT_EQ(sounds->GetLoopCount(1), 2);

    EXPECT_EQ(Call(2, {1, 0}), 1);                               // MusicLoad
    EXPECT_EQ(GetKiwiSoundEngine()->GetMusic()->GetGroup(1), 1); // group 5 is held to 1
    EXPECT_EQ(Call(8, {1}), 0);                                  // endless
    EXPECT_EQ(Call(4, {1}), 1);
    EXPECT_EQ(Call(16, {1}), 1000);
    auto* music =
        dynamic_cast<kiwi::CDirectMusicBuffer*>(GetKiwiSoundEngine()->GetMusic()->GetChannel(1, false)->buffer);
    ASSERT_NE(music, nullptr);
    // After 700 ms a loop of 500 ms has come round once and stands near 700 - 500 = 200. The
    // margin of 60 allows for playback not landing on the exact millisecond.
    system_.Advance(700, music);
    EXPECT_NEAR(Call(15, {1}), 200, 60); // the row loops over the first half second
}

TEST_F(SoundEngineTest, AnEffectsTableOfFiveColumnsKeepsTheSetClosed)
{
    // The effects table is accepted with four columns, as in the test above. With five, creating
    // the engine reports failure and no sound loads.
    xxipack::BinaryTable effects;
    effects.numofLink = 1;
    effects.numofDWORD = 5;
    effects.cells = {1, 0, 2, 100, 0};
    system_.game.Write("GameWA.wai", Stored(xxipack::EncodeBinary(effects)));
    EXPECT_FALSE(Create());
    EXPECT_EQ(Call(20, {1, 1}), 0);
    // The main system's creator goes on regardless.
    EXPECT_TRUE(kKiwiSoundEngineComponent.create({nullptr, &system_.supplier}));
}

std::uint32_t StillClock() { return 5000; }

// The parts sounds through the engine's effect channels: numbered and memory
// sounds in channels of their own, at the group's volume, gone with their
// last reference. The audio clock stands still, so a started sound plays on.
TEST_F(SoundEngineTest, PartsSoundsLoadByNumberAndFromMemoryIntoChannelsOfTheirOwn)
{
    system_.game.Write("GameWA.qvk", qvktest::Archive({{"00001.wav", ToneWav(200)}}));
    ASSERT_TRUE(Create());
    kiwi::CKiwiSoundEngine* engine = GetKiwiSoundEngine();
    kiwi::CSactSound* effects = engine->GetEffects();
    system_.volumes.SetGroupVolume(2, 60);
    // The parts sounds reach the engine through this global pointer. The inner block destroys the
    // manager before the pointer is set back to null.
    partsengine::SetPartsSoundChannels(engine);
    {
        partsengine::CSoundManager sounds;
        sounds.SetClock(&StillClock);
        const std::string wav = ToneWav(500);
        partsengine::CSound* numbered = sounds.CreateSound(1);
        partsengine::CSound* memory = sounds.CreateSoundFromMemory(wav.data(), wav.size());
        ASSERT_TRUE(numbered && memory);
        // The first sound takes channel 1000 and the second 1005. A sound from memory has no
        // archive number and reports -1.
        EXPECT_EQ(effects->GetSoundNumber(1000), 1);
        EXPECT_EQ(effects->GetLength(1000), 200);
        EXPECT_EQ(effects->GetSoundNumber(1005), -1);
        EXPECT_EQ(effects->GetLength(1005), 500);
        EXPECT_EQ(effects->GetVolume(1005), 60);

        // Bytes that are no sound, or more than the set can read, do not load.
        const std::string junk = "no sound at all";
        EXPECT_EQ(sounds.CreateSoundFromMemory(junk.data(), junk.size()), nullptr);
        // The engine takes a size_t but the effects set an int, so INT_MAX + 1 has to be refused
        // before the size is narrowed. The buffer is far smaller than that, so the bytes must not
        // be read either. No channel is left behind.
        EXPECT_FALSE(engine->LoadFromMemory(1100, wav.data(), std::size_t(INT_MAX) + 1));
        EXPECT_EQ(effects->GetChannel(1100, false), nullptr);

        EXPECT_TRUE(memory->Play());
        EXPECT_TRUE(memory->IsPlaying());
        EXPECT_FALSE(numbered->IsPlaying());
        EXPECT_TRUE(memory->Play()); // 0 ms later: held back, not refused
        // Both references are given back before ReleaseAll; afterwards the effects set must hold
        // no channel at all, whether the sound was playing or not.
        numbered->Release();
        memory->Release();
        sounds.ReleaseAll();
        std::vector<int> left;
        effects->GetChannelNumbers(left);
        EXPECT_TRUE(left.empty());
    }
    partsengine::SetPartsSoundChannels(nullptr);

    // The same channels as the particle effects reach them.
    IEffectSoundChannels& channels = *engine;
    const std::string effectWav = ToneWav(300);
    ASSERT_TRUE(channels.LoadFromMemory(5000, effectWav.data(), effectWav.size()));
    EXPECT_EQ(channels.GetLength(5000), 300);
    // A channel that does not exist answers length 0 and refuses Seek, instead of being created by
    // the question.
    EXPECT_EQ(channels.GetLength(5001), 0);
    EXPECT_TRUE(channels.Seek(5000, 100));
    EXPECT_FALSE(channels.Seek(5001, 100));
    EXPECT_FALSE(channels.IsPlaying(5000));
    EXPECT_TRUE(channels.Play(5000));
    EXPECT_TRUE(channels.IsPlaying(5000));
    // Deleting works on a playing channel: it is gone at once and no longer counts as playing.
    channels.DeleteChannel(5000);
    EXPECT_EQ(effects->GetChannel(5000, false), nullptr);
    EXPECT_FALSE(channels.IsPlaying(5000));
    // Without the effect channel set nothing loads.
    engine->ReleaseAll();
    const std::string wav = ToneWav(50);
    EXPECT_FALSE(engine->LoadFromMemory(1005, wav.data(), wav.size()));
}

} // namespace
