// The parts sound pools and the motion cues, on fake effect channels and a
// clock the tests set by hand.
#include <gtest/gtest.h>

#include <string>

#include "parts/sprites/sounds.h"
#include "tests/support/parts_harness.h"

namespace partsengine {
namespace {

std::uint32_t g_now = 0;
std::uint32_t Now() { return g_now; }

class PartsSoundPools : public ::testing::Test {
protected:
    PartsSoundPools()
    {
        g_now = 0;
        sounds.SetClock(&Now);
    }

    partstest::FakePartsSoundChannels channels;
    CSoundManager sounds;
    const std::string block = "RIFF....WAVE";
};

TEST_F(PartsSoundPools, TheTwoPoolsTakeTurnsInBlocksOfFiveChannels)
{
    CSound* twelve = sounds.CreateSound(12);
    CSound* memoryA = sounds.CreateSoundFromMemory(block.data(), block.size());
    CSound* thirteen = sounds.CreateSound(13);
    CSound* memoryB = sounds.CreateSoundFromMemory(block.data(), block.size());
    ASSERT_TRUE(twelve && memoryA && thirteen && memoryB);
    // Memory sounds are never shared and carry no number.
    EXPECT_NE(memoryA, memoryB);
    EXPECT_EQ(memoryA->GetNumber(), 0);
    EXPECT_EQ(channels.loaded, (std::map<int, int>{{1000, 12}, {1005, -1}, {1010, 13}, {1015, -1}}));

    // Each pool fills its own five channels of a block.
    for (int i = 0; i < 4; ++i) {
        sounds.CreateSound(12);
        memoryA->LoadFromMemory(block.data(), block.size());
    }
    EXPECT_EQ(twelve->ClaimedChannels(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(memoryA->ClaimedChannels(), (std::vector<int>{5, 6, 7, 8, 9}));
    EXPECT_TRUE(memoryA->LoadFromMemory(block.data(), block.size())); // at the limit: nothing more
    EXPECT_EQ(memoryA->ClaimedChannels().size(), 5u);
    EXPECT_EQ(sounds.CreateSound(12), twelve);
    EXPECT_EQ(twelve->ClaimedChannels().size(), 5u);
    EXPECT_EQ(twelve->References(), 7); // the pool's and six users'

    // A memory sound's number is 0, which no numbered look-up asks for.
    EXPECT_EQ(sounds.FindSound(SoundPool::Numbered, 0), nullptr);
    CSound* found = sounds.FindSound(SoundPool::Memory, 0);
    EXPECT_EQ(found, memoryA);
    found->Release();

    for (int i = 0; i < 6; ++i)
        twelve->Release();
    for (CSound* s : {memoryA, thirteen, memoryB})
        s->Release();
    sounds.ReleaseAll();
    EXPECT_TRUE(channels.loaded.empty());
}

TEST_F(PartsSoundPools, ReleasedSoundsLeaveAtThePurgeAfterTheyStopAndFreeTheirSlots)
{
    CSound* memory = sounds.CreateSoundFromMemory(block.data(), block.size());
    CSound* numbered = sounds.CreateSound(3);
    ASSERT_TRUE(memory && numbered);
    g_now = 1000;
    EXPECT_TRUE(memory->Play());
    memory->Release();
    numbered->Release();
    // The numbered sound goes at once; the memory sound plays on in its pool.
    sounds.PurgeReleased();
    EXPECT_EQ(channels.loaded, (std::map<int, int>{{1005, -1}}));
    CSound* second = sounds.CreateSoundFromMemory(block.data(), block.size());
    EXPECT_EQ(second->ClaimedChannels(), (std::vector<int>{15}));
    EXPECT_TRUE(channels.playing.count(1005));

    channels.playing.clear();
    second->Release();
    // Both slots are free again: the next memory sound takes the first.
    CSound* third = sounds.CreateSoundFromMemory(block.data(), block.size());
    EXPECT_EQ(third->ClaimedChannels(), (std::vector<int>{5}));
    EXPECT_EQ(channels.loaded, (std::map<int, int>{{1005, -1}}));
    EXPECT_EQ(sounds.PoolSize(SoundPool::Memory), 2u);
    third->Release();
}

TEST_F(PartsSoundPools, BlocksAndNumbersThatDoNotLoadGiveNoSound)
{
    EXPECT_EQ(sounds.CreateSoundFromMemory(block.data(), 0), nullptr);
    EXPECT_EQ(sounds.CreateSoundFromMemory(nullptr, 4), nullptr);
    // The failed sounds' channels go at the next look-up; their slot is taken again.
    CSound* good = sounds.CreateSoundFromMemory(block.data(), block.size());
    EXPECT_EQ(good->ClaimedChannels(), (std::vector<int>{5}));
    good->Release();

    partsengine::SetPartsSoundChannels(nullptr);
    EXPECT_EQ(sounds.CreateSoundFromMemory(block.data(), block.size()), nullptr);
    EXPECT_EQ(sounds.CreateSound(4), nullptr);
    partsengine::SetPartsSoundChannels(&channels);
}

TEST_F(PartsSoundPools, ASoundThatWillNotTakeAnotherNumberSaysSoAndKeepsItsOwn)
{
    CSound* sound = sounds.CreateSound(12);
    ASSERT_NE(sounds.CreateSound(12), nullptr);
    channels.refused.insert(14);
    EXPECT_FALSE(sound->LoadSound(14));
    EXPECT_EQ(sound->GetNumber(), 12);
    EXPECT_EQ(sound->ClaimedChannels().size(), 2u);
    EXPECT_EQ(channels.loaded, (std::map<int, int>{{1000, 12}, {1001, 12}}));

    // A number that loads replaces it in every channel and claims one more.
    EXPECT_TRUE(sound->LoadSound(15));
    EXPECT_EQ(channels.loaded, (std::map<int, int>{{1000, 15}, {1001, 15}, {1002, 15}}));
    // A new channel that does not load: false, and its offset stays claimed.
    channels.refused.insert(15);
    EXPECT_FALSE(sound->LoadSound(15));
    EXPECT_EQ(sound->ClaimedChannels().size(), 4u);
    sound->Release();
    sound->Release();
}

TEST_F(PartsSoundPools, PlaysKeepFiftyMillisecondsFromTheLastThatSounded)
{
    CSound* sound = sounds.CreateSound(4);
    sounds.CreateSound(4); // a second channel
    struct Step {
        std::uint32_t now;
        bool stopAllFirst;
        bool answer;
        std::size_t played; // plays so far
    } steps[] = {
        {10, false, true, 1},         // never played: no interval holds the first back
        {59, false, true, 1},         // 49 ms on: held back
        {60, false, true, 2},         // 50 ms on: the second channel
        {200, false, false, 2},       // both busy: refused
        {210, true, true, 3},         // the refusal started no interval
        {230, true, true, 3},         // 20 ms after the last that sounded
        {4294967290u, true, true, 4}, // just before the clock wraps
        {20, true, true, 4},          // 26 ms on, across the wrap: held back
        {50, true, true, 5},          // 56 ms on
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        if (s.stopAllFirst)
            channels.playing.clear();
        g_now = s.now;
        EXPECT_EQ(sound->Play(), s.answer);
        EXPECT_EQ(channels.played.size(), s.played);
    }
    sound->Release();
    sound->Release();
}

TEST_F(PartsSoundPools, StopAndPlayAnswerForEveryChannel)
{
    CSound* empty = sounds.NewSound(SoundPool::Memory);
    EXPECT_TRUE(empty->Stop());
    EXPECT_FALSE(empty->Play());
    empty->Release();

    CSound* sound = sounds.CreateSound(4);
    sounds.CreateSound(4);
    channels.loaded.erase(1001); // the engine lost the second channel
    EXPECT_FALSE(sound->Stop());
    partsengine::SetPartsSoundChannels(nullptr);
    EXPECT_FALSE(sound->Stop());
    EXPECT_FALSE(sound->IsPlaying());
    partsengine::SetPartsSoundChannels(&channels);
    sound->Release();
    sound->Release();
}

// Motion cues take their sounds from the numbered pool, shared with the
// parts' state sounds of the same number.
TEST_F(PartsSoundPools, CuesPlayOnceEachAndRetryWhileTheirChannelsAreBusy)
{
    CSound* stateSound = sounds.CreateSound(5);
    channels.refused.insert(9);
    const std::vector<CMotionDataInt> cues = {CMotionDataInt(5, 5, 100, 100), CMotionDataInt(9, 9, 100, 100),
                                              CMotionDataInt(5, 5, 300, 300), CMotionDataInt(6, 6, 300, 300)};
    CMotionSoundList list;
    list.SetSounds(cues, sounds);
    // The state sound's one channel and the cues' two: one sound of number 5.
    EXPECT_EQ(stateSound->ClaimedChannels(), (std::vector<int>{0, 1, 2}));

    g_now = 1000;
    list.Update(99);
    EXPECT_TRUE(channels.played.empty());
    list.Update(100); // sound 9 does not exist: handled, silent
    EXPECT_EQ(channels.played, (std::vector<int>{5}));

    // Every channel of 5 busy at the second cue: it waits, then sounds once.
    channels.playing = {1000, 1001, 1002};
    g_now = 1300;
    list.Update(300);
    EXPECT_EQ(channels.played, (std::vector<int>{5, 6}));
    g_now = 1316;
    list.Update(316);
    EXPECT_EQ(channels.played, (std::vector<int>{5, 6}));
    channels.playing.clear();
    g_now = 1332;
    list.Update(332);
    EXPECT_EQ(channels.played, (std::vector<int>{5, 6, 5}));
    g_now = 2000;
    list.Update(5000);
    EXPECT_EQ(channels.played, (std::vector<int>{5, 6, 5}));

    // Rebuilt at 300: the cues before are gone, those at 300 play again.
    channels.played.clear();
    list.Rebuild(300, cues, sounds);
    EXPECT_EQ(list.Size(), 2u);
    g_now = 3000;
    list.Update(300);
    EXPECT_EQ(channels.played, (std::vector<int>{5, 6}));
    stateSound->Release();
}

} // namespace
} // namespace partsengine
