#pragma once

// A job for the worker thread; the queue holds one reference until the job has run.
class IWorkerThread {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    virtual void Run() = 0;
    virtual ~IWorkerThread() = default;
};
