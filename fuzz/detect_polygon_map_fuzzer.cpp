// Builds a floor map from arbitrary triangles and runs its queries on it.
// Byte 0 picks the coordinates: bit 0 set reads each as a signed byte / 4
// (so triangles share corners and link), clear reads raw little-endian
// floats (NaN, infinities and huge values included); bit 1 also places the
// triangles straight into a list, past the facing test; bits 2 and 3 both
// set build the game's 128 x 128 grid, else a 16 x 16 one (a large triangle
// fills every cell it spans, which makes the full grid slow to build in
// the instrumented build). Byte 1 modulo 32 is the triangle count; then the
// triangles' corners, then the query points.
// fuzz-runs: 4000
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine3d/model/camera.h"
#include "engine3d/model/detect_polygon_map.h"

namespace {

using math::Vector3;

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size, bool small) : data_(data), size_(size), small_(small) {}

    float Next()
    {
        if (small_) {
            if (at_ >= size_)
                return 0;
            return float(static_cast<std::int8_t>(data_[at_++])) / 4;
        }
        if (size_ - at_ < 4 || at_ > size_) {
            at_ = size_;
            return 0;
        }
        float value;
        std::memcpy(&value, data_ + at_, 4);
        at_ += 4;
        return value;
    }

    Vector3 Point()
    {
        const float x = Next(), y = Next();
        return {x, y, Next()};
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool small_;
};

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t mode = data[0];
    const int count = data[1] & 31;
    Reader in(data + 2, size - 2, mode & 1);

    sealengine::CDetectPolygonList list, raw;
    for (int i = 0; i < count; ++i) {
        const Vector3 p0 = in.Point(), p1 = in.Point(), p2 = in.Point();
        list.AddTriangle(p0, p1, p2);
        if (mode & 2)
            raw.triangles.emplace_back().Build(p0, p1, p2);
    }
    for (const sealengine::CDetectPolygon& t : list.triangles)
        Check(t.plane.b > 0);

    const int grid = (mode & 12) == 12 ? 128 : 16;
    sealengine::CDetectPolygonMap map(grid, grid);
    Check(map.Build({&list, &raw}));
    const auto& triangles = map.Triangles();
    for (const sealengine::CDetectPolygon& t : triangles)
        for (const sealengine::CDetectPolygon* n : t.neighbours)
            Check(!n || (n >= triangles.data() && n < triangles.data() + triangles.size() && n != &t));

    std::vector<sealengine::CLine> lines;
    Check(map.GetDebugLines(lines) && lines.size() == 3 * triangles.size());

    const Vector3 a = in.Point(), b = in.Point();
    const float r = in.Next();
    (void)map.GetFloorHeight(a.x, a.z);
    if (const sealengine::CDetectPolygon* t = map.FindPolygonAt(a.x, a.z))
        Check(t->ContainsXZ(a.x, a.z));
    Vector3 out = b;
    map.HitWall(a, b, r, out);
    map.PushOutOfWalls(out, r);
    math::Matrix4 m{};
    m(1, 2) = -1;
    m(3, 3) = 1;
    (void)map.Pick(a, b, m, out);
    (void)map.IsBlocked(a, b);

    sealengine::CCamera camera;
    camera.position = {0, 50, -200};
    sealengine::CProjection projection;
    projection.Set(640, 480, 0.1f, 10000, 120);
    if (map.FindPath(a, b, camera, projection)) {
        Check(map.RawPath().size() >= 3);
        Check(map.SmoothedPath().size() >= 2 && map.SmoothedPath().size() <= map.RawPath().size());
    } else {
        Check(map.RawPath().empty() && map.SmoothedPath().empty());
    }
    return 0;
}
