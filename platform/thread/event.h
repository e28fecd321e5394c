#pragma once
#include <cstdint>

namespace platform::thread {

// An auto-reset event: Set wakes one wait, which consumes the signal.
class Event {
public:
    static constexpr std::int64_t kForever = -1;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // True when the event was signalled within timeout_ms (kForever: no time-out).
    bool Wait(std::int64_t timeout_ms = kForever);
    // Waits for either event; 0 or 1 names the one consumed (first wins a tie), -1 on time-out.
    static int WaitEither(Event& first, Event& second, std::int64_t timeout_ms = kForever);

private:
    bool signalled_ = false;
};

} // namespace platform::thread
