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
            // Without a worker nothing would empty the queue: waiting would never end.
            if ((queue_.empty() || !worker_.IsRunning()) && !running_)
                return;
        }
        // A job may wait on a box it handed the main thread.
        ServeWhileWaiting();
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

namespace {
thread_local bool t_inPostedJob = false;
} // namespace

bool CWorkerThreadManager::InPostedJob() { return t_inPostedJob; }

void CWorkerThreadManager::RunJob(IWorkerThread& job)
{
    t_inPostedJob = true;
    job.Run();
    t_inPostedJob = false;
}

unsigned CWorkerThreadManager::ThreadProc(void* self)
{
    static_cast<CWorkerThreadManager*>(self)->Run();
    return 0;
}

RefPtr<IWorkerThread> CWorkerThreadManager::TakeJob()
{
    CCriticalLock lock(section_);
    if (queue_.empty())
        return {};
    RefPtr<IWorkerThread> job = std::move(queue_.front());
    queue_.pop_front();
    --count_;
    running_ = true;
    return job;
}

void CWorkerThreadManager::JobDone()
{
    CCriticalLock lock(section_);
    running_ = false;
}

bool CWorkerThreadManager::RunQueuedJob()
{
    RefPtr<IWorkerThread> job = TakeJob();
    if (!job)
        return false;
    RunJob(*job.Get());
    job.Reset();
    JobDone();
    return true;
}

void CWorkerThreadManager::Run()
{
    for (;;) {
        // Quit wins over waiting jobs: they may point at objects that are
        // about to go, so the owner drops them unrun.
        if (quit_.Wait(0))
            return;
        RefPtr<IWorkerThread> job = TakeJob();
        if (!job) {
            if (CEvent::WaitEither(quit_, job_) != 1)
                return;
            continue;
        }
        RunJob(*job.Get());
        job.Reset();
        JobDone();
    }
}

} // namespace thread
