#include "startup/window_input_string.h"

namespace kelp0 {

void CInputString::SetCompositionFont(const std::string& face, int size, int weight)
{
    if (fontSet_ && size == fontSize_ && face == faceName_ && weight == weight_)
        return;
    fontSize_ = size;
    faceName_ = face;
    weight_ = weight;
    ApplyFont();
    fontSet_ = true;
}

void CInputString::ApplyFont()
{
    // The text-input service draws its composition itself; only the height reaches it, through the input rectangle.
    appliedFontHeight_ = scaleX_ == 1.0f ? fontSize_ : int(float(fontSize_) * scaleX_);
    if (window_ && posSet_)
        platform::window::SetTextInputRect(window_, appliedX_, appliedY_, 1, appliedFontHeight_);
}

void CInputString::SetCompositionPos(int x, int y)
{
    if (posSet_ && x == posX_ && y == posY_)
        return;
    posX_ = x;
    posY_ = y;
    posSet_ = true;
    ApplyPos();
}

void CInputString::ApplyPos()
{
    appliedX_ = int(float(posX_) * scaleX_) + offsetX_;
    appliedY_ = int(float(posY_) * scaleY_) + offsetY_;
    if (window_)
        platform::window::SetTextInputRect(window_, appliedX_, appliedY_, 1,
                                           appliedFontHeight_ > 0 ? appliedFontHeight_ : 1);
}

void CInputString::SetTransform(int offsetX, int offsetY, float scaleX, float scaleY)
{
    if (offsetX == offsetX_ && offsetY == offsetY_ && scaleX == scaleX_ && scaleY == scaleY_)
        return;
    offsetX_ = offsetX;
    offsetY_ = offsetY;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    Reapply();
}

void CInputString::Reapply()
{
    if (fontSet_)
        ApplyFont();
    if (posSet_)
        ApplyPos();
}

bool CInputString::UpdateCandidateList()
{
    // The desktop's input method shows its own candidate window; none are handed to the game.
    candidates_.clear();
    return false;
}

} // namespace kelp0
