#pragma once

namespace sealengine {

class CSealCall;

// The dispatcher's rows of the script's skeleton functions: the swinging
// settings of an object's bones, the skeleton's bone collision shapes, a
// bone's rotation and the ".bone" file. Each runs past its row's plug-in and
// object checks, then checks the bone or shape number; every failure keeps
// the row's failure value.
namespace skeleton_rows {

void SaveBoneFile(CSealCall& c);
void IsBoneDynamic(CSealCall& c);
void SetBoneDynamic(CSealCall& c);
void GetBoneRotation(CSealCall& c);
void GetBoneAngleMin(CSealCall& c);
void GetBoneAngleMax(CSealCall& c);
void SetBoneAngleMin(CSealCall& c);
void SetBoneAngleMax(CSealCall& c);
void SetBoneMass(CSealCall& c);
void SetBoneDamping(CSealCall& c);
void SetBoneCollisionFactor(CSealCall& c);
void GetBoneMass(CSealCall& c);
void GetBoneDamping(CSealCall& c);
void GetBoneCollisionFactor(CSealCall& c);
void GetNumofCollisionShape(CSealCall& c);
void GetCollisionShapeType(CSealCall& c);
void GetCollisionShapePointP(CSealCall& c);
void GetCollisionShapePointQ(CSealCall& c);
void GetCollisionShapeRadius(CSealCall& c);
void GetCollisionShapeBone(CSealCall& c);
void SetCollisionShapeType(CSealCall& c);
void SetCollisionShapePointP(CSealCall& c);
void SetCollisionShapePointQ(CSealCall& c);
void SetCollisionShapeRadius(CSealCall& c);
void SetCollisionShapeBone(CSealCall& c);
void AddCollisionShape(CSealCall& c);
void RemoveCollisionShape(CSealCall& c);

} // namespace skeleton_rows
} // namespace sealengine
