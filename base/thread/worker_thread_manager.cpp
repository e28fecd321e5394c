#include "base/thread/worker_thread_manager.h"

#include <utility>

#include "platform/clock/clock.h"

namespace thread {

CWorkerThreadManager::~CWorkerThreadManager() { Shutdown(); }

bool CWorkerThreadManager::Start()
{
    Stop();
    if (!quit_.Create() || !job_.Create())
        return false;
    quit_.Reset();
    job_.Reset();
    return worker_.Start(&CWorkerThreadManager::ThreadProc, this);
}

void CWorkerThreadManager::Post(IWorkerThread* job)
{
    if (!job)
        return;
    {
        CCriticalLock lock(section_);
        queue_.push_back(RefPtr<IWorkerThread>::Adopt(job));
        ++count_;
    }
    job_.Set();
}

void CWorkerThreadManager::WaitIdle()
{
    for (;;) {
        {
            CCriticalLock lock(section_);
            if (queue_.empty() && !running_)
                return;
        }
        platform::clock::SleepMilliseconds(1);
    }
}

void CWorkerThreadManager::Stop()
{
    if (worker_.IsRunning())
        quit_.Set();
    worker_.Wait();
    quit_.Close();
    job_.Close();
}

void CWorkerThreadManager::Shutdown()
{
    Stop();
    CCriticalLock lock(section_);
    for (RefPtr<IWorkerThread>& job : queue_)
        job.Reset(); // in posting order
    queue_.clear();
    count_ = 0;
}

unsigned CWorkerThreadManager::ThreadProc(void* self)
{
    static_cast<CWorkerThreadManager*>(self)->Run();
    return 0;
}

void CWorkerThreadManager::Run()
{
    bool quitting = false;
    for (;;) {
        bool busy;
        {
            CCriticalLock lock(section_);
            busy = !queue_.empty() || running_;
        }
        // Quit ends the loop only on an empty queue: jobs posted before it can be
        // waiting when quit and job are signalled together, and they must still run.
        if (!busy) {
            if (quitting)
                return;
            quitting = CEvent::WaitEither(quit_, job_) != 1;
            continue;
        }

        RefPtr<IWorkerThread> job;
        {
            CCriticalLock lock(section_);
            if (queue_.empty())
                continue;
            job = std::move(queue_.front());
            queue_.pop_front();
            --count_;
            running_ = true;
        }
        job->Run();
        job.Reset();
        CCriticalLock lock(section_);
        running_ = false;
    }
}

} // namespace thread
