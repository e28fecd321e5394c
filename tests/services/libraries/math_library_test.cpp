/*
 * Checks the random generator class and the numbered math functions built around it. The generator
 * is compared word by word with an independent, simpler implementation, and its bulk draws with
 * single draws. The library tests create the component before each test and release it afterwards,
 * so random state does not carry over from one test to the next. Floats travel as bit patterns
 * inside integer words, packed by F and unpacked by AsFloat.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "services/libraries/m_rand.h"
#include "tests/support/fake_script_values.h"

namespace {

std::intptr_t F(float f) { return static_cast<std::intptr_t>(std::bit_cast<std::uint32_t>(f)); }
float AsFloat(std::intptr_t w) { return std::bit_cast<float>(static_cast<std::uint32_t>(w)); }

// The generator written a second way: whole-table recurrences over a plain
// vector with a running position, to check the class word by word.
class PlainGenerator {
public:
    explicit PlainGenerator(std::uint32_t s) : t_(521)
    {
        // Each of the first 17 words gathers the top bit of 32 successive steps of s. Because u
        // shifts right each time, the first bit drawn ends as bit 0 and the last as bit 31. The
        // arithmetic is unsigned, so it wraps modulo 2^32 for any seed.
        for (int i = 0; i < 17; ++i) {
            std::uint32_t u = 0;
            for (int b = 0; b < 32; ++b) {
                s = s * 1566083941u + 1u;
                u = (u >> 1) | (s & 0x80000000u);
            }
            t_[i] = u;
        }
        // Must run before the loop below, whose first step reads the new t_[16]: t_[17] is made
        // from t_[0], t_[1] and t_[16].
        t_[16] = (t_[16] << 23) ^ (t_[0] >> 9) ^ t_[15];
        for (int i = 17; i < 521; ++i)
            t_[i] = (t_[i - 17] << 23) ^ (t_[i - 16] >> 9) ^ t_[i - 1];
        for (int k = 0; k < 3; ++k)
            Refill();
        // Marks the table as used up, so the first Next refills once more and the first word
        // handed out comes from the fourth refill.
        position_ = 521;
    }
    std::uint32_t Next()
    {
        if (position_ == 521) {
            Refill();
            position_ = 0;
        }
        return t_[position_++];
    }

private:
    void Refill()
    {
        // The new table is built aside because early entries still need the old one. For i = 0 the
        // partner 32 places back is old word 489; from i = 32 on it is a word just made, n[0] at
        // first.
        std::vector<std::uint32_t> n(521);
        for (int i = 0; i < 521; ++i)
            n[i] = t_[i] ^ (i < 32 ? t_[i + 489] : n[i - 32]);
        t_ = n;
    }
    std::vector<std::uint32_t> t_;
    int position_ = 0;
};

TEST(MathRandomTest, MatchesASecondImplementationAcrossRegenerations)
{
    for (std::int32_t seed : {0, 1, -1, 12345, INT_MIN}) {
        math::CMRand random;
        random.Seed(seed);
        PlainGenerator plain(static_cast<std::uint32_t>(seed));
        // 2000 words reach into the fourth table of 521, so three changes of table are covered
        // after the first fill.
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(random.NextUInt(), plain.Next()) << "seed " << seed << " word " << i;
    }
}

TEST(MathRandomTest, BulkDrawsMatchSingleOnesAcrossRegenerations)
{
    math::CMRand bulk, single;
    bulk.Seed(1234);
    single.Seed(1234);
    // Runs that end short of, on and past a table's end, after single draws too.
    for (int count : {1, 7, 520, 521, 1, 1000, 0, 1563}) {
        // One spare element keeps data() a real address for the run of 0 words.
        std::vector<std::uint32_t> words(std::size_t(count) + 1);
        bulk.NextUInts(words.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(words[std::size_t(i)], single.NextUInt()) << "run of " << count << ", word " << i;
        // One more draw shows that the bulk call left the position right, even after a run of 0.
        // It also shifts where the next run starts within the table.
        ASSERT_EQ(bulk.NextUInt(), single.NextUInt()) << "after a run of " << count;
    }
}

class MathLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { kMathComponent.create({}); }
    void TearDown() override { kMathComponent.release(); }

    std::intptr_t Call(int function, std::vector<std::intptr_t> args)
    {
        args.resize(8);
        std::intptr_t result = 0;
        EXPECT_TRUE(kMathLibrary.Call(function, args.data(), &result)) << function;
        return result;
    }
    float CallF(int function, std::vector<std::intptr_t> args) { return AsFloat(Call(function, std::move(args))); }
};

TEST_F(MathLibraryTest, FloatFunctions)
{
    // The angle is in degrees. A quarter turn in radians has no exact float, so the cosine must
    // come out tiny but not exactly zero.
    const float cos90 = CallF(0, {F(90.0f)});
    EXPECT_NE(cos90, 0.0f);
    EXPECT_NEAR(cos90, 0.0f, 1e-6f);
    EXPECT_NEAR(CallF(1, {F(30.0f)}), 0.5f, 1e-6f);
    EXPECT_NEAR(CallF(2, {F(45.0f)}), 1.0f, 1e-6f);
    EXPECT_EQ(CallF(3, {F(16.0f)}), 4.0f);
    EXPECT_NEAR(CallF(4, {F(1.0f)}), 1.5707964f, 1e-6f);
    EXPECT_NEAR(CallF(5, {F(0.0f)}), 1.5707964f, 1e-6f);
    EXPECT_NEAR(CallF(6, {F(1.0f)}), 0.7853982f, 1e-6f);
    // The first argument is y and the second x: (1, -1) gives three quarters of pi, while swapped
    // arguments would give -0.785.
    EXPECT_NEAR(CallF(7, {F(1.0f), F(-1.0f)}), 2.3561945f, 1e-6f); // second quadrant
    // Negative zero keeps its sign, so the function cannot be replaced by one that just clears the
    // sign bit, as std::fabs does.
    EXPECT_EQ(std::signbit(CallF(9, {F(-0.0f)})), true);
    EXPECT_EQ(CallF(9, {F(-2.5f)}), 2.5f);
    EXPECT_EQ(CallF(10, {F(2.0f), F(10.0f)}), 1024.0f);
    EXPECT_NEAR(CallF(21, {F(std::exp(1.0f))}), 1.0f, 1e-6f);
    EXPECT_EQ(CallF(22, {F(1000.0f)}), 3.0f);
}

TEST_F(MathLibraryTest, IntegerAndChoiceFunctions)
{
    EXPECT_EQ(Call(8, {-5}), 5);
    // 2147483648 does not fit in an int, so the lowest value is returned unchanged.
    EXPECT_EQ(Call(8, {INT_MIN}), INT_MIN);
    EXPECT_EQ(Call(15, {3, 7}), 3);
    EXPECT_EQ(Call(17, {3, 7}), 7);
    // Equal or NaN first arguments give the second.
    EXPECT_TRUE(std::signbit(CallF(16, {F(0.0f), F(-0.0f)})));
    EXPECT_TRUE(std::signbit(CallF(18, {F(0.0f), F(-0.0f)})));
    EXPECT_EQ(CallF(16, {F(NAN), F(2.0f)}), 2.0f);
    EXPECT_EQ(CallF(18, {F(NAN), F(2.0f)}), 2.0f);
    // Rounds up to an int: 1.25 gives 2 and -0.5 gives 0. NaN and values beyond the int range give
    // INT_MIN.
    EXPECT_EQ(Call(23, {F(-0.5f)}), 0);
    EXPECT_EQ(Call(23, {F(2.0f)}), 2);
    EXPECT_EQ(Call(23, {F(1.25f)}), 2);
    EXPECT_EQ(Call(23, {F(NAN)}), INT_MIN);
    EXPECT_EQ(Call(23, {F(1e20f)}), INT_MIN);
}

TEST_F(MathLibraryTest, SwapsThroughReferences)
{
    std::int32_t a = 1, b = 2;
    Call(19, {reinterpret_cast<std::intptr_t>(&a), reinterpret_cast<std::intptr_t>(&b)});
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    float x = 1.5f, y = -3.0f;
    Call(20, {reinterpret_cast<std::intptr_t>(&x), reinterpret_cast<std::intptr_t>(&y)});
    EXPECT_EQ(x, -3.0f);
    EXPECT_EQ(y, 1.5f);
}

TEST_F(MathLibraryTest, RandomNumbersRestartWithTheSeed)
{
    // Drawn before any seeding, so matching them after seed 0 shows that a fresh component starts
    // in the same state as seed 0.
    std::vector<std::intptr_t> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(Call(13, {}));
    Call(12, {});
    Call(11, {0});
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Call(13, {}), first[i]);
        EXPECT_GE(first[i], 0);
    }
    Call(11, {7});
    math::CMRand reference;
    reference.Seed(7);
    // The word is scaled by 2^-32 in double and only then narrowed to float: 0x80000000 gives 0.5,
    // and the very highest words round to 1.0f.
    EXPECT_EQ(CallF(14, {}), static_cast<float>(reference.NextUInt() * (1.0 / 4294967296.0)));
}

TEST_F(MathLibraryTest, NumbersAboveTheTableAreRefused)
{
    std::intptr_t args[8] = {}, result = 0;
    EXPECT_FALSE(kMathLibrary.Call(25, args, &result));
    EXPECT_FALSE(kMathLibrary.Call(-1, args, &result));
}

TEST_F(MathLibraryTest, BezierPoint)
{
    struct Case {
        std::vector<int> xs, ys;
        int count;
        float t;
        std::intptr_t result;
        std::int32_t x, y;
    };
    // With three points at t = 0.5 the weights are 0.25, 0.5 and 0.25, so x = 50 + 50 = 100 and y
    // = 50. A single point is returned for any t, and a count of 0 succeeds with (0, 0).
    const Case cases[] = {
        {{0, 100, 200}, {0, 100, 0}, 3, 0.5f, 1, 100, 50},
        {{17}, {-4}, 1, 0.9f, 1, 17, -4},
        {{1, 2}, {1, 2}, 0, 0.5f, 1, 0, 0},
        {{1, 2}, {1}, 2, 0.5f, 0, 99, 99}, // too few elements: nothing written
    };
    for (const Case& c : cases) {
        testsupport::FakeArray<int> xs(c.xs), ys(c.ys);
        std::int32_t x = 99, y = 99;
        const std::intptr_t result = Call(24,
                                          {xs.Word(), ys.Word(), c.count, F(c.t), reinterpret_cast<std::intptr_t>(&x),
                                           reinterpret_cast<std::intptr_t>(&y)});
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

} // namespace
