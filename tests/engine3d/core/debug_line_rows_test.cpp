// The SealEngine rows of debug lines and the colour histogram, driven
// through the dispatcher on a real engine whose model comes from an archive
// written by the project's own writers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/core/app.h"
#include "engine3d/core/debug_line_rows.h"
#include "engine3d/core/seal_engine_library.h"
#include "engine3d/scene/seal_model.h"
#include "tests/engine3d/core/rows_fixture.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/fake_view_device.h"
#include "tools/qarpack/qar_writer.h"

namespace sealengine {
namespace {

using rowtest::F;
using testsupport::FakeArray;

enum : std::uint32_t {
    kClearDebugLine = 148,
    kAddDebugLine = 149,
    kMakeBoneDebugLine = 163,
    kMakeCollisionShapeDebugLine = 164,
    kSetDrawMode = 226,
    kSuspend = 309,
    kResume = 311,
    kGetColorHistogram = 312,
};

constexpr int kBones = 20;
constexpr std::uint32_t kBoneA = 0x000000C0u, kBoneB = 0x00FF0000u, kBoneOther = 0x00C0C0C0u;

class DebugLineRows : public ::testing::Test, protected rowtest::OffscreenViews, protected rowtest::SceneRows {
protected:
    DebugLineRows()
    {
        qarpack::CArchiveWriter writer;
        writer.AddBytes("Model\\Chain\\Chain.pol", rowtest::ChainModel(kBones));
        EquipViews(rig_.rig);
        viewDevice_.onTarget = [this](testsupport::FakeRenderTarget& target) { target.readable = readable_; };
        Open(writer, true);
    }

    // The chain posed by hand: bone i at (i, 0, 0), unturned.
    int Chain()
    {
        const int i = New(2, "Model\\Chain");
        CInstance& o = Object(i);
        EXPECT_NE(o.GetPolyData(), nullptr);
        o.boneMatrices.clear();
        for (int b = 0; b < kBones; ++b)
            o.boneMatrices.push_back(math::MatrixTranslation({float(b), 0, 0}));
        return i;
    }

