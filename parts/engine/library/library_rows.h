#pragma once
// Row handlers the PartsEngine table shares: one template serves every
// function that only moves one model value of one widget or sprite kind.
#include <algorithm>
#include <array>
#include <string>

#include "base/interfaces/string.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_widget_model.h"
#include "parts/core/gui_widget_view.h"
#include "parts/engine/library/parts_library.h"
#include "parts/sprites/cg_sprite.h"

namespace partsengine::rows {

using C = CPartsCall;

// The ten text style words from argument `first` on: font type, size, colour
// r, g, b, character width, edge colour r, g, b, edge width.
inline CCharSpriteProperty StyleOf(C& c, int first)
{
    return CCharSpriteProperty(c.Int(first), c.Int(first + 1), c.Int(first + 2), c.Int(first + 3), c.Int(first + 4),
                               c.Float(first + 5), c.Float(first + 9), c.Int(first + 6), c.Int(first + 7),
                               c.Int(first + 8));
}

// Writes the style through the ten reference words from `first` on, in the
// order StyleOf reads them; nothing at all when one is missing.
inline void WriteStyle(C& c, int first, const CCharSpriteProperty& s)
{
    for (int i = 0; i < 10; ++i)
        if (!c.args.Ptr<void>(first + i))
            return;
    const std::int32_t ints[8] = {s.fontType,     s.size,         s.textColor[0], s.textColor[1],
                                  s.textColor[2], s.edgeColor[0], s.edgeColor[1], s.edgeColor[2]};
    for (int i = 0; i < 5; ++i)
        *c.args.IntRef(first + i) = ints[i];
    *c.args.FloatRef(first + 5) = s.charWidth;
    for (int i = 0; i < 3; ++i)
        *c.args.IntRef(first + 6 + i) = ints[5 + i];
    *c.args.FloatRef(first + 9) = s.edgeWidth;
}

// Assigns the text to the string argument, when there is one.
inline void WriteText(C& c, int i, const std::string& text)
{
    if (IString* out = c.args.Str(i))
        out->Set(text.c_str());
}

template <class T>
T ArgumentAs(C& c, int i)
{
    if constexpr (std::is_same_v<T, bool>)
        return c.Bool(i);
    else if constexpr (std::is_same_v<T, float>)
        return c.Float(i);
    else
        return c.Int(i);
}

// A widget value to the result word.
template <int Type, auto Field>
void WidgetGet(C& c)
{
    if (CGUIWidgetView* w = c.Widget(Type))
        c.Return(w->model.*Field);
}

// A widget value from argument 1: stored when it changed, the view told when Notify.
template <int Type, auto Field, bool Notify = true>
void WidgetSet(C& c)
{
    if (CGUIWidgetView* w = c.Widget(Type)) {
        using T = std::remove_cvref_t<decltype(w->model.*Field)>;
        w->model.Set(w->model.*Field, ArgumentAs<T>(c, 1), Notify);
    }
}

// The part of argument 0 made that widget; null without a part.
template <class View>
View* WidgetAs(C& c)
{
    return static_cast<View*>(c.Widget(View::kType));
}

template <int Type, int Component>
void WidgetGetColor(C& c)
{
    if (CGUIWidgetView* w = c.Widget(Type))
        c.Return(w->model.color[Component]);
}

// The three colour words, unclamped.
template <int Type>
void WidgetSetColor(C& c)
{
    if (CGUIWidgetView* w = c.Widget(Type))
        w->model.Set(w->model.color, std::array<int, 3>{c.Int(1), c.Int(2), c.Int(3)});
}

// Width and height together.
template <int Type>
void WidgetSetSize(C& c)
{
    if (CGUIWidgetView* w = c.Widget(Type))
        w->model.SetSize(c.Int(1), c.Int(2));
}

template <class View>
void WidgetSetStyle(C& c)
{
    if (View* w = WidgetAs<View>(c))
        w->Model().SetTextStyle(StyleOf(c, 1));
}

template <int Type>
void WidgetGetStyle(C& c)
{
    if (CGUIWidgetView* w = c.Widget(Type))
        WriteStyle(c, 1, w->model.style);
}

template <class View>
void WidgetSetCGName(C& c)
{
    if (View* w = WidgetAs<View>(c))
        w->Model().SetCGName(c.Text(1));
}

// A string value to the reference string of argument 1.
template <int Type, auto Field>
void WidgetGetText(C& c)
{
    if (CGUIWidgetView* w = c.Widget(Type))
        WriteText(c, 1, w->model.*Field);
}

template <int Type, auto Field>
void WidgetSetText(C& c)
{
    if (CGUIWidgetView* w = c.Widget(Type))
        w->model.Set(w->model.*Field, std::string(c.Text(1)));
}

// List values A and B together.
template <int Type>
void WidgetSetListValues(C& c)
{
    CGUIWidgetView* w = c.Widget(Type);
    if (w && (w->model.listValueA != c.Int(1) || w->model.listValueB != c.Int(2)))
        w->model.listValueA = c.Int(1), w->model.listValueB = c.Int(2), w->model.Notify();
}

// The item's text; empty out of range.
inline std::string ItemText(const CGUIWidgetModel& m, int index)
{
    return index >= 0 && std::size_t(index) < m.items.size() ? m.items[std::size_t(index)] : std::string();
}

// The sprite of the state slot the argument names, the part first made a
// plain part and the slot that kind; null for no part or a slot outside 0-3.
template <class S, S* (CLLParts::*Get)(int)>
S* SpriteOf(C& c, int stateArgument)
{
    const int state = c.Int(stateArgument);
    CGUIPartsView* view = c.PartsView();
    return view && state >= 0 && state < 4 ? (view->Parts().*Get)(state) : nullptr;
}

inline CCGSprite* CGOf(C& c, int s) { return SpriteOf<CCGSprite, &CLLParts::GetCGSprite>(c, s); }
inline CLoopCGSprite* LoopCGOf(C& c, int s) { return SpriteOf<CLoopCGSprite, &CLLParts::GetLoopCGSprite>(c, s); }
inline CTextSprite* TextSpriteOf(C& c, int s) { return SpriteOf<CTextSprite, &CLLParts::GetTextSprite>(c, s); }
inline CHGaugeSprite* HGaugeOf(C& c, int s) { return SpriteOf<CHGaugeSprite, &CLLParts::GetHGaugeSprite>(c, s); }
inline CVGaugeSprite* VGaugeOf(C& c, int s) { return SpriteOf<CVGaugeSprite, &CLLParts::GetVGaugeSprite>(c, s); }
inline CRectangleDetectionSprite* RectangleOf(C& c, int s)
{
    return SpriteOf<CRectangleDetectionSprite, &CLLParts::GetRectangleDetectionSprite>(c, s);
}
inline CCGDetectionSprite* CGDetectionOf(C& c, int s)
{
    return SpriteOf<CCGDetectionSprite, &CLLParts::GetCGDetectionSprite>(c, s);
}
inline CFlatSprite* FlatOf(C& c, int s) { return SpriteOf<CFlatSprite, &CLLParts::GetFlatSprite>(c, s); }
inline CConstructionSprite* ConstructionOf(C& c, int s)
{
    return SpriteOf<CConstructionSprite, &CLLParts::GetConstructionSprite>(c, s);
}
inline C3DLayerSprite* Layer3DOf(C& c, int s) { return SpriteOf<C3DLayerSprite, &CLLParts::Get3DLayerSprite>(c, s); }

// The part's plain view, the part first made a plain part; null for no part
// or a state slot argument outside 0-3.
inline CGUIPartsView* SlotView(C& c, int stateArgument)
{
    const int state = c.Int(stateArgument);
    CGUIPartsView* view = c.PartsView();
    return view && state >= 0 && state < 4 ? view : nullptr;
}

// Arguments 1-4: x, y, width, height.
inline std::array<int, 4> ClipOf(C& c) { return {c.Int(1), c.Int(2), c.Int(3), c.Int(4)}; }

} // namespace partsengine::rows
