#pragma once
// The helpers of the rows of function 0 (ref_rows.cpp): they find a part, an
// activity, a sprite or a widget from the script's arrays, and move model
// values, text styles and construction steps in and out of them.
//
// Sections, each opened by its marker line "// [name]":
//   [helpers]            a part, an activity, a layer's place, model ints
//   [sprites]            the sprite of a state slot, clips, sprite ints, text spacing
//   [widgets]            a part as a widget; widget ints and flags; check box and layout box sizes
//   [steps]              text styles and construction steps in and out of the arrays
//   [activities]         intents and function maps of an activity
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/interfaces/string.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_widget_model.h"
#include "parts/core/gui_widget_view.h"
#include "parts/engine/gui_engine.h"
#include "parts/engine/library/parts_library.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/text_sprite.h"

namespace partsengine::refrows {

// [helpers] A part, an activity, a layer's place, model ints.
using R = CPartsRefCall;

// The part of I[0]; null (after the script error) for a number below 1.
inline CGUIComponent* Part(R& c) { return c.engine.Stack().FindComponent(c.I(0)); }

inline CActivityData* Activity(R& c) { return c.engine.FindActivity(TextOf(c.S(0))); }

inline int LayerPosition(CGUIControllerStack& stack, int id)
{
    const auto& layers = stack.Layers();
    for (std::size_t i = layers.size(); i-- > 0;)
        if (layers[i]->GetId() == id)
            return int(i);
    return -1;
}

// An int of the part's model into I[1]; 0 without a part.
template <std::int32_t CGUIModel::*field>
void GetModelInt(R& c)
{
    CGUIComponent* part = Part(c);
    c.I(1) = part ? part->Model().*field : 0;
}

using M = CGUIWidgetModel;

// [sprites] The sprite of a state slot, clips, sprite ints, text spacing.
// The sprite of the state slot I[k], the part first made a plain part and the
// slot that kind; null for no part or a slot outside 0-3.
template <class S, S* (CLLParts::*Get)(int)>
S* SpriteAt(R& c, int k)
{
    const int state = c.I(k);
    CGUIComponent* part = Part(c);
    return part && state >= 0 && state < 4 ? (part->MakePartsView()->Parts().*Get)(state) : nullptr;
}

inline CCGSprite* CGAt(R& c, int k) { return SpriteAt<CCGSprite, &CLLParts::GetCGSprite>(c, k); }
inline CLoopCGSprite* LoopCGAt(R& c, int k) { return SpriteAt<CLoopCGSprite, &CLLParts::GetLoopCGSprite>(c, k); }
inline CTextSprite* TextAt(R& c, int k) { return SpriteAt<CTextSprite, &CLLParts::GetTextSprite>(c, k); }
inline CFlatSprite* FlatAt(R& c, int k) { return SpriteAt<CFlatSprite, &CLLParts::GetFlatSprite>(c, k); }
inline CConstructionSprite* ConstructionAt(R& c, int k)
{
    return SpriteAt<CConstructionSprite, &CLLParts::GetConstructionSprite>(c, k);
}
inline CMovieSprite* MovieAt(R& c, int k) { return SpriteAt<CMovieSprite, &CLLParts::GetMovieSprite>(c, k); }

// The part's plain view when I[k] names a state slot 0-3, the part first made
// a plain part; null otherwise.
inline CGUIPartsView* SlotViewAt(R& c, int k)
{
    const int state = c.I(k);
    CGUIComponent* part = Part(c);
    CGUIPartsView* view = part ? part->MakePartsView() : nullptr;
    return view && state >= 0 && state < 4 ? view : nullptr;
}

// The numeral of the state slot I[k].
inline CNumeralSprite* NumeralOf(R& c, int k) { return SpriteAt<CNumeralSprite, &CLLParts::GetNumeralSprite>(c, k); }

// The clip rectangle into I[1]-I[4], the state slot in I[5]; untouched without the sprite.
template <class S, S* (CLLParts::*Get)(int)>
void GetClip(R& c)
{
    if (S* s = SpriteAt<S, Get>(c, 5))
        for (int i = 0; i < 4; ++i)
            c.I(1 + i) = s->clip[std::size_t(i)];
}

// A sprite's int into I[2], the state slot in I[1]; 0 without the sprite.
template <class S, S* (CLLParts::*Get)(int), int S::*field>
void GetSpriteInt(R& c)
{
    S* s = SpriteAt<S, Get>(c, 1);
    c.I(2) = s ? s->*field : 0;
}

// A text sprite's spacing into I[2], the state slot in I[1]; 0 without the sprite.
template <int (CTextSprite::*get)() const>
void GetTextSpacing(R& c)
{
    CTextSprite* s = SpriteAt<CTextSprite, &CLLParts::GetTextSprite>(c, 1);
    c.I(2) = s ? (s->*get)() : 0;
}

template <int CNumeralSprite::*field>
void GetNumeralInt(R& c)
{
    GetSpriteInt<CNumeralSprite, &CLLParts::GetNumeralSprite, field>(c);
}

// [widgets] A part as a widget; widget ints and flags; shown sizes.
// The part I[0], first made the widget; null for a number below 1.
inline CGUIWidgetView* WidgetAt(R& c, int type)
{
    CGUIComponent* part = Part(c);
    return part ? part->MakeWidgetView(type) : nullptr;
}

template <class View>
View* WidgetAs(R& c)
{
    return static_cast<View*>(WidgetAt(c, View::kType));
}

template <int Type, int M::*field>
void SetWidgetInt(R& c)
{
    if (CGUIWidgetView* w = WidgetAt(c, Type))
        w->model.Set(w->model.*field, c.I(1));
}

template <int Type, int M::*field>
void GetWidgetInt(R& c)
{
    CGUIWidgetView* w = WidgetAt(c, Type);
    c.I(1) = w ? w->model.*field : 0;
}

// Set only by 1.
template <int Type, bool M::*field>
void SetWidgetFlag(R& c)
{
    if (CGUIWidgetView* w = WidgetAt(c, Type))
        w->model.Set(w->model.*field, c.I(1) == 1);
}

template <int Type, bool M::*field>
void GetWidgetFlag(R& c)
{
    CGUIWidgetView* w = WidgetAt(c, Type);
    c.I(1) = w && w->model.*field ? 1 : 0;
}

// The check box as shown: its normal CG's size when the CG has one, else its own.
template <int M::*field, int (CSpriteEngineWrapper::*size)(const std::string&)>
void GetCheckBoxSize(R& c)
{
    CGUIWidgetView* w = WidgetAt(c, kCheckBoxView);
    if (!w) {
        c.I(1) = 0;
        return;
    }
    const int shown = w->model.partNames.empty() ? 0 : (c.engine.Sprites().*size)(w->model.partNames[0]);
    c.I(1) = shown != 0 ? shown : w->model.*field;
}

template <int I>
void GetLayoutBoxMargin(R& c)
{
    CGUIWidgetView* w = WidgetAt(c, kLayoutBoxView);
    c.I(1) = w ? w->model.margins[I] : 0;
}

// [steps] Text styles and construction steps in and out of the arrays.
// The ten style values into I[1]-I[5], F[0], I[6]-I[8], F[1].
inline void WriteStyle(R& c, const CCharSpriteProperty& s)
{
    c.I(1) = s.fontType, c.I(2) = s.size;
    c.I(3) = s.textColor[0], c.I(4) = s.textColor[1], c.I(5) = s.textColor[2];
    c.F(0) = s.charWidth;
    c.I(6) = s.edgeColor[0], c.I(7) = s.edgeColor[1], c.I(8) = s.edgeColor[2];
    c.F(1) = s.edgeWidth;
}

// A construction step whose 21 integers (kind first) start at I[k], its style
// after them, the CG name and text in S[0], S[1] and the last flag after the style.
inline CConstructionProcess ReadStep(R& c, int k)
{
    CConstructionProcess step;
    for (int i = 0; i < 21; ++i)
        step.values[std::size_t(i)] = c.I(k + i);
    step.style = CCharSpriteProperty(c.I(k + 21), c.I(k + 22), c.I(k + 23), c.I(k + 24), c.I(k + 25), c.F(0), c.F(1),
                                     c.I(k + 26), c.I(k + 27), c.I(k + 28));
    step.cgName = TextOf(c.S(0));
    step.text = TextOf(c.S(1));
    step.final = c.I(k + 29) != 0;
    return step;
}

inline void WriteStep(R& c, int k, const CConstructionProcess& step)
{
    for (int i = 0; i < 21; ++i)
        c.I(k + i) = step.values[std::size_t(i)];
    const CCharSpriteProperty& s = step.style;
    c.I(k + 21) = s.fontType, c.I(k + 22) = s.size;
    c.I(k + 23) = s.textColor[0], c.I(k + 24) = s.textColor[1], c.I(k + 25) = s.textColor[2];
    c.F(0) = s.charWidth;
    c.I(k + 26) = s.edgeColor[0], c.I(k + 27) = s.edgeColor[1], c.I(k + 28) = s.edgeColor[2];
    c.F(1) = s.edgeWidth;
    c.S(0)->Set(step.cgName.c_str());
    c.S(1)->Set(step.text.c_str());
    c.I(k + 29) = step.final ? 1 : 0;
}

// [activities] Intents and function maps of an activity.
// The intent S[1] of the activity S[0]; null when either is missing.
inline const CIntentData* IntentOf(R& c)
{
    CActivityData* a = Activity(c);
    if (!a)
        return nullptr;
    const auto it = a->intents.find(TextOf(c.S(1)));
    return it == a->intents.end() ? nullptr : &it->second;
}

// The function map of (part name S[1], key I[0]) of the activity S[0], made
// when missing; null without the activity.
inline CActivityFuncMap* FunctionMapOf(R& c)
{
    CActivityData* a = Activity(c);
    return a ? &a->funcMaps[TextOf(c.S(1))][c.I(0)] : nullptr;
}

} // namespace partsengine::refrows
