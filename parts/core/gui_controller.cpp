/*
 * Runs mouse and focus input for one layer of parts. Each UpdateInput pass gathers the candidate
 * controllers, derives button presses and cursor movement, then handles release or press, drag,
 * hover and keys before picking the clicked part. A left press sets captured_ and a drag sets
 * dropTarget_; both rest on the background controller, so they need no null checks while the
 * background exists. No input is handled until ActivateInput or a load raises inputActive_.
 */
#include "parts/core/gui_controller.h"

#include <algorithm>

#include "parts/core/controller_stack.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_model.h"

namespace partsengine {
namespace {
// Index 0 grabs and drags, index 1 cancels a drag, and index 2 counts only as a press that moves
// the focus.
constexpr int kButtons[3] = {1, 2, 4}; // left, right, middle
} // namespace

// parts_ is declared before stack_ and so is built first; its arguments must come from the
// parameter, as the member is not set yet.
CGUIController::CGUIController(int id, IEventObserver* observer, CGUIControllerStack* stack)
    : id_(id),
      parts_(observer, this, this, &stack->AlphaClippers(), &stack->Services(), stack->ViewFactory()),
      stack_(stack)
{
    MakeBackground();
}

CGUIController::~CGUIController()
{
    // The background was made with a pointer to parts_, so it goes first. ClearInputFields then
    // copies a null background controller into captured_ and dropTarget_.
    ReleaseBackground();
    parts_.RemoveAll();
    ClearInputFields();
}

CGUIComponent* CGUIController::CreateComponent() { return stack_->CreateComponent(); }

void CGUIController::ReleaseComponentNumber(CGUIComponent* part) { stack_->ReleaseComponentNumber(part); }

void CGUIController::MakeBackground()
{
    background_ = RefPtr<CGUIComponent>::Adopt(new CGUIComponent(nullptr, id_, &parts_, this));
    CGUIPartsView* view = background_->MakePartsView();
    backgroundController_ = &view->Controller();
    background_->SetZ(0);
    view->SetReportClick(false);
    view->SetClickable(true);
    int w = 0, h = 0;
    GetGameScreenSize(w, h);
    const float fw = float(w), fh = float(h);
    // The corners go row by row, not round the edge: a 1280 by 720 screen gives (0,0), (1280,0),
    // (0,720), (1280,720).
    view->Parts().GetRectangleDetectionSprite(1)->SetPoints({0, 0, fw, 0, 0, fh, fw, fh});
    background_->Update(0, false, false);
    captured_ = dropTarget_ = backgroundController_;
}

void CGUIController::ReleaseBackground()
{
    // These point into the background's view, so they are cleared before its reference is dropped.
    // UpdateInput must not get past its active check until MakeBackground has set them again.
    captured_ = dropTarget_ = nullptr;
    backgroundController_ = nullptr;
    background_.Reset();
}

void CGUIController::ClearInputFields()
{
    inputActive_ = false;
    std::fill(std::begin(previousButtons_), std::end(previousButtons_), false);
    rightCancel_ = false;
    captured_ = dropTarget_ = backgroundController_;
    clickedPart_ = 0;
    lastCursorX_ = lastCursorY_ = 0;
    grabCursorX_ = grabCursorY_ = 0;
    grabOriginX_ = grabOriginY_ = 0;
    cursorKnown_ = false;
}

void CGUIController::ActivateInput()
{
    if (inputActive_)
        return;
    inputActive_ = true;
    captured_ = dropTarget_ = backgroundController_;
    clickedPart_ = 0;
    lastCursorX_ = lastCursorY_ = 0;
    grabCursorX_ = grabCursorY_ = 0;
    grabOriginX_ = grabOriginY_ = 0;
    rightCancel_ = false;
    // A button already down at activation is recorded as held, so it makes no press until it is
    // let go and pushed again.
    for (int i = 0; i < 3; ++i)
        previousButtons_[i] = input_.IsButtonHeld(kButtons[i]);
}

void CGUIController::Deactivate()
{
    // Keeping the flag lets the first pass after reactivation act at once instead of only
    // recording the cursor position.
    const bool known = cursorKnown_;
    ClearInputFields();
    cursorKnown_ = known;
}

void CGUIController::CancelDrag()
{
    CGUIComponent* part = captured_->GetComponent();
    CGUIModel& model = part->Model();
    if (model.x != grabOriginX_ || model.y != grabOriginY_) {
        model.x = grabOriginX_;
        model.y = grabOriginY_;
        model.dirty = true;
    }
    const bool draggable = captured_->GetView()->IsDraggable();
    if (draggable) {
        // Observers get a full begin, step and end even if the part was grabbed but not yet
        // dragged. The step names the grab point twice, which means no movement.
        if (!captured_->dragging)
            captured_->Subject().NotifyDragBegin();
        captured_->Subject().NotifyDragStep(grabCursorX_, grabCursorY_, grabCursorX_, grabCursorY_);
        captured_->Subject().NotifyDragEnd();
    }
    captured_->dragging = false;
    if (dropTarget_->dragTarget) {
        dropTarget_->Subject().NotifyDragLeave(captured_->GetOwnerNumber());
        dropTarget_->dragTarget = false;
        dropTarget_->Leave();
    }
    captured_ = dropTarget_ = backgroundController_;
    grabOriginX_ = grabOriginY_ = 0;
    grabCursorX_ = grabCursorY_ = 0;
    // Blocks the rest of this pass and later ones until the right button is up. The left button
    // may still be down then, but with the capture gone the drag does not resume.
    rightCancel_ = true;
}

// Runs on every active pass with the left button up and no new press, not just at the release.
// Once a drag has ended, the later calls find the background in both pointers.
void CGUIController::ReleaseStep(int x, int y)
{
    if (captured_->dragging && captured_->GetView()->IsDraggable())
        captured_->Subject().NotifyDragEnd();
    captured_->dragging = false;
    if (dropTarget_->dragTarget) {
        // The drop and the leave both carry the dragged part's number, so they must go out before
        // captured_ is reset.
        const int number = captured_->GetOwnerNumber();
        dropTarget_->Subject().NotifyDrop(number, x, y);
        dropTarget_->Subject().NotifyDragLeave(number);
        dropTarget_->dragTarget = false;
    }
    dropTarget_->Leave();
    captured_ = dropTarget_ = backgroundController_;
}

void CGUIController::UpdateInput(bool messageWindow, int elapsed)
{
    if (!inputActive_)
        return;

    CGUIPartsView* backgroundView = background_->GetPartsView();
    const int pressSound = stack_->backgroundPressSound;
    if (pressSound != backgroundView->GetStateSound(3))
        backgroundView->SetStateSound(3, pressSound);
    if (pressSound != backgroundView->Parts().GetHeldSoundNumber(3))
        backgroundView->Parts().LoadStateSound(3, pressSound);

    // A part removed or given another view since the last pass took its
    // controller with it: capture and drop target fall back to the background.
    std::vector<CPartsController*>& live = live_;
    live.clear();
    for (CGUIComponent* part : parts_.DrawOrder())
        if (part->GetView())
            part->GetView()->CollectInputControllers(live);
    // Compares addresses only, since the controller behind captured_ or dropTarget_ may already be
    // destroyed and must not be read.
    auto isLive = [&](CPartsController* c) {
        return c == backgroundController_ || std::find(live.begin(), live.end(), c) != live.end();
    };
    if (!isLive(captured_))
        captured_ = backgroundController_;
    if (!isLive(dropTarget_))
        dropTarget_ = backgroundController_;

    std::vector<CPartsController*>& candidates = candidates_;
    // The background goes in first, so the reverse walks below, which try the topmost part first,
    // reach it last.
    candidates.assign(1, backgroundController_);
    parts_.CollectInputControllers(candidates);
    for (CPartsController* c : candidates) {
        c->hoverTime += elapsed;
        c->repeatElapsed += elapsed;
        c->clicked = false;
    }
    clickedPart_ = 0;

    int x = 0, y = 0;
    const bool knownNow = input_.GetCursorPos(x, y);
    if (!knownNow)
        x = lastCursorX_, y = lastCursorY_;
    const bool moved = x != lastCursorX_ || y != lastCursorY_;

    bool held[3], press[3];
    for (int i = 0; i < 3; ++i) {
        held[i] = input_.IsButtonHeld(kButtons[i]);
        // A press is the change from up to down. The old state is updated even on passes that skip
        // the mouse steps, so a press made then is not reported late.
        press[i] = held[i] && !previousButtons_[i];
        previousButtons_[i] = held[i];
    }
    const bool anyPress = press[0] || press[1] || press[2];

    CPartsController* focusHolder = backgroundController_;
    for (CPartsController* c : candidates)
        if (c->hasFocus) {
            focusHolder = c;
            break;
        }
    CPartsController* newFocus = focusHolder;

    if (press[1] && captured_ != backgroundController_)
        CancelDrag();
    if (!held[1])
        rightCancel_ = false;

    const bool run = !rightCancel_ && knownNow && cursorKnown_;
    // A cursor outside the window has left every part, not only a captured one.
    if (!rightCancel_ && !knownNow)
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
            (*it)->Leave();

    if (run) {
        if (!anyPress && !held[0]) {
            ReleaseStep(x, y);
        } else if (anyPress) {
            captured_ = backgroundController_;
            newFocus = backgroundController_;
            for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
                CPartsController* c = *it;
                // A part that is not clickable still stops the search when hit, unless it lets the
                // cursor pass.
                if (!c->GetView()->IsClickable() && c->GetView()->IsPassCursor())
                    continue;
                if (!c->HitTest(messageWindow, x, y))
                    continue;
                if (press[0]) {
                    captured_ = c;
                    const CGUIModel& model = c->GetComponent()->Model();
                    grabOriginX_ = model.x + float(model.shakeX);
                    grabOriginY_ = model.y + float(model.shakeY);
                    grabCursorX_ = x;
                    grabCursorY_ = y;
                }
                newFocus = c;
                break;
            }
            MoveFocus(focusHolder, newFocus);
        }

        if (captured_ != backgroundController_ && captured_ == newFocus && moved &&
            captured_->GetView()->IsDraggable()) {
            // Measured from the grab point, not from the last pass, so no error builds up. With a
            // grab origin of 103, a grab at cursor 50 and the cursor now at 60, x becomes 113.
            captured_->SetPosition(grabOriginX_ + float(x - grabCursorX_), grabOriginY_ + float(y - grabCursorY_));
            captured_->Drag(grabCursorX_, grabCursorY_, x, y);
            dropTarget_ = backgroundController_;
            bool found = false;
            // Parts that pass the cursor get DragOver without ending the search, so the target is
            // the last one hit. With a passing part above a solid one, both get DragOver, the
            // solid one becomes dropTarget_, and the parts below get DragLeave.
            for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
                CPartsController* c = *it;
                if (c == captured_)
                    continue;
                if (!found && c->HitTest(messageWindow, x, y)) {
                    c->DragOver(captured_, x, y);
                    dropTarget_ = c;
                    found = !c->GetView()->IsPassCursor();
                } else {
                    c->DragLeave(captured_);
                }
            }
        }

