#pragma once
#include <deque>

#include "base/component/ref_ptr.h"
#include "base/interfaces/worker_thread.h"
#include "base/thread/critical_section.h"
#include "base/thread/event.h"
#include "base/thread/thread.h"

namespace thread {

// One worker thread running posted jobs in posting order.
class CWorkerThreadManager {
public:
    CWorkerThreadManager() = default;
    ~CWorkerThreadManager();
    CWorkerThreadManager(const CWorkerThreadManager&) = delete;
    CWorkerThreadManager& operator=(const CWorkerThreadManager&) = delete;

    // Stops a running worker first.
    bool Start();
    // Takes over the caller's reference to job.
    void Post(IWorkerThread* job);
    // Returns once the queue is empty and no job is running, or at once
    // when no worker runs and no job is running.
    void WaitIdle();
    // Ends the worker once its running job returns; queued jobs stay queued
    // for the next Start.
    void Stop();
    // Stop, then releases every job still queued without running it.
    void Shutdown();
    // Runs the first queued job on the calling thread; false for an empty
    // queue. For tests, which step jobs one by one without a worker.
    bool RunQueuedJob();
    // Whether the worker thread has been started and not yet ended.
    bool IsRunning() const { return worker_.IsRunning(); }
    // Whether the calling thread is inside a posted job (run by a worker or
    // by RunQueuedJob), so that code shared with the main thread can tell.
    static bool InPostedJob();

private:
    static unsigned ThreadProc(void* self);
    void Run();
    // Takes the first queued job and marks the manager busy; null for none.
    RefPtr<IWorkerThread> TakeJob();
    static void RunJob(IWorkerThread& job);
    void JobDone();

    CCriticalSection section_;
    std::deque<RefPtr<IWorkerThread>> queue_;
    int count_ = 0;
    CEvent quit_;
    CEvent job_;
    CThread worker_;
    bool running_ = false;
};

} // namespace thread
