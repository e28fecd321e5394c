/*
 * Keeps each reason for hiding the mouse cursor in its own flag, so that clearing one leaves the
 * others in force.
 */
#include "services/mouse_cursor.h"

namespace ibis {

void CMouseCursor::Update(void*) {}

void CMouseCursor::HideOnKeyOrPad()
{
    if (hideOnKey)
        hiddenByKey = true;
}

void CMouseCursor::ResetIdleTimer() { hiddenAfterIdle = false; }

void CMouseCursor::SetHiddenByGame(bool hidden) { hiddenByGame = hidden; }

bool CMouseCursor::Load(const std::string&) { return true; }

bool CMouseCursor::Save(const std::string&) { return true; }

} // namespace ibis
