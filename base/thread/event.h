#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace thread {

// An auto-reset event; no handle until Create.
class CEvent {
public:
    static constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

    CEvent();
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Replaces any earlier handle with a new, non-signalled one.
    bool Create();
    void Close();
    bool IsCreated() const { return handle_ != nullptr; }

    // These do nothing (Wait answers false) without a handle.
    void Set();
    void Reset();
    bool Wait(std::uint32_t timeout_ms = kInfinite);
    // 0 or 1 for the event consumed (first wins a tie), -1 on time-out or a missing handle.
    static int WaitEither(CEvent& first, CEvent& second, std::uint32_t timeout_ms = kInfinite);
    // The same over any number of events: the index of the one consumed (the first of a tie), or -1.
    static int WaitAny(std::initializer_list<CEvent*> events, std::uint32_t timeout_ms = kInfinite);

private:
    class CHandle;
    std::unique_ptr<CHandle> handle_;
};

} // namespace thread
