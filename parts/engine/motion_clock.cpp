/*
 * Runs the engine's motion clock, which drives screen shake and timed sounds alongside the motions
 * of the part stack. Shakes and sounds are added first; BeginMotion sorts them, works out the
 * length and starts the stack, UpdateMotionClock then advances the time and applies it, and
 * EndMotion clears everything. Suspending saves this state on stacks and resuming takes it back.
 */
#include "parts/engine/gui_engine.h"

#include <algorithm>
#include <climits>

namespace partsengine {

void CGUIEngine::BeginMotion()
{
    // A second begin during playback is ignored, so the running clock is not reset.
    if (playing)
        return;
    playing = true;
    step = 0;
    fast = false;
    time = 0;
    length = PrepareMotion();
    stack_.StartMotions();
}

int CGUIEngine::PrepareMotion()
{
    // GetShakeOffset takes the front segment as the earliest, which holds only after this sort.
    shakeX.SortByBeginTime();
    shakeY.SortByBeginTime();
    soundEntries.SortByBeginTime();
    soundList.SetSounds(soundEntries.Segments(), sounds_);
    const int latest =
        std::max({shakeX.GetLatestEndTime(), shakeY.GetLatestEndTime(), soundEntries.GetLatestEndTime()});
    // With shakes ending at 500 and 800 and a sound at 1200 the length is 1200; a negative latest
    // end becomes 0.
    return latest < 0 ? 0 : latest;
}

void CGUIEngine::EndMotion()
{
    if (!playing)
        return;
    playing = false;
    step = 0;
    fast = false;
    ClearEngineMotion();
    stack_.ClearMotions();
    time = 0;
    length = 0;
}

void CGUIEngine::ClearEngineMotion()
{
    shakeX.EraseAll();
    shakeY.EraseAll();
    sprites_.SetScreenOffset(0, 0);
    soundList.Clear();
    soundEntries.EraseAll();
}

bool CGUIEngine::IsMotionPlaying()
{
    if (!playing)
        return false;
    if (time < length)
        return true;
    // Stack motions may outlast the engine's own length.
    return stack_.IsAnyMotionRunning();
}

void CGUIEngine::SeekMotionEnd()
{
    if (!playing)
        return;
    ClearEngineMotion();
    stack_.SeekMotionsToEnd();
}

void CGUIEngine::SetMotionStep(int newStep, bool newFast)
{
    step = newStep;
    fast = newFast;
}

void CGUIEngine::AddShake(int xAmplitude, int yAmplitude, int beginTime, int endTime)
{
    // Each amplitude fades from its given value to 0 over the span.
    shakeX.Add(CMotionDataInt(xAmplitude, 0, beginTime, endTime));
    shakeY.Add(CMotionDataInt(yAmplitude, 0, beginTime, endTime));
}

void CGUIEngine::AddMotionSound(int soundNumber, int at)
{
    soundEntries.Add(CMotionDataInt(soundNumber, soundNumber, at, at));
}

void CGUIEngine::SuspendMotion(bool suspend)
{
    if (suspend) {
        if (!playing)
            return;
        playing = false;
        // Saved on a stack because another motion may begin, and be suspended too, before this one
        // resumes.
        pushedTimes.push_back(time);
        pushedLengths.push_back(length);
        time = length = 0;
        shakeX.Push();
        shakeY.Push();
        soundEntries.Push();
        stack_.PushPopMotions(true);
    } else {
        if (playing)
            return;
        playing = true;
        if (!pushedTimes.empty()) {
            time = pushedTimes.back();
            pushedTimes.pop_back();
        }
        if (!pushedLengths.empty()) {
            length = pushedLengths.back();
            pushedLengths.pop_back();
        }
        shakeX.Pop();
        shakeY.Pop();
        soundEntries.Pop();
        stack_.PushPopMotions(false);
    }
    sprites_.SetScreenOffset(0, 0);
}

void CGUIEngine::UpdateMotionClock(int clockStep, bool clockFast)
{
    // The product is formed in 64 bits, so a large step times the multiplier does not overflow
    // before the narrowing.
    time = int(std::int64_t(time) + std::int64_t(clockStep) * (clockFast ? fastMultiplier : 1));
    const int sx = GetShakeOffset(time, shakeX, GetNoiseTableX());
    const int sy = GetShakeOffset(time, shakeY, GetNoiseTableY());
    sprites_.SetScreenOffset(sx, sy);
    soundList.Update(time);
}

int CGUIEngine::GetShakeOffset(int t, CMotionDataIntList& list, const std::vector<float>& table)
{
    if (list.IsEmpty() || t < list.Segments().front().beginTime)
        return 0;
    const float a = list.GetValueAsFloat(t);
    const int u = std::max(t, 0);
    // The noise table advances one entry per 33 units: t = 100 gives entry 3 and remainder 1. The
    // modulo below wraps long motions back to the table's start.
    const int k = u / 33;
    const int r = u % 33;
    const float q0 = table[std::size_t(k % kNoiseTableSize)];
    const float q1 = table[std::size_t((k + 1) % kNoiseTableSize)];
    return int(((1.0f - float(r) * 0.030303031f) * (q1 - q0) + q0 - 0.5f) * a);
}

} // namespace partsengine
