/*
 * Collects debug lines on a scene object and draws such lines from a vertex buffer. The CInstance
 * methods append to debugLines: spheres and capsules are broken into segments that all end in
 * AddDebugLine. CLineListView::UpdateVertexBuffer then copies a line array into the buffer with a
 * tint, and Draw submits it in the opaque pass. lineCount_ links the two: it tells whether the
 * buffer fits the lines and whether there is anything to draw.
 */
#include "engine3d/render3d/line_list_view.h"

#include <climits>
#include <cmath>

#include "base/interfaces/i_graph_engine.h"
#include "engine3d/render3d/renderer.h"
#include "engine3d/scene/instance.h"

namespace sealengine {
namespace {

constexpr std::int32_t kPosition = 1, kColour = 4;

// Highlight colours of the collision-shape wireframes; the alpha byte is 0.
constexpr std::uint32_t kShapeAColour = 0x0040FFFFu;
constexpr std::uint32_t kShapeBColour = 0x00FFFF40u;
constexpr std::uint32_t kShapeColour = 0x00FF40FFu;

constexpr int kCircleSegments = 20;

enum ShapeType : std::int32_t { kSphereShape = 0, kCapsuleShape = 1 };

math::Vector3 Offset(const math::Vector3& p, float dx, float dy, float dz) { return {p.x + dx, p.y + dy, p.z + dz}; }

} // namespace

// The scene object's debug lines.

void CInstance::AddDebugLine(const math::Vector3& a, std::uint32_t colourA, const math::Vector3& b,
                             std::uint32_t colourB)
{
    debugLines.emplace_back(CPoint(a.x, a.y, a.z, colourA), CPoint(b.x, b.y, b.z, colourB));
}

void CInstance::AddSphereLines(const math::Vector3& c, float r, std::uint32_t colour)
{
    using Circle = math::Vector3 (*)(const math::Vector3&, float, float);
    // One circle in each of the xz, yz and xy planes through the centre; the lambdas capture
    // nothing, so they convert to plain function pointers.
    static constexpr Circle kCircles[3] = {
        [](const math::Vector3& c, float r, float t) {
            return math::Vector3{c.x + r * std::cos(t), c.y, c.z - r * std::sin(t)};
        },
        [](const math::Vector3& c, float r, float t) {
            return math::Vector3{c.x, c.y + r * std::cos(t), c.z + r * std::sin(t)};
        },
        [](const math::Vector3& c, float r, float t) {
            return math::Vector3{c.x + r * std::cos(t), c.y + r * std::sin(t), c.z};
        },
    };
    // The factor 0.05 is one over kCircleSegments, so a step is 18 degrees and k = 5 gives 90
    // degrees, about 1.571 radians. Change both together, or the last segment, which ends at k =
    // 20, no longer closes the circle.
    auto angle = [](int k) { return float(k) * 360.0f * 0.05f * 3.1415927f / 180.0f; };
    for (Circle point : kCircles)
        for (int k = 0; k < kCircleSegments; ++k)
            AddDebugLine(point(c, r, angle(k)), colour, point(c, r, angle(k + 1)), colour);
}

bool CInstance::AddCollisionShapeLines(const CInstance& source, int a, int b)
{
    // The old lines go before the loading test, so while the source is loading this object shows
    // no shapes instead of outdated ones.
    debugLines.clear();
    // The worker may be rebuilding the source's skeleton.
    if (source.IsPolyDataLoading())
        return true;
    const std::int32_t bones = source.skeleton.bones.Count();
    const std::vector<CBoneCollisionShape>& shapes = source.skeleton.shapes.shapes;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const CBoneCollisionShape& shape = shapes[i];
        // A shape whose bone is not in the skeleton has no transform to be placed by.
        if (shape.bone < 0 || shape.bone >= bones)
            continue;
        // Shape a is tested first and wins when a and b are equal; an index of -1 highlights
        // nothing.
        const std::uint32_t colour = int(i) == a ? kShapeAColour : int(i) == b ? kShapeBColour : kShapeColour;
        auto place = [&](const math::Vector3& p) { return source.TransformByBone(shape.bone, p); };
        const float r = shape.radius;
        if (shape.type == kSphereShape) {
            AddSphereLines(place(shape.P), r * scale.x, colour);
        } else if (shape.type == kCapsuleShape) {
            // The offsets are added before the bone transform, so the four side lines between the
            // end spheres turn with the bone.
            const math::Vector3 offsets[4] = {{0, -r, 0}, {0, r, 0}, {0, 0, r}, {0, 0, -r}};
            AddSphereLines(place(shape.P), r, colour);
            AddSphereLines(place(shape.Q), r, colour);
            for (const math::Vector3& d : offsets)
                AddDebugLine(place(Offset(shape.P, d.x, d.y, d.z)), colour, place(Offset(shape.Q, d.x, d.y, d.z)),
                             colour);
        }
    }
    return true;
}