        bool opaque = false;
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
            CPartsController* c = *it;
            CGUIComponent* part = c->GetComponent();
            // A hidden or fully transparent part neither takes the cursor nor hides the parts
            // below it.
            if (!opaque && part->IsTotalShow(messageWindow) && part->GetTotalAlpha() > 0 &&
                c->GetView()->HitTest(x, y, false)) {
                c->OnCursor();
                opaque = !c->GetView()->IsPassCursor();
            } else {
                c->Leave();
            }
        }

        newFocus->UpdateKeys();
        newFocus->UpdateWheel();
        if (focusHolder != newFocus)
            focusHolder->ReleaseKeys();
    }

    // The position of a pass that could read it; the first pass after the
    // cursor comes back records it and measures nothing.
    if (knownNow)
        lastCursorX_ = x, lastCursorY_ = y;
    cursorKnown_ = knownNow;

    // Without a click this stays the background, whose click reporting MakeBackground turned off,
    // so clickedPart_ stays 0.
    CPartsController* clicked = backgroundController_;
    for (CPartsController* c : candidates)
        if (c->clicked) {
            clicked = c;
            break;
        }
    if (clicked->GetView()->IsReportClick())
        clickedPart_ = clicked->GetOwnerNumber();
}

void CGUIController::MoveFocus(CPartsController* holder, CPartsController* to)
{
    // Clearing the flag here keeps the sweep below from sending the holder a second kFocusLose.
    if (holder && holder != to) {
        holder->Subject().Notify(MakeEvent(kFocusLose));
        holder->hasFocus = false;
    }
    std::vector<CPartsController*> all{backgroundController_};
    for (CGUIComponent* part : parts_.DrawOrder())
        if (part->GetView())
            part->GetView()->CollectAllInputControllers(all);
    for (CPartsController* c : all)
        if (c != to && c->hasFocus) {
            c->Subject().Notify(MakeEvent(kFocusLose));
            c->hasFocus = false;
        }
    if (to && holder != to)
        to->SetFocus();
}

bool CGUIController::Save(fileimage::CFileImageMaker& image, SaveMode mode, bool tolerant) const
{
    image.WriteU8(inputActive_ ? 1 : 0).WriteU8(cursorKnown_ ? 1 : 0);
    image.WriteInt(lastCursorX_).WriteInt(lastCursorY_);
    return parts_.Save(image, mode, tolerant);
}

bool CGUIController::Load(fileimage::CFileImageAnalyser& image, CRetiredParts* retired)
{
    // The old content goes before anything is read, so a failed load does not bring it back. The
    // background must be remade before inputActive_ is read, because an active layer uses it.
    ReleaseBackground();
    parts_.RemoveAll();
    ClearInputFields();
    MakeBackground();
    return image.ReadBool(inputActive_) && image.ReadBool(cursorKnown_) && image.ReadInt(lastCursorX_) &&
        image.ReadInt(lastCursorY_) && parts_.Load(image, retired);
}

void CGUIController::Retire()
{
    // The parts are left alone for their new owner. The cleared active flag keeps UpdateInput away
    // from the null background.
    ReleaseBackground();
    ClearInputFields();
}

} // namespace partsengine
