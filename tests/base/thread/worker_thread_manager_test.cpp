/*
 * Checks the manager that runs posted jobs one after another on a worker thread. Test jobs write
 * their number to a shared Log when they run and count themselves when their last reference goes;
 * the tests read the Log once WaitIdle, Shutdown or RunQueuedJob has returned. Post takes over the
 * reference a job is born with, so no test releases a job itself. The Log is declared before the
 * manager so that it outlives any job still queued.
 */
#include "base/thread/worker_thread_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/window/main_thread.h"

namespace {

// Records the order jobs ran in and how many were released.
struct Log {
    std::mutex m;
    std::vector<int> ran;
    // Atomic because Release counts here without taking m.
    std::atomic<int> released{0};
};

class Job : public IWorkerThread {
public:
    Job(Log& log, int id, unsigned sleep_ms = 0) : log_(log), id_(id), sleep_ms_(sleep_ms) {}
    int AddRef() override { return ++refs_; }
    int Release() override
    {
        // The count is kept in a local because refs_ no longer exists after delete this; for the
        // same reason log_ is used before the delete.
        const int left = --refs_;
        if (left == 0) {
            ++log_.released;
            delete this;
        }
        return left;
    }
    void Run() override
    {
        // Sleeps before taking the lock, so that the mutex is held only for the append.
        platform::clock::SleepMilliseconds(sleep_ms_);
        std::lock_guard<std::mutex> lock(log_.m);
        log_.ran.push_back(id_);
    }

private:
    Log& log_;
    int id_;
    unsigned sleep_ms_;
    // Starts at 1 for the creator's reference, which passes to the manager with Post.
    std::atomic<int> refs_{1};
};

TEST(WorkerThreadManager, WaitIdleReturnsAfterEveryJobInPostingOrder)
{
    Log log;
    thread::CWorkerThreadManager manager;
    ASSERT_TRUE(manager.Start());
    // The first job takes longest, so jobs run side by side would finish out of order and fail the
    // check.
    manager.Post(new Job(log, 1, 10));
    manager.Post(new Job(log, 2, 5));
    manager.Post(new Job(log, 3, 5));
    manager.WaitIdle();
    {
        std::lock_guard<std::mutex> lock(log.m);
        EXPECT_EQ(log.ran, (std::vector<int>{1, 2, 3}));
    }
    // Idle must mean released as well as run, or this count could still be behind.
    EXPECT_EQ(log.released, 3);
    manager.Post(new Job(log, 4));
    manager.WaitIdle();
    EXPECT_EQ(log.ran.size(), 4u);
}

// A job that hands the main thread a call and waits for it: the main thread
// waiting for the worker to be idle runs it.
TEST(WorkerThreadManager, WaitIdleRunsWhatAJobHandsTheMainThread)
{
    class HandingJob final : public IWorkerThread {
    public:
        explicit HandingJob(std::atomic<bool>& ranOnMain) : ranOnMain_(ranOnMain) {}
        int AddRef() override { return ++refs_; }
        int Release() override
        {
            const int left = --refs_;
            if (left == 0)
                delete this;
            return left;
        }
        void Run() override
        {
            // The worker blocks here until the main thread has made the call. If WaitIdle did not
            // serve such calls, each thread would wait for the other for ever.
            platform::window::CallOnMainThread([this] { ranOnMain_ = platform::window::IsMainThread(); });
        }

    private:
        std::atomic<bool>& ranOnMain_;
        std::atomic<int> refs_{1};
    };
    std::atomic<bool> ranOnMain{false};
    thread::CWorkerThreadManager manager;
    ASSERT_TRUE(manager.Start());
    manager.Post(new HandingJob(ranOnMain));
    manager.WaitIdle();
    EXPECT_TRUE(ranOnMain);
}

TEST(WorkerThreadManager, ShutdownDropsQueuedJobsUnrunAfterTheRunningOne)
{
    Log log;
    std::atomic<bool> started{false};
    class Gate : public Job {
    public:
        Gate(Log& log, std::atomic<bool>& started) : Job(log, 1, 20), started_(started) {}
        void Run() override
        {
            // Set before the sleep, so the test knows that the worker has taken this job while it
            // is still running.
            started_ = true;
            Job::Run();
        }

    private:
        std::atomic<bool>& started_;
    };
    thread::CWorkerThreadManager manager;
    ASSERT_TRUE(manager.Start());
    manager.Post(new Gate(log, started));
    for (int i = 2; i <= 4; ++i)
        manager.Post(new Job(log, i));
    // Without this wait Shutdown could come before the worker takes the gate, and then no job
    // would have run.
    while (!started)
        platform::clock::SleepMilliseconds(1);
    manager.Shutdown();
    EXPECT_EQ(log.ran, (std::vector<int>{1}));
    // The gate that ran and the three dropped jobs are each released once.
    EXPECT_EQ(log.released, 4);
    EXPECT_FALSE(manager.IsRunning());
}

TEST(WorkerThreadManager, StartOnRunningManagerStopsOldWorkerFirst)
{
    Log log;
    thread::CWorkerThreadManager manager;
    ASSERT_TRUE(manager.Start());
    manager.Post(new Job(log, 1, 10));
    manager.Post(new Job(log, 2));
    ASSERT_TRUE(manager.Start());
    // Jobs the old worker left queued run on the new one, in order.
    manager.Post(new Job(log, 3));
    manager.WaitIdle();
    EXPECT_EQ(log.ran, (std::vector<int>{1, 2, 3}));
}

TEST(WorkerThreadManager, ShutdownReleasesJobsNoWorkerRan)
{
    Log log;
    {
        thread::CWorkerThreadManager manager;
        manager.Post(new Job(log, 1));
        manager.Post(new Job(log, 2));
        manager.Shutdown();
        // Checked before the scope ends, so that it is Shutdown and not the destructor that must
        // release the jobs.
        EXPECT_EQ(log.released, 2);
    }
    EXPECT_TRUE(log.ran.empty());
}

TEST(WorkerThreadManager, JobsPostedBeforeStartRunOnceStarted)
{
    Log log;
    thread::CWorkerThreadManager manager;
    manager.Post(new Job(log, 1));
    ASSERT_TRUE(manager.Start());
    manager.WaitIdle();
    EXPECT_EQ(log.ran, (std::vector<int>{1}));
}

TEST(WorkerThreadManager, RunQueuedJobStepsJobsOnTheCallingThread)
{
    Log log;
    thread::CWorkerThreadManager manager;
    manager.Post(new Job(log, 1));
    manager.Post(new Job(log, 2));
    // No worker was started, so each call runs one job on this thread and releases it before
    // returning; with an empty queue it returns false.
    EXPECT_TRUE(manager.RunQueuedJob());
    EXPECT_EQ(log.ran, (std::vector<int>{1}));
    EXPECT_EQ(log.released, 1);
    EXPECT_TRUE(manager.RunQueuedJob());
    EXPECT_FALSE(manager.RunQueuedJob());
    manager.WaitIdle(); // idle at once: nothing queued, nothing running
}

} // namespace
