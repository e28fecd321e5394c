#pragma once
#include <atomic>
#include <cstdint>

#include "base/component/shared_ref_counted.h"
#include "base/interfaces/worker_thread.h"

namespace sealengine {

// One load or build of a scene: its pending byte is set on the main thread
// just before the job is posted, and cleared by the job when its body ends.
// The job holds a plain pointer to the byte: the owner waits for the worker
// to go idle before it frees what a job may touch.
class CLoadJob : public CSharedRefCounted<IWorkerThread> {
public:
    explicit CLoadJob(std::atomic<std::uint8_t>* pending) : pending_(pending) {}

    void Run() override;

protected:
    virtual void Body() = 0;

private:
    std::atomic<std::uint8_t>* pending_;
};

} // namespace sealengine
