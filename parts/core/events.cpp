#include "parts/core/events.h"

#include <algorithm>

namespace partsengine {

void CEventSubject::AddObserver(IEventObserver* observer)
{
    if (!observer || std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
        return;
    observers_.push_back(observer);
}

void CEventSubject::RemoveObserver(IEventObserver* observer)
{
    if (!observer)
        return;
    const auto it = std::find(observers_.begin(), observers_.end(), observer);
    if (it != observers_.end())
        observers_.erase(it);
}

int CEventSubject::Notify(const GUIEvent& event)
{
    int result = 0;
    // A copy: an observer may change the list while it is told.
    const std::vector<IEventObserver*> observers = observers_;
    for (IEventObserver* observer : observers)
        result = observer->OnEvent(sender_, event);
    if (event.slot != kCursorEnter && event.slot != kEditFinish)
        return 0;
    return result;
}

} // namespace partsengine
