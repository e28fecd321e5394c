#pragma once

class ITimer;

namespace sealengine {

// The scenes' 3D sounds; so far it only keeps the main system's clock.
class CSoundManager {
public:
    void SetTimer(ITimer* timer) { timer_ = timer; }
    ITimer* GetTimer() const { return timer_; }

private:
    ITimer* timer_ = nullptr;
};

} // namespace sealengine
