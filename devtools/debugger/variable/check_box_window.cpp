#include "devtools/debugger/variable/check_box_window.h"

#include <algorithm>

#include "devtools/debugger/kit/split_wnd_lr.h"
#include "devtools/debugger/variable/var_dialogs.h"
#include "devtools/debugger/variable/var_document.h"
#include "platform/ui/dev_window.h"

namespace dpvariable {

namespace ui = platform::ui;
namespace pw = platform::window;
using debuggerkit::PaneHandle;

namespace {
constexpr std::uint32_t kGray = 0x808080, kWhite = 0xFFFFFF, kBlack = 0x000000;
} // namespace

bool CCheckBoxWindow::Create(PaneHandle frame, CVarDocument& document)
{
    document_ = &document;
    className = "DPVariable__CCheckBoxWindow__";
    x = y = 0;
    width = 1;
    height = kBoxHeight;
    return CreateIn(frame);
}

std::intptr_t CCheckBoxWindow::OnCreate(PaneHandle, std::uintptr_t, std::intptr_t)
{
    font_.Create(12);
    // A missing key reads as every group shown.
    LoadGroupFlags(*document_);
    return 0;
}

int CCheckBoxWindow::HitTest(int px, int py) const
{
    int cw = 0, ch = 0;
    GetClientSize(cw, ch);
    if (px < 0 || py < 0 || py >= ch || !document_)
        return -1;
    const int box = px / kBoxWidth;
    return box < document_->GetGroupCount() ? box : -1;
}

std::intptr_t CCheckBoxWindow::OnPaint(PaneHandle w, std::uintptr_t, std::intptr_t)
{
    int cw = 0, ch = 0;
    GetClientSize(cw, ch);
    if (cw <= 0 || ch <= 0 || ((back_.GetWidth() != cw || back_.GetHeight() != ch) && !back_.Create(cw, ch, 32)))
        return 0;
    devkit::FillRect(back_, 0, 0, cw, ch, kGray);
    for (int i = 0; document_ && i < document_->GetGroupCount(); ++i) {
        const int left = kBoxWidth * i, top = std::max((ch - 13) / 2, 0);
        devkit::FillRect(back_, left, 0, left + kBoxWidth, ch, debuggerkit::kFaceColour);
        devkit::FillRect(back_, left + 2, top, left + 15, top + 13, kBlack);
        devkit::FillRect(back_, left + 3, top + 1, left + 14, top + 12, kWhite);
        if (document_->IsGroupShown(i))
            devkit::FillRect(back_, left + 5, top + 3, left + 12, top + 10, kBlack);
        font_.Draw(back_, left + 19, (ch - font_.Height()) / 2, document_->GetGroupName(i), kBlack);
    }
    ui::ShowPanePicture(w, back_.GetPixelAddress(0, 0), back_.GetWidth(), back_.GetHeight(), back_.GetPitch());
    return 0;
}

std::intptr_t CCheckBoxWindow::OnLButtonUp(PaneHandle w, std::uintptr_t, std::intptr_t lparam)
{
    const int box = HitTest(pw::PointX(lparam), pw::PointY(lparam));
    if (box >= 0)
        ui::SendPaneMessage(w, pw::WM_COMMAND, kFirstId + std::uint32_t(box), 0);
    return 0;
}

std::intptr_t CCheckBoxWindow::OnCommand(PaneHandle w, std::uintptr_t wparam, std::intptr_t)
{
    const int box = int(wparam & 0xFFFF) - int(kFirstId);
    if (!document_ || box < 0 || box >= document_->GetGroupCount())
        return 0;
    ToggleGroup(*document_, box);
    Invalidate();
    ui::SendPaneMessage(ui::GetParentPane(w), pw::WM_COMMAND, kChangedCommand, 0);
    return 0;
}

std::intptr_t CCheckBoxWindow::OnDestroy(PaneHandle, std::uintptr_t, std::intptr_t)
{
    if (document_)
        SaveGroupFlags(*document_);
    back_.Destroy();
    return 0;
}

} // namespace dpvariable
