#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/math/vector_math.h"
#include "engine3d/model/bone.h"
#include "engine3d/model/collision_shape.h"

namespace sealengine {

class CPolyData;
class CResourceManager;

// The animated skeleton of one scene object: the model's bones, the settings
// of its ".bone" file (swinging bones and their collision shapes), and one
// matrix per bone each frame, the bone's world transform in model space.
//
// ".bone" (little-endian): "BON" and a NUL, int32 version 0, int32 bone
// count, 40 bytes per bone (int32 dynamic, float angle minimum x y z, maximum
// x y z, damping, mass, collision factor), int32 shape count, per shape int32
// type, float P x y z, Q x y z, radius, int32 bone, int32 n and n int32
// indices.
class CSkeleton {
public:
    CSkeleton() = default;
    virtual ~CSkeleton() = default;
    CSkeleton(const CSkeleton&) = delete;
    CSkeleton& operator=(const CSkeleton&) = delete;

    // The skeleton of a model with its ".bone" file beside the ".pol" file.
    // False for no model, parents that are no tree, or a ".bone" file that
    // does not fit the model.
    bool Create(const CPolyData* polyData, CResourceManager& resources);
    // The same from the bones' parent indices and the model's ".pol" file
    // name; a null manager reads no ".bone" file.
    bool Create(const std::vector<std::int32_t>& parents, const std::string& polFileName, CResourceManager* resources);
    // A missing or empty file keeps the defaults and answers true.
    bool ReadBoneFile(CResourceManager& resources);
    // The file's bytes into the bones and shapes: false for another tag,
    // version or bone count, or bytes that end early; what was read before
    // the failure stays.
    bool ReadBoneImage(const unsigned char* data, std::size_t size);
    // The settings and shapes as a ".bone" file image.
    std::vector<unsigned char> MakeBoneImage() const;
    // Writes the image to the path, relative to the current folder. A path
    // that is empty, absolute or climbs out with ".." (the model's name can
    // come from a save) is refused.
    bool SaveBoneFile() const;

    // Every bone's local transform from the pose, and its positions as the
    // previous ones the next dynamics step measures from; false, changing
    // nothing, for a pose of another length.
    bool SetPose(const std::vector<CSQT>& pose);
    // The pose for the bones that are not dynamic, then one dynamics step of
    // dt seconds when the ".bone" file made some bone dynamic. True when the
    // step ran: its moves leave the world transforms following the locals.
    bool UpdateDynamics(const std::vector<CSQT>& pose, float dt);
    // One world matrix per bone, in bone index order. worldCurrent says the
    // world transforms follow the locals already (UpdateDynamics answered
    // true and nothing changed since), so they are not computed again.
    void GetSkinMatrices(std::vector<math::Matrix4>& matrices, bool worldCurrent = false);
    void Clear();

    // The dynamics step's parts, in the order UpdateDynamics runs them.
    void ApplyPoseToStaticBones(const std::vector<CSQT>& pose);
    void MoveDynamicBones(float dt);
    void ResolveShapeCollisions();
    void UpdateVelocities(float dt);
    void UpdateVelocity(CBone& bone, float dt);
    void StorePreviousPositions();
    // Turns the dynamic ancestors of a dynamic bone, within their angle
    // limits, so that the bone moves towards its previous position plus the
    // displacement. World transforms follow every turn.
    void MoveBone(std::int32_t index, const math::Vector3& displacement);
    math::Vector3 GetBonePosition(std::int32_t index) const;

private:
    // MoveBone on world transforms known to follow the locals already, as
    // they do all through one dynamics step.
    void MoveBoneFromCurrentWorld(std::int32_t index, const math::Vector3& displacement);
    // The collisions' pushes, with or without that knowledge at the start.
    void PushShapesApart(bool worldCurrent);

    // A walk's way up from the moved bone and its locals as dual
    // quaternions, kept so that a walk allocates nothing.
    std::vector<std::int32_t> way_;
    std::vector<CDualQuaternion> wayLocal_;

public:
    CBoneList bones;
    bool dynamicsOn = false;
    CBoneCollisionShapeList shapes;
    std::string path;
    bool poseValid = false;
};

} // namespace sealengine
