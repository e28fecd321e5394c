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
    std::unique_ptr<CHandle> handle_;
};

} // namespace thread
