#pragma once

#include "engine3d/core/seal_engine_library.h"

namespace sealengine {

class CInstance;

namespace functions {
// The object the row's checks found in argument 1; null only for a call that
// did not come through the dispatcher.
CInstance* CallObject(const CSealCall& c);

// Runs `use` on the call's object and answers true.
template <class Use>
void WithObject(CSealCall& c, Use&& use)
{
    if (CInstance* object = CallObject(c)) {
        use(*object);
        c.Return(true);
    }
}
} // namespace functions

// The dispatcher's rows of the script's scene-object functions. Each runs past
// its row's plug-in and object checks and finds the object in the scene's
// list; every other failure keeps the row's failure value.
namespace object_rows {

void NewInstance(CSealCall& c);
void ReleaseInstance(CSealCall& c);
void LoadInstance(CSealCall& c);
void SaveInstanceLightParam(CSealCall& c);
void ExistInstanceResource(CSealCall& c);
void GetInstanceName(CSealCall& c);
void SetInstanceType(CSealCall& c);
void SetInstancePos(CSealCall& c);
void GetInstancePos(CSealCall& c);
void SetInstanceUserVector(CSealCall& c);
void SetInstanceAngleY(CSealCall& c);
void SetInstanceAngleX(CSealCall& c);
void SetInstanceAngleZ(CSealCall& c);
void GetInstanceAngleY(CSealCall& c);
void GetInstanceAngleX(CSealCall& c);
void GetInstanceAngleZ(CSealCall& c);
void GetInstanceScaleX(CSealCall& c);
void GetInstanceScaleY(CSealCall& c);
void GetInstanceScaleZ(CSealCall& c);
void SetInstanceScaleX(CSealCall& c);
void SetInstanceScaleY(CSealCall& c);
void SetInstanceScaleZ(CSealCall& c);
void SetInstanceCorner(CSealCall& c);
void SetInstanceUV(CSealCall& c);
void SetInstanceMulColor(CSealCall& c);
void GetInstanceMulColor(CSealCall& c);
void SetInstanceAddColor(CSealCall& c);
void GetInstanceAddColor(CSealCall& c);
void SetInstanceUserColor(CSealCall& c);
void SetInstanceUserValue(CSealCall& c);
void SetInstanceAlpha(CSealCall& c);
void GetInstanceAlpha(CSealCall& c);
void SetInstanceMeshValue(CSealCall& c);
void GetInstanceMeshValue(CSealCall& c);
void SetInstanceVisible(CSealCall& c);
void SetInstanceDrawShadow(CSealCall& c);
void SetInstanceMakeShadow(CSealCall& c);
void SetInstanceDrawFlag(CSealCall& c);
void IsInstanceVisible(CSealCall& c);
void IsInstanceDrawShadow(CSealCall& c);
void IsInstanceMakeShadow(CSealCall& c);
void GetInstanceDrawFlag(CSealCall& c);
void SetInstanceLineFlag(CSealCall& c);
void GetInstanceLineFlag(CSealCall& c);
void GetInstanceUserFlag1(CSealCall& c);
void SetInstanceUserFlag1(CSealCall& c);
void SetInstanceLink(CSealCall& c);
void GetInstanceLink(CSealCall& c);
void GetInstanceBuildParam(CSealCall& c);
void SetInstanceBuildParam(CSealCall& c);
void SetInstanceMotionParam(CSealCall& c);
void GetInstanceMotionParam(CSealCall& c);
void SetInstanceUseSpeed(CSealCall& c);
void IsInstanceUseSpeed(CSealCall& c);
void GetInstanceUserFlag2(CSealCall& c);
void SetInstanceUserFlag2(CSealCall& c);
void SaveParticleEffect(CSealCall& c);
void GetParticleEffectFrameRange(CSealCall& c);

} // namespace object_rows
} // namespace sealengine
