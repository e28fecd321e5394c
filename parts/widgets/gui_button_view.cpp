/*
 * Draws a push button, handles its events, and supplies the text measuring and placing helpers
 * that the check box uses too. Rebuild turns the model into pictures: for states 1 to 3 it picks a
 * CG or a painted look, puts the label over it, and stores the size that layout asks for. Events
 * of the inner part come back through OnEvent, which keeps the hover flag behind the display
 * state, drops clicks on a disabled button and feeds drags to the outer component. Save and Load
 * depend on one shared field order, and Load replaces the live model only after the whole record
 * has been read.
 */
#include "parts/widgets/gui_button_view.h"

#include <algorithm>
#include <cstdint>

#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/widgets/gui_plain_cg.h"
#include "render/sprites/text_pictures.h"

namespace partsengine {

// Walks the bytes once, summing character widths per line and keeping the widest sum. The
// character spacing is added with every character and taken off once at the end: two characters of
// width 10 with spacing 2 give 24, then 22. Empty text yields minus the spacing, so callers must
// cope with a width below 1.
void MeasureWidgetText(const std::string& text, const CCharSpriteProperty& style, int charSpace, int lineSpace,
                       int& width, int& height)
{
    CSpriteEngineWrapper engine;
    // The engine measures in its current text style.
    if (chipmunk::CTextSpriteProperty* p = engine.GetTextProperty()) {
        p->fontType = style.fontType;
        p->size = style.size;
        for (int i = 0; i < 3; ++i) {
            // Clamped before the cast, which would otherwise wrap: 256 would turn into 0.
            p->textColor[i] = static_cast<std::uint8_t>(std::clamp(style.textColor[i], 0, 255));
            p->edgeColor[i] = static_cast<std::uint8_t>(std::clamp(style.edgeColor[i], 0, 255));
        }
        p->textColor[3] = p->edgeColor[3] = 255;
        p->boldWidth = style.charWidth;
        p->edgeWidth = style.edgeWidth;
    }
    const int lineHeight = style.GetCharCellSize();
    // Summed in 64 bits, since large spacings over many lines could overflow an int; the results
    // are cut to int range at the end.
    long long h = lineHeight, line = 0, widest = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0x0A) {
            h += static_cast<long long>(lineSpace) + lineHeight;
            widest = std::max(widest, line);
            line = 0;
            ++i;
            continue;
        }
        // A lead byte without its trail byte is measured alone.
        const bool twoBytes = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF)) && i + 1 < text.size();
        // The two ranges are Shift-JIS lead bytes. Such a character has to reach the engine as one
        // piece, as its halves measured separately would give two wrong widths.
        const std::size_t n = twoBytes ? 2 : 1;
        line += static_cast<long long>(charSpace) + engine.GetTextSize(text.substr(i, n));
        i += n;
    }
    // The last line has no newline to close it, so it is compared here.
    widest = std::max(widest, line);
    width = int(std::clamp<long long>(widest - charSpace, INT32_MIN, INT32_MAX));
    height = int(std::clamp<long long>(h - lineSpace, INT32_MIN, INT32_MAX));
}

void PlaceWidgetText(int alignment, int areaWidth, int areaHeight, int textWidth, int textHeight, int& x, int& y)
{
    x = y = 0;
    // This check must come first: alignment 0 would give column -1 and fall into the right-hand
    // case below.
    if (alignment < 1 || alignment > 9)
        return;
    // Sizes and spacings read from a save may be anything: worked out wide, held to int.
    const long long dx = 0LL + areaWidth - textWidth - 6, dy = 0LL + areaHeight - textHeight - 6;
    // Alignments run row by row from the top left: 6 gives column 2 and row 1, the right edge at
    // middle height.
    const int column = (alignment - 1) % 3, row = (alignment - 1) / 3;
    const auto held = [](long long v) { return int(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); };
    // With an area 100 wide and a text 40 wide, dx is 54 and x becomes 3, 30 or 57; the last ends
    // at 97, three pixels from the edge. A text wider than the area can get a negative x.
    x = held(column == 0 ? 3 : column == 1 ? dx / 2 + 3 : dx + 3);
    y = held(row == 0 ? 3 : row == 1 ? dy / 2 + 3 : dy + 3);
}

