/*
 * Reads the parts that this one is linked to and sets the link, alpha and z fields of its model.
 * Links are kept as part numbers and looked up in the list at each read, so a link to a number
 * with no part or the wrong kind of part falls back to a neutral value. The setters mark the model
 * dirty only on a real change, so that repeating a value does not cost an otherwise quiet part an
 * update.
 */
#include "parts/core/gui_component.h"

#include <algorithm>

#include "parts/core/alpha_clipper.h"
#include "parts/core/component_list.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_view.h"

namespace partsengine {

int CGUIComponent::GetLinkedScrollValue(int number)
{
    CGUIComponent* linked = number > 0 && list_ ? list_->FindComponent(number) : nullptr;
    const int type = linked ? linked->GetViewType() : -1;
    // Zero is neutral because the position totals subtract this value.
    if (type != kVScrollbarView && type != kHScrollbarView)
        return 0;
    return linked->GetWidgetView()->GetValue();
}

float CGUIComponent::GetLinkedScrollRate(int number)
{
    CGUIComponent* linked = number > 0 && list_ ? list_->FindComponent(number) : nullptr;
    const int type = linked ? linked->GetViewType() : -1;
    // One is neutral because the alpha totals multiply by this rate.
    if (type != kVScrollbarView && type != kHScrollbarView)
        return 1.0f;
    return linked->GetWidgetView()->GetRate();
}

bool CGUIComponent::GetCheckBoxLinkState()
{
    const int number = model_.checkBoxLink;
    CGUIComponent* linked = number > 0 && list_ ? list_->FindComponent(number) : nullptr;
    // Without a check box to ask, the link must not hide the part, so the answer is true.
    if (!linked || linked->GetViewType() != kCheckBoxView)
        return true;
    return linked->GetWidgetView()->model.checked;
}

void CGUIComponent::SetCursorLinkPart(int number)
{
    if (model_.cursorLinkPart != number)
        model_.cursorLinkPart = number, model_.dirty = true;
    // The fade restarts even when the number is unchanged. At rate 0 the total alpha of this part
    // and its descendants is 0.
    if (model_.fadeRate != 0.0f)
        model_.fadeRate = 0.0f, model_.dirty = true;
}

void CGUIComponent::SetHScrollLink(int number)
{
    if (model_.hScrollLink != number)
        model_.hScrollLink = number, model_.dirty = true;
}

void CGUIComponent::SetVScrollLink(int number)
{
    if (model_.vScrollLink != number)
        model_.vScrollLink = number, model_.dirty = true;
}

void CGUIComponent::SetRateScrollLink(int number)
{
    if (model_.rateScrollLink != number)
        model_.rateScrollLink = number, model_.dirty = true;
}

void CGUIComponent::SetCheckBoxLink(int number)
{
    if (model_.checkBoxLink != number)
        model_.checkBoxLink = number, model_.dirty = true;
}

void CGUIComponent::SetAlpha(int alpha)
{
    // Clamped before the comparison: 300 on a part already at 255 changes nothing.
    alpha = std::clamp(alpha, 0, 255);
    if (model_.alpha != alpha)
        model_.alpha = alpha, model_.dirty = true;
}

void CGUIComponent::SetAlphaClipperNumber(int number)
{
    if (number == model_.alphaClipper)
        return;
    CAlphaClipperManager* clippers = list_ ? list_->GetAlphaClippers() : nullptr;
    if (clippers) {
        // The model still holds the old number here, so its use is given back before the field is
        // overwritten. The early return above keeps the same number from being counted again.
        if (model_.alphaClipper > 0 && clippers->Has(model_.alphaClipper))
            clippers->RemoveUse(model_.alphaClipper);
        if (number > 0)
            clippers->AddUse(number);
    }
    model_.alphaClipper = number;
    model_.dirty = true;
}

void CGUIComponent::SetZ(int z)
{
    if (model_.z != z)
        model_.z = z, model_.dirty = true;
}

} // namespace partsengine
