/*
 * Checks debug lines from both ends: the view that turns them into a tinted vertex buffer and
 * draws it, and the scene object that builds them from spheres and collision shapes. In the view
 * tests UpdateVertexBuffer has to succeed before Draw puts out anything, and fake buffers count
 * creations and draws. The object tests need no engine: they read debugLines directly, relying on
 * the order in which the lines are appended.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "engine3d/render3d/line_list_view.h"
#include "engine3d/render3d/render_state.h"
#include "engine3d/scene/instance_list.h"
#include "tests/engine3d/render3d/fake_buffers.h"
#include "tests/support/fake_graph_engine.h"

namespace sealengine {
namespace {

using buffertest::BufferEngine;
using buffertest::RecordingRenderer;
using Vertex = CLineListView::Vertex;

std::vector<CLine> Lines(int count, std::uint32_t colour)
{
    std::vector<CLine> lines;
    for (int i = 0; i < count; ++i)
        lines.emplace_back(CPoint(float(i), 0, 0, colour), CPoint(float(i), 1, 0, colour));
    return lines;
}

TEST(LineListView, ModulateColorScalesEachChannel)
{
    struct Case {
        std::uint32_t a, b, product;
    } cases[] = {
        {0xFF808080u, 0xFFFFFFFFu, 0xFF808080u},
        {0xFF808080u, 0x80808080u, 0x80404040u},
        {0x12345678u, 0x00000000u, 0x00000000u},
        {0x00FF00FFu, 0xFF00FF00u, 0x00000000u},
    };
    // 0x80 times 0x80 is 128 * 128 / 255 = 64.25, cut to 0x40. Dividing by 256 instead would turn
    // 0xFF times 0x80 into 0x7F, which the first case rules out. In the last case no channel is
    // set on both sides, so a carry between channels would show.
    for (const Case& c : cases)
        EXPECT_EQ(CLineListView::ModulateColor(c.a, c.b), c.product) << std::hex << c.a << " x " << c.b;
}

TEST(LineListView, TintsTheLinesAndMakesTheBufferAgainOnlyForANewCount)
{
    BufferEngine engine(sizeof(Vertex));
    CLineListView view;
    // A kind-9 object whose multiply colour is red draws white lines red.
    ASSERT_TRUE(view.UpdateVertexBuffer(&engine, Lines(3, 0xFFFFFFFFu), {1, 0, 0, 1}, true, false));
    EXPECT_EQ(view.GetLineCount(), 3);
    EXPECT_EQ(engine.vertices.vertexCount, 6);
    EXPECT_EQ(engine.vertices.kinds, (std::vector<std::int32_t>{1, 4}));
    EXPECT_TRUE(engine.vertices.dynamic);
    const Vertex end = engine.vertices.At<Vertex>(5);
    EXPECT_EQ(end.x, 2.0f);
    EXPECT_EQ(end.y, 1.0f);
    // White times {1, 0, 0, 1} keeps alpha and red and clears green and blue; the colour is packed
    // as ARGB.
    EXPECT_EQ(end.colour, 0xFFFF0000u);
    EXPECT_TRUE(view.GetDepthTest());
    EXPECT_FALSE(view.GetDepthWrites());

    ASSERT_TRUE(view.UpdateVertexBuffer(&engine, Lines(3, 0xFF00FF00u), {1, 1, 1, 1}, true, true));
    // The count is still three, so the new colours were written into the existing buffer.
    EXPECT_EQ(engine.vertices.creations, 1);
    EXPECT_EQ(engine.vertices.At<Vertex>(0).colour, 0xFF00FF00u);

    ASSERT_TRUE(view.UpdateVertexBuffer(&engine, Lines(4, 0xFF00FF00u), {1, 1, 1, 1}, true, true));
    EXPECT_EQ(engine.vertices.creations, 2);
    EXPECT_EQ(engine.vertices.vertexCount, 8);
    // The view asks the engine for a buffer object once and creates that same object again at the
    // new size of 4 * 2 vertices.
    EXPECT_EQ(engine.vertexBufferRequests, 1);

    // No lines: nothing left to draw, the buffer kept.
    ASSERT_TRUE(view.UpdateVertexBuffer(&engine, {}, {1, 1, 1, 1}, true, true));
    EXPECT_EQ(view.GetLineCount(), 0);
    EXPECT_NE(view.GetVertexBuffer(), nullptr);
}

TEST(LineListView, FailuresLeaveNoLinesToDraw)
{
    BufferEngine engine(sizeof(Vertex));
    CLineListView view;
    engine.hasBuffers = false;
    EXPECT_FALSE(view.UpdateVertexBuffer(&engine, Lines(2, 0xFFFFFFFFu), {1, 1, 1, 1}, true, true));
    EXPECT_FALSE(view.UpdateVertexBuffer(nullptr, Lines(2, 0xFFFFFFFFu), {1, 1, 1, 1}, true, true));
    engine.hasBuffers = true;
    engine.vertices.canCreate = false;
    EXPECT_FALSE(view.UpdateVertexBuffer(&engine, Lines(2, 0xFFFFFFFFu), {1, 1, 1, 1}, true, true));
    EXPECT_EQ(view.GetLineCount(), 0);
    // The same count again must not write into the buffer that was refused.
    engine.vertices.canCreate = true;
    ASSERT_TRUE(view.UpdateVertexBuffer(&engine, Lines(2, 0xFFFFFFFFu), {1, 1, 1, 1}, true, true));
    // The refused attempt counts as a creation too, so 2 means that the buffer was created afresh
    // for an unchanged count.
    EXPECT_EQ(engine.vertices.creations, 2);
    engine.vertices.canLock = false;
    // The count is unchanged and the buffer exists, so this failure comes from the lock and not
    // from a creation.
    EXPECT_FALSE(view.UpdateVertexBuffer(&engine, Lines(2, 0xFFFFFFFFu), {1, 1, 1, 1}, true, true));
}

TEST(LineListView, DrawsOnlyInTheOpaquePassWithItsDepthSwitches)
{
    BufferEngine engine(sizeof(Vertex));
    RecordingRenderer renderer;
    CLineListView view;
    EXPECT_TRUE(view.Draw(kPassOpaque, &renderer, &engine)); // no lines yet
    ASSERT_TRUE(view.UpdateVertexBuffer(&engine, Lines(2, 0xFFFFFFFFu), {1, 1, 1, 1}, false, true));
    for (int pass = 0; pass < kPassCount; ++pass)
        EXPECT_TRUE(view.Draw(pass, &renderer, &engine)) << pass;
    // Draw reports success in each pass, also where it has nothing to do, so the count is what
    // proves that a single pass drew.
    EXPECT_EQ(engine.vertices.lineDraws, 1);
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].lighting, 0);
    // No translation and a scale of 1: the view adds no object transform to the points it was
    // given.
    EXPECT_EQ(renderer.draws[0].worldMatrix.m[12], 0.0f);
    EXPECT_EQ(renderer.draws[0].worldMatrix.m[0], 1.0f);
    // Beyond the opaque pass's record: its own depth switches.
    testsupport::FakeGraphEngine asked;
    ApplyRenderState(asked, renderer.draws[0].state);
    EXPECT_EQ(asked.stateCalls, (std::vector<std::string>{"z 0", "z write 1"}));
    EXPECT_FALSE(view.IsTransparent());
    EXPECT_EQ(view.GetDepth(), FLT_MAX);

    // Contents lost in a device reset: nothing drawn until refilled.
    engine.vertices.filled = false;
    EXPECT_TRUE(view.Draw(kPassOpaque, &renderer, &engine));
    // Still the one draw from the loop above.
    EXPECT_EQ(engine.vertices.lineDraws, 1);
    view.ReleaseBuffer();
    EXPECT_EQ(view.GetLineCount(), 0);
    EXPECT_EQ(view.GetVertexBuffer(), nullptr);
}

// Scene objects of a list without a worker, resource manager or models.
class ObjectLines : public ::testing::Test {
protected:
    // Tests hold several of these references while adding further objects, so an instance must
    // keep its address when the list grows.
    CInstance& New() { return *list.Get(list.AddInstance(nullptr)); }
    CInstanceList list{nullptr};
};

// Ignores the colours, which is why the expected points below can pass 0 for them.
bool Near(const CPoint& a, const CPoint& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

TEST_F(ObjectLines, SphereLinesAreThreeClosedCirclesOfTwentySegments)
{
    CInstance& o = New();
    o.AddDebugLine({0, 0, 0}, 1, {1, 1, 1}, 2);
    o.AddSphereLines({1, 2, 3}, 2, 0xFF123456u);
    // The sphere is appended to the line already there: 1 + 3 * 20. That first line is also why
    // the circles start at index 1.
    ASSERT_EQ(o.debugLines.size(), 61u);
    for (int circle = 0; circle < 3; ++circle) {
        const CLine* first = &o.debugLines[1 + 20 * circle];
        for (int k = 0; k < 20; ++k) {
            const CLine& line = first[k];
            EXPECT_EQ(line.start.colour, 0xFF123456u);
            EXPECT_NEAR(std::hypot(line.end.x - 1, line.end.y - 2, line.end.z - 3), 2.0f, 1e-5f);
            if (k > 0) {
                EXPECT_TRUE(Near(line.start, first[k - 1].end)) << circle << ", " << k;
            }
        }
        // The last segment must end where the first began, or the circle has a gap.
        EXPECT_TRUE(Near(first[19].end, first[0].start)) << circle;
    }
    // The circles lie in the XZ, YZ and XY planes, starting at +x, +y, +x.
    EXPECT_TRUE(Near(o.debugLines[1].start, CPoint(3, 2, 3, 0)));
    // One step is a twentieth of a turn, 0.31415927 radians. The first circle runs from +x towards
    // -z, so its first segment ends near (2.902, 2, 2.382).
    EXPECT_TRUE(Near(o.debugLines[1].end, CPoint(1 + 2 * std::cos(0.31415927f), 2, 3 - 2 * std::sin(0.31415927f), 0)));
    EXPECT_TRUE(Near(o.debugLines[21].start, CPoint(1, 4, 3, 0)));
    EXPECT_TRUE(Near(o.debugLines[41].start, CPoint(3, 2, 3, 0)));
    EXPECT_NEAR(o.debugLines[41].end.y, 2 + 2 * std::sin(0.31415927f), 1e-5f);
}

TEST_F(ObjectLines, CollisionShapesBecomeWireframesInTheirHighlightColours)
{
    CInstance& source = New();
    CInstance& target = New();
    target.scale = {2, 1, 1};
    target.AddDebugLine({0, 0, 0}, 0, {1, 0, 0}, 0); // replaced
    // Two bones, so the indices 0 and 1 are valid and the shape on bone 2 below is skipped.
    ASSERT_TRUE(source.skeleton.Create({-1, 0}, "", nullptr));
    auto shape = [](std::int32_t type, math::Vector3 p, math::Vector3 q, float r, std::int32_t bone) {
        CBoneCollisionShape s;
        s.type = type, s.P = p, s.Q = q, s.radius = r, s.bone = bone;
        return s;
    };
    source.skeleton.shapes.Append(shape(0, {0, 0, 0}, {}, 1, 0));        // sphere, shape A
    source.skeleton.shapes.Append(shape(1, {0, 0, 0}, {0, 0, 4}, 1, 1)); // capsule, shape B
    source.skeleton.shapes.Append(shape(0, {5, 0, 0}, {}, 1, 2));        // bone outside: skipped
    source.skeleton.shapes.Append(shape(7, {0, 0, 0}, {}, 1, 0));        // no such type: nothing
    source.skeleton.shapes.Append(shape(0, {9, 0, 0}, {}, 0.5f, 1));     // plain
    // The two numbers are indices into the source's shapes, naming those drawn in the colours for
    // A and B.
    ASSERT_TRUE(target.AddCollisionShapeLines(source, 0, 1));
    // A sphere takes 3 * 20 lines. The capsule takes two spheres and four sides, 2 * 60 + 4 = 124.
    // The two skipped shapes add nothing, and the line added earlier is gone.
    ASSERT_EQ(target.debugLines.size(), 60u + 124u + 60u);
    const std::vector<CLine>& lines = target.debugLines;
    EXPECT_EQ(lines[0].start.colour, 0x0040FFFFu);
    // The sphere's radius takes the line object's x scale.
    EXPECT_NEAR(lines[0].start.x, 2.0f, 1e-6f);
    EXPECT_EQ(lines[60].start.colour, 0x00FFFF40u);
    EXPECT_EQ(lines[183].end.colour, 0x00FFFF40u);
    // The capsule's four sides: -y, +y, +z, -z, from P's side to Q's.
    const float sides[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    for (int s = 0; s < 4; ++s) {
        const CLine& side = lines[180 + s];
        // The sides lie 1 from the axis: the target's x scale of 2 does not widen them as it
        // widens the sphere.
        EXPECT_TRUE(Near(side.start, CPoint(0, sides[s][0], sides[s][1], 0))) << s;
        EXPECT_TRUE(Near(side.end, CPoint(0, sides[s][0], 4 + sides[s][1], 0))) << s;
    }
    EXPECT_EQ(lines[184].start.colour, 0x00FF40FFu);
    // The scale applies to the radius and not to the centre: 9 + 0.5 * 2 = 10.
    EXPECT_NEAR(lines[184].start.x, 9 + 0.5f * 2, 1e-6f);

    // A source without a skeleton leaves no lines.
    CInstance& bare = New();
    bare.skeleton.shapes.Append(shape(0, {0, 0, 0}, {}, 1, 0));
    // The index -1 matches no shape, so nothing is highlighted. The call succeeds although it
    // draws nothing, and it still clears the 244 lines of the call before.
    ASSERT_TRUE(target.AddCollisionShapeLines(bare, -1, -1));
    EXPECT_TRUE(target.debugLines.empty());
}

} // namespace
} // namespace sealengine
