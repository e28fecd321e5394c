/*
 * Serves a numbered set of script functions whose arguments and results both travel in three
 * arrays of ints, floats and strings. A constant table ties each number to a name, to the count of
 * leading elements it uses in each array, and to a handler. PartsRefDispatch finds the row, proves
 * that those elements can be reached, then runs the handler on a CPartsRefCall. Handlers index the
 * arrays without further checks, so the counts in a row must cover the highest index its handler
 * touches.
 */
#include <algorithm>
#include <cstdio>

#include "base/interfaces/string.h"
#include "base/interfaces/vm_array.h"
#include "parts/core/gui_engine.h"
#include "parts/core/library/parts_library.h"
#include "parts/widgets/gui_view.h"
#include "platform/text/sjis.h"

namespace partsengine {

namespace {

using R = CPartsRefCall;

// The part of I[0]; null (after the script error) for a number below 1.
CGUIComponent* Part(R& c) { return c.engine.Stack().FindComponent(c.I(0)); }

// Looks the activity up by the name in S[0] and creates nothing. Handlers must allow for null,
// which they report as 0 or an empty string.
CActivityData* Activity(R& c) { return c.engine.FindActivity(TextOf(c.S(0))); }

// Position of the layer with this id in the stack's list, or -1. The search runs from the back, so
// with ids 5, 9, 5 a search for 5 gives 2.
int LayerPosition(CGUIControllerStack& stack, int id)
{
    // The unsigned index is tested before it is decremented: three layers give 2, 1, 0, and an
    // empty list never enters the body.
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
    // The member pointer is a template argument, so each instantiation is a plain function that a
    // table row can name as its handler.
    c.I(1) = part ? part->Model().*field : 0;
}

// The numeral of the state slot I[k]; null for no part or a slot outside 0-3.
CNumeralSprite* NumeralOf(R& c, int k)
{
    // Which int holds the slot differs from row to row, hence k: it is I[1] in several getters,
    // but I[9] for the text style and I[13] for the glyph widths.
    const int state = c.I(k);
    CGUIComponent* part = Part(c);
    // The range test comes before MakePartsView, so a bad slot number leaves the part as it was.
    return part && state >= 0 && state < 4 ? part->MakePartsView()->Parts().GetNumeralSprite(state) : nullptr;
}

// A numeral's int into I[2]; 0 without one.
template <int CNumeralSprite::*field>
void GetNumeralInt(R& c)
{
    CNumeralSprite* n = NumeralOf(c, 1);
    c.I(2) = n ? n->*field : 0;
}

// Element counts: the leading integers, floats and strings a row reads or writes.
constexpr PartsRefFunction kRefFunctions[] = {
    // Layers.
    {0, "PartsRefSelectLayer", 1, 0, 0, [](R& c) { c.engine.Stack().SelectCurrentLayer(c.I(0)); }},
    {1, "PartsRefGetCurrentLayer", 1, 0, 0,
     [](R& c) {
         CGUIController* layer = c.engine.Stack().GetInputLayer();
         c.I(0) = layer ? layer->GetId() : 0;
     }},
    {2, "PartsRefGetRootLayer", 1, 0, 0,
     [](R& c) {
         // EnsureRoot has to come first, because the result of GetRoot is dereferenced without a
         // null test.
         c.engine.Stack().EnsureRoot();
         c.I(0) = c.engine.Stack().GetRoot()->GetId();
     }},
    {3, "PartsRefGetLayerIndex", 2, 0, 0, [](R& c) { c.I(1) = LayerPosition(c.engine.Stack(), c.I(0)); }},
    {4, "PartsRefGetLayerAt", 2, 0, 0,
     [](R& c) {
         CGUIControllerStack& stack = c.engine.Stack();
         const auto& layers = stack.Layers();
         // Without this exit the clamp below would produce index -1 for an empty list and read
         // outside it.
         if (layers.empty()) {
             c.I(1) = -1;
             return;
         }
         int index = c.I(0);
         // A negative index asks for the current layer, or the last one if the current layer is
         // not in the list.
         if (index < 0) {
             const auto it = std::find(layers.begin(), layers.end(), stack.GetCurrent());
             index = it == layers.end() ? int(layers.size()) - 1 : int(it - layers.begin());
         }
         // Too large an index falls back to the last layer: with three layers, 7 becomes 2.
         index = std::min(index, int(layers.size()) - 1);
         c.I(1) = layers[std::size_t(index)]->GetId();
     }},
    {5, "PartsRefGetLayerCount", 1, 0, 0, [](R& c) { c.I(0) = int(c.engine.Stack().Layers().size()); }},
    {6, "PartsRefSuspendMotion", 1, 0, 0,
     [](R& c) {
         c.engine.SuspendMotion(c.I(0) != 0);
         if (IPartsSpriteEngine* sprites = c.engine.Sprites().Engine())
             sprites->SetScreenOffset(0, 0); // also when the flag changed nothing
     }},
    {7, "PartsRefSetSaveFlag", 2, 0, 0,
     [](R& c) {
         // Only exactly 1 sets the flag and any other value clears it, unlike the suspend flag
         // above, where every nonzero value counts.
         if (CGUIComponent* part = Part(c))
             part->Model().saveFlag = c.I(1) == 1; // saved as it stands, nothing to redraw
     }},
    {8, "PartsRefGetSaveFlag", 2, 0, 0,
     [](R& c) {
         CGUIComponent* part = Part(c);
         c.I(1) = part && part->Model().saveFlag ? 1 : 0;
     }},
    {9, "PartsRefCaptureScreen", 2, 0, 1,
     [](R& c) { c.I(1) = c.engine.CaptureScreenToFile(TextOf(c.S(0)), c.I(0)) ? 1 : 0; }},
    // Activities.
    {10, "PartsRefActivityExists", 1, 0, 1, [](R& c) { c.I(0) = Activity(c) ? 1 : 0; }},
    {11, "PartsRefAddActivity", 1, 0, 1, [](R& c) { c.I(0) = c.engine.Activities().Add(TextOf(c.S(0))) ? 1 : 0; }},
    {12, "PartsRefActivityAddPart", 2, 0, 2,
     [](R& c) {
         CActivityData* a = Activity(c);
         const std::string name = TextOf(c.S(1));
         // Both the name and the number must be new to the activity, so this row never adds a
         // second entry for either. The null test stands first because the other two dereference
         // the activity.
         const bool added = a && !a->HasPartName(name) && !a->HasPartNumber(c.I(0));
         if (added)
             a->AddPart(name, c.I(0));
         c.I(1) = added ? 1 : 0;
     }},
    {13, "PartsRefActivityRemovePart", 1, 0, 2,
     [](R& c) {
         CActivityData* a = Activity(c);
         if (a)
             a->RemovePartName(TextOf(c.S(1)));
         // Tells whether the activity exists, not whether the name was in it.
         c.I(0) = a ? 1 : 0;
     }},
    {14, "PartsRefActivityClearParts", 1, 0, 1,
     [](R& c) {
         CActivityData* a = Activity(c);
         std::string name;
         int number = 0;
         // Always takes entry 0, since removing an entry moves the rest down. Stepping an index
         // through A, B, C would remove A and then skip B.
         while (a && a->GetPartAt(0, name, number))
             a->RemovePartName(name);
         c.I(0) = a ? 1 : 0;
     }},
    {15, "PartsRefActivityGetPartCount", 1, 0, 1,
     [](R& c) {
         CActivityData* a = Activity(c);
         c.I(0) = a ? int(a->PartCount()) : 0;
     }},
    {16, "PartsRefActivityGetPartAt", 3, 0, 2,
     [](R& c) {
         CActivityData* a = Activity(c);
         std::string name;
         int number = 0;
         // The sign is tested before the cast, which would turn -1 into a huge index.
         const bool found = a && c.I(0) >= 0 && a->GetPartAt(std::size_t(c.I(0)), name, number);
         // On failure S[1] and I[1] keep what they held; only I[2] tells the script that nothing
         // was found.
         if (found) {
             c.S(1)->Set(name.c_str());
             c.I(1) = number;
         }
         c.I(2) = found ? 1 : 0;
     }},
    {17, "PartsRefActivityHasPartName", 1, 0, 2,
     [](R& c) {
         CActivityData* a = Activity(c);
         c.I(0) = a && a->HasPartName(TextOf(c.S(1))) ? 1 : 0;
     }},
    {18, "PartsRefActivityHasPartNumber", 2, 0, 1,
     [](R& c) {
         CActivityData* a = Activity(c);
         c.I(1) = a && a->HasPartNumber(c.I(0)) ? 1 : 0;
     }},
    {19, "PartsRefActivityGetPartNumber", 1, 0, 2,
     [](R& c) {
         CActivityData* a = Activity(c);
         const std::string wanted = TextOf(c.S(1));
         std::string name;
         int number = 0;
         // The 0 set here stands if the activity or the name is missing. The loop does not stop at
         // a match, so a later entry of the same name would win.
         c.I(0) = 0;
         for (std::size_t i = 0; a && a->GetPartAt(i, name, number); ++i)
             if (name == wanted)
                 c.I(0) = number;
     }},
    {20, "PartsRefActivityGetPartName", 1, 0, 2,
     [](R& c) {
         CActivityData* a = Activity(c);
         std::string name, found;
         int number = 0;
         // Unlike the lookup by name, this stops at the first entry whose number matches and whose
         // name is not empty.
         for (std::size_t i = 0; a && found.empty() && a->GetPartAt(i, name, number); ++i)
             if (number == c.I(0))
                 found = name;
         c.S(1)->Set(found.c_str());
     }},
    // Totals, corners and links of one part.
    {43, "PartsRefGetTotalX", 1, 1, 0,
     [](R& c) {
         CGUIComponent* part = Part(c);
         c.F(0) = part ? part->GetTotalX() : 0.0f;
     }},
    {44, "PartsRefGetTotalY", 1, 1, 0,
     [](R& c) {
         CGUIComponent* part = Part(c);
         c.F(0) = part ? part->GetTotalY() : 0.0f;
     }},
    {45, "PartsRefGetTotalZ", 2, 0, 0,
     [](R& c) {
         CGUIComponent* part = Part(c);
         c.I(1) = part ? part->GetTotalZ() : 0;
     }},
    {46, "PartsRefGetMaxTotalZ", 2, 0, 0,
     [](R& c) {
         CGUIComponent* part = Part(c);
         c.I(1) = part ? part->GetMaxTotalZInTree() : 0;
     }},
    {47, "PartsRefGetCorners", 2, 8, 0,
     [](R& c) {
         CGUIComponent* part = Part(c);
         // Without a part the eight floats keep their old contents, where the neighbouring getters
         // write 0.
         if (!part)
             return;
         float corners[4][2] = {};
         part->GetScreenCorners(c.I(1), corners);
         // Flattens the corners pair by pair: F[5] comes from corners[2][1].
         for (int i = 0; i < 8; ++i)
             c.F(i) = corners[i / 2][i % 2];
     }},
    {48, "PartsRefSetStateLock", 2, 0, 0,
     [](R& c) {
         if (CGUIComponent* part = Part(c))
             part->Model().stateLock = c.I(1) == 1;
     }},
    {49, "PartsRefGetStateLock", 2, 0, 0,
     [](R& c) {
         CGUIComponent* part = Part(c);
         c.I(1) = part && part->Model().stateLock ? 1 : 0;
     }},
    {50, "PartsRefSetHScrollLink", 2, 0, 0,
     [](R& c) {
         if (CGUIComponent* part = Part(c))
             part->SetHScrollLink(c.I(1));
     }},
    {51, "PartsRefSetVScrollLink", 2, 0, 0,
     [](R& c) {
         if (CGUIComponent* part = Part(c))
             part->SetVScrollLink(c.I(1));
     }},
    {52, "PartsRefGetHScrollLink", 2, 0, 0, GetModelInt<&CGUIModel::hScrollLink>},
    {53, "PartsRefGetVScrollLink", 2, 0, 0, GetModelInt<&CGUIModel::vScrollLink>},
    {54, "PartsRefSetRateLink", 2, 0, 0,
     [](R& c) {
         if (CGUIComponent* part = Part(c))
             part->SetRateScrollLink(c.I(1));
     }},
    {55, "PartsRefGetRateLink", 2, 0, 0, GetModelInt<&CGUIModel::rateScrollLink>},
    {56, "PartsRefSetCheckBoxLink", 2, 0, 0,
     [](R& c) {
         if (CGUIComponent* part = Part(c))
             part->SetCheckBoxLink(c.I(1));
     }},
    {57, "PartsRefGetCheckBoxLink", 2, 0, 0, GetModelInt<&CGUIModel::checkBoxLink>},
    // The part tree.
    {58, "PartsRefIsChild", 3, 0, 0,
     [](R& c) {
         CGUIComponent* part = Part(c);
         c.I(2) = part && part->Model().HasChild(c.I(1)) ? 1 : 0;
     }},
    {59, "PartsRefDetachChildren", 1, 0, 0,
     [](R& c) {
         if (CGUIComponent* part = Part(c))
             part->DetachChildren();
     }},
    {60, "PartsRefAddChild", 2, 0, 0,
     [](R& c) {
         CGUIComponent* parent = Part(c);
         // The child is looked up through the parent's own list, not across the layer stack as
         // Part does for the parent.
         CGUIComponent* child = parent ? parent->GetList()->GetComponent(c.I(1)) : nullptr;
         if (child)
             child->SetParent(parent->GetNumber()); // moves the number to the end of the children
     }},
    {61, "PartsRefInsertChild", 3, 0, 0,
     [](R& c) {
         CGUIComponent* parent = Part(c);
         CGUIComponent* child = parent ? parent->GetList()->GetComponent(c.I(1)) : nullptr;
         // InsertChild runs only once SetParent has succeeded; otherwise the parent could list a
         // number whose own model does not point back to it.
         if (child && child->SetParent(parent->GetNumber()))
             parent->Model().InsertChild(c.I(1), c.I(2));
     }},
    {62, "PartsRefRemoveChild", 2, 0, 0,
     [](R& c) {
         CGUIComponent* parent = Part(c);
         if (!parent)
             return;
         // The number leaves the child list even if no component answers to it.
         parent->Model().RemoveChildNumber(c.I(1));
         CGUIComponent* child = parent->GetList()->FindComponent(c.I(1));
         // The link is cleared only if it still names this parent, so a part that belongs
         // elsewhere is not detached from there.
         if (child && child->Model().parent == parent->GetNumber())
             child->SetParent(0);
     }},
    {63, "PartsRefGetChildCount", 2, 0, 0,
     [](R& c) {
         CGUIComponent* part = Part(c);
         c.I(1) = part ? int(part->Model().children.size()) : 0;
     }},
    {64, "PartsRefGetChildIndex", 3, 0, 0,
     [](R& c) {
         CGUIComponent* part = Part(c);
         // -1 covers both a missing part and a number that is not a child. With children 12, 7,
         // 30, asking for 7 gives 1 and asking for 8 gives -1.
         int index = -1;
         if (part) {
             const auto& children = part->Model().children;
             const auto it = std::find(children.begin(), children.end(), c.I(1));
             index = it == children.end() ? -1 : int(it - children.begin());
         }
         c.I(2) = index;
     }},
    {65, "PartsRefGetChildAt", 3, 0, 0,
     [](R& c) {
         CGUIComponent* part = Part(c);
         const int i = c.I(1);
         // 0 marks an index out of range; it cannot be mistaken for a child, as part numbers start
         // at 1.
         c.I(2) = part && i >= 0 && std::size_t(i) < part->Model().children.size()
             ? part->Model().children[std::size_t(i)]
             : 0;
     }},
    // Numeral sprites.
    {125, "PartsGetNumeralCGName", 2, 0, 1,
     [](R& c) {
         CNumeralSprite* n = NumeralOf(c, 1);
         c.S(0)->Set(n ? n->cgName.c_str() : "");
     }},
    {126, "PartsRefGetNumeralGlyphWidths", 14, 0, 0,
     [](R& c) {
         // A numeral without a full strip writes the widths it has, then 0.
         if (CNumeralSprite* n = NumeralOf(c, 13))
             for (int i = 0; i < CNumeralSprite::kGlyphCount; ++i)
                 c.I(1 + i) = std::size_t(i) < n->glyphWidths.size() ? n->glyphWidths[std::size_t(i)] : 0;
     }},
    {127, "PartsRefSetNumeralTextStyle", 10, 2, 0,
     [](R& c) {
         CNumeralSprite* n = NumeralOf(c, 9);
         if (!n)
             return;
         // The two floats go in between the fifth and sixth int, so the constructor's order is not
         // simply that of the int array.
         const CCharSpriteProperty style(c.I(1), c.I(2), c.I(3), c.I(4), c.I(5), c.F(0), c.F(1), c.I(6), c.I(7),
                                         c.I(8));
         // The mode is compared as well as the style, because an equal style under another mode
         // still needs a rebuild. Both are stored before Rebuild, and an unchanged request costs
         // nothing.
         if (n->glyphMode != 2 || n->style != style) {
             n->glyphMode = 2;
             n->style = style;
             n->Rebuild();
         }
     }},
    {128, "PartsRefGetNumeralTextStyle", 10, 2, 0,
     [](R& c) {
         CNumeralSprite* n = NumeralOf(c, 9);
         // Without a numeral the ints and floats are left untouched, so the script sees its own
         // old values.
         if (!n)
             return;
         const CCharSpriteProperty& s = n->style;
         c.I(1) = s.fontType, c.I(2) = s.size;
         c.I(3) = s.textColor[0], c.I(4) = s.textColor[1], c.I(5) = s.textColor[2];
         c.F(0) = s.charWidth;
         c.I(6) = s.edgeColor[0], c.I(7) = s.edgeColor[1], c.I(8) = s.edgeColor[2];
         c.F(1) = s.edgeWidth;
     }},
    {129, "PartsRefSetNumeralFullWidth", 3, 0, 0,
     [](R& c) {
         // Here the slot is I[2] and the flag I[1]; the matching getter takes the slot from I[1]
         // and answers in I[2].
         CNumeralSprite* n = NumeralOf(c, 2);
         // Rebuilds only on a real change. The comma operator guarantees that the new flag is
         // stored before Rebuild runs.
         if (n && n->fullWidth != (c.I(1) == 1))
             n->fullWidth = c.I(1) == 1, n->Rebuild();
     }},
    {130, "PartsRefGetNumeralFullWidth", 3, 0, 0,
     [](R& c) {
         CNumeralSprite* n = NumeralOf(c, 1);
         c.I(2) = n && n->fullWidth ? 1 : 0;
     }},
    {131, "PartsRefGetNumeralValue", 3, 0, 0, GetNumeralInt<&CNumeralSprite::value>},
    {132, "PartsRefGetNumeralShowComma", 3, 0, 0,
     [](R& c) {
         CNumeralSprite* n = NumeralOf(c, 1);
         c.I(2) = n && n->showComma ? 1 : 0;
     }},
    {133, "PartsRefGetNumeralSpacing", 3, 0, 0, GetNumeralInt<&CNumeralSprite::spacing>},
    {134, "PartsRefGetNumeralMinDigits", 3, 0, 0, GetNumeralInt<&CNumeralSprite::minDigits>},
    {135, "PartsRefGetNumeralClipRect", 6, 0, 0,
     [](R& c) {
         // The slot is I[5], behind the four ints the rectangle fills; without a numeral those
         // four stay as they were.
         if (CNumeralSprite* n = NumeralOf(c, 5))
             for (int i = 0; i < 4; ++i)
                 c.I(1 + i) = n->clip[std::size_t(i)];
     }},
};

// Whether the array holds `count` elements that `has` can reach.
template <class Has>
bool Holds(IVMArray* array, int count, Has has)
{
    // A row that uses no element of this kind accepts an array of any length, even an empty one.
    if (count == 0)
        return true;
    // The length is checked before any element is asked for. A longer array passes, and its extra
    // elements are not examined.
    if (array->GetNumof() < count)
        return false;
    for (int i = 0; i < count; ++i)
        if (!has(array, i))
            return false;
    return true;
}

} // namespace

// The span views a table with static storage, so it stays valid for the whole run.
std::span<const PartsRefFunction> PartsRefFunctions() { return kRefFunctions; }

// Returns -1 if an array is missing or does not fit the row, and 1 otherwise. That 1 also covers a
// number with no row, where nothing is read or written.
std::int32_t PartsRefDispatch(CGUIEngine& engine, int number, IVMArray* ints, IVMArray* floats, IVMArray* strings)
{
    // All three arrays are required even when the row uses only one kind, since the call object is
    // built from all of them.
    if (!ints || !floats || !strings)
        return -1;
    // The numbers have gaps, such as the jump from 20 to 43, so a number is not a table index and
    // has to be searched for.
    const auto it = std::find_if(std::begin(kRefFunctions), std::end(kRefFunctions),
                                 [&](const PartsRefFunction& f) { return f.number == number; });
    if (it == std::end(kRefFunctions))
        return 1;
    // Every element the row reads or writes is checked first, so a short or
    // mistyped array stops the call before anything is read or written.
    const bool fits = Holds(ints, it->ints, [](IVMArray* a, int i) { return a->GetIntPointer(i) != nullptr; }) &&
        Holds(floats, it->floats, [](IVMArray* a, int i) { return a->GetFloatPointer(i) != nullptr; }) &&
        Holds(strings, it->strings, [](IVMArray* a, int i) { return a->GetString(i) != nullptr; });
    if (!fits) {
        char text[160];
        std::snprintf(text, sizeof text, platform::text::Sjis("%sの配列の要素が足りないか型が違います\n"), it->name);
        ReportPartsEngineError(text);
        return -1;
    }
    CPartsRefCall call(engine, ints, floats, strings);
    // Handlers return nothing: a missing part or activity shows only in the array elements, while
    // the dispatch still answers 1.
    it->handler(call);
    return 1;
}

} // namespace partsengine
