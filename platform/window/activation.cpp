#include "platform/window/activation.h"

#include <algorithm>
#include <vector>

#include "platform/window/window_object.h"

namespace platform::window {

namespace {

// Our windows in the order they were last made active, the latest last: the
// one below a closing window is the one active before it, as a system that
// raises the window it activates keeps them stacked.
std::vector<Handle> g_order;

bool CanTakeKeyboard(Handle window)
{
    const WindowObject* o = detail::Live(window);
    return o && o->IsVisible() && !o->IsMinimized();
}

} // namespace

namespace detail {

void NoteActivated(Handle window)
{
    ForgetActivated(window);
    if (Live(window))
        g_order.push_back(window);
}

void ForgetActivated(Handle window)
{
    g_order.erase(std::remove(g_order.begin(), g_order.end(), window), g_order.end());
}

} // namespace detail

bool Activate(Handle window)
{
    WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    o->Focus();
    detail::NoteActivated(window);
    return true;
}

void PassActivation(Handle leaving)
{
    const WindowObject* o = detail::Live(leaving);
    if (!o || !o->HoldsKeyboard())
        return;
    Handle to = CanTakeKeyboard(o->owner) ? o->owner : nullptr;
    for (auto it = g_order.rbegin(); !to && it != g_order.rend(); ++it)
        if (*it != leaving && CanTakeKeyboard(*it))
            to = *it;
    if (to)
        Activate(to);
}

} // namespace platform::window
