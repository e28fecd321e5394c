#pragma once
#include <string>

#include "base/math/vector_math.h"

namespace sealengine {

class CSealCall;
class CSealModel;

// The script's functions on a scene's camera, viewport, projection and back
// CG, as the SealEngine library's dispatcher calls them, on the scene its
// plug-in check found (or SceneModel's, for other callers). Every one answers
// its failure value for a null scene and then changes nothing; the back CG
// functions check the slot too. Getters write their outputs only when they
// answer true.
namespace functions {

bool SetCameraPos(CSealModel* scene, const math::Vector3& position);
bool GetCameraPos(CSealModel* scene, math::Vector3& position);
// Angles in degrees, stored brought into [0, 360).
bool SetCameraAngleY(CSealModel* scene, float degrees);
bool SetCameraAngleX(CSealModel* scene, float degrees);
bool GetCameraAngleY(CSealModel* scene, float& degrees);
bool GetCameraAngleX(CSealModel* scene, float& degrees);
// Writes 0.
bool GetCameraReserved(CSealModel* scene, int& value);
// Row 0, 1 or 2 of the camera's inverse rotation: right, up, forward.
bool GetCameraAxis(CSealModel* scene, int axis, math::Vector3& direction);
bool SetViewport(CSealModel* scene, int x, int y, int width, int height);
bool SetProjection(CSealModel* scene, int width, int height, float nearZ, float farZ, float fov);

bool GetBackCGName(CSealModel* scene, int slot, std::string& name);
// -1 for no scene or a bad slot.
int GetBackCGNum(CSealModel* scene, int slot);
// 0.0 for no scene, 1.0 for a bad slot.
float GetBackCGAlpha(CSealModel* scene, int slot);
float GetBackCGSize(CSealModel* scene, int slot);
float GetBackCGScroll(CSealModel* scene, int slot);
// 0.0 for no scene or a bad slot.
float GetBackCGPosX(CSealModel* scene, int slot);
float GetBackCGPosY(CSealModel* scene, int slot);
bool IsBackCGVisible(CSealModel* scene, int slot);
bool SetBackCGName(CSealModel* scene, int slot, const std::string& name);
bool SetBackCGNum(CSealModel* scene, int slot, int number);
bool SetBackCGAlpha(CSealModel* scene, int slot, float alpha);
// The position becomes (x, y, 0).
bool SetBackCGPos(CSealModel* scene, int slot, float x, float y);
bool SetBackCGSize(CSealModel* scene, int slot, float factor);
bool SetBackCGScroll(CSealModel* scene, int slot, float factor);
bool SetBackCGVisible(CSealModel* scene, int slot, bool on);

} // namespace functions

// The dispatcher's rows of these functions: each reads its argument words and
// answers through the call.
namespace camera_rows {

void SetCameraPos(CSealCall& c);
void SetCameraAngleY(CSealCall& c);
void SetCameraAngleX(CSealCall& c);
void GetCameraPos(CSealCall& c);
void GetCameraAngleY(CSealCall& c);
void GetCameraAngleX(CSealCall& c);
void GetCameraReserved(CSealCall& c);
void GetCameraAxisX(CSealCall& c);
void GetCameraAxisY(CSealCall& c);
void GetCameraAxisZ(CSealCall& c);
void SetViewport(CSealCall& c);
void SetProjection(CSealCall& c);
void GetBackCGName(CSealCall& c);
void GetBackCGNum(CSealCall& c);
void GetBackCGAlpha(CSealCall& c);
void GetBackCGPosX(CSealCall& c);
void GetBackCGPosY(CSealCall& c);
void GetBackCGSize(CSealCall& c);
void GetBackCGScroll(CSealCall& c);
void IsBackCGVisible(CSealCall& c);
void SetBackCGName(CSealCall& c);
void SetBackCGNum(CSealCall& c);
void SetBackCGAlpha(CSealCall& c);
void SetBackCGPos(CSealCall& c);
void SetBackCGSize(CSealCall& c);
void SetBackCGScroll(CSealCall& c);
void SetBackCGVisible(CSealCall& c);

} // namespace camera_rows
} // namespace sealengine
