/*
 * Moves a playback frame on by elapsed milliseconds and saves or restores the six fields in one
 * fixed order.
 */
#include "engine3d/model/motion_state.h"

namespace sealengine {

void CMotionState::Advance(std::int32_t step, float rate)
{
    if (mode == 0)
        return;
    // The factor 0.001 turns milliseconds into seconds: step 500 at rate 30 adds 15 frames.
    frame = frame + float(step) * rate * 0.001f;
    if (mode == 2) {
        if (loopStart == loopEnd) {
            frame = loopStart;
        } else {
            // Bounded: a loop end below its start raises the frame at every
            // wrap, and a huge step would otherwise take forever.
            for (int wraps = 0; wraps < 65536 && frame >= loopEnd; ++wraps)
                frame = frame - loopEnd + loopStart;
        }
    }
    // Runs after the wrap, so a looping frame is held to the range too.
    if (frame < minFrame)
        frame = minFrame;
    else if (frame > maxFrame)
        frame = maxFrame;
    if (mode == 1 && frame >= maxFrame)
        mode = 0;
}

bool CMotionState::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteInt(mode);
    image.WriteFloat(frame);
    image.WriteFloat(minFrame);
    image.WriteFloat(maxFrame);
    image.WriteFloat(loopStart);
    image.WriteFloat(loopEnd);
    return true;
}

bool CMotionState::Load(fileimage::CFileImageAnalyser& image)
{
    // Reads in the order Save writes; && stops at the first word that fails.
    return image.ReadInt(mode) && image.ReadFloat(frame) && image.ReadFloat(minFrame) && image.ReadFloat(maxFrame) &&
        image.ReadFloat(loopStart) && image.ReadFloat(loopEnd);
}

} // namespace sealengine
