/*
 * Samples keyed animation tracks at a float time and compares the result with values worked out by
 * hand. Each test builds a short vector of keys in frame order and passes it to one of the
 * GetFrame...At functions, which find the key in force at that time. Colours and alphas then blend
 * towards the next key or hold, depending on the mode, while indices only step.
 */
#include "engine3d/model/key_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace sealengine {
namespace {

void ExpectColour(const CFrameMulColor& c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

// Only the first key's mode varies; the second stays at 1. A hold under mode 0 or 3 therefore
// shows that the earlier key governs the span. With mode 1 or 2 at time 2.5, grey is 1 - 2.5 / 10
// = 0.75.
std::vector<CMulColorKey> WhiteToBlack(std::int32_t firstMode)
{
    return {MakeMulColorKey(0, firstMode, {1, 1, 1, 1}), MakeMulColorKey(10, 1, {0, 0, 0, 1})};
}

TEST(KeyTrackTest, ColourBlendsBetweenKeysAndHoldsOutside)
{
    const struct {
        std::int32_t mode;
        float t;
        float grey;
    } cases[] = {
        {1, 2.5f, 0.75f}, {2, 2.5f, 0.75f}, // both linear modes blend
        {1, 0.0f, 1.0f},  {1, 10.0f, 0.0f}, {1, 50.0f, 0.0f}, {1, -1.0f, 1.0f},
        {0, 2.5f, 1.0f},  {0, 9.99f, 1.0f}, {3, 5.0f, 1.0f}, // other modes hold up to the next key
        {0, 10.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " t " << c.t);
        ExpectColour(GetFrameMulColorAt(WhiteToBlack(c.mode), c.t), c.grey, c.grey, c.grey, 1);
    }
    EXPECT_EQ(WhiteToBlack(1)[0].flag, 0);
}

TEST(KeyTrackTest, KeysOnOneFrameAndSingleKeys)
{
    const std::vector<CMulAlphaKey> twice = {{5, 1, CFrameMulAlpha(0.2f), 0}, {5, 1, CFrameMulAlpha(0.8f), 0}};
    EXPECT_FLOAT_EQ(GetFrameMulAlphaAt(twice, 4.9f).a, 0.2f);
    // With two keys on frame 5 the later one wins from that frame on, so the value jumps from 0.2
    // to 0.8 and no zero-length span is divided.
    EXPECT_FLOAT_EQ(GetFrameMulAlphaAt(twice, 5.0f).a, 0.8f);
    EXPECT_FLOAT_EQ(GetFrameMulAlphaAt(twice, 9.0f).a, 0.8f);

    const std::vector<CAddColorKey> once = {MakeAddColorKey(5, 1, {0.1f, 0.2f, 0.3f, 0.4f})};
    for (float t : {-100.0f, 5.0f, 100.0f}) {
        const CFrameAddColor c = GetFrameAddColorAt(once, t);
        EXPECT_FLOAT_EQ(c.g, 0.2f) << t;
        EXPECT_FLOAT_EQ(c.a, 0.4f) << t;
    }
}

TEST(KeyTrackTest, EmptyTracksGiveNeutralValues)
{
    EXPECT_FLOAT_EQ(GetFrameMulAlphaAt({}, 3).a, 1.0f);
    ExpectColour(GetFrameMulColorAt({}, 3), 1, 1, 1, 1);
    const CFrameAddColor add = GetFrameAddColorAt({}, 3);
    EXPECT_EQ(add.r + add.g + add.b + add.a, 0.0f);
    EXPECT_EQ(GetFrameIndexAt({}, 3).index, 0);
}

TEST(KeyTrackTest, IndicesStepWhateverTheMode)
{
    const std::vector<CIndexKey> track = {{0, 1, CFrameIndex(3), 0}, {10, 1, CFrameIndex(7), 0}};
    const struct {
        float t;
        std::int32_t index;
    } cases[] = {{-5, 3}, {0, 3}, {5, 3}, {9.99f, 3}, {10, 7}, {1000, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(GetFrameIndexAt(track, c.t).index, c.index) << c.t;
}

TEST(KeyTrackTest, FramesAtTheIntegerLimitsBlendWithoutOverflow)
{
    // Their difference does not fit an int32.
    const std::vector<CMulAlphaKey> track = {{std::numeric_limits<std::int32_t>::min(), 1, CFrameMulAlpha(0), 0},
                                             {std::numeric_limits<std::int32_t>::max(), 1, CFrameMulAlpha(1), 0}};
    // The fraction is 2147483648 / 4294967295, just over 0.5.
    EXPECT_NEAR(GetFrameMulAlphaAt(track, 0).a, 0.5f, 1e-6f);
    // A NaN time lies before no key and after none: the first key's value.
    EXPECT_EQ(GetFrameMulAlphaAt(track, std::numeric_limits<float>::quiet_NaN()).a, 0.0f);
}

TEST(KeyTrackTest, ValueArithmeticIsPerComponent)
{
    const CFrameMulColor m = (CFrameMulColor(1, 2, 3, 4) - CFrameMulColor(0.5f, 0.5f, 0.5f, 0.5f)) * 2.0f +
                             CFrameMulColor(1, 1, 1, 1);
    ExpectColour(m, 2, 4, 6, 8);
    const CFrameAddColor a = CFrameAddColor::Interpolate(1, {0, 0, 0, 0}, {4, 8, 12, 16}, 0.25f);
    EXPECT_FLOAT_EQ(a.b, 3.0f);
    // Mode 0 returns the first value whatever the fraction.
    EXPECT_FLOAT_EQ(CFrameMulAlpha::Interpolate(0, CFrameMulAlpha(0.3f), CFrameMulAlpha(1), 0.9f).a, 0.3f);
}

} // namespace
} // namespace sealengine
