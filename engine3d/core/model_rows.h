#pragma once
// The script rows that read a scene object's polygon data and ask the scene
// spatial questions: picks, floor height, moves against walls, paths and
// screen positions. Each row's failure value stands unless it answers.

namespace sealengine {

class CSealCall;

namespace model_rows {

void GetNumofMaterial(CSealCall& c);
void GetPolyDataEntryName(CSealCall& c);
void GetNumofBone(CSealCall& c);
void GetBoneName(CSealCall& c);
void GetBoneParent(CSealCall& c);
void TransformByBone(CSealCall& c);
void GetNumofFace(CSealCall& c);
void GetNumofVertex(CSealCall& c);
void GetNumofNormal(CSealCall& c);
void GetNumofMesh(CSealCall& c);
void GetMeshName(CSealCall& c);
void GetMeshMaterial(CSealCall& c);
void GetMeshSubMaterial(CSealCall& c);
void GetNumofMeshFace(CSealCall& c);
void IsMeshAlpha(CSealCall& c);
void GetTextureMemorySize(CSealCall& c);
void GetStatisticsText(CSealCall& c);
void GetMaterialStatisticsText(CSealCall& c);
void GetPolyDataHeight(CSealCall& c);

void PickInstance(CSealCall& c);
void GetFloorHeight(CSealCall& c);
void ResolveMove(CSealCall& c);
void PickFloor(CSealCall& c);
void FindPath(CSealCall& c);
void GetPathPoints(CSealCall& c);
void GetSmoothedPathPoints(CSealCall& c);
void WorldToScreen(CSealCall& c);

} // namespace model_rows
} // namespace sealengine
