/*
 * Draws a developer window's visible panes inside one undecorated Dear ImGui window and turns
 * mouse actions on their scroll bars into scroll messages. Each frame takes a fresh view, paints
 * the panes in its order, submits the bar parts as invisible buttons and finally decides on a tool
 * tip. Requests are queued, so a pane's answer to them shows in a later frame. What must outlast a
 * frame, such as a thumb's grab point or the tip's clock, sits in the ImGui window's state
 * storage.
 */
#include <algorithm>

#include <imgui.h>

#include "platform/text/sjis.h"
#include "platform/ui/dev_window_internal.h"
#include "platform/window/messages.h"

namespace platform::ui::devwindow {

namespace {

using window::Rect;

constexpr double kTipDelay = 0.5; // seconds the mouse rests before a tip shows

ImU32 Colour(std::uint32_t rgb) { return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255); }

// The view's rectangles count from the client area, ImGui's from the whole window: under a menu
// strip of 20, a rectangle's top of 5 is drawn at 25.
ImVec2 Min(const Rect& r, float top) { return ImVec2(float(r.left), float(r.top) + top); }
ImVec2 Max(const Rect& r, float top) { return ImVec2(float(r.right), float(r.bottom) + top); }
bool Empty(const Rect& r) { return r.Width() <= 0 || r.Height() <= 0; }

void Post(const PaneHandle& pane, std::uint32_t bar, std::uint32_t request, int position)
{
    // Queuing keeps the pane's procedure from running in the middle of a frame, while the view
    // still points at the panes' pictures and tips.
    PostPaneMessage(pane, bar == window::SB_VERT ? window::WM_VSCROLL : window::WM_HSCROLL,
                    window::MakeScrollWParam(request, position), 0);
}

// A part of a bar that repeats its request while held (the arrows and the track beside the thumb).
void RepeatingPart(const char* id, const Rect& r, float top, const PaneHandle& pane, std::uint32_t bar,
                   std::uint32_t request, bool& held)
{
    // ImGui does not accept an invisible button without size, and a page part has none when the
    // thumb touches that end of the track.
    if (Empty(r))
        return;
    ImGui::SetCursorScreenPos(Min(r, top));
    ImGui::InvisibleButton(id, ImVec2(float(r.Width()), float(r.Height())));
    held = held || ImGui::IsItemActive();
    // With repeat on, IsMouseClicked is true at the press and then again at ImGui's repeat rate,
    // so one test serves both the first step and the following ones.
    if (ImGui::IsItemActive() && ImGui::IsMouseClicked(ImGuiMouseButton_Left, true))
        Post(pane, bar, request, 0);
    if (ImGui::IsItemDeactivated())
        Post(pane, bar, window::SB_ENDSCROLL, 0);
}

void Arrow(ImDrawList* list, const Rect& r, float top, ImGuiDir dir, ImU32 colour)
{
    const ImVec2 c((float(r.left) + float(r.right)) / 2, (float(r.top) + float(r.bottom)) / 2 + top);
    // A quarter of the shorter side: a 16 by 16 box gives 4, so the up arrow is 8 wide and 6 high.
    // Corners are listed clockwise, as ImGui's anti-aliased fill expects.
    const float s = std::min(r.Width(), r.Height()) / 4.0f;
    switch (dir) {
    case ImGuiDir_Up:
        list->AddTriangleFilled({c.x, c.y - s}, {c.x + s, c.y + s / 2}, {c.x - s, c.y + s / 2}, colour);
        break;
    case ImGuiDir_Down:
        list->AddTriangleFilled({c.x - s, c.y - s / 2}, {c.x + s, c.y - s / 2}, {c.x, c.y + s}, colour);
        break;
    case ImGuiDir_Left:
        list->AddTriangleFilled({c.x - s, c.y}, {c.x + s / 2, c.y - s}, {c.x + s / 2, c.y + s}, colour);
        break;
    default: list->AddTriangleFilled({c.x + s, c.y}, {c.x - s / 2, c.y + s}, {c.x - s / 2, c.y - s}, colour); break;
    }
}

void ScrollBar(ImDrawList* list, const PaneView& pane, std::uint32_t bar, float top, bool& held)
{
    const BarView& b = pane.bars[bar];
    const bool vertical = bar == window::SB_VERT;
    list->AddRectFilled(Min(b.whole, top), Max(b.whole, top), Colour(0xF0F0F0));
    const ImU32 arrow = Colour(b.enabled ? 0x606060 : 0xB0B0B0);
    list->AddRectFilled(Min(b.before, top), Max(b.before, top), Colour(0xDCDCDC));
    list->AddRectFilled(Min(b.after, top), Max(b.after, top), Colour(0xDCDCDC));
    Arrow(list, b.before, top, vertical ? ImGuiDir_Up : ImGuiDir_Left, arrow);
    Arrow(list, b.after, top, vertical ? ImGuiDir_Down : ImGuiDir_Right, arrow);
    // A disabled bar shows pale arrows but gets no buttons and no thumb, so it posts nothing.
    if (!b.enabled)
        return;
    // Together with the pane id pushed by the caller, this keeps equal labels such as "thumb"
    // apart between bars and panes, and the stored drag values with them.
    ImGui::PushID(int(bar));
    // Horizontal bars post the same codes, since Win32 gives left and up, and right and down, the
    // same values.
    RepeatingPart("before", b.before, top, pane.pane, bar, window::SB_LINEUP, held);
    RepeatingPart("after", b.after, top, pane.pane, bar, window::SB_LINEDOWN, held);
    // A track from 16 to 84 with its thumb at 30 to 50 leaves page parts from 16 to 30 and from 50
    // to 84.
    const Rect pageBefore = vertical ? Rect{b.track.left, b.track.top, b.track.right, b.thumb.top}
                                     : Rect{b.track.left, b.track.top, b.thumb.left, b.track.bottom};
    const Rect pageAfter = vertical ? Rect{b.track.left, b.thumb.bottom, b.track.right, b.track.bottom}
                                    : Rect{b.thumb.right, b.track.top, b.track.right, b.track.bottom};
    RepeatingPart("pageBefore", pageBefore, top, pane.pane, bar, window::SB_PAGEUP, held);
    RepeatingPart("pageAfter", pageAfter, top, pane.pane, bar, window::SB_PAGEDOWN, held);

    if (!Empty(b.thumb)) {
        ImGui::SetCursorScreenPos(Min(b.thumb, top));
        ImGui::InvisibleButton("thumb", ImVec2(float(b.thumb.Width()), float(b.thumb.Height())));
        ImGuiStorage* storage = ImGui::GetStateStorage();
        const ImGuiID grabId = ImGui::GetID("grab"), trackId = ImGui::GetID("track");
        const float mouse = vertical ? ImGui::GetIO().MousePos.y - top : ImGui::GetIO().MousePos.x;
        const int thumbStart = vertical ? b.thumb.top : b.thumb.left;
        if (ImGui::IsItemActivated()) {
            // The distance from the thumb's start to the mouse is kept for the whole drag, so the
            // thumb keeps its place under the pointer instead of jumping to it.
            storage->SetInt(grabId, int(mouse) - thumbStart);
            storage->SetInt(trackId, b.info.pos);
        }
        if (ImGui::IsItemActive()) {
            held = true;
            const int trackStart = vertical ? b.track.top : b.track.left;
            const int room = (vertical ? b.track.Height() - b.thumb.Height() : b.track.Width() - b.thumb.Width());
            // Computed in 64 bits, because a range spanning most of int would overflow here and in
            // the product below.
            const long long span = static_cast<long long>(b.info.max) - b.info.min + 1;
            const long long steps = span - std::max(b.info.page, 1);
            const int offset = std::clamp(int(mouse) - storage->GetInt(grabId) - trackStart, 0, std::max(room, 0));
            // Adding room / 2 rounds to the nearest position. With min 0, max 99, page 10 and room
            // 180, steps is 90: offset 90 gives 8190 / 180 = 45, and offset 180 gives 90, the last
            // position a full page allows.
            const int position = room > 0 ? int(b.info.min + (offset * steps + room / 2) / room) : b.info.min;
            if (position != storage->GetInt(trackId)) {
                storage->SetInt(trackId, position);
                // Stored before the message is queued, so a pane handling SB_THUMBTRACK can read
                // the full position from trackPos; a Win32 scroll message has only 16 bits for it.
                SetTrackPosition(pane.pane, bar, position);
                Post(pane.pane, bar, window::SB_THUMBTRACK, position);
            }
        }
        if (ImGui::IsItemDeactivated()) {
            // The release reports the last tracked position, not one worked out anew from the
            // mouse.
            Post(pane.pane, bar, window::SB_THUMBPOSITION, storage->GetInt(trackId));
            Post(pane.pane, bar, window::SB_ENDSCROLL, 0);
        }
        // Serves the colour only: hovering darkens the thumb without telling the caller that the
        // bar is held.
        const bool held = ImGui::IsItemActive() || ImGui::IsItemHovered();
        list->AddRectFilled(Min(b.thumb, top), Max(b.thumb, top), Colour(held ? 0xA0A0A0 : 0xC0C0C0));
    }
    ImGui::PopID();
}

} // namespace

