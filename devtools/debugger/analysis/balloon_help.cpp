/*
 * Shows a small text balloon beside the mouse in a debugger view. Showing and updating both clamp
 * the colour and measure the text before they touch the window, because painting draws from the
 * line list and the size comes from the measured text. Painting composes background, text and
 * frame in an off-screen surface and hands over only the finished picture.
 */
#include "devtools/debugger/analysis/balloon_help.h"

#include <algorithm>

#include "platform/ui/dev_window.h"

namespace dpanalysis {

namespace ui = platform::ui;
using debuggerkit::PaneHandle;

// Each byte counts as half the line height, 6 pixels: a 10-byte line needs 4 + 60 = 64 pixels, and
// three lines are 36 + 4 = 40 high. A line feed at the very end adds no empty line, but an empty
// line in the middle is kept.
void CBalloonHelp::Measure(const std::string& text)
{
    text_ = text;
    lines_.clear();
    std::size_t from = 0;
    for (std::size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1)
        lines_.push_back(text.substr(from, lf - from));
    if (from < text.size())
        lines_.push_back(text.substr(from));
    width = 0;
    for (const std::string& line : lines_)
        width = std::max(width, 2 * kMargin + kLineHeight * int(line.size()) / 2);
    height = int(lines_.size()) * kLineHeight + 2 * kMargin;
}

bool CBalloonHelp::Show(PaneHandle view, int mouseX, int mouseY, const std::string& text, int colourIndex)
{
    if (Exists())
        Destroy();
    if (!fontMade_)
        fontMade_ = font_.Create(kLineHeight);
    // Keeps the index inside kBackgrounds, which OnPaint reads without a check of its own.
    colour_ = std::clamp(colourIndex, 0, 4);
    Measure(text);
    className = "DPAnalysis_BalloonHelpClass";
    x = mouseX + kOffset;
    y = mouseY + kOffset;
    paneStyle.border = 0;
    return CreateIn(view);
}

void CBalloonHelp::Update(int mouseX, int mouseY, const std::string& text, int colourIndex)
{
    if (!Exists())
        return;
    colour_ = std::clamp(colourIndex, 0, 4);
    Measure(text);
    Move(mouseX + kOffset, mouseY + kOffset, width, height);
    Invalidate();
}

std::intptr_t CBalloonHelp::OnPaint(PaneHandle w, std::uintptr_t, std::intptr_t)
{
    int cw = 0, ch = 0;
    GetClientSize(cw, ch);
    // The surface is kept between paints and made again only when the client size differs.
    if (cw <= 0 || ch <= 0 || ((back_.GetWidth() != cw || back_.GetHeight() != ch) && !back_.Create(cw, ch, 32)))
        return 0;
    devkit::FillRect(back_, 0, 0, cw, ch, kBackgrounds[colour_]);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        font_.Draw(back_, kMargin, kMargin + kLineHeight * int(i), lines_[i], 0x000000);
    devkit::FillRect(back_, 0, 0, cw, 1, 0x000000);
    devkit::FillRect(back_, 0, ch - 1, cw, ch, 0x000000);
    devkit::FillRect(back_, 0, 0, 1, ch, 0x000000);
    devkit::FillRect(back_, cw - 1, 0, cw, ch, 0x000000);
    ui::ShowPanePicture(w, back_.GetPixelAddress(0, 0), back_.GetWidth(), back_.GetHeight(), back_.GetPitch());
    return 0;
}

std::intptr_t CBalloonHelp::OnLButtonUp(PaneHandle, std::uintptr_t, std::intptr_t)
{
    Destroy();
    return 0;
}

} // namespace dpanalysis
