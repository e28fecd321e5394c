/*
 * Keeps a subject's observers in registration order and tells them of events. The first observer
 * sits in its own field and the others in a vector, so adding and removing must keep that field
 * filled while any observer remains.
 */
#include "parts/core/events.h"

#include <algorithm>

namespace partsengine {

void CEventSubject::AddObserver(IEventObserver* observer)
{
    if (!observer || observer == first_ || std::find(more_.begin(), more_.end(), observer) != more_.end())
        return;
    if (!first_)
        first_ = observer;
    else
        more_.push_back(observer);
}

void CEventSubject::RemoveObserver(IEventObserver* observer)
{
    if (!observer || !first_)
        return;
    if (observer == first_) {
        if (more_.empty()) {
            first_ = nullptr;
        } else {
            // The oldest of the others moves up, which keeps the registration order.
            first_ = more_.front();
            more_.erase(more_.begin());
        }
        return;
    }
    const auto it = std::find(more_.begin(), more_.end(), observer);
    if (it != more_.end())
        more_.erase(it);
}

std::vector<IEventObserver*> CEventSubject::Observers() const
{
    std::vector<IEventObserver*> all;
    if (!first_)
        return all;
    all.reserve(1 + more_.size());
    all.push_back(first_);
    all.insert(all.end(), more_.begin(), more_.end());
    return all;
}

int CEventSubject::Notify(const GUIEvent& event)
{
    int result = 0;
    if (!first_)
        return 0;
    // A copy: an observer may change the list while it is told.
    if (more_.empty()) {
        // A local pointer, because the observer may remove itself during the call.
        IEventObserver* only = first_;
        result = only->OnEvent(sender_, event);
    } else {
        for (IEventObserver* observer : Observers())
            result = observer->OnEvent(sender_, event);
    }
    // Only these two events pass the last observer's answer on.
    if (event.slot != kCursorEnter && event.slot != kEditFinish)
        return 0;
    return result;
}

} // namespace partsengine
