#pragma once
#include "base/math/vector_math.h"
#include "engine3d/model/bone.h"

// The per-bone force steps of the swinging-bone dynamics; the skeleton's own
// steps (CSkeleton::UpdateDynamics and its parts) live in bone_dynamics.cpp.
namespace sealengine {

// force = mass · gravity (0, -9.8, 0), for every bone.
void ApplyGravity(CBoneList& bones);
// force -= damping · velocity, for every bone.
void ApplyDamping(CBoneList& bones);
// acceleration = force / mass, or none for a mass of 0.
void ComputeAcceleration(CBoneList& bones);

// The rotation turning unit vector b onto unit vector a; false for opposite
// vectors, where the axis is undefined.
bool QuaternionRotationBetween(const math::Vector3& a, const math::Vector3& b, math::Quaternion& out);

} // namespace sealengine
