/*
 * Builds a model's skeleton from its bones' parent indices, adds the dynamics settings and
 * collision shapes of a ".bone" file beside the model, and turns poses into skinning matrices.
 * Create has to succeed first, because the file's records and the pose are both matched to the
 * bones by index and count. ReadBoneImage and MakeBoneImage are two halves of one binary layout,
 * so a field changed in one must change in the other and in the record sizes.
 */
#include "engine3d/model/skeleton.h"

#include <algorithm>
#include <string_view>

#include "base/common/path.h"
#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/filesystem/file_ops.h"
#include "engine3d/foundation/resource_manager.h"
#include "engine3d/model/poly_data.h"

namespace sealengine {

namespace {

// One int for dynamic, two vectors of 12 bytes and three floats: 4 + 24 + 12 = 40. The span reader
// gets only a pointer, so the size taken has to cover everything read from the record.
constexpr std::size_t kBoneRecordSize = 40;
// type, P, Q, radius, bone, index count.
constexpr std::size_t kShapeHeadSize = 4 + 12 + 12 + 4 + 4 + 4;

void ReadVector(bytes::CSpanReader& r, math::Vector3& v)
{
    r.ReadFloat(v.x);
    r.ReadFloat(v.y);
    r.ReadFloat(v.z);
}

void WriteVector(fileimage::CFileImageMaker& w, const math::Vector3& v)
{
    w.WriteFloat(v.x).WriteFloat(v.y).WriteFloat(v.z);
}

} // namespace

bool CSkeleton::Create(const CPolyData* polyData, CResourceManager& resources)
{
    Clear();
    // Clear has already run, so a null model leaves an empty skeleton rather than the previous
    // one.
    if (!polyData)
        return false;
    std::vector<std::int32_t> parents;
    parents.reserve(polyData->bones.size());
    for (const PolyBoneRecord& bone : polyData->bones)
        parents.push_back(bone.parentIndex);
    return Create(parents, polyData->modelPath, &resources);
}

bool CSkeleton::Create(const std::vector<std::int32_t>& parents, const std::string& polFileName,
                       CResourceManager* resources)
{
    Clear();
    // A model without bones is valid. Its path stays empty, which makes SaveBoneFile refuse later.
    if (parents.empty())
        return true;
    // Build refuses parents out of range and chains that loop (a damaged
    // model), which ordering would never finish.
    if (!bones.Build(parents))
        return false;
    StorePreviousPositions();
    // Set before the read because ReadBoneFile takes its name from here: "hero.pol" gives
    // "hero.bone". Without a resource manager the file is not read, but the path is still there
    // for saving.
    path = common::ChangeExtension(polFileName, ".bone");
    if (resources && !ReadBoneFile(*resources))
        return false;
    // Has to follow the file read, which sets the bones' dynamic flags; a single dynamic bone is
    // enough.
    dynamicsOn = std::any_of(bones.Order().begin(), bones.Order().end(), [](const CBone* b) { return b->dynamic; });
    return true;
}

bool CSkeleton::ReadBoneFile(CResourceManager& resources)
{
    CResourceData data;
    // The bone file is optional: one that is missing or empty leaves the bones as built and is a
    // success. One that has data but does not parse makes Create fail.
    if (!resources.ReadFile(path, data) || !data.HasData())
        return true;
    return ReadBoneImage(data.GetData(), static_cast<std::size_t>(data.GetSize()));
}

bool CSkeleton::ReadBoneImage(const unsigned char* data, std::size_t size)
{
    fileimage::CFileImageAnalyser image(data, size);
    std::string_view tag;
    std::int32_t version = 0, count = 0;
    // The bone count must equal the skeleton's, which also keeps the index in the loop below
    // within range: a file for 12 bones is refused on a skeleton of 11.
    if (!image.ReadStringView(tag) || tag != "BON" || !image.ReadInt(version) || version != 0 ||
        !image.ReadInt(count) || count != bones.Count())
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        // Bones are filled as their records arrive, so a file cut short has already changed the
        // bones before the cut when false is returned.
        const unsigned char* record = image.Take(kBoneRecordSize);
        if (!record)
            return false;
        bytes::CSpanReader r{record};
        CBone& bone = bones.Bone(i);
        std::int32_t dynamic = 0;
        r.ReadInt(dynamic);
        bone.dynamic = dynamic != 0;
        ReadVector(r, bone.angleMinimum);
        ReadVector(r, bone.angleMaximum);
        r.ReadFloat(bone.damping);
        r.ReadFloat(bone.mass);
        r.ReadFloat(bone.collisionFactor);
    }
    std::int32_t shapeCount = 0;
    if (!image.ReadInt(shapeCount))
        return false;
    // Shapes are replaced, not added to, and only after every bone record was read. A negative
    // shape count runs no loop and leaves none.
    shapes.Clear();
    // Every shape takes bytes of the file, so a huge count ends at the file's end.
    for (std::int32_t i = 0; i < shapeCount; ++i) {
        const unsigned char* head = image.Take(kShapeHeadSize);
        if (!head)
            return false;
        bytes::CSpanReader r{head};
        CBoneCollisionShape shape;
        std::int32_t n = 0;
        r.ReadInt(shape.type);
        ReadVector(r, shape.P);
        ReadVector(r, shape.Q);
        r.ReadFloat(shape.radius);
        r.ReadInt(shape.bone);
        r.ReadInt(n);
        if (n < 0)
            n = 0;
        // Checked before the resize, so a damaged count cannot ask for a huge allocation: with 10
        // bytes left, 10 / 4 = 2 and a count of 3 is refused. It also ensures that the unchecked
        // reads below have their bytes.
        if (static_cast<std::size_t>(n) > image.GetRemaining() / 4)
            return false;
        // Sorted once rather than inserted one by one: a long list would
        // otherwise cost its length squared. The result is the same
        // ascending list without duplicates.
        shape.indices.resize(static_cast<std::size_t>(n));
        for (std::int32_t& index : shape.indices)
            image.ReadInt(index);
        std::sort(shape.indices.begin(), shape.indices.end());
        shape.indices.erase(std::unique(shape.indices.begin(), shape.indices.end()), shape.indices.end());
        shapes.Append(shape);
    }
    return true;
}

