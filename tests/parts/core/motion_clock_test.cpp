// The whole-screen motion clock: steps, shake, sounds, suspended sets.
#include <gtest/gtest.h>

#include "render/sact_engine.h"
#include "tests/support/parts_harness.h"

namespace partsengine {
namespace {

// Reads the offset from the sprite engine's model, where it moves the screen, so the shake tests
// check the result and not just the clock's own fields.
int OffsetX() { return GetChipmunkSpriteEngineComponent()->GetModel().GetScreenOffsetX(); }
int OffsetY() { return GetChipmunkSpriteEngineComponent()->GetModel().GetScreenOffsetY(); }

TEST(MotionClock, FastStepIsThreeTimesTheStep)
{
    partstest::EngineHarness h;
    CGUIEngine& e = h.engine();
    e.BeginMotion();
    // The fast flag multiplies the step: 16 * 3 is 48. The normal step then adds 16 to reach 64.
    e.SetMotionStep(16, true);
    h.Frame({});
    EXPECT_EQ(e.time, 48);
    e.SetMotionStep(16, false);
    h.Frame({});
    EXPECT_EQ(e.time, 64);
}

TEST(MotionClock, ShakeStaysWithinHalfTheAmplitudeAndEndsAtZero)
{
    partstest::EngineHarness h;
    CGUIEngine& e = h.engine();
    e.AddShake(20, 20, 0, 1000);
    e.BeginMotion();
    EXPECT_EQ(e.length, 1000);
    e.SetMotionStep(50, false);
    bool moved = false;
    for (int t = 50; t <= 1500; t += 50) {
        h.Frame({});
        // The amplitude falls in a straight line to 0 at 1000, and the offset swings by half of
        // it. At t = 50 that is 20 * 950 / 1000 = 19, rounded up to 10 when halved, plus 1 for
        // rounding: 11. From 1000 on it must be exactly 0.
        const int limit = t >= 1000 ? 0 : (20 * (1000 - t) / 1000 + 1) / 2 + 1;
        EXPECT_LE(std::abs(OffsetX()), limit) << "t=" << t;
        EXPECT_LE(std::abs(OffsetY()), limit) << "t=" << t;
        // Without this a shake that did nothing would pass the limits above.
        moved = moved || OffsetX() != 0;
    }
    EXPECT_TRUE(moved);
    e.EndMotion();
    EXPECT_EQ(OffsetX(), 0);
}

TEST(MotionClock, ShakeBeforeItsFirstSegmentIsZero)
{
    CMotionDataIntList l;
    l.Add(CMotionDataInt(40, 0, 300, 1000));
    for (int t : {-10, 0, 299})
        EXPECT_EQ(CGUIEngine::GetShakeOffset(t, l, GetNoiseTableX()), 0) << t;
    int nonZero = 0;
    // Samples many times because the noise may be 0 at a single one; one nonzero offset is enough
    // to show that the segment has begun.
    for (int t = 300; t < 600; t += 7)
        nonZero += CGUIEngine::GetShakeOffset(t, l, GetNoiseTableX()) != 0;
    EXPECT_GT(nonZero, 0);
}

TEST(MotionClock, EndingSetsTheOffsetBackAtOnce)
{
    partstest::EngineHarness h;
    CGUIEngine& e = h.engine();
    e.AddShake(200, 200, 0, 10000);
    e.BeginMotion();
    e.SetMotionStep(40, false);
    // The noise can give 0 in a frame, so this steps until the screen has moved. Ten frames reach
    // time 400, far from the end at 10000.
    for (int i = 0; i < 10 && OffsetX() == 0; ++i)
        h.Frame({});
    ASSERT_NE(OffsetX(), 0);
    e.EndMotion();
    // No frame runs after EndMotion, so the call itself has to clear the offset.
    EXPECT_EQ(OffsetX(), 0);
    EXPECT_FALSE(e.IsMotionPlaying());
}

TEST(MotionClock, SoundsPlayOnceWhenTheirTimeComes)
{
    partstest::EngineHarness h;
    CGUIEngine& e = h.engine();
    e.AddMotionSound(5, 100);
    e.BeginMotion();
    // The frames stand at 60, 120 and 180. The sound set for 100 is passed in the second frame,
    // and the third must not play it again.
    e.SetMotionStep(60, false);
    h.Frame({});
    EXPECT_TRUE(h.sounds.played.empty());
    h.Frame({});
    h.Frame({});
    EXPECT_EQ(h.sounds.played, (std::vector<int>{5}));
}

TEST(MotionClock, PlayingLastsUntilEveryPartMotionEnds)
{
    partstest::EngineHarness h;
    CGUIEngine& e = h.engine();
    e.AddShake(1, 1, 0, 100);
    CGUIComponent* part = h.stack().FindComponent(3);
    part->Model().AddMoveMotion(0, 0, 10, 10, 0, 300, "");
    e.BeginMotion();
    EXPECT_EQ(part->Model().motionEndTime, 300);
    e.SetMotionStep(100, false);
    h.Frame({});
    h.Frame({});
    // The clock's own length comes from the shake and ends at 100, yet at 200 the part's move to
    // 300 still keeps the motion playing. Its x is 10 * 200 / 300 there.
    EXPECT_GE(e.time, e.length);
    EXPECT_TRUE(e.IsMotionPlaying());
    EXPECT_FLOAT_EQ(part->Model().x, 6.6666665f);
    h.Frame({});
    EXPECT_FALSE(e.IsMotionPlaying());
    EXPECT_FLOAT_EQ(part->Model().x, 10.0f);
}

TEST(MotionClock, SeekToEndJumpsPartsToTheirEndValues)
{
    partstest::EngineHarness h;
    CGUIEngine& e = h.engine();
    CGUIComponent* part = h.stack().FindComponent(3);
    part->Model().AddMoveMotion(0, 0, 10, 20, 0, 300, "");
    e.BeginMotion();
    e.SeekMotionEnd();
    // Seeking leaves the playing flag set. IsMotionPlaying turns false because nothing is left to
    // run, and the part has its end value without a frame in between.
    EXPECT_TRUE(e.playing);
    EXPECT_EQ(part->Model().y, 20.0f);
    EXPECT_FALSE(e.IsMotionPlaying());
}

TEST(MotionClock, SuspendedSetComesBackWithItsTimeLengthAndSegments)
{
    partstest::EngineHarness h;
    CGUIEngine& e = h.engine();
    CGUIComponent* part = h.stack().FindComponent(3);
    part->Model().AddMoveMotion(0, 0, 100, 0, 0, 1000, "");
    e.AddShake(10, 10, 0, 800);
    e.AddMotionSound(9, 700);
    e.BeginMotion();
    e.SetMotionStep(100, false);
    h.Frame({});
    h.Frame({});
    // Suspending puts away the clock and the parts' motions together and leaves an empty set, so
    // another motion can be built and run meanwhile.
    e.SuspendMotion(true);
    EXPECT_FALSE(e.playing);
    EXPECT_EQ(e.time, 0);
    EXPECT_TRUE(e.shakeX.IsEmpty());
    EXPECT_TRUE(part->Model().Motions().xMotion.IsEmpty());

    // A second, shorter set with different values: if it leaked into the first, the length and the
    // shake value checked below would give it away.
    e.AddShake(3, 3, 0, 50);
    e.BeginMotion();
    e.EndMotion();

    e.SuspendMotion(false);
    EXPECT_TRUE(e.playing);
    EXPECT_EQ(e.time, 200);
    // The clock's length covers the shake to 800 and the sound at 700, not the part's move, which
    // runs to 1000 on the part's own end time.
    EXPECT_EQ(e.length, 800);
    ASSERT_EQ(e.shakeX.Segments().size(), 1u);
    EXPECT_EQ(e.shakeX.Segments()[0].beginValue, 10);
    EXPECT_EQ(e.soundEntries.Segments().size(), 1u);
    EXPECT_EQ(part->Model().motionTime, 200);
    EXPECT_FALSE(part->Model().Motions().xMotion.IsEmpty());
    // The sound list was cleared by the second set's end and is not rebuilt by the resume.
    e.SetMotionStep(600, false);
    h.Frame({});
    EXPECT_TRUE(h.sounds.played.empty());
}

} // namespace
} // namespace partsengine
