#pragma once
#include <string>

#include "base/math/vector_math.h"

namespace sealengine {

class CApp;
class CSealCall;

// The script's functions on a scene's camera, viewport, projection and back
// CG, as the SealEngine library's dispatcher calls them. Every one answers
// its failure value for a null component or a plug-in number that names no
// scene and then changes nothing; the back CG functions check the slot too.
// Getters write their outputs only when they answer true.
namespace functions {

bool SetCameraPos(CApp* app, int plugin, const math::Vector3& position);
bool GetCameraPos(CApp* app, int plugin, math::Vector3& position);
// Angles in degrees, stored brought into [0, 360).
bool SetCameraAngleY(CApp* app, int plugin, float degrees);
bool SetCameraAngleX(CApp* app, int plugin, float degrees);
bool GetCameraAngleY(CApp* app, int plugin, float& degrees);
bool GetCameraAngleX(CApp* app, int plugin, float& degrees);
// Writes 0.
bool GetCameraReserved(CApp* app, int plugin, int& value);
// Row 0, 1 or 2 of the camera's inverse rotation: right, up, forward.
bool GetCameraAxis(CApp* app, int plugin, int axis, math::Vector3& direction);
bool SetViewport(CApp* app, int plugin, int x, int y, int width, int height);
bool SetProjection(CApp* app, int plugin, int width, int height, float nearZ, float farZ, float fov);

bool GetBackCGName(CApp* app, int plugin, int slot, std::string& name);
// -1 for a bad plug-in or slot.
int GetBackCGNum(CApp* app, int plugin, int slot);
// 0.0 for a bad plug-in, 1.0 for a bad slot.
float GetBackCGAlpha(CApp* app, int plugin, int slot);
float GetBackCGSize(CApp* app, int plugin, int slot);
float GetBackCGScroll(CApp* app, int plugin, int slot);
// 0.0 for a bad plug-in or slot.
float GetBackCGPosX(CApp* app, int plugin, int slot);
float GetBackCGPosY(CApp* app, int plugin, int slot);
bool IsBackCGVisible(CApp* app, int plugin, int slot);
bool SetBackCGName(CApp* app, int plugin, int slot, const std::string& name);
bool SetBackCGNum(CApp* app, int plugin, int slot, int number);
bool SetBackCGAlpha(CApp* app, int plugin, int slot, float alpha);
// The position becomes (x, y, 0).
bool SetBackCGPos(CApp* app, int plugin, int slot, float x, float y);
bool SetBackCGSize(CApp* app, int plugin, int slot, float factor);
bool SetBackCGScroll(CApp* app, int plugin, int slot, float factor);
bool SetBackCGVisible(CApp* app, int plugin, int slot, bool on);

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