bool DrawDevWindowFrame(window::Handle window, float top, const TextureOf& texture, bool* tipWaiting)
{
    // Cleared before the early return, so the caller gets a definite answer for a window without a
    // view too.
    if (tipWaiting)
        *tipWaiting = false;
    WindowView view;
    if (!ViewOf(window, view))
        return false;
    ImGui::SetNextWindowPos(ImVec2(0, top));
    ImGui::SetNextWindowSize(ImVec2(float(view.width), float(view.height)));
    // Begin reads the padding and border, so they are pushed before it; zero for both puts the
    // window's content exactly on the client area.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("##devwindow", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoFocusOnAppearing);
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(ImVec2(0, top), ImVec2(float(view.width), float(view.height) + top), Colour(view.background));

    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const std::string* tip = nullptr;
    // Only the bars' own parts count as held: a press on a pane's picture also
    // makes the ImGui window active (its move id), and counting that would hand
    // the press's release to the bars, so the pane would never see it.
    bool barHeld = false;
    for (const PaneView& pane : view.panes) {
        if (Empty(pane.clip))
            continue;
        ImGui::PushID(pane.pane.id);
        list->PushClipRect(Min(pane.clip, top), Max(pane.clip, top), true);
        if (pane.border > 0)
            list->AddRectFilled(Min(pane.outer, top), Max(pane.outer, top), Colour(0x808080));
        list->AddRectFilled(Min(pane.client, top), Max(pane.client, top), Colour(view.background));
        if (pane.picture && !pane.picture->bits.empty()) {
            list->PushClipRect(Min(pane.client, top), Max(pane.client, top), true);
            // The picture keeps its own size; a larger one is cut by the clip above, a smaller one
            // leaves background beside it.
            const Rect at{pane.client.left, pane.client.top, pane.client.left + pane.picture->width,
                          pane.client.top + pane.picture->height};
            // An empty texture function or a null result leaves the picture out and the background
            // showing.
            if (void* id = texture ? texture(pane) : nullptr)
                list->AddImage(ImTextureID(id), Min(at, top), Max(at, top));
            list->PopClipRect();
        }
        for (std::uint32_t bar : {window::SB_HORZ, window::SB_VERT})
            if (pane.bars[bar].shown)
                ScrollBar(list, pane, bar, top, barHeld);
        if (pane.tips)
            for (const PaneTip& t : *pane.tips) {
                const Rect r{pane.client.left + t.rect.left, pane.client.top + t.rect.top,
                             pane.client.left + t.rect.right, pane.client.top + t.rect.bottom};
                // The mouse must also be inside the pane's clip, so a part of the rectangle hidden
                // by a parent brings up no tip. The last match wins, which favours children over
                // their parents.
                if (mouse.x >= float(r.left) && mouse.x < float(r.right) && mouse.y >= float(r.top) + top &&
                    mouse.y < float(r.bottom) + top && mouse.x >= float(pane.clip.left) &&
                    mouse.x < float(pane.clip.right) && mouse.y >= float(pane.clip.top) + top &&
                    mouse.y < float(pane.clip.bottom) + top)
                    tip = &t.text;
            }
        list->PopClipRect();
        ImGui::PopID();
    }
    // A tip shows once the mouse has rested on its rectangle.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID restId = ImGui::GetID("rest"), lastId = ImGui::GetID("lastTip");
    const int tipKey = tip ? int(ImGui::GetID(tip->c_str())) : 0;
    // The clock restarts only when the tip's text changes; moving within one rectangle does not
    // reset it. A tip first met at 10.0 seconds shows from 10.5.
    if (storage->GetInt(lastId) != tipKey) {
        storage->SetInt(lastId, tipKey);
        storage->SetFloat(restId, float(ImGui::GetTime()));
    }
    const bool waiting = tip && ImGui::GetTime() - storage->GetFloat(restId) < kTipDelay;
    // No tip appears while a bar part is held. The text goes through "%s" so that a percent sign
    // in it is not read as a format.
    if (tip && !waiting && !ImGui::IsAnyItemActive())
        ImGui::SetTooltip("%s", text::CP932ToUTF8(*tip).c_str());
    ImGui::End();
    ImGui::PopStyleVar(2);
    if (tipWaiting)
        *tipWaiting = waiting;
    return barHeld;
}

} // namespace platform::ui::devwindow
