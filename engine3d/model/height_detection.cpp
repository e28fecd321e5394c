/*
 * Answers floor height and segment hit queries over upward-facing triangles, using a uniform grid
 * in X/Z to narrow the candidates. Triangles enter through AddPolyData, AddFace or AddTriangle,
 * which stores their edge equations and plane; BuildGrid then measures the bounds and lists
 * triangle indices in the cells. The queries read polygons, cells and bounds together, so
 * BuildGrid has to run after triangles are added and before they are asked. GetHeight needs the
 * one cell under its point, while IntersectSegment gathers the cells along its segment and picks
 * the hit with the smallest depth.
 */
#include "engine3d/model/height_detection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine3d/model/poly_data.h"

namespace sealengine {

namespace {

// Also the mark for "nothing found": both queries start their best value at this extreme and fail
// if it is still there at the end.
constexpr float kFloatMax = 3.4028235e38f;

math::Vector3 Sub(const math::Vector3& a, const math::Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

math::Vector3 Cross(const math::Vector3& a, const math::Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const math::Vector3& a, const math::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool Finite(const math::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Whether the closed segments p0-p1 and q0-q1 (in X/Z) meet; parallel ones
// never do. Double, so that coordinates near the float range cannot overflow.
bool SegmentsCross(double px0, double pz0, double px1, double pz1, double qx0, double qz0, double qx1, double qz1)
{
    // Solves p0 + t * r = q0 + u * s; the segments meet when t and u both lie in 0 ... 1. For
    // (0,1)-(4,1) and (1,0)-(1,2) the denominator is 8, t is 0.25 and u is 0.5, so they cross at
    // (1,1).
    const double rx = px1 - px0, rz = pz1 - pz0;
    const double sx = qx1 - qx0, sz = qz1 - qz0;
    const double denominator = rx * sz - rz * sx;
    if (denominator == 0.0 || std::isnan(denominator))
        return false;
    const double wx = qx0 - px0, wz = qz0 - pz0;
    const double t = (wx * sz - wz * sx) / denominator;
    const double u = (wx * rz - wz * rx) / denominator;
    return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}

} // namespace

// The cell counts stay, so the next BuildGrid uses the same grid size. With no cells left, Ready
// answers false and the queries find nothing until then.
void CHeightDetection::Clear()
{
    polygons.clear();
    cells.clear();
    minX = maxX = minZ = maxZ = 0.0f;
    built = 0;
}

// Adds to the triangles already held. A null mesh or a bad vertex index stops it with false, and
// the triangles added up to there remain.
bool CHeightDetection::AddPolyData(const CPolyData& data)
{
    for (const CPolyMesh* mesh : data.meshes) {
        if (!mesh)
            return false;
        if (!mesh->heightDetection)
            continue;
        for (std::size_t j = 0; j < mesh->faces.size(); ++j)
            if (!AddFace(static_cast<std::int32_t>(j), *mesh, data))
                return false;
    }
    return true;
}

// False means an index out of range. A triangle that AddTriangle drops still counts as success, so
// a wall or ceiling face does not stop AddPolyData.
bool CHeightDetection::AddFace(std::int32_t face, const CPolyMesh& mesh, const CPolyData& data)
{
    if (face < 0 || static_cast<std::size_t>(face) >= mesh.faces.size())
        return false;
    math::Vector3 p[3];
    for (int k = 0; k < 3; ++k) {
        const std::int32_t index = mesh.faces[static_cast<std::size_t>(face)].corners[k].vertexIndex;
        if (index < 0 || static_cast<std::size_t>(index) >= data.vertices.size())
            return false;
        const float* position = data.vertices[static_cast<std::size_t>(index)].position;
        p[k] = {position[0], position[1], position[2]};
    }
    return AddTriangle(p[0], p[1], p[2]);
}

bool CHeightDetection::AddTriangle(const math::Vector3& p0, const math::Vector3& p1, const math::Vector3& p2)
{
    // A corner at infinity or NaN would spread NaN through the grid's bounds.
    if (!Finite(p0) || !Finite(p1) || !Finite(p2))
        return true;
    // The corner order decides which way the triangle faces: (0,0,0), (0,0,1), (1,0,0) gives the
    // normal (0,1,0) and is kept, while the reverse order points down and is dropped. A triangle
    // without area gets a zero normal and is dropped too.
    math::Vector3 n = Cross(Sub(p1, p0), Sub(p2, p1));
    // The length in double: squared in float, the normal of a wide triangle
    // would overflow and the triangle be lost.
    const double length = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
    n = length == 0.0 ? math::Vector3{0.0f, 0.0f, 0.0f}
                      : math::Vector3{float(n.x / length), float(n.y / length), float(n.z / length)};
    // Written so that a NaN normal (an overflowed cross product) is dropped too.
    if (!(n.y > 0.0f))
        return true;

    HeightPolygon polygon;
    polygon.corners[0] = p0;
    polygon.corners[1] = p1;
    polygon.corners[2] = p2;
    for (int e = 0; e < 3; ++e) {
        const math::Vector3& s = polygon.corners[e];
        const math::Vector3& t = polygon.corners[(e + 1) % 3];
        // The line through the edge in X/Z as e0 * x + e1 * z + e2, at most 0 on the inner side
        // given the upward winding. For the edge (0,0) to (0,1) in X/Z it is -x, so a point at x =
        // 0.25 gives -0.25 and is inside.
        polygon.edges[e][0] = s.z - t.z;
        polygon.edges[e][1] = t.x - s.x;
        polygon.edges[e][2] = s.x * t.z - t.x * s.z;
    }
    // Points on the triangle satisfy a*x + b*y + c*z + d = 0. b is above 0 because of the test on
    // n.y, which lets GetHeight divide by it.
    polygon.plane = {n.x, n.y, n.z, -Dot(n, p0)};
    polygons.push_back(polygon);
    return true;
}

bool CHeightDetection::BuildGrid()
{
    // Comes before the early returns, so no cell keeps indices into an older set of polygons.
    for (auto& cell : cells)
        cell.clear();
    if (polygons.empty())
        return true;

    // Starts with low and high reversed, so the first corner replaces all four.
    float lowX = kFloatMax, highX = -kFloatMax, lowZ = kFloatMax, highZ = -kFloatMax;
    for (const HeightPolygon& polygon : polygons)
        for (const math::Vector3& p : polygon.corners) {
            lowX = std::min(lowX, p.x);
            highX = std::max(highX, p.x);
            lowZ = std::min(lowZ, p.z);
            highZ = std::max(highZ, p.z);
        }
    minX = lowX, maxX = highX, minZ = lowZ, maxZ = highZ;

    // Multiplied in 64 bits: the product of two large counts could overflow 32 bits and slip under
    // the limit.
    if (cellsX < 1 || cellsZ < 1 || std::int64_t(cellsX) * cellsZ > kMaxCells)
        return false;
    cells.assign(static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(cellsZ), {});
    FillCells();
    return true;
}

// Lists a triangle in the cells its X/Z bounding box touches, which can include some the triangle
// itself misses. That costs a few extra tests but loses no hit, as the queries test the exact
// shape.
void CHeightDetection::FillCells()
{
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const HeightPolygon& polygon = polygons[i];
        float lowX = polygon.corners[0].x, highX = lowX, lowZ = polygon.corners[0].z, highZ = lowZ;
        for (const math::Vector3& p : polygon.corners) {
            lowX = std::min(lowX, p.x);
            highX = std::max(highX, p.x);
            lowZ = std::min(lowZ, p.z);
            highZ = std::max(highZ, p.z);
        }
        // The clamp matters at the far border: with 4 cells over 0 ... 8, x = 8 gives cell 4,
        // which is brought back to 3.
        const std::int32_t ix0 = std::clamp(CellOf(lowX, minX, maxX, cellsX), 0, cellsX - 1);
        const std::int32_t ix1 = std::clamp(CellOf(highX, minX, maxX, cellsX), 0, cellsX - 1);
        const std::int32_t iz0 = std::clamp(CellOf(lowZ, minZ, maxZ, cellsZ), 0, cellsZ - 1);
        const std::int32_t iz1 = std::clamp(CellOf(highZ, minZ, maxZ, cellsZ), 0, cellsZ - 1);
        // Cells lie row by row along X: with cellsX 4, ix 2 and iz 1 is cell 6. The queries use
        // the same formula.
        for (std::int32_t iz = iz0; iz <= iz1; ++iz)
            for (std::int32_t ix = ix0; ix <= ix1; ++ix)
                cells[static_cast<std::size_t>(ix) + static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(iz)]
                    .push_back(static_cast<std::int32_t>(i));
    }
}

// Answers -1 below the grid or for NaN, and count at or beyond the high end, so callers must check
// or clamp the result. With 4 cells over 0 ... 8, 5 gives 2, -1 gives 0, -2 gives -1 and 8 gives
// 4.
std::int32_t CHeightDetection::CellOf(float value, float low, float high, std::int32_t count)
{
    // Tested as a double first: a huge or NaN coordinate converted to int
    // straight away would be undefined.
    const double t = (double(value) - double(low)) * double(count) / (double(high) - double(low));
    if (std::isnan(t) || t <= -1.0)
        return -1;
    if (t >= double(count))
        return count;
    return static_cast<std::int32_t>(t); // toward zero: a little below the grid is cell 0
}

// The size test catches a grid that was not built or whose counts have changed since. The extents
// must be above 0 because CellOf divides by them.
bool CHeightDetection::Ready() const
{
    return cellsX >= 1 && cellsZ >= 1 &&
        cells.size() == static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(cellsZ) &&
        double(maxX) - double(minX) > 0.0 && double(maxZ) - double(minZ) > 0.0;
}

// height is written only on success, so a caller's default survives a miss.
bool CHeightDetection::GetHeight(float x, float z, float& height) const
{
    if (!Ready())
        return false;
    const std::int32_t ix = CellOf(x, minX, maxX, cellsX);
    const std::int32_t iz = CellOf(z, minZ, maxZ, cellsZ);
    // The far border counts as outside here: at x = maxX CellOf gives cellsX.
    if (ix < 0 || ix >= cellsX || iz < 0 || iz >= cellsZ)
        return false;
    const auto& cell =
        cells[static_cast<std::size_t>(ix) + static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(iz)];
    float best = -kFloatMax;
    for (std::int32_t index : cell) {
        const HeightPolygon& polygon = polygons[static_cast<std::size_t>(index)];
        bool inside = true;
        // The 0 is included, so a point on an edge shared by two triangles belongs to both and
        // does not fall between them.
        for (const auto& e : polygon.edges)
            inside = inside && e[0] * x + e[1] * z + e[2] <= 0.0f;
        if (!inside)
            continue;
        const math::Plane& q = polygon.plane;
        // The plane equation solved for y. Where floors lie above one another, the highest is
        // kept.
        const float h = (-q.a * x - q.c * z - q.d) / q.b;
        if (h > best)
            best = h;
    }
    if (best == -kFloatMax)
        return false;
    height = best;
    return true;
}

bool CHeightDetection::IntersectSegment(const math::Vector3& start, const math::Vector3& end, const math::Matrix4& m,
                                        math::Vector3& point) const
{
    // CellOf would turn NaN into -1, which looks like an ordinary point off the grid, so it is
    // refused beforehand.
    if (!Ready() || std::isnan(start.x) || std::isnan(start.z) || std::isnan(end.x) || std::isnan(end.z))
        return false;
    const std::int32_t sx = CellOf(start.x, minX, maxX, cellsX), ex = CellOf(end.x, minX, maxX, cellsX);
    const std::int32_t sz = CellOf(start.z, minZ, maxZ, cellsZ), ez = CellOf(end.z, minZ, maxZ, cellsZ);
    std::int32_t ix0 = std::min(sx, ex), ix1 = std::max(sx, ex);
    std::int32_t iz0 = std::min(sz, ez), iz1 = std::max(sz, ez);
    // Has to come before the clamping, which would pull a segment lying wholly beside the grid
    // onto its border cells.
    if (ix0 >= cellsX || ix1 < 0 || iz0 >= cellsZ || iz1 < 0)
        return false;
    ix0 = std::max(ix0, 0), ix1 = std::min(ix1, cellsX - 1);
    iz0 = std::max(iz0, 0), iz1 = std::min(iz1, cellsZ - 1);

    // One flag per triangle, since a triangle can be listed in several cells; this way it is
    // tested once, in array order.
    std::vector<char> gathered(polygons.size(), 0);
    auto gather = [&](std::int32_t ix, std::int32_t iz) {
        for (std::int32_t index :
             cells[static_cast<std::size_t>(ix) + static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(iz)])
            gathered[static_cast<std::size_t>(index)] = 1;
    };
    const double w = (double(maxX) - double(minX)) / cellsX;
    const double h = (double(maxZ) - double(minZ)) / cellsZ;
    const double ax = start.x, az = start.z, bx = end.x, bz = end.z;
    // Not every cell of the segment's box is on its way: a long diagonal passes few of them. Only
    // cells with a side the segment crosses are gathered.
    for (std::int32_t iz = iz0; iz <= iz1; ++iz)
        for (std::int32_t ix = ix0; ix <= ix1; ++ix) {
            const double x0 = minX + ix * w, x1 = x0 + w;
            const double z0 = minZ + iz * h, z1 = z0 + h;
            if (SegmentsCross(ax, az, bx, bz, x0, z0, x1, z0) || SegmentsCross(ax, az, bx, bz, x1, z0, x1, z1) ||
                SegmentsCross(ax, az, bx, bz, x1, z1, x0, z1) || SegmentsCross(ax, az, bx, bz, x0, z1, x0, z0))
                gather(ix, iz);
        }
    // A segment that stays inside one cell (a vertical one among them)
    // crosses no side: the cells of its ends are tested as well.
    if (sx >= 0 && sx < cellsX && sz >= 0 && sz < cellsZ)
        gather(sx, sz);
    if (ex >= 0 && ex < cellsX && ez >= 0 && ez < cellsZ)
        gather(ex, ez);

    float best = kFloatMax;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        if (!gathered[i])
            continue;
        const HeightPolygon& polygon = polygons[i];
        math::Vector3 p;
        // The plane is endless, so its hit counts only if it also lies within the triangle.
        if (!math::IntersectSegmentPlane(start, end, polygon.plane, p) || !IsPointInTriangle(p, polygon))
            continue;
        // Depth of the hit after m, with the point as a row vector: column 2 gives z and column 3
        // the w to divide by. The division is left out for 0, where it is impossible, and for 1,
        // where it changes nothing.
        float depth = p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2);
        const float w4 = p.x * m(0, 3) + p.y * m(1, 3) + p.z * m(2, 3) + m(3, 3);
        if (w4 != 0.0f && w4 != 1.0f)
            depth /= w4;
        // Of hits at equal depth the first in array order stays. point is written only here, so it
        // is untouched when the answer is false.
        if (depth < best) {
            best = depth;
            point = p;
        }
    }
    return best < kFloatMax;
}

// Expects p on the triangle's plane. The cross product of the vectors to two successive corners
// points along the normal while p is on the inner side of that edge; for a point on the edge it is
// 0, which counts as inside.
bool CHeightDetection::IsPointInTriangle(const math::Vector3& p, const HeightPolygon& polygon)
{
    const math::Vector3 n{polygon.plane.a, polygon.plane.b, polygon.plane.c};
    const math::Vector3 a = Sub(polygon.corners[0], p);
    const math::Vector3 b = Sub(polygon.corners[1], p);
    const math::Vector3 c = Sub(polygon.corners[2], p);
    return Dot(n, Cross(a, b)) >= 0.0f && Dot(n, Cross(b, c)) >= 0.0f && Dot(n, Cross(c, a)) >= 0.0f;
}

} // namespace sealengine