CGUIButtonView::CGUIButtonView(CGUIComponent* component) : CGUIWidgetViewOf(component)
{
    // Inner() takes the front of the part list unchecked, so the part is added before anything can
    // ask for it.
    AddInnerPart();
    OnModelUpdate();
}

CGUIPartsView* CGUIButtonView::Inner() { return InnerParts().front()->MakePartsView(); }

void CGUIButtonView::Rebuild()
{
    dirty = true;
    CGUIPartsView* inner = Inner();
    // A button never reports itself as the layer's last clicked part.
    inner->SetReportClick(false);
    const CGUIButtonModel& m = Model();
    const std::vector<std::string>& names = m.partNames;
    // A missing name reads as empty, which sends that state to its painted look.
    const auto name = [&](std::size_t i) { return i < names.size() ? names[i] : std::string(); };
    CGUIPlainCG plain[4] = {{m.color[0], m.color[1], m.color[2]},
                            {m.color[0], m.color[1], m.color[2]},
                            {m.color[0], m.color[1], m.color[2]},
                            {m.color[0], m.color[1], m.color[2]}};
    plain[0].Choose(CGUIPlainCG::kNormal);
    plain[1].Choose(CGUIPlainCG::kOn);
    plain[2].Choose(CGUIPlainCG::kDown);
    plain[3].Choose(CGUIPlainCG::kDisabled);
    // Enabled, state n takes name and look n - 1. Disabled, the three states share entry 3 and the
    // label shift is off, so hovering or pressing changes nothing on screen.
    if (m.enabled) {
        for (int state = 1; state <= 3; ++state)
            BuildState(state, name(std::size_t(state - 1)), looks[state - 1] ? looks[state - 1] : &plain[state - 1],
                       true);
    } else {
        for (int state = 1; state <= 3; ++state)
            BuildState(state, name(3), looks[3] ? looks[3] : &plain[3], false);
    }
    CSpriteEngineWrapper engine;
    const std::string normal = name(0);
    // The normal CG decides the reported size even while the disabled picture is shown; without it
    // the model's size counts.
    const bool known = !normal.empty() && engine.ExistsCG(normal);
    width_ = known ? engine.GetCGWidth(normal) : m.width;
    height_ = known ? engine.GetCGHeight(normal) : m.height;
}

void CGUIButtonView::BuildState(int state, const std::string& cgName, IAddConstructionPartsProcess* look,
                                bool textShift)
{
    if (!cgName.empty() && CSpriteEngineWrapper().ExistsCG(cgName))
        BuildCGLook(state, cgName);
    else
        BuildPlainLook(state, look, Model().width, Model().height, textShift);
}

void CGUIButtonView::AddText(int state, int areaWidth, int areaHeight, int shift)
{
    const CGUIButtonModel& m = Model();
    int tw = 0, th = 0, x = 0, y = 0;
    MeasureWidgetText(m.text, m.style, m.charSpacing, m.lineSpacing, tw, th);
    PlaceWidgetText(m.textAlign, areaWidth, areaHeight, tw, th, x, y);
    // At the far end of int the pressed label stays where it is.
    if (x > INT32_MAX - shift || y > INT32_MAX - shift)
        shift = 0;
    // The text is blended over what the earlier processes drew, so callers add the picture first
    // and call Build last.
    Inner()->Parts().GetConstructionSprite(state)->AddBlendTextProcess(x + shift, y + shift, m.text, m.style,
                                                                       m.charSpacing, m.lineSpacing);
}

void CGUIButtonView::BuildCGLook(int state, const std::string& cgName)
{
    CSpriteEngineWrapper engine;
    CConstructionSprite* s = Inner()->Parts().GetConstructionSprite(state);
    // Processes left from the previous build would otherwise run again ahead of the new ones.
    s->processes.clear();
    s->AddCreateFromCGProcess(cgName);
    // The label is placed by the size of this state's own CG, and it does not shift when pressed.
    AddText(state, engine.GetCGWidth(cgName), engine.GetCGHeight(cgName), 0);
    s->Build();
}

