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
    // Returns once the queue is empty and no job is running.
    void WaitIdle();
    // Lets the worker finish every queued job, then ends it.
    void Stop();
    // Stop, then releases any job still queued.
    void Shutdown();

private:
    static unsigned ThreadProc(void* self);
    void Run();

    CCriticalSection section_;
    std::deque<RefPtr<IWorkerThread>> queue_;
    int count_ = 0;
    CEvent quit_;
    CEvent job_;
    CThread worker_;
    bool running_ = false;
};

} // namespace thread
