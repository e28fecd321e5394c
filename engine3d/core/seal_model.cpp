/*
 * Keeps a scene's update totals and runs its load jobs, on the worker or at once. Callers take a
 * byte from NewPendingByte, hand it to StartLoad with the job, then poll IsLoading.
 */
#include "engine3d/core/seal_model.h"

#include "base/thread/worker_thread_manager.h"
#include "engine3d/core/light_param_list.h"
#include "engine3d/core/load_job.h"

namespace sealengine {

CSealModel::CSealModel(thread::CWorkerThreadManager* worker)
    : worker_(worker),
      lightParams_(new CLightParamList)
{}

CSealModel::~CSealModel()
{
    // Queued jobs may still point at pending bytes, so the worker goes idle before Clear frees
    // them.
    if (worker_)
        worker_->WaitIdle();
    Clear();
    lightParams_->ReleaseReference();
}

bool CSealModel::Init()
{
    if (worker_)
        worker_->WaitIdle();
    Clear();
    viewport = Viewport{};
    projection.Set(800, 600, 10.0f, 70.0f, 45.0f);
    lightParams_->Reset();
    return true;
}

void CSealModel::Clear() { pending_.clear(); }

void CSealModel::Update(int frameTime, int speed)
{
    ++updates_;
    // Widened before multiplying so the product cannot overflow an int; 16 ms at speed 2 adds 32.
    advanced_ += (long long)frameTime * speed;
}

std::atomic<std::uint8_t>* CSealModel::NewPendingByte() { return &pending_.emplace_back(0); }

void CSealModel::StartLoad(std::atomic<std::uint8_t>* pending, CLoadJob* job)
{
    if (!job)
        return;
    // The byte is set before Post, so IsLoading already sees the load when the worker picks it up.
    if (threadLoading_ && worker_) {
        if (pending)
            *pending = 1;
        worker_->Post(job);
        return;
    }
    job->Run();
    job->Release();
}

bool CSealModel::IsLoading() const
{
    for (const auto& byte : pending_)
        if (byte != 0)
            return true;
    return false;
}

} // namespace sealengine
