#pragma once
#include <atomic>
#include <cstdint>
#include <deque>

namespace thread {
class CWorkerThreadManager;
}

namespace sealengine {

class CLoadJob;

// The device-independent state of one scene. Only what the engine core
// drives is here so far: the draw mode, the thread-loading switch, the
// per-frame update and the pending-load bytes of its loads.
class CSealModel {
public:
    explicit CSealModel(thread::CWorkerThreadManager* worker) : worker_(worker) {}
    virtual ~CSealModel() = default;
    CSealModel(const CSealModel&) = delete;
    CSealModel& operator=(const CSealModel&) = delete;

    bool Init();
    // Lets go of the scene's objects; the worker must be idle.
    void Clear();

    // Advances every object by the frame time (times the speed for those
    // that ask for it).
    void Update(int frameTime, int speed);
    // How many updates ran and the milliseconds they advanced in all.
    int UpdateCount() const { return updates_; }
    long long AdvancedTime() const { return advanced_; }

    int GetDrawMode() const { return drawMode_; }
    void SetDrawMode(int mode) { drawMode_ = mode; }
    void SetThreadLoading(bool on) { threadLoading_ = on; }

    // A new pending byte for one load, owned by the model until Clear.
    std::atomic<std::uint8_t>* NewPendingByte();
    // Runs the load: posted to the worker while thread loading is on (its
    // byte set first), otherwise at once on this thread. Takes the job's
    // reference.
    void StartLoad(std::atomic<std::uint8_t>* pending, CLoadJob* job);
    // True while any load's byte is set.
    bool IsLoading() const;

private:
    thread::CWorkerThreadManager* worker_;
    int drawMode_ = 0;
    bool threadLoading_ = true;
    int updates_ = 0;
    long long advanced_ = 0;
    // A deque: bytes never move while jobs point at them.
    std::deque<std::atomic<std::uint8_t>> pending_;
};

} // namespace sealengine
