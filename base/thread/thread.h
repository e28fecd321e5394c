#pragma once
#include <memory>

namespace thread {

// A thread object; destruction waits for its thread.
class CThread {
public:
    using Function = unsigned (*)(void* argument);

    CThread();
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Waits for an earlier thread of this object, then runs function(argument) on a new one.
    bool Start(Function function, void* argument);
    void Wait();
    enum class WaitResult { Ended, TimedOut, Abandoned };
    // Waits up to ms for the thread's function to return, without joining it:
    // Ended also when there is no thread; Abandoned when the handle has no
    // thread to wait for.
    WaitResult WaitFor(int ms);
    bool Exists() const;
    // True when a thread exists and its function has not returned yet.
    bool IsRunning() const;

private:
    class CHandle;
    static WaitResult WaitOn(const std::shared_ptr<CHandle>& handle, int ms);
    // The handle a wait holds stays valid when a call the wait serves ends
    // the thread or the object: the wait then touches the object no more.
    std::shared_ptr<CHandle> handle_;
};

// Runs what other threads handed the main thread while it waits for one of
// them (platform/window/main_thread.h), unless the caller holds a critical
// section: a call served there (a box, with its nested pump) could re-enter
// the code that holds it. Nothing off the main thread.
void ServeWhileWaiting();

} // namespace thread
