#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace platform::thread {

// A joinable thread; destruction waits for it.
class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    // Waits for an earlier thread of this object first; false when no thread can be made.
    bool Start(std::function<void()> body);
    void Join();
    bool Started() const { return thread_.joinable(); }
    // True once the body has returned (or when nothing was started).
    bool Finished() const;

private:
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> finished_;
};

} // namespace platform::thread
