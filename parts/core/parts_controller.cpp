/*
 * Turns raw input into part events and display states. The input wrappers put null and readiness
 * checks in front of one shared input object and a text input service looked up on each call, so
 * callers get neutral answers when either is absent. The controller remembers hover, press, drag
 * and key states between calls and compares them with the current input to find out what to send.
 * OnCursor and Leave maintain the hover flag that the key methods read to decide whether a mouse
 * button concerns this part.
 */
#include "parts/core/parts_controller.h"

#include <algorithm>
#include <iterator>

#include "base/interfaces/i_input_string.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_widget_model.h"
#include "platform/window/window.h"
#include "services/input/input_string.h"

namespace partsengine {
namespace {
// One pointer for all wrapper instances, null until SetInput. It is not owned: whoever sets it
// must clear or replace it before the object goes.
IPartsInput* g_input = nullptr;
} // namespace

void CIbisInputWrapper::SetInput(IPartsInput* input) { g_input = input; }
IPartsInput* CIbisInputWrapper::GetInput() { return g_input; }

bool CIbisInputWrapper::IsReady() const { return g_input && g_input->IsReady(); }

bool CIbisInputWrapper::IsWindowActive() const { return g_input && g_input->IsWindowActive(); }

// When this answers false x and y may be untouched, so callers initialise them first.
bool CIbisInputWrapper::GetCursorPos(int& x, int& y) const { return IsReady() && g_input->GetCursorPos(x, y); }

// An inactive window reports every key as up, so a key held while the window loses focus is seen
// by UpdateKeys as released.
bool CIbisInputWrapper::IsKeyDown(int key) const { return IsReady() && IsWindowActive() && g_input->IsKeyDown(key); }

// Also needs a readable cursor position; the coordinates themselves are discarded.
bool CIbisInputWrapper::IsButtonHeld(int key) const
{
    int x = 0, y = 0;
    return IsKeyDown(key) && GetCursorPos(x, y);
}

void CIbisInputWrapper::GetWheel(int& first, int& second) const
{
    // Zeroed first, so that without a ready input the caller sees no wheel movement.
    first = second = 0;
    if (IsReady())
        g_input->GetWheel(first, second);
}

void CInputStringWrapper::SetFont(int size, const std::string& face)
{
    // The service takes the face before the size, the reverse of this method's order.
    if (IInputString* input = inputstring::FindTextInputService())
        input->SetCompositionFont(face, size, 0);
}

void CInputStringWrapper::BeginTextInput()
{
    if (IInputString* input = inputstring::FindTextInputService()) {
        input->SetCollecting(true);
        // Text left from an earlier input is discarded, so each input starts empty.
        input->GetTyped().clear();
    }
}

// Does not clear the typed text itself; ClearInputText does that.
void CInputStringWrapper::EndInput()
{
    if (IInputString* input = inputstring::FindTextInputService())
        input->SetCollecting(false);
}

// Returns a copy and leaves the typed text in place, so a second call gives it again unless it is
// cleared.
std::string CInputStringWrapper::GetText()
{
    IInputString* input = inputstring::FindTextInputService();
    return input ? input->GetTyped() : std::string();
}

void CInputStringWrapper::ClearInputText()
{
    if (IInputString* input = inputstring::FindTextInputService())
        input->GetTyped().clear();
}

void CInputStringWrapper::OpenIME()
{
    if (IInputString* input = inputstring::FindTextInputService())
        platform::window::SetIMEOpen(input->GetWindow(), true);
}

void CInputStringWrapper::CloseIME()
{
    if (IInputString* input = inputstring::FindTextInputService())
        platform::window::SetIMEOpen(input->GetWindow(), false);
}

bool CInputStringWrapper::IsIMEComposing()
{
    IInputString* input = inputstring::FindTextInputService();
    return input && input->IsComposing();
}

bool CInputStringWrapper::IsAvailable() { return inputstring::FindTextInputService() != nullptr; }

void CInputStringWrapper::SetCompositionPos(int x, int y)
{
    if (IInputString* input = inputstring::FindTextInputService())
        input->SetCompositionPos(x, y);
}

bool CInputStringWrapper::UpdateCandidateList()
{
    IInputString* input = inputstring::FindTextInputService();
    return input && input->UpdateCandidateList();
}

// The view is not owned and must not be null, since the methods use it unchecked.
CPartsController::CPartsController(CGUIPartsView* view) : view_(view), subject_(view) {}

CGUIComponent* CPartsController::GetComponent() const { return view_->GetComponent(); }

// For a part nested in others this is the number of the outermost owner, and it is the number drag
// events carry.
int CPartsController::GetOwnerNumber() const { return GetComponent()->GetOutermostOwner()->GetNumber(); }

bool CPartsController::HitTest(bool show, int x, int y)
{
    CGUIComponent* part = GetComponent();
    // A part whose total alpha is 0 is not hit, even while it counts as shown.
    return part->IsTotalShow(show) && part->GetTotalAlpha() > 0 && view_->HitTest(x, y, true);
}

void CPartsController::SetPosition(float x, float y)
{
    CGUIModel& model = GetComponent()->Model();
    // An unchanged position returns early, so repeated calls do not mark the model dirty.
    if (model.x == x && model.y == y)
        return;
    model.x = x;
    model.y = y;
    model.dirty = true;
}

void CPartsController::OnCursor()
{
    int x = 0, y = 0;
    if (input_.GetCursorPos(x, y)) {
        // Only on the first call after a leave: the enter event and sound come once, and the hover
        // event below then reports time 0.
        if (!hovering) {
            Send(MakeEvent(kCursorEnter, x, y));
            view_->Parts().PlayStateSound(2);
            hoverTime = 0;
        }
        // The pressed flag survives Leave, so a cursor that returns with the button still held
        // shows state 3 again.
        view_->SetDisplayState(pressed ? 3 : 2);
        Send(MakeEvent(kHover, x, y, hoverTime));
        if (x != lastCursorX || y != lastCursorY)
            Send(MakeEvent(kCursorMove, x, y));
        lastCursorX = x;
        lastCursorY = y;
    }
    hovering = true;
}

void CPartsController::Leave()
{
    // A part under a drag keeps its hover state; DragLeave clears the flag before it calls here.
    if (dragTarget)
        return;
    if (hovering) {
        int x = 0, y = 0;
        // The leave event is sent even without a cursor position, with 0, 0 in its place.
        if (!input_.GetCursorPos(x, y))
            x = y = 0;
        Send(MakeEvent(kCursorLeave, x, y));
    }
    view_->SetDisplayState(1);
    hovering = false;
}

void CPartsController::UpdateWheel()
{
    int first = 0, second = 0;
    input_.GetWheel(first, second);
    if (first != 0 || second != 0)
        Send(MakeEvent(kWheel, first, second));
}

void CPartsController::Drag(int grabX, int grabY, int x, int y)
{
    if (view_->IsDraggable()) {
        // The first call sends both the begin and a step event, later calls only steps.
        if (!dragging)
            Send(MakeEvent(kDragBegin));
        Send(MakeEvent(kDragStep, grabX, grabY, x, y));
    }
    dragging = true;
}

void CPartsController::DragOver(CPartsController* dragged, int x, int y)
{
    const int number = dragged ? dragged->GetOwnerNumber() : 0;
    // The first call enters, later ones report the position. Without a dragged controller the
    // enter event is skipped and later events carry number 0.
    if (!dragTarget) {
        if (dragged)
            Send(MakeEvent(kDragEnter, number));
        dragTarget = true;
    } else {
        Send(MakeEvent(kDragOver, number, x, y));
    }
    OnCursor();
}

void CPartsController::DragLeave(CPartsController* dragged)
{
    if (dragTarget && dragged)
        Send(MakeEvent(kDragLeave, dragged->GetOwnerNumber()));
    // Has to be cleared before Leave, which would otherwise return at once.
    dragTarget = false;
    Leave();
}

void CPartsController::SetFocus()
{
    Send(MakeEvent(kFocusGain));
    hasFocus = true;
}

void CPartsController::UpdateKeys()
{
    // Strictly greater: with a threshold of 500, 500 elapsed is not yet due and 501 is. After the
    // first repeat the shorter or longer repeatInterval takes over from firstDelay. Decided once
    // before the loop, so all held keys repeat together.
    const bool due = repeatThreshold < repeatElapsed;
    if (due) {
        repeatElapsed = 0;
        repeatThreshold = repeatInterval;
    }
    bool anyDown = false;
    for (std::size_t i = 0; i < std::size(kWatchedKeys); ++i) {
        const int key = kWatchedKeys[i];
        const bool down = input_.IsKeyDown(key);
        const bool was = keyStates[i] != 0;
        // The stored state against the current one gives press, hold or release; a key that stays
        // up sends nothing.
        if (!was && down) {
            PressKey(key);
        } else if (was && down) {
            Send(MakeEvent(kKeyHold, key));
            // Mouse buttons repeat only while the cursor is over the part; other keys repeat
            // regardless.
            if (due && !(IsMouseButton(key) && !hovering))
                Send(MakeEvent(kKeyStroke, key));
        } else if (was && !down) {
            ReleaseKey(key);
        }
        keyStates[i] = down ? 1 : 0;
        anyDown = anyDown || down;
    }
    if (!anyDown) {
        repeatElapsed = 0;
        repeatThreshold = firstDelay;
    }
}

void CPartsController::PressKey(int key)
{
    // Only key 1 can press the part, and only with the cursor over it. The state changes before
    // the key event goes out.
    if (key == 1 && hovering && view_->IsClickable()) {
        view_->SetDisplayState(3);
        pressed = true;
    }
    Send(MakeEvent(kKeyDown, key));
    if (!(IsMouseButton(key) && !hovering))
        Send(MakeEvent(kKeyStroke, key));
    // Any new press restarts the shared timer, so it also delays the repeats of keys already held.
    repeatThreshold = firstDelay;
    repeatElapsed = 0;
}

void CPartsController::ReleaseKey(int key)
{
    int x = 0, y = 0;
    const bool known = input_.GetCursorPos(x, y);
    // A part that is not clickable reports just the key up and keeps its display state and pressed
    // flag.
    if (!view_->IsClickable()) {
        Send(MakeEvent(kKeyUp, key));
        return;
    }
    if (key == 1) {
        pressed = false;
        // The click goes out before the key up. Releasing away from the part sends no click and
        // returns it to state 1.
        if (hovering && known) {
            Send(MakeEvent(kClick, x, y, key));
            view_->SetDisplayState(2);
            view_->Parts().PlayStateSound(3);
            clicked = true;
        } else if (!hovering) {
            view_->SetDisplayState(1);
        }
    } else if ((key == 2 || key == 4) && hovering && known) {
        // These keys only send the click: no display state, sound or clicked flag.
        Send(MakeEvent(kClick, x, y, key));
    }
    Send(MakeEvent(kKeyUp, key));
}

// Each held key passes through ReleaseKey, so a click can still result while hovering. With the
// states cleared, a key that is physically still down counts as a new press in the next
// UpdateKeys.
void CPartsController::ReleaseKeys()
{
    for (std::size_t i = 0; i < std::size(kWatchedKeys); ++i)
        if (keyStates[i] != 0)
            ReleaseKey(kWatchedKeys[i]);
    std::fill(keyStates.begin(), keyStates.end(), 0);
}

} // namespace partsengine