void CGUIButtonView::BuildPlainLook(int state, IAddConstructionPartsProcess* look, int width, int height,
                                    bool textShift)
{
    // With no look or no area the state is left as it was.
    if (!look || width <= 0 || height <= 0)
        return;
    CLLParts& parts = Inner()->Parts();
    CConstructionSprite* s = parts.GetConstructionSprite(state);
    s->AddCreatePixelOnlyProcess(width, height);
    look->AddProcess(parts, width, height, state);
    // The label moves down and right by one pixel while pressed.
    AddText(state, width, height, textShift && state == 3 ? 1 : 0);
    s->Build();
}

void CGUIButtonView::AfterSync(CGUIComponent* inner)
{
    CGUIPartsView* view = inner->MakePartsView();
    const CGUIButtonModel& m = Model();
    // The inner part plays the sounds: state 2 on entering, state 3 on a click.
    view->SetStateSound(2, m.cursorSound);
    view->SetStateSound(3, m.clickSound);
    // Stays on for a disabled button too; OnEvent is where its clicks are dropped.
    view->SetClickable(true);
    view->SetDraggable(m.draggable);
    view->SetAlphaHitTest(m.pixelDetection);
}

bool CGUIButtonView::HitTest(int x, int y, bool useState)
{
    CGUIView* view = InnerParts().front()->GetView();
    return view && view->HitTest(x, y, useState);
}

int CGUIButtonView::OnEvent(IEventSender* sender, const GUIEvent& event)
{
    switch (event.slot) {
    case kCursorLeave: hover_ = false; break;
    case kHover: hover_ = true; break;
    case kClick:
        // Returning here keeps the click from the base class, which would pass it on.
        if (!Model().enabled)
            return 0;
        break;
    // Both drag calls get the outer component's model, not the inner part's.
    case kDragBegin: drag_.Begin(GetComponent()->Model()); break;
    case kDragStep: drag_.Step(GetComponent()->Model(), event); break;
    default: break;
    }
    return CGUIWidgetView::OnEvent(sender, event);
}

// The record has no field tags, so order and widths must match Load exactly.
bool CGUIButtonView::Save(fileimage::CFileImageMaker& image) const
{
    const CGUIButtonModel& m = Model();
    image.WriteInt(m.width).WriteInt(m.height);
    image.WriteU8(m.draggable).WriteU8(m.enabled).WriteU8(m.pixelDetection);
    image.WriteInt(m.color[0]).WriteInt(m.color[1]).WriteInt(m.color[2]);
    WriteTextStyleRecord(image, m.style);
    image.WriteInt(m.cursorSound).WriteInt(m.clickSound);
    image.WriteString(m.cgName.c_str());
    image.WriteString(m.text.c_str());
    image.WriteInt(m.textAlign).WriteInt(m.charSpacing).WriteInt(m.lineSpacing);
    return true;
}

bool CGUIButtonView::Load(fileimage::CFileImageAnalyser& image, bool)
{
    fileimage::CRecordScope record(image, "view", GetType());
    // Values are read into a separate model that starts from the type's defaults, so a short or
    // broken record leaves the button unchanged.
    CGUIButtonModel m;
    static_cast<CGUIWidgetModel&>(m) = CGUIWidgetModel::ForType(kButtonView);
    std::string cgName;
    bool ok = image.ReadInt(m.width) && image.ReadInt(m.height) && image.ReadBool(m.draggable) &&
        image.ReadBool(m.enabled) && image.ReadBool(m.pixelDetection) && image.ReadInt(m.color[0]) &&
        image.ReadInt(m.color[1]) && image.ReadInt(m.color[2]) && ReadTextStyleRecord(image, m.style) &&
        image.ReadInt(m.cursorSound) && image.ReadInt(m.clickSound) && image.ReadString(cgName) &&
        image.ReadString(m.text) && image.ReadInt(m.textAlign) && image.ReadInt(m.charSpacing) &&
        image.ReadInt(m.lineSpacing);
    if (!ok)
        return record.Close(false);
    m.SetCGName(cgName);
    // The assignment below copies the observer as well; unless it is set here, the live model
    // would lose its link to this view.
    m.observer = this;
    static_cast<CGUIWidgetModel&>(Model()) = m;
    // Plain assignment tells nobody, so the update is triggered by hand.
    OnModelUpdate();
    return record.Close(true);
}

} // namespace partsengine
