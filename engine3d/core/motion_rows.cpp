/*
 * Moves values between script arguments and an object's motion state, and starts its motion loads.
 * An object carries two trackers, motionState and nextMotionState, and the shared setters take a
 * pointer to the tracker member so that one body serves both. Setters run through With, which
 * answers true once the object is found; loaders and getters answer what the object gives them.
 * Only GetMotionBoneIndex reads loaded motion data, so it alone has to check for a pending load.
 */
#include "engine3d/core/motion_rows.h"

#include <utility>

#include "engine3d/core/object_rows.h"
#include "engine3d/core/seal_engine_library.h"
#include "engine3d/model/motion.h"
#include "engine3d/scene/instance.h"
#include "engine3d/scene/seal_model.h"

namespace sealengine::motion_rows {
namespace {

CInstance* Object(const CSealCall& c) { return functions::CallObject(c); }

// The callable runs before this returns, so the lambdas below may capture the call by reference.
template <class Use>
void With(CSealCall& c, Use&& use)
{
    functions::WithObject(c, std::forward<Use>(use));
}

// Setters store what they are given: no clamping, no ordering.
void SetMode(CSealCall& c, CMotionState CInstance::*tracker)
{
    // With &CInstance::nextMotionState and 3 in argument 2, nextMotionState.mode becomes 3 and
    // motionState is left alone.
    With(c, [&](CInstance& o) { (o.*tracker).mode = c.Int(2); });
}

void SetFrame(CSealCall& c, CMotionState CInstance::*tracker)
{
    With(c, [&](CInstance& o) { (o.*tracker).frame = c.Float(2); });
}

void SetRange(CSealCall& c, CMotionState CInstance::*tracker)
{
    // Arguments 30 and 10 are stored as minFrame 30 and maxFrame 10, and the tracker's current
    // frame is not moved into the range.
    With(c, [&](CInstance& o) {
        (o.*tracker).minFrame = c.Float(2);
        (o.*tracker).maxFrame = c.Float(3);
    });
}

void SetLoopRange(CSealCall& c, CMotionState CInstance::*tracker)
{
    With(c, [&](CInstance& o) {
        (o.*tracker).loopStart = c.Float(2);
        (o.*tracker).loopEnd = c.Float(3);
    });
}

} // namespace

void LoadInstanceMotion(CSealCall& c)
{
    // The motion may still be filling on the worker after this answers, so the answer alone does
    // not show that its data can be read.
    if (CInstance* object = Object(c))
        c.Return(object->LoadMotion(c.Text(2)));
}

void ExistInstanceMotion(CSealCall& c)
{
    if (CInstance* object = Object(c))
        c.Return(object->MotionExists(c.Text(2)));
}

void GetMotionState(CSealCall& c)
{
    if (CInstance* object = Object(c))
        c.Return(object->motionState.mode);
}

void GetMotionFrame(CSealCall& c)
{
    if (CInstance* object = Object(c))
        c.Return(object->motionState.frame);
}

void SetMotionState(CSealCall& c) { SetMode(c, &CInstance::motionState); }
void SetMotionFrame(CSealCall& c) { SetFrame(c, &CInstance::motionState); }
void SetMotionFrameRange(CSealCall& c) { SetRange(c, &CInstance::motionState); }
void SetMotionLoopFrameRange(CSealCall& c) { SetLoopRange(c, &CInstance::motionState); }

void LoadInstanceNextMotion(CSealCall& c)
{
    if (CInstance* object = Object(c))
        c.Return(object->LoadNextMotion(c.Text(2)));
}

void SetNextMotionState(CSealCall& c) { SetMode(c, &CInstance::nextMotionState); }
void SetNextMotionFrame(CSealCall& c) { SetFrame(c, &CInstance::nextMotionState); }
void SetNextMotionFrameRange(CSealCall& c) { SetRange(c, &CInstance::nextMotionState); }
void SetNextMotionLoopFrameRange(CSealCall& c) { SetLoopRange(c, &CInstance::nextMotionState); }

void SetMotionBlendRate(CSealCall& c)
{
    // The weight is independent of the switch set by SetMotionBlend: storing one does not change
    // the other.
    With(c, [&](CInstance& o) { o.blendWeight = c.Float(2); });
}

void SetMotionBlend(CSealCall& c)
{
    With(c, [&](CInstance& o) { o.blendOn = c.Bool(2); });
}

void IsMotionBlend(CSealCall& c)
{
    if (CInstance* object = Object(c))
        c.Return(object->blendOn);
}

void SwapMotion(CSealCall& c)
{
    // True says only that the object exists, not that there was a next motion to swap in.
    With(c, [](CInstance& o) { o.SwapMotions(); });
}

void FreeNextMotion(CSealCall& c)
{
    With(c, [](CInstance& o) { o.ClearNextMotion(); });
}

void GetInstanceFrameRate(CSealCall& c)
{
    if (CInstance* object = Object(c))
        c.Return(object->frameRate);
}

void SetInstanceFrameRate(CSealCall& c)
{
    With(c, [&](CInstance& o) { o.frameRate = c.Float(2); });
}

void GetMotionBoneIndex(CSealCall& c)
{
    CInstance* object = Object(c);
    // A pending load may still be filling the motion on the worker.
    if (!object || object->IsMotionLoading())
        return;
    CMotion* motion = object->GetMotion();
    const CMotionData* data = motion ? motion->GetData() : nullptr;
    // The name is looked up among the motion's tracks, not among the model's bones that
    // GetBoneName reads, so the two numbers need not match. The result of FindTrack is passed on
    // as it is.
    if (data)
        c.Return(data->FindTrack(c.Text(2)));
}

} // namespace sealengine::motion_rows
