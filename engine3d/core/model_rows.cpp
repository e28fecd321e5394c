/*
 * Answers script calls about an object's polygon data and about the space of its scene. A handler
 * reads its inputs by argument number from the CSealCall, asks the object's CPolyData or the
 * scene's detection and camera, and hands results back through c.Return, reference arguments,
 * script strings or script arrays. The local helpers narrow a call from scene to object to polygon
 * data to one mesh or bone, and give null as soon as a step fails. A handler that gets null leaves
 * without calling c.Return.
 */
#include "engine3d/core/model_rows.h"

#include <string>
#include <vector>

#include "base/interfaces/string.h"
#include "base/interfaces/vm_array.h"
#include "engine3d/core/seal_engine_library.h"
#include "engine3d/model/detect_map.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/model/poly_mesh.h"
#include "engine3d/scene/instance.h"
#include "engine3d/scene/seal_model.h"

namespace sealengine::model_rows {
namespace {

// The object the row's checks found in argument 1.
CInstance* Object(const CSealCall& c)
{
    CSealModel* scene = c.Scene();
    return scene ? scene->instances.Get(c.Int(1)) : nullptr;
}

// The object's polygon data, or null. The pointer is stored only once the
// model is built, so it is read without looking at the loading byte.
const CPolyData* Data(const CSealCall& c)
{
    const CInstance* object = Object(c);
    return object ? object->GetPolyData() : nullptr;
}

// The mesh of argument 2, or null for a number outside the meshes or an
// empty entry.
const CPolyMesh* Mesh(const CSealCall& c)
{
    const CPolyData* data = Data(c);
    const std::int32_t index = c.Int(2);
    // With 3 meshes the numbers 0 to 2 pass, while 3 and -1 give null. The data pointer is tested
    // first because the size is read through it.
    if (!data || index < 0 || std::size_t(index) >= data->meshes.size())
        return nullptr;
    return data->meshes[std::size_t(index)];
}

// The record is handed out by address inside the bones vector, so it holds only while the polygon
// data keeps that vector unchanged. Callers use it within the call and do not store it.
const PolyBoneRecord* Bone(const CSealCall& c)
{
    const CPolyData* data = Data(c);
    const std::int32_t index = c.Int(2);
    if (!data || index < 0 || std::size_t(index) >= data->bones.size())
        return nullptr;
    return &data->bones[std::size_t(index)];
}

// Without polygon data the callback is not run and nothing is answered, so it may use its
// reference unchecked. A model that is present but empty answers 0. The cast brings the differing
// count types to one 32-bit answer.
template <class Count>
void AnswerCount(CSealCall& c, Count count)
{
    if (const CPolyData* data = Data(c))
        c.Return(std::int32_t(count(*data)));
}

// The text is passed as a C string, so it ends at the first zero character. False means there was
// no string to write to.
bool WriteText(IString* target, const std::string& text)
{
    if (!target)
        return false;
    target->Set(text.c_str());
    return true;
}

// Writes to three consecutive arguments: first = 6 fills 6, 7 and 8. All three references are
// looked up before the first write, so the script gets the whole point or none of it.
bool WritePoint(const CSealCall& c, int first, const math::Vector3& point)
{
    float* x = c.args.FloatRef(first);
    float* y = c.args.FloatRef(first + 1);
    float* z = c.args.FloatRef(first + 2);
    if (!x || !y || !z)
        return false;
    *x = point.x, *y = point.y, *z = point.z;
    return true;
}

// A path into three float arrays, one element per point; an empty path
// frees them.
bool StorePath(const CSealCall& c, const std::vector<math::Vector3>& path)
{
    IVMArray* arrays[3] = {c.args.Ptr<IVMArray>(1), c.args.Ptr<IVMArray>(2), c.args.Ptr<IVMArray>(3)};
    // All three arrays must be there before one is freed or resized, so a missing argument leaves
    // the others as they were.
    for (IVMArray* array : arrays)
        if (!array)
            return false;
    if (path.empty()) {
        for (IVMArray* array : arrays)
            array->Free();
        return true;
    }
    // Alloc takes its dimensions as int, so a longer path could not be expressed by the cast
    // below.
    if (path.size() > std::size_t(INT32_MAX))
        return false;
    const int dims[1] = {int(path.size())};
    // A failure at the second or third array leaves the earlier ones already allocated; after
    // false the arrays hold no complete path.
    for (IVMArray* array : arrays)
        if (!array->Alloc(dims, 1))
            return false;
    // Point i goes to element i of each array: the path (1,2,3), (4,5,6) gives 1,4 in the first,
    // 2,5 in the second and 3,6 in the third.
    for (std::size_t i = 0; i < path.size(); ++i) {
        const float values[3] = {path[i].x, path[i].y, path[i].z};
        for (int a = 0; a < 3; ++a)
            if (!arrays[a]->SetFloat(int(i), values[a]))
                return false;
    }
    return true;
}

} // namespace

void GetNumofMaterial(CSealCall& c)
{
    AnswerCount(c, [](const CPolyData& d) { return d.materials.Materials().size(); });
}

void GetPolyDataEntryName(CSealCall& c)
{
    const CInstance* object = Object(c);
    std::string name;
    // The name is fetched into a local first, so a failed lookup leaves the script's string
    // untouched.
    if (object && object->GetPolyDataEntryName(c.Int(2), name) && WriteText(c.args.Str(3), name))
        c.Return(true);
}

void GetNumofBone(CSealCall& c)
{
    AnswerCount(c, [](const CPolyData& d) { return d.bones.size(); });
}

void GetBoneName(CSealCall& c)
{
    const PolyBoneRecord* bone = Bone(c);
    if (bone && WriteText(c.args.Str(3), bone->name))
        c.Return(true);
}

void GetBoneParent(CSealCall& c)
{
    const PolyBoneRecord* bone = Bone(c);
    std::int32_t* parent = c.args.IntRef(3);
    if (bone && parent) {
        *parent = bone->parentIndex;
        c.Return(true);
    }
}

// The point comes back unchanged without polygon data or such a bone; true
// whenever the object exists.
void TransformByBone(CSealCall& c)
{
    const CInstance* object = Object(c);
    // Arguments 3 to 5 are the point and 6 to 8 receive the result. If one of those references is
    // missing, nothing is answered. The bone number is passed on without the range check that Bone
    // makes.
    if (object && WritePoint(c, 6, object->TransformByBone(c.Int(2), {c.Float(3), c.Float(4), c.Float(5)})))
        c.Return(true);
}

void GetNumofFace(CSealCall& c)
{
    // The total is a stored field of the polygon data, whereas GetNumofMeshFace counts the face
    // list of a single mesh.
    AnswerCount(c, [](const CPolyData& d) { return d.faceCount; });
}

void GetNumofVertex(CSealCall& c)
{
    AnswerCount(c, [](const CPolyData& d) { return d.vertices.size(); });
}

void GetNumofNormal(CSealCall& c)
{
    AnswerCount(c, [](const CPolyData& d) { return d.normals.size(); });
}

void GetNumofMesh(CSealCall& c)
{
    AnswerCount(c, [](const CPolyData& d) { return d.meshes.size(); });
}

void GetMeshName(CSealCall& c)
{
    const CPolyMesh* mesh = Mesh(c);
    if (mesh && WriteText(c.args.Str(3), mesh->name))
        c.Return(true);
}

void GetMeshMaterial(CSealCall& c)
{
    // The key is answered as the mesh stores it, without looking it up among the materials.
    if (const CPolyMesh* mesh = Mesh(c))
        c.Return(mesh->materialKey);
}

void GetMeshSubMaterial(CSealCall& c)
{
    if (const CPolyMesh* mesh = Mesh(c))
        c.Return(mesh->subMaterialIndex);
}

void GetNumofMeshFace(CSealCall& c)
{
    if (const CPolyMesh* mesh = Mesh(c))
        c.Return(std::int32_t(mesh->faces.size()));
}

void IsMeshAlpha(CSealCall& c)
{
    if (const CPolyMesh* mesh = Mesh(c))
        c.Return(mesh->alpha);
}

void GetTextureMemorySize(CSealCall& c)
{
    AnswerCount(c, [](const CPolyData& d) { return d.materials.GetTextureMemorySize(); });
}

// Without polygon data the text is emptied; without an object (a call
// that did not come through a scene) it is left alone.
void GetStatisticsText(CSealCall& c)
{
    // The result word is not set here; the string in argument 2 is the only output.
    if (const CInstance* object = Object(c))
        WriteText(c.args.Str(2), object->GetPolyData() ? object->GetStatisticsText() : std::string());
}

void GetMaterialStatisticsText(CSealCall& c)
{
    if (const CInstance* object = Object(c))
        WriteText(c.args.Str(2), object->GetPolyData() ? object->GetMaterialStatisticsText() : std::string());
}

// The model's own coordinates: the object's transform is not applied.
void GetPolyDataHeight(CSealCall& c)
{
    const CPolyData* data = Data(c);
    float* y = c.args.FloatRef(4);
    float height = 0.0f;
    // The height lands in a local first, so the script's value changes only when the detection
    // finds one.
    if (data && y && data->heightDetection.GetHeight(c.Float(2), c.Float(3), height)) {
        *y = height;
        c.Return(true);
    }
}

// The hit point goes into the references only on a hit.
void PickInstance(CSealCall& c)
{
    CSealModel* scene = c.Scene();
    math::Vector3 hit{0.0f, 0.0f, 0.0f};
    // The references are checked before the pick, so a hit has somewhere to go and the result of
    // WritePoint below needs no test.
    if (!scene || !c.args.FloatRef(4) || !c.args.FloatRef(5) || !c.args.FloatRef(6) ||
        !scene->PickInstance(c.Int(1), float(c.Int(2)), float(c.Int(3)), hit))
        return;
    WritePoint(c, 4, hit);
    c.Return(true);
}

// 0 without a floor map.
void GetFloorHeight(CSealCall& c)
{
    CSealModel* scene = c.Scene();
    float* y = c.args.FloatRef(3);
    // Unlike GetPolyDataHeight there is no miss to report: true means only that the scene and the
    // reference exist.
    if (scene && y) {
        *y = scene->detection.GetFloorHeight(c.Float(1), c.Float(2));
        c.Return(true);
    }
}

// The start point without a floor map.
void ResolveMove(CSealCall& c)
{
    CSealModel* scene = c.Scene();
    if (!scene)
        return;
    // Arguments 1 to 3 are the start, 4 to 6 the target, 7 is handed to the detection as it comes,
    // and 8 to 10 receive the resolved point.
    const math::Vector3 from{c.Float(1), c.Float(2), c.Float(3)};
    const math::Vector3 to{c.Float(4), c.Float(5), c.Float(6)};
    if (WritePoint(c, 8, scene->detection.ResolveMove(from, to, c.Float(7))))
        c.Return(true);
}

void PickFloor(CSealCall& c)
{
    CSealModel* scene = c.Scene();
    math::Vector3 nearPoint, farPoint, hit;
    // The order of these tests carries the work: the screen position becomes a segment from
    // nearPoint to farPoint, and only then can IntersectSegment use those two points to fill hit.
    // A failure at either step leaves the script's references alone.
    if (!scene || !c.args.FloatRef(3) || !c.args.FloatRef(4) || !c.args.FloatRef(5) ||
        !scene->ScreenToWorldRay(float(c.Int(1)), float(c.Int(2)), nearPoint, farPoint) ||
        !scene->detection.IntersectSegment(nearPoint, farPoint, scene->camera.GetViewMatrix(), hit))
        return;
    WritePoint(c, 3, hit);
    c.Return(true);
}

void FindPath(CSealCall& c)
{
    // Only the result of the search is answered. GetPathPoints and GetSmoothedPathPoints read
    // their points from this same detection object.
    if (CSealModel* scene = c.Scene())
        c.Return(scene->detection.FindPath({c.Float(1), c.Float(2), c.Float(3)}, {c.Float(4), c.Float(5), c.Float(6)},
                                           scene->camera, scene->projection));
}

void GetPathPoints(CSealCall& c)
{
    // With a scene the outcome of StorePath is always answered, so a missing array gives an
    // explicit false. An empty path gives true.
    if (CSealModel* scene = c.Scene())
        c.Return(StorePath(c, scene->detection.GetPathPoints()));
}

void GetSmoothedPathPoints(CSealCall& c)
{
    if (CSealModel* scene = c.Scene())
        c.Return(StorePath(c, scene->detection.GetSmoothedPathPoints()));
}

void WorldToScreen(CSealCall& c)
{
    CSealModel* scene = c.Scene();
    std::int32_t* sx = c.args.IntRef(4);
    std::int32_t* sy = c.args.IntRef(5);
    int x = 0, y = 0;
    // The projection writes to locals, so the script's coordinates change only when it succeeds.
    if (scene && sx && sy && scene->WorldToScreen({c.Float(1), c.Float(2), c.Float(3)}, x, y)) {
        *sx = x, *sy = y;
        c.Return(true);
    }
}

} // namespace sealengine::model_rows
