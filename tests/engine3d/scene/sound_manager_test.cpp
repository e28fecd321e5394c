/*
 * Checks the sound manager through its public calls, in two independent halves. The first covers
 * the pool of sound numbers, where a freed number goes out again before a higher one, also with
 * two threads taking numbers at once. The second covers the sync check, which compares a sound's
 * elapsed time with its effect's time. Those tests hand over a clock first, then record a start,
 * then move the clock by hand before each question.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "base/interfaces/i_main_system_tools.h"
#include "engine3d/scene/sound_manager.h"

namespace sealengine {
namespace {

struct SetTimer final : ITimer {
    unsigned GetTime() override { return now; }
    unsigned now = 0;
};

TEST(SoundManagerTest, HandsOutTheLowestFreeNumberFrom5000)
{
    CSoundManager sounds;
    EXPECT_EQ(sounds.NewHandle(), 5000);
    EXPECT_EQ(sounds.NewHandle(), 5001);
    EXPECT_EQ(sounds.NewHandle(), 5002);
    EXPECT_EQ(sounds.NewHandle(), 5003);
    sounds.FreeHandle(5002);
    // 5000, 5001 and 5003 in use.
    EXPECT_EQ(sounds.NewHandle(), 5002);
    EXPECT_EQ(sounds.NewHandle(), 5004);

    sounds.FreeHandle(5000);
    sounds.FreeHandle(5000); // not in use any more: nothing
    sounds.FreeHandle(42);
    EXPECT_FALSE(sounds.IsInUse(5000));
    EXPECT_EQ(sounds.NewHandle(), 5000);
    // 5001 to 5004 are still held, and the double free of 5000 did not make it available twice.
    EXPECT_EQ(sounds.NewHandle(), 5005);
}

TEST(SoundManagerTest, NumbersTakenFromTwoThreadsNeverRepeat)
{
    CSoundManager sounds;
    std::vector<std::int32_t> a, b;
    std::thread worker([&] {
        for (int i = 0; i < 500; ++i)
            a.push_back(sounds.NewHandle());
    });
    for (int i = 0; i < 500; ++i) {
        b.push_back(sounds.NewHandle());
        // Every odd round gives its number back, so the worker competes for reused numbers too. It
        // leaves b because the worker may now rightly hold it; b ends with 250 numbers, a with
        // 500.
        if (i % 2)
            sounds.FreeHandle(b.back()), b.pop_back();
    }
    worker.join();
    std::set<std::int32_t> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    // The set merges duplicates, so the sizes match only if no number was held twice.
    EXPECT_EQ(all.size(), a.size() + b.size());
    for (std::int32_t n : all)
        EXPECT_TRUE(sounds.IsInUse(n));
}

TEST(SoundManagerTest, NeedsSyncWhenTheSoundDriftsOrHasRunOut)
{
    SetTimer timer;
    CSoundManager sounds;
    sounds.SetTimer(&timer);
    EXPECT_TRUE(sounds.NeedsSync(0, 2000, "se1")) << "never started";

    timer.now = 10000;
    sounds.MarkStarted("se1", 0);
    // The entry is the clock minus the effect time at the start: 10000 - 0.
    EXPECT_EQ(sounds.StartTimes().at("se1"), 10000);

    struct Case {
        unsigned now;
        std::int32_t effectTime;
        bool sync;
    };
    const Case cases[] = {
        {10150, 300, false}, // elapsed 150, 150 apart
        {10150, 400, true},  // 250 apart
        {10150, 349, false}, // 199 apart
        {10150, 350, true},  // exactly 200
        {10400, 200, true},  // the effect behind the sound by 200
        {11999, 1999, false},
    };
    for (const Case& c : cases) {
        timer.now = c.now;
        EXPECT_EQ(sounds.NeedsSync(c.effectTime, 2000, "se1"), c.sync) << c.now << " " << c.effectTime;
    }
    EXPECT_EQ(sounds.StartTimes().count("se1"), 1u) << "running entries stay";

    // Elapsed and effect time are both 2500, so there is no drift and only the length can cause
    // the sync.
    timer.now = 12500; // past its length of 2000
    EXPECT_TRUE(sounds.NeedsSync(2500, 2000, "se1"));
    EXPECT_EQ(sounds.StartTimes().count("se1"), 0u);
    timer.now = 10100; // an entry would say 100 ms: answered without looking
    EXPECT_TRUE(sounds.NeedsSync(100, 2000, "se1"));
}

TEST(SoundManagerTest, AClockBeforeTheEntryDropsIt)
{
    SetTimer timer;
    CSoundManager sounds;
    sounds.SetTimer(&timer);
    timer.now = 5000;
    sounds.MarkStarted("se", 1000); // entry 4000
    // 3000 - 4000 wraps to 4294966296, far past the length of 2000, so the entry goes as if the
    // sound had run out.
    timer.now = 3000;               // elapsed wraps to a huge unsigned value
    EXPECT_TRUE(sounds.NeedsSync(0, 2000, "se"));
    EXPECT_TRUE(sounds.StartTimes().empty());

    timer.now = 100;
    sounds.MarkStarted("early", 300); // entry below zero
    EXPECT_EQ(sounds.StartTimes().at("early"), -200);
    timer.now = 400; // elapsed 600, effect time 600
    EXPECT_FALSE(sounds.NeedsSync(600, 2000, "early"));
}

TEST(SoundManagerTest, WithoutATimerNothingIsEverSynced)
{
    CSoundManager sounds;
    EXPECT_FALSE(sounds.NeedsSync(0, 2000, "se"));
    // Even an entry with an effect time past the length gives false and is kept.
    sounds.StartTimes()["se"] = 0;
    EXPECT_FALSE(sounds.NeedsSync(5000, 2000, "se"));
    EXPECT_EQ(sounds.StartTimes().count("se"), 1u);
}

} // namespace
} // namespace sealengine
