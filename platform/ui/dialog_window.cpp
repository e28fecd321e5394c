/*
 * Holds the state of one dialog while it runs, apart from the drawing of it. The constructor
 * copies the template and makes an entry for each control id; the setters and getters then work on
 * these entries through Find, so the template itself keeps its first texts.
 */
#include "platform/ui/dialog_window.h"

namespace platform::ui {

CDialogWindow::CDialogWindow(const DialogTemplate& dialogTemplate)
    : template_(dialogTemplate),
      caption_(dialogTemplate.caption)
{
    // Controls with id -1 get no entry and cannot be reached by the calls below. Controls sharing
    // an id share one entry, which holds the last one's text.
    for (const DialogControl& control : template_.controls)
        if (control.id != -1)
            controls_[control.id].text = control.text;
}

CDialogWindow::Control* CDialogWindow::Find(int id)
{
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
}

const CDialogWindow::Control* CDialogWindow::Find(int id) const
{
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
}

bool CDialogWindow::SetItemText(int id, const std::string& text)
{
    Control* control = Find(id);
    if (!control)
        return false;
    control->text = text;
    return true;
}

// An unknown id and an empty text give the same answer.
std::string CDialogWindow::GetItemText(int id) const
{
    const Control* control = Find(id);
    return control ? control->text : std::string();
}

bool CDialogWindow::EnableItem(int id, bool enabled)
{
    Control* control = Find(id);
    if (!control)
        return false;
    control->enabled = enabled;
    return true;
}

bool CDialogWindow::IsItemEnabled(int id) const
{
    const Control* control = Find(id);
    return control && control->enabled;
}

bool CDialogWindow::SetChecked(int id, bool checked)
{
    Control* control = Find(id);
    if (!control)
        return false;
    control->checked = checked;
    return true;
}

bool CDialogWindow::IsChecked(int id) const
{
    const Control* control = Find(id);
    return control && control->checked;
}

bool CDialogWindow::AddListString(int id, const std::string& text)
{
    Control* control = Find(id);
    if (!control)
        return false;
    control->list.push_back(text);
    return true;
}

std::vector<std::string> CDialogWindow::ListStrings(int id) const
{
    const Control* control = Find(id);
    return control ? control->list : std::vector<std::string>();
}

// Only records the id; a disabled control is accepted too.
bool CDialogWindow::SetFocus(int id)
{
    if (!Find(id))
        return false;
    focus_ = id;
    return true;
}

bool CDialogWindow::MoveItem(int id, const PixelRect& clientRect)
{
    Control* control = Find(id);
    if (!control)
        return false;
    control->rect = clientRect;
    return true;
}

// Empty both for an unknown id and for a control that was not moved.
std::optional<PixelRect> CDialogWindow::ItemRect(int id) const
{
    const Control* control = Find(id);
    return control ? control->rect : std::nullopt;
}

// Only marks the end, for whoever polls Ended; a second call replaces the result.
void CDialogWindow::EndDialog(std::intptr_t result)
{
    ended_ = true;
    result_ = result;
}

} // namespace platform::ui