    bool readable_ = true;
};

TEST_F(DebugLineRows, AddAndClearLines)
{
    const int lines = New(9);
    ASSERT_EQ(Call(kAddDebugLine, {p_, lines, F(1), F(2), F(3), std::intptr_t(0xFF102030u), F(4), F(5), F(6), 0x40}),
              1);
    ASSERT_EQ(Object(lines).debugLines.size(), 1u);
    const CLine& line = Object(lines).debugLines[0];
    EXPECT_EQ(line.start.x, 1.0f);
    EXPECT_EQ(line.start.z, 3.0f);
    EXPECT_EQ(line.start.colour, 0xFF102030u);
    EXPECT_EQ(line.end.y, 5.0f);
    EXPECT_EQ(line.end.colour, 0x40u);
    EXPECT_EQ(Call(kClearDebugLine, {p_, lines}), 1);
    EXPECT_TRUE(Object(lines).debugLines.empty());
}

TEST_F(DebugLineRows, BoneLinesDrawTwelveLinesABoneInTheHighlightColours)
{
    const int lines = New(9);
    const int chain = Chain();
    Object(lines).AddDebugLine({0, 0, 0}, 0, {0, 0, 0}, 0); // replaced
    ASSERT_EQ(Call(kMakeBoneDebugLine, {p_, lines, chain, 3, 5}), 1);
    const std::vector<CLine>& drawn = Object(lines).debugLines;
    ASSERT_EQ(drawn.size(), std::size_t(12 * kBones));
    for (int b = 0; b < kBones; ++b) {
        const std::uint32_t colour = b == 3 ? kBoneA : b == 5 ? kBoneB : kBoneOther;
        for (int k = 0; k < 12; ++k) {
            EXPECT_EQ(drawn[std::size_t(12 * b + k)].start.colour, colour) << b;
            EXPECT_EQ(drawn[std::size_t(12 * b + k)].end.colour, colour) << b;
        }
        // Lines 4-7 run from the origin, 8-11 from the tip: the child's
        // origin, or 0.1 along x for the leaf.
        const float tip = b + (b == kBones - 1 ? 0.1f : 1.0f);
        EXPECT_NEAR(drawn[std::size_t(12 * b + 4)].start.x, float(b), 1e-5f);
        EXPECT_NEAR(drawn[std::size_t(12 * b + 8)].start.x, tip, 1e-5f);
        // The ring a quarter of the way, 0.01 off the bone: +y, -y, +z, -z.
        const CLine& toRing = drawn[std::size_t(12 * b + 4)];
        EXPECT_NEAR(toRing.end.x, b + 0.25f * (tip - b), 1e-5f);
        EXPECT_NEAR(toRing.end.y, 0.01f, 1e-6f);
        EXPECT_NEAR(drawn[std::size_t(12 * b + 7)].end.z, -0.01f, 1e-6f);
    }

    // A equal to B: A wins.
    ASSERT_EQ(Call(kMakeBoneDebugLine, {p_, lines, chain, 3, 3}), 1);
    EXPECT_EQ(drawn[36].start.colour, kBoneA);
    EXPECT_EQ(drawn[48].start.colour, kBoneOther);

    // The skeleton drawn into the source's own list.
    ASSERT_EQ(Call(kMakeBoneDebugLine, {p_, chain, chain, -1, -1}), 1);
    EXPECT_EQ(Object(chain).debugLines.size(), std::size_t(12 * kBones));

    // A source without polygon data: false, the lines kept.
    EXPECT_EQ(Call(kMakeBoneDebugLine, {p_, lines, lines, 0, 0}), 0);
    EXPECT_EQ(drawn.size(), std::size_t(12 * kBones));
}

TEST_F(DebugLineRows, CollisionShapeLinesComeFromTheSourceSkeleton)
{
    const int lines = New(9);
    const int chain = Chain();
    CBoneCollisionShape shape;
    shape.type = 0, shape.radius = 0.5f, shape.bone = 4;
    Object(chain).skeleton.shapes.Append(shape);
    shape.bone = kBones; // no such bone
    Object(chain).skeleton.shapes.Append(shape);
    ASSERT_EQ(Call(kMakeCollisionShapeDebugLine, {p_, lines, chain, 0, -1}), 1);
    const std::vector<CLine>& drawn = Object(lines).debugLines;
    ASSERT_EQ(drawn.size(), 60u);
    EXPECT_EQ(drawn[0].start.colour, 0x0040FFFFu);
    EXPECT_NEAR(drawn[0].start.x, 4.5f, 1e-5f); // placed by bone 4

    // A source without a skeleton leaves the line object empty.
    ASSERT_EQ(Call(kMakeCollisionShapeDebugLine, {p_, lines, lines, 0, -1}), 1);
    EXPECT_TRUE(drawn.empty());
}

TEST_F(DebugLineRows, HistogramCountsABlackFrameIntoAFreshIntArray)
{
    ASSERT_EQ(Call(kSetDrawMode, {p_, 1}), 1);
    FakeArray<int> counts(std::vector<int>(5, 7));
    ASSERT_EQ(Call(kGetColorHistogram, {p_, counts.Word()}), 1);
    ASSERT_EQ(counts.values.size(), 256u);
    EXPECT_EQ(counts.values[0], 1'440'000); // 800 x 600 pixels, three bytes each
    for (std::size_t i = 1; i < 256; ++i)
        EXPECT_EQ(counts.values[i], 0) << i;
    for (const auto& target : viewDevice_.targets)
        EXPECT_EQ(target->refs, 0) << "the temporary target is released";

    // Not an int array, no array, a refused allocation: false.
    FakeArray<float> floats;
    EXPECT_EQ(Call(kGetColorHistogram, {p_, floats.Word()}), 0);
    EXPECT_EQ(Call(kGetColorHistogram, {p_, 0}), 0);
    FakeArray<int> refused;
    refused.failAlloc = true;
    EXPECT_EQ(Call(kGetColorHistogram, {p_, refused.Word()}), 0);
}

TEST_F(DebugLineRows, HistogramFailsWithoutARenderedFrame)
{
    FakeArray<int> counts;
    // No view: drawing off, or the scene suspended.
    ASSERT_EQ(Call(kSetDrawMode, {p_, 0}), 1);
    EXPECT_EQ(Call(kGetColorHistogram, {p_, counts.Word()}), 0);
    EXPECT_EQ(counts.values, std::vector<int>(256, 0));
    ASSERT_EQ(Call(kSetDrawMode, {p_, 1}), 1);
    ASSERT_EQ(Call(kSuspend, {p_}), 1);
    EXPECT_EQ(Call(kGetColorHistogram, {p_, counts.Word()}), 0);

    // A frame that cannot be read back leaves the counts at 0.
    ASSERT_EQ(Call(kResume, {p_}), 1);
    readable_ = false;
    counts.values.assign(3, 9);
    EXPECT_EQ(Call(kGetColorHistogram, {p_, counts.Word()}), 0);
    EXPECT_EQ(counts.values, std::vector<int>(256, 0));
}

} // namespace
} // namespace sealengine