std::vector<unsigned char> CSkeleton::MakeBoneImage() const
{
    fileimage::CFileImageMaker image;
    // Tag, version 0 and bone count are what ReadBoneImage tests first; another version number
    // here would make it refuse the file.
    image.WriteString("BON").WriteInt(0).WriteInt(bones.Count());
    for (std::int32_t i = 0; i < bones.Count(); ++i) {
        const CBone& bone = bones.Bone(i);
        image.WriteInt(bone.dynamic ? 1 : 0);
        WriteVector(image, bone.angleMinimum);
        WriteVector(image, bone.angleMaximum);
        image.WriteFloat(bone.damping).WriteFloat(bone.mass).WriteFloat(bone.collisionFactor);
    }
    image.WriteInt(shapes.Count());
    for (const CBoneCollisionShape& shape : shapes.shapes) {
        image.WriteInt(shape.type);
        WriteVector(image, shape.P);
        WriteVector(image, shape.Q);
        image.WriteFloat(shape.radius).WriteInt(shape.bone);
        // The count written is that of the list in memory, so a file whose indices held duplicates
        // comes out shorter when it is loaded and saved again.
        image.WriteInt(static_cast<std::int32_t>(shape.indices.size()));
        for (std::int32_t index : shape.indices)
            image.WriteInt(index);
    }
    return image.GetBuffer();
}

bool CSkeleton::SaveBoneFile() const
{
    // The path is empty before a successful Build and for a model without bones, so there is
    // nowhere to write.
    if (path.empty() || !CResourceManager::IsSafeLooseName(path))
        return false;
    return filesystem::WriteBufferToFile(MakeBoneImage(), path);
}

bool CSkeleton::SetPose(const std::vector<CSQT>& pose)
{
    // Tested before anything is written, so a pose of the wrong length leaves the bones and
    // poseValid as they were.
    if (pose.size() != static_cast<std::size_t>(bones.Count()))
        return false;
    for (std::int32_t i = 0; i < bones.Count(); ++i) {
        CBone& bone = bones.Bone(i);
        // Only rotation and translation are taken from the pose, entry i going to bone i.
        bone.local.rotation = pose[static_cast<std::size_t>(i)].rotation;
        bone.local.translation = pose[static_cast<std::size_t>(i)].translation;
    }
    // The swinging bones start from the pose: measured from the unposed
    // bones, the first step would fling them towards where those lie.
    bones.UpdateWorldTransforms();
    StorePreviousPositions();
    poseValid = true;
    return true;
}

void CSkeleton::GetSkinMatrices(std::vector<math::Matrix4>& matrices, bool worldCurrent)
{
    matrices.resize(static_cast<std::size_t>(bones.Count()));
    // Passing true is the caller's promise that the world transforms already match the local ones;
    // after a local change without an update, the matrices would show the older pose.
    if (!worldCurrent)
        bones.UpdateWorldTransforms();
    for (std::int32_t i = 0; i < bones.Count(); ++i)
        matrices[static_cast<std::size_t>(i)] = CDualQuaternion::ToMatrix(bones.Bone(i).world);
}

void CSkeleton::Clear()
{
    path.clear();
    shapes.Clear();
    // Building from an empty parent list is what drops the old bones.
    bones.Build({});
    dynamicsOn = false;
    poseValid = false;
}

math::Vector3 CSkeleton::GetBonePosition(std::int32_t index) const { return bones.GetBonePosition(index); }

} // namespace sealengine
