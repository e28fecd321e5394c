/*
 * Serves the script calls that fill an object's debug line list and the one that counts the
 * colours of a rendered view. The line rows look up their objects in the call's scene and then
 * clear, add to or rebuild the list kept in the line object. The bone picture is worked out here
 * from the source's bone records and bone transforms, while collision shapes are left to the line
 * object. As with other rows, returning without Return keeps the dispatcher's failure value.
 */
#include "engine3d/core/debug_line_rows.h"

#include <array>
#include <cmath>
#include <vector>

#include "base/interfaces/vm_array.h"
#include "engine3d/core/app.h"
#include "engine3d/core/plugin.h"
#include "engine3d/core/seal_engine.h"
#include "engine3d/core/seal_engine_library.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/render3d/seal_view.h"
#include "engine3d/scene/instance.h"
#include "engine3d/scene/seal_model.h"

namespace sealengine {
namespace functions {
namespace {

// One counter for each value a colour byte can take.
constexpr int kHistogramSize = 256;

// Bone picture colours, alpha 0: bone a, bone b, the others.
constexpr std::uint32_t kBoneAColour = 0x000000C0u;
constexpr std::uint32_t kBoneBColour = 0x00FF0000u;
constexpr std::uint32_t kBoneColour = 0x00C0C0C0u;
constexpr float kLeafLength = 0.1f;
// Distance of the four ring corners from the bone's axis, the same for long and short bones.
constexpr float kRingRadius = 0.01f;

math::Vector3 Sub(const math::Vector3& a, const math::Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
math::Vector3 Add(const math::Vector3& a, const math::Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
math::Vector3 Scale(const math::Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
float Length(const math::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Divided by its length, unless that is 0.
math::Vector3 Unit(const math::Vector3& v)
{
    const float length = Length(v);
    // A zero vector is returned unchanged, which avoids a division by zero; the ring corners built
    // from it then fall on the bone's axis.
    return length != 0.0f ? Scale(v, 1.0f / length) : v;
}

} // namespace

// Bone indices a and b only choose colours, so an index that matches no bone, such as -1, just
// highlights nothing.
bool MakeBoneDebugLine(CInstance& line, const CInstance& source, int a, int b)
{
    const CPolyData* data = source.GetPolyData();
    if (!data)
        return false;
    const std::vector<PolyBoneRecord>& bones = data->bones;
    const int n = int(bones.size());
    // Cleared only after the data check, so a failing call keeps the old picture.
    line.debugLines.clear();
    // A bone with several children points at the last of them.
    std::vector<int> child(bones.size(), -1);
    // Inverts the parent links. With bones 1 and 2 both under bone 0, child[0] is first 1 and then
    // 2. Roots and parent indices out of range are skipped.
    for (int i = 0; i < n; ++i) {
        const int p = bones[std::size_t(i)].parentIndex;
        if (p >= 0 && p < n)
            child[std::size_t(p)] = i;
    }
    for (int i = 0; i < n; ++i) {
        auto at = [&](float x, float y, float z) { return source.TransformByBone(i, {x, y, z}); };
        const math::Vector3 o = at(0, 0, 0);
        const int c = child[std::size_t(i)];
        // The child supplies only the length; the tip is laid that far along the bone's own x
        // axis.
        const float length = c != -1 ? Length(Sub(source.TransformByBone(c, {0, 0, 0}), o)) : kLeafLength;
        const math::Vector3 t = at(length, 0, 0);
        // Bone a is tested first, so its colour wins when a and b are the same.
        const std::uint32_t colour = i == a ? kBoneAColour : i == b ? kBoneBColour : kBoneColour;
        // The widest part sits a quarter of the way to the tip: for a bone of length 1, at 0.25.
        const math::Vector3 m = Add(o, Scale(Sub(t, o), 0.25f));
        // Subtracting the origin leaves only the direction of the bone's y axis, and Unit removes
        // any scale, so the ring keeps its radius.
        const math::Vector3 u = Unit(Sub(at(0, 1, 0), o));
        const math::Vector3 s = Unit(Sub(at(0, 0, 1), o));
        // Corners 0 and 1 face each other along u, 2 and 3 along s. Joining each of the first pair
        // to each of the second closes a square without diagonals. With four lines to either end,
        // a bone takes 12 lines.
        const math::Vector3 ring[4] = {Add(m, Scale(u, kRingRadius)), Sub(m, Scale(u, kRingRadius)),
                                       Add(m, Scale(s, kRingRadius)), Sub(m, Scale(s, kRingRadius))};
        auto add = [&](const math::Vector3& p, const math::Vector3& q) { line.AddDebugLine(p, colour, q, colour); };
        add(ring[0], ring[2]);
        add(ring[0], ring[3]);
        add(ring[1], ring[2]);
        add(ring[1], ring[3]);
        for (const math::Vector3& r : ring)
            add(o, r);
        for (const math::Vector3& r : ring)
            add(t, r);
    }
    return true;
}

bool ViewHistogram(CSealView& view, std::int32_t* counts) { return view.GetHistogram(counts); }

} // namespace functions

namespace debug_line_rows {
namespace {

// The object of an argument, already checked by the dispatcher.
CInstance* Object(const CSealCall& c, int argument)
{
    // Null without a scene or when the lookup finds nothing, so the rows still test the result.
    CSealModel* scene = c.Scene();
    return scene ? scene->instances.Get(c.Int(argument)) : nullptr;
}

math::Vector3 Point(const CSealCall& c, int first) { return {c.Float(first), c.Float(first + 1), c.Float(first + 2)}; }

} // namespace

void ClearDebugLine(CSealCall& c)
{
    if (CInstance* object = Object(c, 1)) {
        object->debugLines.clear();
        c.Return(true);
    }
}

void AddDebugLine(CSealCall& c)
{
    if (CInstance* object = Object(c, 1)) {
        // Arguments 2 to 4 are the first point and 5 its colour, 6 to 8 the second point and 9 its
        // colour. The casts keep the colour's bits, so -1 becomes 0xFFFFFFFF.
        object->AddDebugLine(Point(c, 2), std::uint32_t(c.Int(5)), Point(c, 6), std::uint32_t(c.Int(9)));
        c.Return(true);
    }
}

void MakeBoneDebugLine(CSealCall& c)
{
    CInstance* line = Object(c, 1);
    const CInstance* source = Object(c, 2);
    if (line && source)
        c.Return(functions::MakeBoneDebugLine(*line, *source, c.Int(3), c.Int(4)));
}

void MakeCollisionShapeDebugLine(CSealCall& c)
{
    CInstance* line = Object(c, 1);
    const CInstance* source = Object(c, 2);
    // Unlike the bone picture, this row does not clear the list first.
    if (line && source)
        c.Return(line->AddCollisionShapeLines(*source, c.Int(3), c.Int(4)));
}

void GetColorHistogram(CSealCall& c)
{
    IVMArray* array = c.args.Ptr<IVMArray>(1);
    const int dims[1] = {functions::kHistogramSize};
    // The script's array is allocated to 256 elements before the engine is looked at, so it can
    // already be resized when a later check fails.
    if (!array || !array->Alloc(dims, 1) || !array->GetIntPointer(0))
        return;
    CPlugin* plugin = c.App() ? c.App()->FindPlugin(c.Int(0)) : nullptr;
    CSealEngine* engine = plugin ? &plugin->Engine() : nullptr;
    // A frame is rendered only for an engine that has a draw mode above 0, is not suspended and
    // has a view.
    if (!engine || engine->GetDrawMode() <= 0 || engine->IsSuspended() || !engine->View())
        return;
    // Must start at zero, because the histogram adds to the counts it is given. Counting into a
    // local also keeps a failed render from writing to the script's array.
    std::array<std::int32_t, functions::kHistogramSize> counts{};
    if (!functions::ViewHistogram(*engine->View(), counts.data()))
        return;
    for (int i = 0; i < functions::kHistogramSize; ++i)
        if (!array->SetInt(i, counts[std::size_t(i)]))
            return;
    c.Return(true);
}

} // namespace debug_line_rows
} // namespace sealengine
