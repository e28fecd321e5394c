#include <gtest/gtest.h>

#include <atomic>

#include "services/sound/volume_fade.h"
#include "tests/services/sound/sound_system.h"

namespace {

using soundtest::Eventually;
using Fade = kiwi::CVolumeFade<double>;

// A buffer seen through the fade: its volume, how often it was set and its
// sound stopped, and a clock the test moves.
struct FakeBuffer {
    std::atomic<double> volume = 1.0;
    std::atomic<int> applied = 0;
    std::atomic<int> stops = 0;
    std::atomic<unsigned> now = 1000;

    Fade::Buffer Hooks()
    {
        return {[this] { return volume.load(); },
                [this](double v) {
                    volume = v;
                    ++applied;
                },
                [this] { ++stops; }, [this] { return now.load(); }};
    }
    // Starts a ramp and waits for its first step, so that it has read its start time.
    bool Start(Fade& fade, int ms, double target, bool stop)
    {
        const int before = applied;
        return fade.Start(ms, target, stop) && Eventually([&] { return applied > before; });
    }
};

// A ramp stopped half-way leaves the volume where the buffer's kind says and
// still stops the sound it was asked to stop; one left to its end reaches
// the target either way.
TEST(VolumeFade, StopLeavesTheVolumeByKindAndStillStopsTheSound)
{
    struct Case {
        Fade::WhenStopped whenStopped;
        double afterStop;
    };
    for (const Case& c : {Case{Fade::WhenStopped::AtTarget, 0.0}, Case{Fade::WhenStopped::WhereItWas, 0.5}}) {
        FakeBuffer buffer;
        Fade fade("Test", c.whenStopped, buffer.Hooks());
        ASSERT_TRUE(fade.CreateEvent());
        ASSERT_TRUE(buffer.Start(fade, 1000, 0.0, true));
        buffer.now += 500;
        ASSERT_TRUE(Eventually([&] { return buffer.volume <= 0.5; }));
        EXPECT_TRUE(fade.Stop());
        EXPECT_FALSE(fade.IsRunning());
        EXPECT_DOUBLE_EQ(buffer.volume, c.afterStop);
        EXPECT_EQ(buffer.stops, 1);

        ASSERT_TRUE(buffer.Start(fade, 200, 0.8, false));
        buffer.now += 200;
        EXPECT_TRUE(Eventually([&] { return !fade.IsRunning(); }));
        EXPECT_DOUBLE_EQ(buffer.volume, 0.8);
        EXPECT_EQ(buffer.stops, 1);
    }
}

TEST(VolumeFade, NoTimeSetsTheTargetAtOnce)
{
    FakeBuffer buffer;
    Fade fade("Test", Fade::WhenStopped::WhereItWas, buffer.Hooks());
    ASSERT_TRUE(fade.CreateEvent());
    for (const int ms : {0, -20}) {
        buffer.stops = 0;
        EXPECT_TRUE(fade.Start(ms, 0.3, true)) << ms;
        EXPECT_FALSE(fade.IsRunning()) << ms;
        EXPECT_DOUBLE_EQ(buffer.volume, 0.3) << ms;
        EXPECT_EQ(buffer.stops, 1) << ms;
    }
}

// Percentages truncate the step, not the volume: 5 ms into a second from 100
// to 0 is still 100.
TEST(VolumeFade, StepsInTheBuffersOwnArithmetic)
{
    EXPECT_EQ(kiwi::CVolumeFade<int>::At(100, 0, 5, 1000), 100);
    EXPECT_EQ(kiwi::CVolumeFade<int>::At(100, 0, 15, 1000), 99);
    EXPECT_EQ(kiwi::CVolumeFade<int>::At(0, 100, 999, 1000), 99);
    EXPECT_DOUBLE_EQ(kiwi::CVolumeFade<double>::At(1.0, 0.0, 250, 1000), 0.75);
}

} // namespace
