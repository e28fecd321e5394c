/*
 * Keeps one program-wide observer and forwards component events to it; with none set, they are
 * dropped.
 */
#include "base/component/component_slot.h"

namespace {
ComponentObserver g_observer = nullptr;
}

void SetComponentObserver(ComponentObserver observer) { g_observer = observer; }

void NotifyComponentEvent(const char* name, bool created)
{
    if (g_observer)
        g_observer(name, created);
}
