#pragma once

namespace sealengine {

class CSealCall;

// The dispatcher's rows of the script's motion functions: loading the current
// and the next motion of an object, its two trackers, blending, the frame
// rate and bone tracks by name. Each runs past its row's plug-in and object
// checks; every other failure keeps the row's failure value.
namespace motion_rows {

void LoadInstanceMotion(CSealCall& c);
void ExistInstanceMotion(CSealCall& c);
void GetMotionState(CSealCall& c);
void GetMotionFrame(CSealCall& c);
void SetMotionState(CSealCall& c);
void SetMotionFrame(CSealCall& c);
void SetMotionFrameRange(CSealCall& c);
void SetMotionLoopFrameRange(CSealCall& c);
void LoadInstanceNextMotion(CSealCall& c);
void SetNextMotionState(CSealCall& c);
void SetNextMotionFrame(CSealCall& c);
void SetNextMotionFrameRange(CSealCall& c);
void SetNextMotionLoopFrameRange(CSealCall& c);
void SetMotionBlendRate(CSealCall& c);
void SetMotionBlend(CSealCall& c);
void IsMotionBlend(CSealCall& c);
void SwapMotion(CSealCall& c);
void FreeNextMotion(CSealCall& c);
void GetInstanceFrameRate(CSealCall& c);
void SetInstanceFrameRate(CSealCall& c);
void GetMotionBoneIndex(CSealCall& c);

} // namespace motion_rows
} // namespace sealengine
