#include "base/thread/event.h"

#include "platform/thread/event.h"

namespace thread {
namespace {

std::int64_t Timeout(std::uint32_t ms)
{
    return ms == CEvent::kInfinite ? platform::thread::Event::kForever : std::int64_t(ms);
}

} // namespace

CEvent::CEvent() = default;

CEvent::~CEvent() { Close(); }

bool CEvent::Create()
{
    Close();
    handle_ = std::make_unique<platform::thread::Event>();
    return true;
}

void CEvent::Close()
{
    if (handle_) {
        handle_->Reset();
        handle_.reset();
    }
}

void CEvent::Set()
{
    if (handle_)
        handle_->Set();
}

void CEvent::Reset()
{
    if (handle_)
        handle_->Reset();
}

bool CEvent::Wait(std::uint32_t timeout_ms) { return handle_ && handle_->Wait(Timeout(timeout_ms)); }

int CEvent::WaitEither(CEvent& first, CEvent& second, std::uint32_t timeout_ms)
{
    if (!first.handle_ || !second.handle_)
        return -1;
    return platform::thread::Event::WaitEither(*first.handle_, *second.handle_, Timeout(timeout_ms));
}

} // namespace thread
