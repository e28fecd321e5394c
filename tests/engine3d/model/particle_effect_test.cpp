/*
 * These tests load Shift-JIS effect texts into a CParticleEffect and check the emitters that
 * result, then evaluate their tracks for position, rotation and size at chosen frames. The fixture
 * owns one effect whose file lies in a temporary folder, captures error messages, and converts the
 * UTF-8 literals in the tests. Saving is checked as a round trip: text made from an effect must
 * load back to the same values, and an effect that could not do so must be refused with its file
 * left alone. Frame ranges, texture indices, alpha bytes and random values are compared with small
 * tables of worked cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <string>
#include <vector>

#include "base/common/imemory.h"
#include "base/filesystem/file_ops.h"
#include "base/math/matrix_quaternion.h"
#include "engine3d/model/particle_effect.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "tests/support/seal_error_capture.h"
#include "tests/support/test_support.h"
#include "tools/fx3de/effect_writer.h"

namespace sealengine {
namespace {

class ParticleEffectTest : public testing::Test {
protected:
    // Loads a UTF-8 text as the file's Shift-JIS bytes into the effect.
    bool Load(const std::string& utf8)
    {
        const fx3de::Bytes bytes = fx3de::RawFile(utf8);
        return effect_->Load(bytes.data(), static_cast<int>(bytes.size()));
    }
    // A missing emitter is recorded as a failure, but a default one is returned, so the caller's
    // checks can go on without a null pointer.
    const CEmitter& Emitter(int index)
    {
        const CEmitter* emitter = effect_->GetEmitter(index);
        EXPECT_NE(emitter, nullptr);
        static const CEmitter none;
        return emitter ? *emitter : none;
    }
    // The text comes back as Shift-JIS bytes. Convert it before comparing it with UTF-8 literals,
    // and pass it to effect_->Load directly rather than to the fixture's Load, which would convert
    // it again.
    std::string Text(const CParticleEffect& effect)
    {
        std::string text;
        EXPECT_TRUE(CParticleEffect::MakeText(effect, text));
        return text;
    }

    testsupport::SealErrorCapture boxes_;
    // Members are initialised in the order they are declared, and effect_ below takes its path
    // from this folder, so the folder has to stay above it.
    testsupport::TempFolder folder_;
    RefPtr<CParticleEffect> effect_ =
        RefPtr<CParticleEffect>::Adopt(new CParticleEffect("fx", platform::fs::FromNativePath(folder_.Join("fx.3de"))));
};

// Most tests follow movement along x alone, so y and z default to 0 and the last two values of the
// position are always 0.
CEmitterPosKey Key(std::int32_t frame, std::int32_t mode, float x, float y = 0, float z = 0)
{
    CEmitterPosKey key;
    key.frame = frame;
    key.mode = mode;
    key.value = CEmitterPos(x, y, z, 0, 0);
    return key;
}

// The same rotation, whatever the quaternion's sign and length (the slerp of
// near ends blends linearly and is not renormalised).
void ExpectSameRotation(const math::Quaternion& a, const math::Quaternion& b, const char* what)
{
    // For unit quaternions this product is the cosine of half the angle between the rotations. Its
    // absolute value treats q and -q alike, and dividing by both lengths removes their scale. A
    // tolerance of 1e-6 on the cosine still allows about 0.16 degrees. A quaternion of length zero
    // gives NaN and fails.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    const float lengths =
        std::sqrt((a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w) * (b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w));
    EXPECT_NEAR(std::fabs(dot) / lengths, 1.0f, 1e-6f) << what;
}

math::Quaternion RotationY(float degrees)
{
    return math::QuaternionFromMatrix(CEmitterRotate(0, degrees, 0).ToMatrix());
}

TEST_F(ParticleEffectTest, LoadingCountsClearsAndKeepsItsOwnSoundReference)
{
    EXPECT_EQ(effect_->GetName(), "fx");
    EXPECT_EQ(effect_->GetLoadCount(), 0);
    // Null is refused when a length comes with it, and so is a negative length. Neither attempt
    // may raise the load count, while null with length 0 counts as an empty text.
    EXPECT_FALSE(effect_->Load(nullptr, 4));
    EXPECT_FALSE(effect_->Load("x", -1));
    EXPECT_EQ(effect_->GetLoadCount(), 0);
    // An empty text and one of comments alone are effects without objects.
    EXPECT_TRUE(effect_->Load(nullptr, 0));
    ASSERT_TRUE(Load("// only comments\r\n; and this\r\n  \t\r\n"));
    EXPECT_EQ(effect_->GetLoadCount(), 2);
    EXPECT_TRUE(effect_->GetEmitters().empty());
    EXPECT_EQ(effect_->GetLoopStartFrame(), -1);
    EXPECT_EQ(effect_->GetLoopEndFrame(), -1);
    // The odd starting values show that the bounds are really written for an effect without
    // emitters.
    int first = -5, last = -5;
    ComputeParticleBounds(*effect_.Get(), first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);

    // The effect keeps its own reference of each sound and lets the old go.
    auto* a = new common::CIMemory;
    auto* b = new common::CIMemory;
    effect_->SetSource(a, "a.wav");
    effect_->SetSource(b, "b.wav");
    EXPECT_EQ(effect_->GetSound(), b);
    EXPECT_EQ(effect_->GetSoundName(), "b.wav");
    // The test holds one reference and the effect held the other. Answering 0 here proves that
    // setting the second sound released the first.
    EXPECT_EQ(a->Release(), 0);
    // The count is now 3: the test's own reference, the effect's, and this one. The next load
    // gives up the effect's, so the release below answers 1 and leaves one for the rest of the
    // test.
    b->AddRef();
    // Loading again forgets the sound and the emitters read before.
    ASSERT_TRUE(Load("ループ開始フレーム = 3 オブジェクト a = { } オブジェクト b = { }"));
    EXPECT_EQ(effect_->GetEmitters().size(), 2u);
    EXPECT_EQ(effect_->GetSound(), nullptr);
    EXPECT_EQ(effect_->GetSoundName(), "");
    EXPECT_EQ(b->Release(), 1);
    effect_->SetSource(b, "b.wav");
    ASSERT_TRUE(Load("オブジェクト c = { }"));
    EXPECT_EQ(effect_->GetEmitters().size(), 1u);
    // The new text sets no loop start, so the 3 from the previous load must fall back to -1
    // instead of lingering.
    EXPECT_EQ(effect_->GetLoopStartFrame(), -1);
    EXPECT_EQ(effect_->GetLoadCount(), 4);
    EXPECT_EQ(b->Release(), 0);
    EXPECT_TRUE(boxes_.texts.empty());
}

// Every message of the reader, and the failures without one, from the
// effect tool's broken texts.
TEST_F(ParticleEffectTest, EveryReaderFailureShowsItsMessages)
{
    for (const fx3de::BrokenCase& c : fx3de::BrokenCases()) {
        boxes_.texts.clear();
        // Both the result and the exact list of messages are compared, because some faults are
        // silent and some texts with a fault still load.
        EXPECT_EQ(Load(c.text), c.loads) << c.kind;
        EXPECT_EQ(boxes_.texts, c.messages) << c.kind;
    }
    // The objects read before a failure stay; the loop frames read too.
    boxes_.texts.clear();
    const int loads = effect_->GetLoadCount();
    EXPECT_FALSE(Load("ループ終了フレーム = 9 オブジェクト a = { } オブジェクト b = { 謎 = 1 } オブジェクト c = { }"));
    // Object a is complete. Object b fails at an unknown key and isn't kept, and c is never
    // reached, so one emitter remains.
    EXPECT_EQ(effect_->GetEmitters().size(), 1u);
    EXPECT_EQ(effect_->GetLoopEndFrame(), 9);
    EXPECT_EQ(effect_->GetLoadCount(), loads);
    // A bad direction or attitude word keeps the field as it was.
    ASSERT_TRUE(Load("オブジェクト a = { 方向タイプ = 指定方向 方向タイプ = 上 姿勢タイプ = なし 姿勢タイプ = 上 }"));
    // The second word is invalid for both keys, yet the load succeeds and the first word's value
    // stays.
    EXPECT_EQ(Emitter(0).directionType, DirectionType::kGiven);
    EXPECT_EQ(Emitter(0).attitudeType, AttitudeType::kNone);
}

TEST_F(ParticleEffectTest, ObjectsTakeTheirKeysOverTheInitialValues)
{
    ASSERT_TRUE(Load("ループ開始フレーム = -1 ループ終了フレーム = 20\n"
                     "オブジェクト \"a b\" = { }\n"
                     "オブジェクト 12 = {\n"
                     "  種類 = ポリゴンオブジェクト 移動タイプ = ベジェ 生成位置タイプ = 水平面 生成距離 = 2\n"
                     "  位置 = { 0, 1, 2, 3 }, { 5, 1, 2, 3, なし }\n"
                     "  位置リスト = { 9, 1, 2, 3, 球面線形, 0.5, 45 }\n"
                     "  個数 = 100000 子フレーム = 7\n"
                     "  開始サイズ = 2 終了サイズ = 3, 0.5 オフセットＹ = -1, 2\n"
                     "  Ｘ軸自転角度 = 10, 20 開始Ｘ回転角度 = 1, 4 Ｘ軸自転角度 = 30, 40\n"
                     "  Ｙ軸公転距離 = 1.5, 2.5\n"
                     "  乗算カラーリスト = { 0, 0.5, 0.25, 1, 線形 } 加算カラーリスト = { 3, 1, 1, 1, なし }\n"
                     "  アルファリスト = { 0, 1 }, { 10, 0, なし } サイズリスト = { 2, 4 }\n"
                     "  ダメージ = 5 ソフトフォグエッジ = 0.0 自由落下 = 2\n"
                     "  テクスチャ = \"a\", \"b\" ポリゴン = \"Model\\Rock\"\n"
                     "  フレーム参照 = ターゲット [ 2 ] ターゲット名 = \"a b\"\n"
                     "  姿勢タイプ = 1 方向タイプ = 生成方向 方向 = 0, 1, 0.5 方向角度 = 30\n"
                     "  エミッタ連動タイプ = 3 ブレンドタイプ = 標準\n"
                     "  アップベクトルタイプ = 1 停止フレーム = 2 子移動方向タイプ = 3 カーブＸ距離 = 1.5\n"
                     "  カーブＹ距離 = 1 カーブＺ距離 = 1 子傾き = 1 子傾き２ = 2\n"
                     "}\n"
                     "オブジェクト c = { 姿勢タイプ = 0 フレーム参照 = エフェクト }"));
    // Some keys in the text, such as アップベクトルタイプ and 停止フレーム, have no check of a value below. For
    // them the test shows only that the reader accepts them without a message.
    EXPECT_TRUE(boxes_.texts.empty());
    EXPECT_EQ(effect_->GetLoopStartFrame(), -1);
    EXPECT_EQ(effect_->GetLoopEndFrame(), 20);
    ASSERT_EQ(effect_->GetEmitters().size(), 3u);
    // A quoted name may contain a space and a bare number is taken as a name. The lookup wants the
    // whole name, so "a" finds nothing.
    EXPECT_EQ(effect_->FindEmitter("a b"), 0);
    EXPECT_EQ(effect_->FindEmitter("12"), 1);
    EXPECT_EQ(effect_->FindEmitter("a"), -1);
    EXPECT_EQ(effect_->GetEmitter(3), nullptr);
    EXPECT_EQ(effect_->GetEmitter(-1), nullptr);

    // All initial values.
    const CEmitter& plain = Emitter(0);
    EXPECT_EQ(plain.kind, EmitterKind::kBillboard);
    EXPECT_EQ(plain.count, 1);
    EXPECT_EQ(plain.startSize.value, 1.0f);
    EXPECT_EQ(plain.moveCurve.value, 1.0f);
    EXPECT_EQ(plain.offsetX.value, 0.0f);
    EXPECT_EQ(plain.attitudeType, AttitudeType::kCamera);
    EXPECT_EQ(plain.blendType, BlendType::kAdditive);
    EXPECT_EQ(plain.textureAnimFrames, 1.0f);
    EXPECT_TRUE(plain.softFogEdge);
    EXPECT_TRUE(plain.enabled);
    EXPECT_FALSE(plain.showPath);
    EXPECT_EQ(plain.damage, (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(plain.targetIndex, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(plain.revolutionAngleZ, (std::vector<float>{0, 0}));
    EXPECT_EQ(plain.textures, std::vector<std::string>(32));
    EXPECT_TRUE(plain.positionKeys.empty());

    const CEmitter& e = Emitter(1);
    EXPECT_EQ(e.kind, EmitterKind::kPolygonObject);
    EXPECT_EQ(e.moveType, MoveType::kBezier);
    EXPECT_EQ(e.spawnPositionType, SpawnPositionType::kHorizontalPlane);
    EXPECT_EQ(e.spawnDistance, 2.0f);
    // Both position keys join one list in file order.
    ASSERT_EQ(e.positionKeys.size(), 3u);
    // The first key names no interpolation and gets mode 1. The word なし gives 0 and 球面線形 gives 2,
    // along with the two extra numbers that follow it.
    EXPECT_EQ(e.positionKeys[0].mode, 1);
    EXPECT_EQ(e.positionKeys[0].value.w1, 0.0f);
    EXPECT_EQ(e.positionKeys[1].mode, 0);
    EXPECT_EQ(e.positionKeys[2].frame, 9);
    EXPECT_EQ(e.positionKeys[2].mode, 2);
    EXPECT_EQ(e.positionKeys[2].value.w1, 0.5f);
    EXPECT_EQ(e.positionKeys[2].value.w2, 45.0f);
    EXPECT_EQ(e.count, 100000);
    EXPECT_EQ(e.childFrames, 7);
    EXPECT_EQ(e.startSize.value, 2.0f);
    // A single number sets the value and leaves the range at 0, while the pair "3, 0.5" sets both.
    EXPECT_EQ(e.startSize.range, 0.0f);
    EXPECT_EQ(e.endSize.range, 0.5f);
    EXPECT_EQ(e.offsetY.value, -1.0f);
    // The self-rotation keys set both values and keep the ranges.
    EXPECT_EQ(e.startRotationX.value, 30.0f);
    // Traced through the text: "10, 20" sets start 10 and end 20, then "1, 4" sets the start to 1
    // with range 4, and finally "30, 40" replaces both values while the 4 survives.
    EXPECT_EQ(e.startRotationX.range, 4.0f);
    EXPECT_EQ(e.endRotationX.value, 40.0f);
    EXPECT_EQ(e.revolutionDistanceY, (std::vector<float>{1.5f, 2.5f}));
    ASSERT_EQ(e.mulColorKeys.size(), 1u);
    EXPECT_EQ(e.mulColorKeys[0].value.g, 0.25f);
    // A colour key in the text has three channels and no alpha. The multiplying list fills in 1
    // and the adding list 0, so neither changes alpha by default.
    EXPECT_EQ(e.mulColorKeys[0].value.a, 1.0f);
    ASSERT_EQ(e.addColorKeys.size(), 1u);
    EXPECT_EQ(e.addColorKeys[0].value.a, 0.0f);
    EXPECT_EQ(e.addColorKeys[0].mode, 0);
    ASSERT_EQ(e.alphaKeys.size(), 2u);
    EXPECT_EQ(e.alphaKeys[0].mode, 1);
    EXPECT_EQ(e.alphaKeys[1].mode, 0);
    EXPECT_EQ(e.sizeKeys.size(), 1u);
    // The list takes the length of what was written: one number replaces the two default zeros
    // rather than just the first of them.
    EXPECT_EQ(e.damage, (std::vector<std::int32_t>{5}));
    // Flags are read as numbers: 0.0 switches one off and 2 switches the other on.
    EXPECT_FALSE(e.softFogEdge);
    EXPECT_TRUE(e.freeFall);
    EXPECT_EQ(e.textures[0], "a");
    // The second name in the text isn't used. Slots after the first are for numbered files found
    // on disk, and there are none here.
    EXPECT_EQ(e.textures[1], "");
    EXPECT_EQ(e.polygon, "Model\\Rock");
    EXPECT_EQ(e.frameReference, FrameReference::kTarget);
    EXPECT_EQ(e.targetIndex, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(e.targetName, "a b");
    EXPECT_EQ(e.attitudeType, AttitudeType::kMoveDirection); // the word "1"
    EXPECT_EQ(e.directionType, DirectionType::kSpawn);
    EXPECT_EQ(e.direction.z, 0.5f);
    EXPECT_EQ(e.directionAngle, 30.0f);
    EXPECT_EQ(e.emitterLinkType, 3);
    EXPECT_EQ(e.blendType, BlendType::kStandard);
    EXPECT_EQ(Emitter(2).attitudeType, AttitudeType::kCamera); // the word "0"
    EXPECT_EQ(Emitter(2).frameReference, FrameReference::kEffect);
}

// Each key gives the float nearest to its exact frames, which the saved text
// and a reload keep: 1000 ms is 30 frames, so a texture shown that long
// changes at frame 30.
TEST_F(ParticleEffectTest, MillisecondKeysBecomeFramesAtThirtyASecond)
{
    // Milliseconds become frames by ms · 30 / 1000, so 50 gives 1.5. Near 64 million, neighbouring
    // floats lie 4 apart: 64424509.41 rounds to 64424508, which is why the written text differs
    // from the exact product.
    const struct {
        const char* ms;
        float frames;
        const char* written;
    } cases[] = {
        {"1000", 30.0f, "30.000000"},
        {"50", 1.5f, "1.500000"},
        {"1", 0.03f, "0.030000"},
        {"0", 0.0f, "0.000000"},
        {"-100", -3.0f, "-3.000000"},
        {"2147483647", 64424509.41f, "64424508.000000"},
        {"-2147483648", -64424509.44f, "-64424508.000000"},
    };
    for (const auto& c : cases) {
        const std::string ms = c.ms;
        ASSERT_TRUE(Load("オブジェクト a = { アルファフェードイン時間 = " + ms + " アルファフェードアウト時間 = " + ms +
                         " テクスチャアニメ時間 = " + ms + " }"))
            << ms;
        // The first pass checks values converted from milliseconds and ends by loading the text it
        // wrote. The second then checks values read from frames, so a loss in writing or reading
        // would show there.
        for (int pass = 0; pass < 2; ++pass) {
            const float got[] = {Emitter(0).fadeInFrames.value, Emitter(0).fadeOutFrames.value,
                                 Emitter(0).textureAnimFrames};
            // The comparison is exact on purpose. Nine significant digits in the failure message
            // are enough to tell any two floats apart.
            for (float frames : got)
                EXPECT_TRUE(frames == c.frames) << ms << " pass " << pass << std::setprecision(9) << ": " << frames;
            const std::string text = Text(*effect_.Get());
            const std::string utf8 = platform::text::CP932ToUTF8(text);
            const std::string w = c.written;
            for (const std::string& line : {"\tアルファフェードインフレーム = " + w + ", 0.000000\r\n",
                                            "\tアルファフェードアウトフレーム = " + w + ", 0.000000\r\n",
                                            "\tテクスチャアニメフレーム = " + w + "\r\n"})
                EXPECT_NE(utf8.find(line), std::string::npos) << line;
            // The written text reads back to the same floats.
            ASSERT_TRUE(effect_->Load(text.data(), static_cast<int>(text.size()))) << ms;
        }
    }
    ASSERT_TRUE(Load("オブジェクト a = { テクスチャアニメ時間 = 1000 }"));
    // With two textures shown for 30 frames each, 29.99 is still inside the first and 30 starts
    // the second.
    EXPECT_EQ(ParticleTextureIndex(29.99f, Emitter(0).textureAnimFrames, 2), 0);
    EXPECT_EQ(ParticleTextureIndex(30, Emitter(0).textureAnimFrames, 2), 1);
}

TEST_F(ParticleEffectTest, FrameRangesFollowTheCountRule)
{
    // A count of 1 ends at the later of the last key and the first key plus the child frames: keys
    // 0 and 10 with 30 child frames end at 30, with 5 at 10. Higher counts end at the last key
    // plus the child frames, 40 + 20 = 60. A count of 0 or less ends at the last key. Without keys
    // both sides start from 0.
    const struct {
        std::int32_t count, childFrames;
        std::vector<std::int32_t> keys;
        std::int32_t first, last;
    } cases[] = {
        {1, 30, {0, 10}, 0, 30},
        {3, 20, {5, 40}, 5, 60},
        {0, 20, {5, 40}, 5, 40},
        {1, 5, {0, 10}, 0, 10},
        {1, 12, {}, 0, 12},
        {2, 12, {}, 0, 12},
        {0, 12, {}, 0, 0},
        {-4, 12, {7}, 7, 7},
        // Sums past int32 are held to it.
        {1, INT32_MAX, {10}, 10, INT32_MAX},
        {2, INT32_MAX, {10, 20}, 10, INT32_MAX},
        {2, INT32_MIN, {-10}, -10, INT32_MIN},
    };
    for (const auto& c : cases) {
        CEmitter e;
        e.count = c.count;
        e.childFrames = c.childFrames;
        for (std::int32_t frame : c.keys)
            e.positionKeys.push_back(Key(frame, 1, 0));
        std::int32_t first = -99, last = -99;
        e.GetFrameRange(first, last);
        EXPECT_EQ(first, c.first) << c.count << " " << c.childFrames;
        EXPECT_EQ(last, c.last) << c.count << " " << c.childFrames;
    }
    // The effect's: the smallest first and the largest last.
    ASSERT_TRUE(Load("オブジェクト a = { 位置 = { 5, 0, 0, 0 }, { 40, 0, 0, 0 } 個数 = 0 }"
                     "オブジェクト b = { 位置 = { 2, 0, 0, 0 } 子フレーム = 10 }"));
    // Object a has count 0 and covers 5 to 40. Object b has the default count of 1 and covers 2 to
    // 12, so the effect runs from 2 to 40.
    int first = 0, last = 0;
    ComputeParticleBounds(*effect_.Get(), first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 40);
}

TEST_F(ParticleEffectTest, StraightTracksHoldOrBlendBetweenKeys)
{
    // Mode 0 keeps the earlier key's value until the next key's frame. Modes 1 and 2 both blend
    // positions in a straight line: at 7.5 that is 2 + 0.75 · 6 = 6.5. Before the first key and
    // after the last, the nearest key holds.
    const struct {
        std::int32_t mode;
        float frame, x;
    } cases[] = {
        {0, 5, 2}, {0, 10, 8}, {0, -3, 2}, {0, 12, 8}, {1, 5, 5}, {2, 7.5f, 6.5f}, {1, 0, 2}, {1, 100, 8},
    };
    for (const auto& c : cases) {
        CEmitter e;
        e.positionKeys = {Key(0, c.mode, 2), Key(10, c.mode, 8)};
        EXPECT_FLOAT_EQ(e.GetPosition(c.frame).x, c.x) << c.mode << " at " << c.frame;
    }
    // Three keys: the walk passes keys already behind the frame; a pair
    // whose frames do not rise holds the earlier key.
    CEmitter e;
    e.positionKeys = {Key(0, 1, 0), Key(10, 1, 10), Key(20, 1, 30)};
    // Frame 15 lies half way through the second pair, between 10 and 30, so the first pair has to
    // be passed over to reach 20.
    EXPECT_FLOAT_EQ(e.GetPosition(15).x, 20.0f);
    e.positionKeys = {Key(0, 1, 0), Key(10, 1, 10), Key(10, 1, 30)};
    EXPECT_FLOAT_EQ(e.GetPosition(10).x, 30.0f);
    // The first pair still blends normally below its end, while frame 10 above already gives the
    // last key's 30.
    EXPECT_FLOAT_EQ(e.GetPosition(9).x, 9.0f);
    // No keys: the origin; an unknown move type: the origin.
    e.positionKeys.clear();
    EXPECT_EQ(e.GetPosition(3).y, 0.0f);
    e.positionKeys = {Key(0, 1, 4)};
    // The key has x = 4, so a result of 0 can only come from the move type and not from the key.
    e.moveType = static_cast<MoveType>(7);
    EXPECT_EQ(e.GetPosition(3).x, 0.0f);

    // The direction of motion is a unit vector, zero while standing.
    e.moveType = MoveType::kStraight;
    e.positionKeys = {Key(0, 1, 0, 0, 0), Key(10, 1, 3, 4, 0)};
    // The movement from (0, 0) to (3, 4) has length 5, which makes the unit direction (0.6, 0.8).
    const math::Vector3 d = e.GetMoveDirection(5);
    EXPECT_NEAR(d.x, 0.6f, 1e-5f);
    EXPECT_NEAR(d.y, 0.8f, 1e-5f);
    // Frame 30 is past the last key, where the position no longer changes. The result must be a
    // zero vector, not the NaN that dividing by a length of zero would give.
    const math::Vector3 still = e.GetMoveDirection(30);
    EXPECT_EQ(still.x, 0.0f);
    EXPECT_EQ(still.y, 0.0f);
}

// The curve through m keys at the parameter s, as the Bernstein sum.
float Curve(const std::vector<float>& v, float s)
{
    // The degree is one less than the number of values. The coefficients below are right for three
    // and four values only: 1, 2, 1 and 1, 3, 3, 1.
    const int n = static_cast<int>(v.size()) - 1;
    float sum = 0;
    for (int j = 0; j <= n; ++j) {
        const float c = n == 2 ? (j == 1 ? 2.0f : 1.0f) : (j == 0 || j == 3 ? 1.0f : 3.0f);
        // std::pow gives 1 for 0 to the power 0, so the ends work without a special case: at s = 0
        // the sum is the first value, at s = 1 the last.
        sum += c * std::pow(s, float(j)) * std::pow(1 - s, float(n - j)) * v[std::size_t(j)];
    }
    return sum;
}

TEST_F(ParticleEffectTest, BezierTracksFollowCurvesOfFourKeysSharingTheirEnds)
{
    const std::vector<float> values = {0, 8, -4, 6, 10, 2, 5};
    // With keys 10 frames apart, a cubic spans 30 frames and s is the distance from its first key
    // divided by 30. For seven keys, frame 45 is half way through the second cubic: (6 + 3 · 10 +
    // 3 · 2 + 5) / 8 = 5.875. Frame 30 belongs to both cubics and must give the shared key's 6.
    const struct {
        int keys;
        float frame;
        float x;
    } cases[] = {
        // Two keys: a straight line.
        {2, 5, 4},
        {2, 10, 8},
        {2, 12, 8},
        {2, -1, 0},
        // Three keys: one quadratic curve; frames 10 apart give s = frame / 20.
        {3, 5, Curve({0, 8, -4}, 0.25f)},
        {3, 20, -4},
        // Four keys: one cubic; at and after the fourth key its value.
        {4, 12, Curve({0, 8, -4, 6}, 0.4f)},
        {4, 30, 6},
        {4, 31, 6},
        // Seven keys: two cubics, the second from key 3.
        {7, 45, Curve({6, 10, 2, 5}, 0.5f)},
        {7, 30, Curve({6, 10, 2, 5}, 0.0f)},
        {7, 60, 5},
    };
    for (const auto& c : cases) {
        CEmitter e;
        e.moveType = MoveType::kBezier;
        for (int i = 0; i < c.keys; ++i)
            e.positionKeys.push_back(Key(10 * i, 1, values[std::size_t(i)]));
        EXPECT_NEAR(e.GetPosition(c.frame).x, c.x, 2e-3f) << c.keys << " keys at " << c.frame;
    }
    // The parameter is the one whose weighted frame is the frame asked: with
    // frames 0, 0, 30, 30 the middle frame lies at s = 0.5.
    CEmitter e;
    e.moveType = MoveType::kBezier;
    e.positionKeys = {Key(0, 1, 0), Key(0, 1, 8), Key(30, 1, 16), Key(30, 1, 8)};
    // At s = 0.5 the weights are 1, 3, 3 and 1 eighths. The frames give (0 + 0 + 90 + 30) / 8 =
    // 15, the frame asked for, and the positions give 10.
    EXPECT_NEAR(e.GetPosition(15).x, (0 + 3 * 8 + 3 * 16 + 8) / 8.0f, 1e-3f);
    // A key with interpolation 0 holds until the next key's frame.
    e.positionKeys = {Key(0, 0, 3), Key(10, 1, 9)};
    EXPECT_EQ(e.GetPosition(5).x, 3.0f);
    EXPECT_EQ(e.GetPosition(10).x, 9.0f);
}

TEST_F(ParticleEffectTest, RotationsTurnTheShortWayOrThroughTheAngles)
{
    // The gap of 350 degrees separates the rules. The slerp goes back by 10 degrees, so half way
    // is -5, or 355, and a quarter is 357.5. The linear rule halves the angle itself and gives
    // 175, and mode 0 stays at the first rotation.
    const CEmitterRotate from(0, 0, 0), to(0, 350, 0);
    ExpectSameRotation(CEmitterRotate::Interpolate(2, from, to, 0.5f), RotationY(355), "slerp half way");
    ExpectSameRotation(CEmitterRotate::Interpolate(2, from, to, 0.25f), RotationY(357.5f), "slerp from the first");
    ExpectSameRotation(CEmitterRotate::Interpolate(1, from, to, 0.5f), RotationY(175), "linear half way");
    ExpectSameRotation(CEmitterRotate::Interpolate(0, from, to, 0.5f), RotationY(0), "held");

    // Y turns first, then X, then Z (row vectors): (1, 0, 0) goes to (0, 0, -1) by Y 90
    // and then to (0, 1, 0) by X 90.
    const math::Matrix4 m = CEmitterRotate(90, 90, 0).ToMatrix();
    // With row vectors, row 0 is where (1, 0, 0) ends up. Turning about X first would leave that
    // vector alone and Y would then send it to (0, 0, -1), so these three values settle the order.
    EXPECT_NEAR(m(0, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(m(0, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(m(0, 2), 0.0f, 1e-6f);
    math::Matrix4 z{};
    math::SetRotationZMatrix(z, 30);
    const math::Matrix4 own = CEmitterRotate(0, 0, 30).ToMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(own.m[i], z.m[i], 1e-6f) << i;

    // Tracks: the identity without keys; the linear rule blends between keys.
    const math::Quaternion identity{0, 0, 0, 1};
    std::vector<CEmitterRotateKey> keys;
    ExpectSameRotation(EvaluateRotationTrack(MoveType::kStraight, keys, 3), identity, "no keys");
    ExpectSameRotation(EvaluateRotationTrack(MoveType::kBezier, keys, 3), identity, "no keys, Bezier");
    // The first key's mode governs the span between the two. A straight track therefore uses the
    // slerp and reaches 355, whereas a Bezier track blends the angles and reaches 175 from the
    // same keys.
    keys = {{0, 2, CEmitterRotate(0, 0, 0), 0}, {10, 1, CEmitterRotate(0, 350, 0), 0}};
    ExpectSameRotation(EvaluateRotationTrack(MoveType::kStraight, keys, 5), RotationY(355), "slerp track");
    ExpectSameRotation(EvaluateRotationTrack(MoveType::kStraight, keys, 20), RotationY(350), "after the last");
    ExpectSameRotation(EvaluateRotationTrack(MoveType::kBezier, keys, 5), RotationY(175), "Bezier line");
    ExpectSameRotation(EvaluateRotationTrack(static_cast<MoveType>(5), keys, 5), identity, "other move type");

    // Sizes: 1 without keys, else the straight walk.
    std::vector<CEmitterSizeKey> sizes;
    // A size of 1 is the neutral factor, so an emitter without size keys keeps its scale.
    EXPECT_EQ(EvaluateSizeTrack(sizes, 4), 1.0f);
    sizes = {{0, 1, CEmitterSize(2), 0}, {10, 0, CEmitterSize(6), 0}};
    EXPECT_FLOAT_EQ(EvaluateSizeTrack(sizes, 5), 4.0f);
    EXPECT_FLOAT_EQ(EvaluateSizeTrack(sizes, -5), 2.0f);
    EXPECT_FLOAT_EQ(EvaluateSizeTrack(sizes, 15), 6.0f);
    // The weight is the binomial coefficient times the powers of s and 1 - s: 3 · 0.5 · 0.25 =
    // 0.375 for the first and 1 · 0.25 for the second.
    EXPECT_FLOAT_EQ(BernsteinWeight(3, 1, 0.5f), 0.375f);
    EXPECT_FLOAT_EQ(BernsteinWeight(2, 2, 0.5f), 0.25f);
}

TEST_F(ParticleEffectTest, NumberedTexturesAreFoundUpToTheFirstMissing)
{
    // SetTexture is given the relative folder "fx" below, so the current folder must be the
    // temporary one where the images are written.
    testsupport::ScopedCurrentFolder inside(folder_.Path());
    ASSERT_TRUE(filesystem::CreateDirectoryTree("fx\\fire_03.bmp")); // a folder is no texture
    ASSERT_TRUE(fx3de::WriteFrame(folder_.Join("fx/fire_01.png"), "png", 0xFFFF0000u));
    ASSERT_TRUE(fx3de::WriteFrame(folder_.Join("fx/fire_02.tga"), "tga", 0xFF00FF00u));
    ASSERT_TRUE(fx3de::WriteFrame(folder_.Join("fx/fire_04.png"), "png", 0xFF0000FFu));
    // Slot 0 takes the plain name although no such file exists. The search stops at 03, which is
    // only a folder, so the existing 04 must not appear. The other slots stay empty.
    std::vector<std::string> expected(32);
    expected[0] = "fire", expected[1] = "fire_01", expected[2] = "fire_02";
    // A folder name with a closing backslash has to give the same list as one without.
    for (const char* folder : {"fx", "fx\\"}) {
        CEmitter e;
        e.SetTexture("fire", folder);
        EXPECT_EQ(e.textures, expected) << folder;
    }
    // The reader looks in the effect's folder, for the first name.
    ASSERT_TRUE(Load("オブジェクト a = { テクスチャ = \"fire\", \"smoke\" }"));
    EXPECT_EQ(Emitter(0).textures, expected);
    EXPECT_EQ(Emitter(0).GetTextureName(2), "fire_02");
    // Indices outside the 32 slots answer with an empty name instead of reading past the list.
    EXPECT_EQ(Emitter(0).GetTextureName(32), "");
    EXPECT_EQ(Emitter(0).GetTextureName(-1), "");
}

TEST_F(ParticleEffectTest, SavedTextReadsBackTheSameButForAnEmptyPositionList)
{
    fx3de::Bytes sample;
    ASSERT_TRUE(fx3de::Compile(fx3de::SampleText(), "fx", sample));
    ASSERT_TRUE(effect_->Load(sample.data(), static_cast<int>(sample.size())));
    ASSERT_TRUE(CParticleEffect::Save(*effect_.Get()));
    const std::string saved = testsupport::ReadWholeFile(folder_.Join("fx.3de"));
    // Saving must reproduce the compiled bytes exactly, so a change in key order, number format or
    // line ends in either writer shows up here.
    EXPECT_EQ(saved, std::string(sample.begin(), sample.end()));
    EXPECT_EQ(saved, Text(*effect_.Get()));
    const int emitters = static_cast<int>(effect_->GetEmitters().size());
    ASSERT_EQ(emitters, 3);
    ASSERT_TRUE(effect_->Load(saved.data(), static_cast<int>(saved.size())));
    // Loading the saved text and writing it again must give the same text, so repeated saving
    // doesn't drift.
    EXPECT_EQ(Text(*effect_.Get()), saved);
    EXPECT_EQ(Emitter(0).positionKeys.size(), 4u);
    EXPECT_EQ(Emitter(0).damage, (std::vector<std::int32_t>{3, 4}));
    // Only the written keys: no key of the written column "no" comes back.
    for (const char* unwritten : {"位置 =", "時間", "自転", "アップベクトルタイプ", "子傾き"})
        EXPECT_EQ(platform::text::CP932ToUTF8(saved).find(unwritten), std::string::npos) << unwritten;

    // An empty position list comes back as one key at frame 0.
    ASSERT_TRUE(Load("オブジェクト a = { }"));
    const std::string text = Text(*effect_.Get());
    ASSERT_TRUE(effect_->Load(text.data(), static_cast<int>(text.size())));
    // The added key lies at the origin, which is also where an emitter without keys is placed, so
    // the round trip changes the list but not the position.
    ASSERT_EQ(Emitter(0).positionKeys.size(), 1u);
    const CEmitterPosKey& key = Emitter(0).positionKeys[0];
    EXPECT_EQ(key.frame, 0);
    EXPECT_EQ(key.mode, 1);
    EXPECT_EQ(key.value.x, 0.0f);
    EXPECT_EQ(key.value.w2, 0.0f);

    // A file that cannot be written.
    CParticleEffect elsewhere("x", platform::fs::FromNativePath(folder_.Join("missing/x.3de")));
    // The folder in this path was never created, so the file can't be opened and Save has to
    // report it.
    EXPECT_FALSE(CParticleEffect::Save(elsewhere));
}

// Texts that would not read back: Save answers false and leaves the file alone.
TEST_F(ParticleEffectTest, SaveRefusesWhatWouldNotReadBack)
{
    const std::string path = folder_.Join("fx.3de");
    // Known content is placed in the effect's file first, so that any write or truncation by a
    // refused Save can be seen.
    folder_.Write("fx.3de", std::string("kept"));
    const struct {
        const char* what;
        // A plain function pointer accepts only lambdas that capture nothing. Each one spoils a
        // single field of a freshly loaded emitter, so a refusal can be traced to that field.
        void (*spoil)(CEmitter&);
    } cases[] = {
        {"quote in the name", [](CEmitter& e) { e.name = "a\"b"; }},
        {"quote in the target name", [](CEmitter& e) { e.targetName = "\""; }},
        {"quote in a texture", [](CEmitter& e) { e.textures[5] = "x\"y"; }},
        {"quote in the polygon", [](CEmitter& e) { e.polygon = "\"\""; }},
        {"lead byte taking the closing quote", [](CEmitter& e) { e.name = "a\x81"; }},
        {"infinite float", [](CEmitter& e) { e.mass = std::numeric_limits<float>::infinity(); }},
        {"NaN in a key", [](CEmitter& e) { e.positionKeys = {Key(0, 1, std::nanf(""))}; }},
        {"NaN in a range", [](CEmitter& e) { e.speed.range = std::nanf(""); }},
        {"unknown interpolation", [](CEmitter& e) { e.positionKeys = {Key(0, 9, 1)}; }},
        {"unknown kind", [](CEmitter& e) { e.kind = static_cast<EmitterKind>(4); }},
        {"count above the cap", [](CEmitter& e) { e.count = CParticleEffect::kMaxCount + 1; }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Load("オブジェクト a = { }"));
        c.spoil(*effect_.Get()->GetEmitter(0));
        // The text starts non-empty to show that a refusal clears it and leaves no partial result.
        std::string text = "x";
        EXPECT_FALSE(CParticleEffect::MakeText(*effect_.Get(), text)) << c.what;
        EXPECT_EQ(text, "") << c.what;
        EXPECT_FALSE(CParticleEffect::Save(*effect_.Get())) << c.what;
        EXPECT_EQ(testsupport::ReadWholeFile(path), "kept") << c.what;
    }
    // A two-byte character whose second byte is a quote reads back whole.
    ASSERT_TRUE(Load("オブジェクト a = { }"));
    // Here 0x81 is followed by a quote that belongs to the character itself, unlike the case
    // above, where the lead byte stands last and would swallow the closing quote.
    effect_->GetEmitter(0)->name = "\x81\"";
    const std::string text = Text(*effect_.Get());
    ASSERT_TRUE(effect_->Load(text.data(), static_cast<int>(text.size())));
    EXPECT_EQ(Emitter(0).name, "\x81\"");
    // A real too large for a float reads as infinity: that effect is not saved.
    const fx3de::BrokenCase* beyond = fx3de::FindBrokenCase("real-beyond-float");
    ASSERT_NE(beyond, nullptr);
    ASSERT_TRUE(Load(beyond->text));
    EXPECT_FALSE(CParticleEffect::Save(*effect_.Get()));
    EXPECT_EQ(testsupport::ReadWholeFile(path), "kept");
}

TEST_F(ParticleEffectTest, RandomValuesDrawOneWordUnlessTheRangeIsZero)
{
    // Both generators start from the same default state and so produce the same words. The second
    // one predicts what the first should draw.
    math::CMRand random, reference;
    // A range of 0 must not draw a word. If it did, the first generator would be one word ahead
    // and the comparison below would fail.
    EXPECT_EQ(CParamWithRandRange(3, 0).GetRandomValue(random), 3.0f);
    const std::uint32_t word = reference.NextUInt();
    // The largest word, 4294967295, times this factor is 1, so u runs from -0.5 to 0.5. The range
    // is thus a full width centred on the value: 3 with range 2 gives results from 2 to 4.
    const float u = static_cast<float>(word * 2.3283064370807974e-10 - 0.5);
    EXPECT_EQ(CParamWithRandRange(3, 2).GetRandomValue(random), 3.0f + 2.0f * u);
    // Equal next words show that exactly one was drawn for the non-zero range.
    EXPECT_EQ(random.NextUInt(), reference.NextUInt());
}

TEST_F(ParticleEffectTest, IntegerConversionsStayInRange)
{
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    // The index is the age divided by the frames per texture, cut to a whole number and wrapped by
    // the count: 6 / 2 = 3 wraps to 0. Zero frames or no textures give -1, and negative or NaN
    // quotients give 0. The 1 expected for an infinite or huge age matches a quotient held at
    // 2147483647, which leaves 1 when divided by 3.
    const struct {
        float age, frames;
        int count;
        std::int32_t index;
    } indexes[] = {
        {0, 2, 3, 0},  {2, 2, 3, 1},   {4, 2, 3, 2},   {6, 2, 3, 0},  {-5, 2, 3, 0},  {1.9f, 2, 3, 0},  {0, 0, 3, -1},
        {5, 2, 0, -1}, {nan, 2, 3, 0}, {5, nan, 3, 0}, {5, -1, 3, 0}, {inf, 2, 3, 1}, {1e30f, 1, 3, 1}, {5, inf, 3, 0},
    };
    for (const auto& c : indexes)
        EXPECT_EQ(ParticleTextureIndex(c.age, c.frames, c.count), c.index) << c.age << " / " << c.frames;
    // Alpha is limited to 0 to 1, scaled by 255 and cut rather than rounded: 0.5 gives 127.5 and
    // so 127, and 0.999 gives 254.745 and so 254. NaN counts as 0.
    const struct {
        float alpha;
        int byte;
    } alphas[] = {{0.5f, 127}, {1, 255}, {0, 0}, {2, 255}, {-1, 0}, {nan, 0}, {inf, 255}, {-inf, 0}, {0.999f, 254}};
    for (const auto& c : alphas)
        EXPECT_EQ(ParticleAlphaByte(c.alpha), c.byte) << c.alpha;
}

} // namespace
} // namespace sealengine
