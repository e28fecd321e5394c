#pragma once
#include <string>

namespace platform::process {

// A named lock between processes of this user (an flock'ed file in the
// runtime folder). Held from a successful Acquire until Close or destruction.
class CNamedLock {
public:
    enum class Result { Acquired, HeldElsewhere, Failed };

    CNamedLock() = default;
    ~CNamedLock() { Close(); }
    CNamedLock(const CNamedLock&) = delete;
    CNamedLock& operator=(const CNamedLock&) = delete;

    // Closes what is open, then opens the lock of that name (Shift-JIS) and
    // tries to take it without waiting. The file stays open in every case but Failed.
    Result Acquire(const std::string& name);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace platform::process
