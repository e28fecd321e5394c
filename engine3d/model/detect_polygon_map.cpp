/*
 * Merges the floor triangles of several lists into one array, sorts pointers to them into a grid
 * over their XZ bounds and links triangles that share an edge. The build steps have a fixed order,
 * since linking reads the cell ranges that registration stores. The cells and links point into the
 * triangle array, so it must not grow or move afterwards. Queries turn coordinates into cells,
 * gather the triangles there and run the exact test on those few.
 */
#include "engine3d/model/detect_polygon_map.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_map>

namespace sealengine {
namespace {

// ARGB: opaque dark red for an edge with a neighbour, opaque cyan for one without.
constexpr std::uint32_t kLinkedColour = 0xFF800000u;
constexpr std::uint32_t kWallColour = 0xFF00FFFFu;
// Two edge ends are one point within this squared distance.
constexpr float kSameSquared = 0.001f;
// Larger than the square root of kSameSquared, so that ends taken as one
// point lie in the same or in neighbouring buckets.
constexpr double kBucketSize = 0.04;

float DistanceSquared(const math::Vector3& a, const math::Vector3& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

bool Close(const math::Vector3& a, const math::Vector3& b) { return DistanceSquared(a, b) <= kSameSquared; }

// What a list's triangles hold after CDetectPolygonList::AddTriangle: finite
// corners and a plane that faces up.
bool FloorTriangle(const CDetectPolygon& t)
{
    for (const math::Vector3& p : t.vertices)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    return t.plane.b > 0 && std::isfinite(t.plane.d);
}

std::int64_t Bucket(float value)
{
    // Clamped so that huge coordinates convert safely; points that far out
    // are never within the match distance of different buckets anyway.
    constexpr double kLimit = 1099511627776.0; // 2^40
    // Rounds down rather than toward zero, so all buckets are equally wide: 0.01 falls in bucket 0
    // and -0.01 in bucket -1.
    const double b = std::floor(double(value) / kBucketSize);
    return static_cast<std::int64_t>(std::clamp(b, -kLimit, kLimit));
}

struct BucketKey {
    std::int64_t x, y, z;
    bool operator==(const BucketKey&) const = default;
};

struct BucketHash {
    std::size_t operator()(const BucketKey& k) const
    {
        std::uint64_t h = std::uint64_t(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= std::uint64_t(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= std::uint64_t(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

// Whether the segment (x0, z0)-(x1, z1) meets the closed rectangle.
bool SegmentMeetsBox(double x0, double z0, double x1, double z1, double left, double top, double right, double bottom)
{
    // Clips the segment's parameter, 0 at the start and 1 at the end, to the part inside the box
    // on each axis in turn; the box is met if an interval remains. For (0,0)-(4,2) and the box
    // (1,0)-(2,1), x allows 0.25 to 0.5 and z allows 0 to 0.5, which leaves 0.25 to 0.5. For the
    // box (0,1)-(1,2), x ends at 0.25 before z starts at 0.5: missed.
    double t0 = 0, t1 = 1;
    const double d[2] = {x1 - x0, z1 - z0};
    const double p0[2] = {x0, z0};
    const double lo[2] = {left, top};
    const double hi[2] = {right, bottom};
    for (int axis = 0; axis < 2; ++axis) {
        // Without extent on this axis the division below would be by zero; the segment is then
        // wholly inside or outside the box's limits here.
        if (d[axis] == 0) {
            if (p0[axis] < lo[axis] || p0[axis] > hi[axis])
                return false;
            continue;
        }
        double a = (lo[axis] - p0[axis]) / d[axis];
        double b = (hi[axis] - p0[axis]) / d[axis];
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (!(t0 <= t1))
            return false;
    }
    return true;
}

} // namespace

// At least one cell each way, so the counts used as factors and array sizes are never zero.
CDetectPolygonMap::CDetectPolygonMap(int cols, int rows)
    : cols_(std::clamp(cols, 1, kMaxGridSize)),
      rows_(std::clamp(rows, 1, kMaxGridSize))
{}

bool CDetectPolygonMap::Build(const std::vector<const CDetectPolygonList*>& lists)
{
    // With cellStart_ empty, RangeOf and CellAt find nothing; that is how a map built from no
    // lists answers queries.
    cellStart_.clear();
    cellItems_.clear();
    triangles_.clear();
    registered_.clear();
    minX_ = maxX_ = minZ_ = maxZ_ = 0;
    if (lists.empty())
        return true;
    std::size_t count = 0;
    for (const CDetectPolygonList* list : lists)
        if (list)
            count += list->triangles.size();
    triangles_.reserve(count);
    // A list's triangles are open data: a coordinate that is no finite
    // number would make the bounds, and so every cell, meaningless, and a
    // plane that does not face up has no height.
    for (const CDetectPolygonList* list : lists)
        if (list)
            for (const CDetectPolygon& t : list->triangles)
                if (FloorTriangle(t))
                    triangles_.push_back(t);

    bool first = true;
    for (const CDetectPolygon& t : triangles_)
        for (const math::Vector3& p : t.vertices) {
            // The bounds start at the first vertex, not at 0: a floor from x = 100 to 120 would
            // otherwise be stretched to 0 to 120 and leave most columns unused.
            if (first) {
                minX_ = maxX_ = p.x;
                minZ_ = maxZ_ = p.z;
                first = false;
            }
            minX_ = std::min(minX_, p.x);
            maxX_ = std::max(maxX_, p.x);
            minZ_ = std::min(minZ_, p.z);
            maxZ_ = std::max(maxZ_, p.z);
        }
    // One entry more than there are cells, because a cell ends where the next entry starts and the
    // last cell needs one too.
    cellStart_.assign(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_) + 1, 0);
    RegisterPolygons();
    LinkNeighbours();
    return true;
}

// Scales a position so that the map spans 0 to count: with bounds -10 to 30 and 128 cells, 0 gives
// 10 * 128 / 40 = 32. Positions outside are limited to -2 and count + 1, far enough out to give an
// index beside the grid, yet small enough to convert to int.
double CDetectPolygonMap::CellCoordinate(float value, float minimum, float maximum, int count) const
{
    const double below = -2.0, beyond = double(count) + 1.0;
    if (std::isnan(value))
        return below;
    const float extent = maximum - minimum;
    if (!(extent > 0)) // all vertices on one line: one cell wide there
        return value < minimum ? below : value > minimum ? beyond : 0.0;
    double f = double((value - minimum) * float(count) / extent);
    // Float steps overflow for huge coordinates; doubles do not.
    if (!std::isfinite(f) || !std::isfinite(extent))
        f = (double(value) - double(minimum)) * double(count) / (double(maximum) - double(minimum));
    if (std::isnan(f))
        return below;
    return std::clamp(f, below, beyond);
}

int CDetectPolygonMap::CellIndex(double coordinate, int)
{
    // The coordinate is clamped to a few cells around the map: truncating
    // toward zero is defined for it.
    return static_cast<int>(coordinate);
}

// Truncation also puts coordinates between -1 and 0 into cell 0, so positions less than one cell
// below the minimum still count as the first column or row.
void CDetectPolygonMap::CellOf(float x, float z, int& col, int& row) const
{
    col = CellIndex(CellCoordinate(x, minX_, maxX_, cols_), cols_);
    row = CellIndex(CellCoordinate(z, minZ_, maxZ_, rows_), rows_);
}

// Expects the lower corner first. A rectangle wholly beside the grid gives the default range,
// which callers test with Empty(); one partly on it is cut, so columns -2 to 5 become 0 to 5.
CDetectPolygonMap::CellRange CDetectPolygonMap::RangeOf(float x0, float z0, float x1, float z1) const
{
    CellRange range;
    if (cellStart_.empty() || std::isnan(x0) || std::isnan(z0) || std::isnan(x1) || std::isnan(z1))
        return range;
    int c0, r0, c1, r1;
    CellOf(x0, z0, c0, r0);
    CellOf(x1, z1, c1, r1);
    if (c0 >= cols_ || c1 < 0 || r0 >= rows_ || r1 < 0)
        return range;
    range.col0 = std::max(c0, 0);
    range.row0 = std::max(r0, 0);
    range.col1 = std::min(c1, cols_ - 1);
    range.row1 = std::min(r1, rows_ - 1);
    return range;
}

std::span<CDetectPolygon* const> CDetectPolygonMap::Cell(int col, int row) const
{
    // Cells are stored row by row. Callers must have checked col and row against the grid.
    const auto i = static_cast<std::size_t>(col + cols_ * row);
    return {cellItems_.data() + cellStart_[i], cellStart_[i + 1] - cellStart_[i]};
}

std::span<CDetectPolygon* const> CDetectPolygonMap::CellAt(float x, float z) const
{
    if (cellStart_.empty())
        return {};
    int col, row;
    CellOf(x, z, col, row);
    if (col < 0 || col >= cols_ || row < 0 || row >= rows_)
        return {};
    return Cell(col, row);
}

// Both ways below return each triangle once and in array order, so the result does not depend on
// which one was taken.
std::vector<CDetectPolygon*> CDetectPolygonMap::CollectPolygons(const CellRange& range)
{
    std::vector<CDetectPolygon*> found;
    if (range.Empty() || triangles_.empty())
        return found;
    // The cells of one row lie side by side in the block, so the number of
    // references to visit is known at once. Where large triangles fill many
    // cells, testing each triangle's registered cells against the range is
    // cheaper and finds the same triangles.
    std::size_t references = 0;
    for (int row = range.row0; row <= range.row1; ++row) {
        const auto first = static_cast<std::size_t>(range.col0 + cols_ * row);
        const auto last = static_cast<std::size_t>(range.col1 + cols_ * row) + 1;
        references += cellStart_[last] - cellStart_[first];
    }
    if (references > triangles_.size()) {
        for (std::size_t i = 0; i < triangles_.size(); ++i) {
            const CellRange& r = registered_[i];
            if (!r.Empty() && r.col0 <= range.col1 && range.col0 <= r.col1 && r.row0 <= range.row1 &&
                range.row0 <= r.row1)
                found.push_back(&triangles_[i]);
        }
        return found;
    }
    std::vector<char> seen(triangles_.size(), 0);
    for (int row = range.row0; row <= range.row1; ++row)
        for (int col = range.col0; col <= range.col1; ++col)
            for (CDetectPolygon* t : Cell(col, row))
                seen[static_cast<std::size_t>(t - triangles_.data())] = 1;
    for (std::size_t i = 0; i < triangles_.size(); ++i)
        if (seen[i])
            found.push_back(&triangles_[i]);
    return found;
}

void CDetectPolygonMap::RegisterPolygons()
{
    registered_.assign(triangles_.size(), CellRange{});
    for (std::size_t i = 0; i < triangles_.size(); ++i) {
        const CDetectPolygon& t = triangles_[i];
        float x0 = t.vertices[0].x, x1 = x0, z0 = t.vertices[0].z, z1 = z0;
        for (const math::Vector3& p : t.vertices) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            z0 = std::min(z0, p.z);
            z1 = std::max(z1, p.z);
        }
        CellRange range = RangeOf(x0, z0, x1, z1);
        if (range.Empty())
            continue;
        // The extra cell on each side lets a lookup that rounding puts one cell off still find the
        // triangle. It also makes triangles in adjacent cells share a cell, without which
        // LinkNeighbours would not compare them.
        range.col0 = std::max(range.col0 - 1, 0);
        range.row0 = std::max(range.row0 - 1, 0);
        range.col1 = std::min(range.col1 + 1, cols_ - 1);
        range.row1 = std::min(range.row1 + 1, rows_ - 1);
        registered_[i] = range;
        for (int row = range.row0; row <= range.row1; ++row)
            for (int col = range.col0; col <= range.col1; ++col)
                ++cellStart_[static_cast<std::size_t>(col + cols_ * row)];
    }
    // Counts become ends; filling from the last triangle backwards turns
    // each end into its cell's start and keeps every cell in array order.
    for (std::size_t c = 1; c < cellStart_.size(); ++c)
        cellStart_[c] += cellStart_[c - 1];
    // Counts 2, 0, 1 and the spare entry 0 have become the ends 2, 2, 3, 3, the last being the
    // total. The fill lowers them to the starts 0, 2, 2, 3; the spare entry belongs to no cell and
    // stays as it is.
    cellItems_.resize(cellStart_.back());
    for (std::size_t i = triangles_.size(); i-- > 0;) {
        const CellRange& range = registered_[i];
        for (int row = range.row0; row <= range.row1; ++row)
            for (int col = range.col0; col <= range.col1; ++col)
                cellItems_[--cellStart_[static_cast<std::size_t>(col + cols_ * row)]] = &triangles_[i];
    }
}

void CDetectPolygonMap::ClearNeighbours()
{
    // A copied triangle may carry links from its list, which would point outside this map's array.
    for (CDetectPolygon& t : triangles_)
        t.neighbours[0] = t.neighbours[1] = t.neighbours[2] = nullptr;
}

void CDetectPolygonMap::LinkNeighbours()
{
    ClearNeighbours();
    // Every pair of triangles that share a cell is compared cell by cell, a
    // before b in each cell. A pair met again in a later cell changes
    // nothing (its edges either matched the first time or never match), and
    // a pair without two close corners never matches. So only pairs with
    // close corners are compared, once each, in the order of the cell where
    // they first meet: the same links as comparing in every cell, without
    // the cost of triangles that span many cells.
    std::unordered_map<BucketKey, std::vector<std::uint32_t>, BucketHash> buckets;
    for (std::size_t i = 0; i < triangles_.size(); ++i)
        for (const math::Vector3& p : triangles_[i].vertices)
            buckets[{Bucket(p.x), Bucket(p.y), Bucket(p.z)}].push_back(static_cast<std::uint32_t>(i));

    // Each pair holds the lower index in the upper 32 bits and the higher index below, so sorting
    // orders pairs by first, then second triangle and brings duplicates together for std::unique.
    std::vector<std::uint64_t> pairs;
    for (std::size_t i = 0; i < triangles_.size(); ++i)
        for (const math::Vector3& p : triangles_[i].vertices) {
            const BucketKey k{Bucket(p.x), Bucket(p.y), Bucket(p.z)};
            // Close points can lie on either side of a bucket border, so all 27 buckets around the
            // corner are searched. Taking only j > i gives each pair one order and leaves out the
            // triangle itself.
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dz = -1; dz <= 1; ++dz) {
                        const auto it = buckets.find({k.x + dx, k.y + dy, k.z + dz});
                        if (it == buckets.end())
                            continue;
                        for (std::uint32_t j : it->second)
                            if (j > i)
                                pairs.push_back((std::uint64_t(i) << 32) | j);
                    }
        }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());

    struct Meeting {
        std::int64_t cell;
        std::uint64_t pair;
    };
    std::vector<Meeting> meetings;
    meetings.reserve(pairs.size());
    for (std::uint64_t pair : pairs) {
        const CellRange& a = registered_[pair >> 32];
        const CellRange& b = registered_[pair & 0xFFFFFFFFu];
        if (a.Empty() || b.Empty())
            continue;
        // The larger of the first columns and rows is the first shared cell in row order: columns
        // 2 to 5 and 4 to 9 meet from 4 on. If it lies past the smaller end, the two share no
        // cell.
        const int col = std::max(a.col0, b.col0), row = std::max(a.row0, b.row0);
        if (col > std::min(a.col1, b.col1) || row > std::min(a.row1, b.row1))
            continue;
        meetings.push_back({std::int64_t(col) + std::int64_t(cols_) * row, pair});
    }
    std::sort(meetings.begin(), meetings.end(),
              [](const Meeting& l, const Meeting& r) { return l.cell != r.cell ? l.cell < r.cell : l.pair < r.pair; });

    for (const Meeting& meeting : meetings) {
        CDetectPolygon& a = triangles_[meeting.pair >> 32];
        CDetectPolygon& b = triangles_[meeting.pair & 0xFFFFFFFFu];
        for (int i = 0; i < 3; ++i) {
            if (a.neighbours[i])
                continue;
            const math::Vector3& a0 = a.vertices[i];
            const math::Vector3& a1 = a.vertices[(i + 1) % 3];
            for (int j = 0; j < 3; ++j) {
                const math::Vector3& b0 = b.vertices[j];
                const math::Vector3& b1 = b.vertices[(j + 1) % 3];
                // Upward-facing triangles on either side of an edge run along it in opposite
                // directions, which the second half matches; the first half accepts ends in the
                // same order.
                if ((Close(a0, b0) && Close(a1, b1)) || (Close(a0, b1) && Close(a1, b0))) {
                    a.neighbours[i] = &b;
                    b.neighbours[j] = &a;
                }
            }
        }
    }
}

float CDetectPolygonMap::GetFloorHeight(float x, float z) const
{
    // Heights may be negative, so a flag marks the first match: a floor at -3 would lose against
    // the initial 0. The highest of several floors wins, and 0 comes back where there is none.
    bool found = false;
    float best = 0;
    for (const CDetectPolygon* t : CellAt(x, z)) {
        if (!t->ContainsXZ(x, z))
            continue;
        const float height = t->HeightAt(x, z);
        if (!found || height > best) {
            best = height;
            found = true;
        }
    }
    return best;
}

// Where floors overlap, this returns the first match in array order, whatever its height.
CDetectPolygon* CDetectPolygonMap::FindPolygonAt(float x, float z)
{
    for (CDetectPolygon* t : CellAt(x, z))
        if (t->ContainsXZ(x, z))
            return t;
    return nullptr;
}

// Finds the wall edge that the move crosses nearest to its start and places out at distance r from
// that hit. Works in XZ and sets y to 0; without a hit out is left alone, so the caller presets
// it.
void CDetectPolygonMap::HitWall(const math::Vector3& from, const math::Vector3& to, float r, math::Vector3& out)
{
    const CellRange range = RangeOf(std::min(from.x, to.x) - r, std::min(from.z, to.z) - r, std::max(from.x, to.x) + r,
                                    std::max(from.z, to.z) + r);
    const float mx = to.x - from.x, mz = to.z - from.z;
    float best = 3.4028235e38f;
    ForEachWallEdge(range, [&](const math::Vector3& pi, const math::Vector3& pj) {
        const float ex = pj.x - pi.x, ez = pj.z - pi.z;
        // Solves from + m * s = pi + e * u; s and u must both lie in 0 to 1 for the move to meet
        // the edge. q is 0 when the two are parallel or one has no length.
        const float q = mx * ez - mz * ex;
        if (q == 0)
            return false;
        const float s = ((from.z - pi.z) * ex - (from.x - pi.x) * ez) / q;
        const float u = ((from.z - pi.z) * mx - (from.x - pi.x) * mz) / q;
        if (!(s >= 0 && s <= 1 && u >= 0 && u <= 1))
            return false;
        const float hx = from.x + mx * s, hz = from.z + mz * s;
        const float dx = hx - from.x, dz = hz - from.z;
        const float distance = dx * dx + dz * dz;
        if (!(distance < best))
            return false;
        best = distance;
        math::Vector3 n;
        // For an edge in the corner order of an upward-facing triangle, (ez, 0, -ex) points to the
        // inner side. With the edge (0,0)-(0,1) in XZ and r = 0.5, a move from (2,0.5) to (-1,0.5)
        // hits at s = 2/3, x = 0, and ends at (0.5,0.5).
        math::NormalizeVector(n, {ez, 0, -ex});
        out = {hx + n.x * r, 0, hz + n.z * r};
        return false;
    });
}

// p moves while the edges are visited: each later edge tests the position the earlier ones left,
// so their order affects the result.
void CDetectPolygonMap::PushOutOfWalls(math::Vector3& p, float r)
{
    const CellRange range = RangeOf(p.x - r, p.z - r, p.x + r, p.z + r);
    const float r2 = r * r;
    auto pushFromCorner = [&](const math::Vector3& c) {
        const float dx = p.x - c.x, dz = p.z - c.z;
        if (dx * dx + dz * dz > r2)
            return;
        math::Vector3 k;
        math::NormalizeVector(k, {dx, 0, dz});
        p = {c.x + k.x * r, 0, c.z + k.z * r};
    };
    ForEachWallEdge(range, [&](const math::Vector3& pi, const math::Vector3& pj) {
        const float ex = pj.x - pi.x, ez = pj.z - pi.z;
        const float length2 = ex * ex + ez * ez;
        if (length2 != 0) {
            // s is where p projects onto the edge, 0 at pi and 1 at pj. In between, a p within r
            // is set at distance r on the inner side, whichever side it was on: for the edge
            // (0,0)-(0,1) and r = 0.5, (0.2,0.5) becomes (0.5,0.5).
            const float s = ((p.x - pi.x) * ex + (p.z - pi.z) * ez) / length2;
            const float qx = pi.x + ex * s, qz = pi.z + ez * s;
            const float dx = p.x - qx, dz = p.z - qz;
            if (s >= 0 && s <= 1 && dx * dx + dz * dz <= r2) {
                math::Vector3 n;
                math::NormalizeVector(n, {ez, 0, -ex});
                p = {qx + n.x * r, 0, qz + n.z * r};
            }
        }
        // A circle beyond the end of an edge, with s outside 0 to 1, can still overlap the corner.
        // An edge of no length is handled by its corners alone.
        pushFromCorner(pi);
        pushFromCorner(pj);
        return false;
    });
}

std::vector<CDetectPolygon*> CDetectPolygonMap::CollectCrossedPolygons(const math::Vector3& start,
                                                                       const math::Vector3& end)
{
    std::vector<CDetectPolygon*> found;
    const CellRange range =
        RangeOf(std::min(start.x, end.x), std::min(start.z, end.z), std::max(start.x, end.x), std::max(start.z, end.z));
    if (range.Empty() || triangles_.empty())
        return found;
    // In cell coordinates a cell is the unit square at (col, row).
    const double x0 = CellCoordinate(start.x, minX_, maxX_, cols_);
    const double z0 = CellCoordinate(start.z, minZ_, maxZ_, rows_);
    const double x1 = CellCoordinate(end.x, minX_, maxX_, cols_);
    const double z1 = CellCoordinate(end.z, minZ_, maxZ_, rows_);
    int startCol, startRow, endCol, endRow;
    CellOf(start.x, start.z, startCol, startRow);
    CellOf(end.x, end.z, endCol, endRow);
    std::vector<char> seen(triangles_.size(), 0);
    for (int row = range.row0; row <= range.row1; ++row)
        for (int col = range.col0; col <= range.col1; ++col) {
            // The cells of both ends skip the box test because CellOf truncates: an end at
            // coordinate -0.5 belongs to cell 0, though the square of that cell starts at 0.
            const bool endCell = (col == startCol && row == startRow) || (col == endCol && row == endRow);
            if (!endCell && !SegmentMeetsBox(x0, z0, x1, z1, col, row, col + 1.0, row + 1.0))
                continue;
            for (CDetectPolygon* t : Cell(col, row))
                seen[static_cast<std::size_t>(t - triangles_.data())] = 1;
        }
    for (std::size_t i = 0; i < triangles_.size(); ++i)
        if (seen[i])
            found.push_back(&triangles_[i]);
    return found;
}

bool CDetectPolygonMap::Pick(const math::Vector3& start, const math::Vector3& end, const math::Matrix4& m,
                             math::Vector3& out)
{
    bool found = false;
    float best = 0;
    math::Vector3 kept{};
    for (const CDetectPolygon* t : CollectCrossedPolygons(start, end)) {
        math::Vector3 hit;
        if (!math::IntersectSegmentPlane(start, end, t->plane, hit) || !t->Contains(hit))
            continue;
        // Takes hit as a row vector times m: the third column gives the depth, the fourth gives w.
        // A w of 1 needs no division and a w of 0 allows none.
        float depth = hit.x * m(0, 2) + hit.y * m(1, 2) + hit.z * m(2, 2) + m(3, 2);
        const float w = hit.x * m(0, 3) + hit.y * m(1, 3) + hit.z * m(2, 3) + m(3, 3);
        if (w != 0 && w != 1)
            depth /= w;
        // A first depth that is no number would be kept for good, since no later depth compares as
        // less than it.
        if (std::isnan(depth))
            continue;
        if (!found || depth < best) {
            best = depth;
            kept = hit;
            found = true;
        }
    }
    // out is written only on a hit, so the caller's value survives a miss.
    if (found)
        out = kept;
    return found;
}

bool CDetectPolygonMap::GetDebugLines(std::vector<CLine>& lines) const
{
    // Lines are appended to what the vector already holds. A shared edge is added by each of its
    // triangles.
    for (const CDetectPolygon& t : triangles_)
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t colour = t.neighbours[i] ? kLinkedColour : kWallColour;
            const math::Vector3& a = t.vertices[i];
            const math::Vector3& b = t.vertices[(i + 1) % 3];
            lines.emplace_back(CPoint(a.x, a.y, a.z, colour), CPoint(b.x, b.y, b.z, colour));
        }
    return true;
}

} // namespace sealengine
