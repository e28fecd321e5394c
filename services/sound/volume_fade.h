#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <type_traits>

#include "base/thread/event.h"
#include "base/thread/thread.h"
#include "services/sound/thread_stop.h"

namespace kiwi {

// The volume ramp of both kinds of buffer, on a thread of its own. The thread
// waits a millisecond per step on its stop event (so a fade holds no core),
// moves the volume on a straight line from where it stood towards the target,
// sets the target when the time is up and then stops the sound when asked.
// V is the buffer's volume: whole percentages for effects, fractions of full
// volume for music.
template <class V>
class CVolumeFade {
public:
    // Where a ramp stopped before its end leaves the volume: effects jump to
    // the target, music stays where the ramp had brought it.
    enum class WhenStopped { AtTarget, WhereItWas };

    // What the ramp does to its buffer.
    struct Buffer {
        std::function<V()> volume; // where a ramp starts
        std::function<void(V)> apply;
        std::function<void()> stopSound;
        std::function<unsigned()> now; // milliseconds
    };

    // name prefixes the debug messages of a stop that does not end in time.
    CVolumeFade(const char* name, WhenStopped whenStopped, Buffer buffer)
        : name_(name),
          whenStopped_(whenStopped),
          buffer_(std::move(buffer))
    {}
    CVolumeFade(const CVolumeFade&) = delete;
    CVolumeFade& operator=(const CVolumeFade&) = delete;

    bool CreateEvent() { return stopEvent_.Create(); }

    // Stops a ramp under way and starts one of ms towards target; answers
    // whether its thread started. No time (or a negative one, which would
    // never reach its end) sets the target at once.
    bool Start(int ms, V target, bool stopSound)
    {
        Stop();
        time_ = ms;
        target_ = target;
        stopSound_ = stopSound;
        if (ms > 0) {
            stopEvent_.Reset();
            return thread_.Start(ThreadMain, this);
        }
        buffer_.apply(target);
        if (stopSound)
            buffer_.stopSound();
        return true;
    }

    // Ends the ramp under way, which still stops the sound when asked to.
    bool Stop()
    {
        if (thread_.IsRunning()) {
            stopEvent_.Set();
            const std::string prefix = std::string(name_) + "::StopFade()\n";
            AwaitSignalledThread(thread_, (prefix + "タイムアウト\n").c_str(), (prefix + "スレッド崩壊\n").c_str());
        }
        thread_.Wait();
        stopEvent_.Reset();
        return true;
    }

    bool IsRunning() const { return thread_.IsRunning(); }
    // Steps the ramp has taken; tests that move a clock wait on them.
    unsigned Turns() const { return turns_; }

    // The volume elapsed ms into a ramp of time ms, in the buffer's own
    // arithmetic: percentages in 32-bit integers truncating, fractions by a
    // slope per millisecond.
    static V At(V start, V target, unsigned elapsed, int time)
    {
        if constexpr (std::is_floating_point_v<V>)
            return start + elapsed * ((target - start) / time);
        else
            return start + static_cast<V>(elapsed) * (target - start) / time;
    }

private:
    static unsigned ThreadMain(void* self)
    {
        static_cast<CVolumeFade*>(self)->Run();
        return 0;
    }

    void Run()
    {
        const V start = buffer_.volume();
        const unsigned t0 = buffer_.now();
        bool reached = false;
        while (!stopEvent_.Wait(1)) {
            ++turns_;
            const unsigned elapsed = buffer_.now() - t0;
            if (elapsed >= static_cast<unsigned>(time_)) {
                reached = true;
                break;
            }
            buffer_.apply(At(start, target_, elapsed, time_));
        }
        if (reached || whenStopped_ == WhenStopped::AtTarget)
            buffer_.apply(target_);
        if (stopSound_)
            buffer_.stopSound();
    }

    const char* name_;
    const WhenStopped whenStopped_;
    Buffer buffer_;
    int time_ = 0;
    V target_{};
    bool stopSound_ = false;
    thread::CThread thread_;
    thread::CEvent stopEvent_;
    std::atomic<unsigned> turns_ = 0;
};

} // namespace kiwi