// The line list view.

CLineListView::~CLineListView() { ReleaseBuffer(); }

void CLineListView::ReleaseBuffer()
{
    vertexBuffer_.Reset();
    // The zero count makes the next update that has lines see a different number and create the
    // buffer again.
    lineCount_ = 0;
}

// Full white leaves the other colour unchanged, since x * 255 / 255 is x. Division rounds down:
// 128 times 128 gives 16384 / 255 = 64.
std::uint32_t CLineListView::ModulateColor(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= (((a >> shift) & 0xFFu) * ((b >> shift) & 0xFFu) / 255u) << shift;
    return out;
}

bool CLineListView::UpdateVertexBuffer(IGraphEngine* engine, const std::vector<CLine>& lines, const math::Color& colour,
                                       bool depthTest, bool depthWrites)
{
    // The buffer object is kept; the zero count alone stops Draw and forces a new Create later.
    if (lines.empty()) {
        lineCount_ = 0;
        return true;
    }
    // Two vertices a line must still fit in an int for Create.
    if (lines.size() > std::size_t(INT_MAX / 2))
        return false;
    const int n = int(lines.size());
    if (n != lineCount_) {
        if (!vertexBuffer_) {
            vertexBuffer_.Reset(engine ? engine->CreateVertexBuffer() : nullptr);
            if (!vertexBuffer_)
                return false;
        }
        // In the order of the fields of Vertex, which is written straight into the locked memory.
        const std::int32_t kinds[] = {kPosition, kColour};
        // A buffer that failed to take the new size holds no lines.
        lineCount_ = 0;
        if (!vertexBuffer_->Create(2 * n, kinds, 2, true))
            return false;
        lineCount_ = n;
    }
    if (!vertexBuffer_)
        return false;
    const std::uint32_t tint = math::ColorToARGB(colour);
    auto* out = static_cast<Vertex*>(vertexBuffer_->Lock());
    if (!out)
        return false;
    for (const CLine& line : lines) {
        *out++ = {line.start.x, line.start.y, line.start.z, ModulateColor(line.start.colour, tint)};
        *out++ = {line.end.x, line.end.y, line.end.z, ModulateColor(line.end.colour, tint)};
    }
    if (!vertexBuffer_->Unlock())
        return false;
    // Stored only once the vertices are in, so a failed update leaves the former switches.
    depthTest_ = depthTest;
    depthWrites_ = depthWrites;
    return true;
}

bool CLineListView::Draw(int pass, CRenderer* renderer, IGraphEngine* engine)
{
    // Having nothing to draw, or being asked in another pass, counts as success; false is left for
    // a draw that could not be done.
    if (pass != kPassOpaque || lineCount_ < 1 || !vertexBuffer_ || !vertexBuffer_->IsCreated() ||
        !vertexBuffer_->IsFilled())
        return true;
    if (!renderer || !engine)
        return false;
    CDrawParam param; // unblended, as the opaque pass draws
    param.lighting = 0;
    param.state.DepthTest(depthTest_ != 0).DepthWrite(depthWrites_ != 0);
    if (!vertexBuffer_->SetStream() || !renderer->SetupDraw(*engine, param))
        return false;
    return vertexBuffer_->DrawLines();
}

} // namespace sealengine
