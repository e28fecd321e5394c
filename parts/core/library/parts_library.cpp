/*
 * Serves the parts engine to scripts as one table of numbered functions. A call comes in by
 * number, is matched to a generated entry that fetches the engine, writes the row's default result
 * and then runs the row's handler on the script's arguments. Handlers look up a part by its
 * number, change or read its model, view or state sprite, and write a result only when they found
 * what they needed, so the default answers for a missing part. The dispatch entries and the
 * declaration text that scripts are compiled against both come from that table, so one row keeps
 * them in step. Its order is checked at compile time, because lookup and declaration both go by
 * number.
 */
#include "parts/core/library/parts_library.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/interfaces/string.h"
#include "base/interfaces/vm_array.h"
#include "parts/core/gui_engine.h"
#include "parts/core/library/library_rows.h"
#include "parts/core/parts_controller.h"
#include "parts/widgets/gui_view.h"

namespace partsengine {

// Argument i is a part number, looked up in the engine's stack on each call; no pointer is kept
// between calls. Rows 5 and 31 ask IsComponentExists for the number as well, since they answer
// about existence or keep a special default.
CGUIComponent* CPartsCall::Part(int i) { return engine.Stack().FindComponent(args.Int(i)); }

// The address of the model inside the part, or null without a part. The part owns the model, so
// the pointer serves for the length of one handler and must not be kept past a removal.
CGUIModel* CPartsCall::Model(int i)
{
    CGUIComponent* part = Part(i);
    return part ? &part->Model() : nullptr;
}

// Goes through MakePartsView, so a caller may set plain-part properties on a part that is not a
// plain part yet. Code that must leave the part as it is uses GetPartsView instead and copes with
// null, as HitTestPart and PartsGetType do.
CGUIPartsView* CPartsCall::PartsView(int i)
{
    CGUIComponent* part = Part(i);
    return part ? part->MakePartsView() : nullptr;
}

// The widget counterpart of PartsView: the part is asked for a view of the wanted type, and the
// handlers treat null as nothing to do. The type comes first because the rows fix it, while the
// argument index is nearly the same everywhere.
CGUIWidgetView* CPartsCall::Widget(int type, int i)
{
    CGUIComponent* part = Part(i);
    return part ? part->MakeWidgetView(type) : nullptr;
}

// Hands a list, such as the tags of removed parts, back through a script array. The array is given
// the list's exact size, so the script reads the count from the array itself.
void WriteIntArray(IVMArray* array, const std::vector<std::int32_t>& values)
{
    // A script may leave the array out; the work that produced the list has been done by then and
    // stands.
    if (!array)
        return;
    // An empty list is shown by a freed array rather than by one of length 0, and old contents do
    // not stay behind to be taken for results.
    if (values.empty()) {
        array->Free();
        return;
    }
    // One dimension holding the element count: three tags give dims {3} and rank 1, and the loop
    // below fills indexes 0 to 2. If Alloc refuses, nothing is written.
    const int dims[1] = {int(values.size())};
    if (!array->Alloc(dims, 1))
        return;
    for (std::size_t i = 0; i < values.size(); ++i)
        array->SetInt(int(i), values[i]);
}

namespace {

// Writes a model field and marks the model dirty only when the value differs, so a script that
// sets the same value every frame causes no redraw. Field and value must have the same type or the
// template does not deduce: a float field needs c.Float, a bool field c.Bool. A NaN differs from
// everything, itself included, so storing one marks the model dirty each time.
template <class T>
void Store(CGUIModel& model, T& field, T value)
{
    // The comma keeps both assignments under the one condition; split into two statements without
    // braces, the second would run on every call.
    if (field != value)
        field = value, model.dirty = true;
}

// The first input controller of the part's view (a plain part's own).
CPartsController* InputController(CGUIComponent* part)
{
    // Stays empty for a missing part, a part without a view and a view that offers no controller,
    // so the three cases end in the same null.
    std::vector<CPartsController*> controllers;
    if (part && part->GetView())
        part->GetView()->CollectInputControllers(controllers);
    return controllers.empty() ? nullptr : controllers.front();
}

// One edge of the slot's drawn picture: the least x (0) or y (1) of its corners.
float PictureEdge(CGUIComponent* part, int slot, int axis)
{
    // Starts at zero, so corners that GetScreenCorners does not write count as 0.
    float corners[4][2] = {};
    part->GetScreenCorners(slot, corners);
    // All four corners are compared, because a turned picture may have any of them furthest left
    // or up: x values of 10, 30, 28 and 8 give a left edge of 8, not the first corner's 10.
    float edge = corners[0][axis];
    for (auto& corner : corners)
        edge = std::min(edge, corner[axis]);
    return edge;
}

// Whether a point hits the part. A plain part is tested by the picture of the state asked for,
// after its clipper; a part with another view is tested by that view's own HitTest, where neither
// the state nor the clipper is looked at here. A part without a view is not hit.
bool HitTestPart(CGUIEngine& engine, CGUIComponent* part, int x, int y, int state)
{
    CGUIPartsView* view = part->GetPartsView();
    if (!view)
        return part->GetView() && part->GetView()->HitTest(x, y, true);
    // A clipper that exists must be hit first, by its normal picture.
    const int clipper = part->GetAlphaClipperNumber();
    // A number of 0 or less, or one that no part bears, means no clipping, and the test goes on
    // with the part's own picture.
    if (clipper > 0 && engine.Stack().IsComponentExists(clipper)) {
        CGUIComponent* clip = engine.Stack().FindComponent(clipper);
        CGUIPartsView* clipView = clip ? clip->GetPartsView() : nullptr;
        // A clipper that exists but is not a plain part has no state picture to test, so it lets
        // no point through. State 1 is used for the clipper whatever state the caller asked about.
        if (!clipView || !clipView->HitTestState(x, y, 1))
            return false;
    }
    return view->HitTestState(x, y, state);
}

using namespace rows;

using M = CGUIWidgetModel;

// The numeral of the state slot that argument names, the part first made a
// plain part; null for a slot outside 0-3 or no part.
CNumeralSprite* NumeralOf(C& c, int stateArgument)
{
    // The slot is read first, but the range is checked only after PartsView has run, so the part
    // becomes a plain part even for a slot such as 7. The range check must stay ahead of
    // GetNumeralSprite, which gets slots 0 to 3 only.
    const int state = c.Int(stateArgument);
    CGUIPartsView* view = c.PartsView();
    return view && state >= 0 && state < 4 ? view->Parts().GetNumeralSprite(state) : nullptr;
}

// The rows, in number order. The handler finds what it needs; when it cannot,
// the default written before it stands.
constexpr PartsFunction kFunctions[] = {
    {0, "PartsRefDispatch", "iAGT", 'i', 0,
     [](C& c) { c.Return(PartsRefDispatch(c.engine, c.Int(0), c.Array(1), c.Array(2), c.Array(3))); }},
    // Parts and layers as a whole.
    {1, "PartsRelease", "p", 'v', 0, [](C& c) { c.engine.Stack().RemoveComponent(c.Int(0)); }},
    {2, "PartsReleaseAll", "A", 'v', 0,
     [](C& c) {
         // The stack fills the list with tags while it removes the parts; afterwards the parts are
         // gone, and the tags are what a script has left to find its own records by.
         std::vector<std::int32_t> tags;
         c.engine.Stack().RemoveAllComponents(tags);
         WriteIntArray(c.Array(0), tags);
     }},
    {3, "PartsReleaseScriptParts", "A", 'v', 0,
     [](C& c) {
         // Same hand-back as row 2, but through RemoveScriptComponents, so which parts go is the
         // stack's decision.
         std::vector<std::int32_t> tags;
         c.engine.Stack().RemoveScriptComponents(tags);
         WriteIntArray(c.Array(0), tags);
     }},
    {4, "PartsGetFreeNumber", "", 'i', 0, [](C& c) { c.Return(c.engine.Stack().AllocateNumber()); }},
    {5, "PartsExists", "p", 'b', 0,
     [](C& c) { c.Return(c.Int(0) > 0 && c.engine.Stack().IsComponentExists(c.Int(0))); }},
    {6, "PartsPushLayer", "i", 'i', 0,
     [](C& c) {
         // The id is handed out even when the layer limit refuses the layer.
         const int id = c.engine.Stack().AllocateNumber();
         // The number comes from the same AllocateNumber that row 4 uses for parts, so a layer's
         // id and a freshly handed out part number do not come from separate counters.
         c.engine.Stack().PushLayerAbove(c.Int(0), id);
         c.Return(id);
     }},
    {7, "PartsPopLayer", "Ai", 'v', 0,
     [](C& c) {
         // Without layers the script's array is left as it was. That differs from a removal that
         // yields no tags, where WriteIntArray frees it.
         if (c.engine.Stack().Layers().empty())
             return;
         std::vector<std::int32_t> tags;
         c.engine.Stack().RemoveLayer(c.Int(1), tags);
         WriteIntArray(c.Array(0), tags);
     }},
    {8, "PartsUpdate", "ibb", 'v', 0, [](C& c) { c.engine.Update(c.Int(0), c.Bool(1), c.Bool(2)); }},
    {9, "PartsActivateInput", "", 'v', 0, [](C& c) { c.engine.Stack().ActivateInput(); }},
    {10, "PartsDeactivateInput", "", 'v', 0, [](C& c) { c.engine.Stack().DeactivateInput(); }},
    {11, "PartsBeginMotion", "", 'v', 0, [](C& c) { c.engine.BeginMotion(); }},
    {12, "PartsEndMotion", "", 'v', 0, [](C& c) { c.engine.EndMotion(); }},
    {13, "PartsIsMotionPlaying", "", 'b', 0, [](C& c) { c.Return(c.engine.IsMotionPlaying()); }},
    {14, "PartsSeekMotionEnd", "", 'v', 0, [](C& c) { c.engine.SeekMotionEnd(); }},
    {15, "PartsSetMotionStep", "ib", 'v', 0, [](C& c) { c.engine.SetMotionStep(c.Int(0), c.Bool(1)); }},
    {16, "PartsSetThumbnailSize", "i", 'b', 0, [](C& c) { c.Return(c.engine.Stack().SetCGReductionSize(c.Int(0))); }},
    {17, "PartsSetThumbnailMode", "b", 'b', 0, [](C& c) { c.Return(c.engine.Stack().SetCGThumbnailMode(c.Bool(0))); }},
    {18, "PartsSetBackgroundPressSound", "i", 'v', 0,
     [](C& c) { c.engine.Stack().backgroundPressSound = c.Int(0); }},
    {19, "PartsGetBackgroundPressSound", "", 'i', 0, [](C& c) { c.Return(c.engine.Stack().backgroundPressSound); }},
    {20, "PartsGetClickedPartsNumber", "", 'i', 0,
     [](C& c) {
         // With no layer taking input the answer is 0, the same as the row's default.
         CGUIController* layer = c.engine.Stack().GetInputLayer();
         c.Return(layer ? layer->GetClickedPart() : 0);
     }},
    // The parts sounds only load and record their plays so far: none is left sounding.
    {21, "PartsStopAllSounds", "", 'v', 0, [](C&) {}},
    {22, "PartsAddScreenShake", "iiii", 'v', 0,
     [](C& c) { c.engine.AddShake(c.Int(0), c.Int(1), c.Int(2), c.Int(3)); }},
    {23, "PartsAddMotionSound", "ii", 'v', 0, [](C& c) { c.engine.AddMotionSound(c.Int(0), c.Int(1)); }},
    {24, "PartsReleaseActivity", "sA", 'b', 0, [](C& c) { c.Return(c.engine.RemoveActivity(c.Text(0), c.Array(1))); }},
    {25, "PartsExportActivity", "sA", 'b', 0, [](C& c) { c.Return(c.engine.ExportActivity(c.Text(0), c.Array(1))); }},
    {26, "PartsImportActivity", "sa", 'b', 0, [](C& c) { c.Return(c.engine.ImportActivity(c.Array(1), c.Text(0))); }},
    // Messages.
    {27, "PartsClearMessages", "", 'v', 0, [](C& c) { c.engine.Messages().Clear(); }},
    {28, "PartsPopMessage", "", 'v', 0, [](C& c) { c.engine.Messages().Pop(); }},
    {29, "PartsGetMessagePartsNumber", "", 'i', 0, [](C& c) { c.Return(c.engine.Messages().GetFrontPartNumber()); }},
    {30, "PartsGetMessageTag", "", 'i', -1, [](C& c) { c.Return(c.engine.Messages().GetFrontTag()); }},
    {31, "PartsGetTag", "p", 'i', -1,
     [](C& c) {
         // Existence is asked before the part is looked up, and a number of 0 or less is turned
         // away first, so asking for a tag leaves the stack alone. The default of -1 then answers
         // for a missing part, while a real tag may be 0.
         if (c.Int(0) > 0 && c.engine.Stack().IsComponentExists(c.Int(0)))
             c.Return(c.engine.Stack().FindComponent(c.Int(0))->Model().tag);
     }},
    {32, "PartsGetMessageType", "", 'i', 0, [](C& c) { c.Return(c.engine.Messages().GetFrontType()); }},
    {33, "PartsGetMessageVariableCount", "", 'i', 0, [](C& c) { c.Return(c.engine.Messages().GetArgumentCount()); }},
    {34, "PartsGetMessageVariableType", "i", 'i', 0,
     [](C& c) { c.Return(c.engine.Messages().GetArgumentType(c.Int(0))); }},
    {35, "PartsGetMessageVariableInt", "i", 'i', 0, [](C& c) { c.Return(c.engine.Messages().GetIntArgument(c.Int(0))); }},
    {36, "PartsGetMessageVariableFloat", "i", 'f', 0,
     [](C& c) { c.Return(c.engine.Messages().GetFloatArgument(c.Int(0))); }},
    {37, "PartsGetMessageVariableBool", "i", 'b', 0,
     [](C& c) { c.Return(c.engine.Messages().GetBoolArgument(c.Int(0))); }},
    {38, "PartsGetMessageVariableString", "iS", 'v', 0,
     [](C& c) {
         // The text is copied into the script's own string; a null reference is skipped, and the
         // message stays in the queue until row 28 pops it.
         if (IString* out = c.args.Str(1))
             out->Set(c.engine.Messages().GetStringArgument(c.Int(0)).c_str());
     }},
    // Properties of one part.
    {39, "PartsSetTag", "pi", 'v', 0,
     [](C& c) {
         // Written directly instead of through Store, which would mark the model dirty.
         if (CGUIModel* m = c.Model())
             m->tag = c.Int(1); // the tag marks nothing for drawing
     }},
    {40, "PartsSetFocus", "p", 'v', 0,
     [](C& c) {
         // A part without an input controller cannot take the focus, and the call passes over it
         // without a sign; row 41 tells whether the focus arrived.
         if (CPartsController* controller = InputController(c.Part()))
             controller->SetFocus();
     }},
    {41, "PartsIsFocused", "p", 'b', 0,
     [](C& c) {
         // Looks at the same controller that PartsSetFocus gives the focus to, the first one. For
         // a widget with several controllers, focus on a later one is not reported here.
         if (CGUIComponent* part = c.Part()) {
             CPartsController* controller = InputController(part);
             c.Return(controller && controller->hasFocus);
         }
     }},
    {42, "PartsSetType", "pii", 'v', 0,
     [](C& c) {
         // The third number is handed on as given; row 110 passes a fixed 1 in the same place.
         if (CGUIComponent* part = c.Part())
             part->SetType(c.Int(1), c.Int(2));
     }},
    {43, "PartsGetType", "pi", 'i', -1,
     [](C& c) {
         // One number answers two questions. For a plain part it is the kind of the sprite in the
         // slot given by argument 1, or 0 when the slot has none; for other parts it is the view's
         // type and the slot is ignored. A missing part keeps the default of -1.
         CGUIComponent* part = c.Part();
         if (!part)
             return;
         if (CGUIPartsView* view = part->GetPartsView()) {
             const CPartsSprite* sprite = view->Parts().GetSprite(c.Int(1));
             c.Return(sprite ? sprite->GetKind() : 0);
         } else {
             c.Return(part->GetViewType());
         }
     }},
    {44, "PartsSetPos", "pff", 'v', 0,
     [](C& c) {
         // The two coordinates are compared and stored together instead of by two Store calls, so
         // a move is one change. A call with the present position, say (100, 50) on a part already
         // there, marks nothing.
         CGUIModel* m = c.Model();
         const float x = c.Float(1), y = c.Float(2);
         if (m && (m->x != x || m->y != y))
             m->x = x, m->y = y, m->dirty = true;
     }},
    {45, "PartsSetZ", "pi", 'v', 0,
     [](C& c) {
         // Z and alpha are written through the component's own setters and not by Store, although
         // their getters read the model directly. Keep new writers on the same path, so that
         // whatever the component ties to the change still happens.
         if (CGUIComponent* part = c.Part())
             part->SetZ(c.Int(1));
     }},
    {46, "PartsGetPosX", "p", 'f', 0,
     [](C& c) {
         // The answer includes the present shake: with x at 100 and a shake of -3 it is 97. A
         // script that reads the position during a shake and sets it back therefore moves the part
         // for good.
         if (CGUIModel* m = c.Model())
             c.Return(float(m->shakeX) + m->x);
     }},
    {47, "PartsGetPosY", "p", 'f', 0,
     [](C& c) {
         // The vertical twin of row 46, with the same shake added; the value that row 44 stored is
         // the y without it.
         if (CGUIModel* m = c.Model())
             c.Return(float(m->shakeY) + m->y);
     }},
    {48, "PartsGetZ", "p", 'i', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->z);
     }},
    {49, "PartsGetLeft", "pi", 'f', 0,
     [](C& c) {
         // A screen edge of the drawn picture in the given slot, so it can differ from
         // PartsGetPosX, which knows nothing of the picture's size or turning.
         if (CGUIComponent* part = c.Part())
             c.Return(PictureEdge(part, c.Int(1), 0));
     }},
    {50, "PartsGetTop", "pi", 'f', 0,
     [](C& c) {
         // Axis 1 picks the y values of the corners, and the least of them is the top because the
         // wanted edge is the smallest one on either axis.
         if (CGUIComponent* part = c.Part())
             c.Return(PictureEdge(part, c.Int(1), 1));
     }},
    {51, "PartsSetOriginMode", "pi", 'v', 0,
     [](C& c) {
         // An unchanged mode costs nothing. The number is stored without a range check here.
         if (CGUIModel* m = c.Model())
             Store(*m, m->originMode, c.Int(1));
     }},
    {52, "PartsGetOriginMode", "p", 'i', 1,
     [](C& c) {
         // A missing part answers 1, the row's default, so a script cannot tell it from a part
         // whose mode is 1.
         if (CGUIModel* m = c.Model())
             c.Return(m->originMode);
     }},
    {53, "PartsGetWidth", "p", 'i', 0,
     [](C& c) {
         // Always measures state 1, whatever state is on show; row 55 takes the state as an
         // argument. A part that has no view yet is 0 wide, the same answer as for no part.
         if (CGUIComponent* part = c.Part())
             c.Return(part->GetView() ? part->GetView()->GetStateWidth(1) : 0);
     }},
    {54, "PartsGetHeight", "p", 'i', 0,
     [](C& c) {
         if (CGUIComponent* part = c.Part())
             c.Return(part->GetView() ? part->GetView()->GetStateHeight(1) : 0);
     }},
    {55, "PartsGetStateWidth", "pi", 'i', 0,
     [](C& c) {
         // The state goes to the view unchecked, so what a number outside the usual states gives
         // is up to the view.
         if (CGUIComponent* part = c.Part())
             c.Return(part->GetView() ? part->GetView()->GetStateWidth(c.Int(1)) : 0);
     }},
    {56, "PartsGetStateHeight", "pi", 'i', 0,
     [](C& c) {
         if (CGUIComponent* part = c.Part())
             c.Return(part->GetView() ? part->GetView()->GetStateHeight(c.Int(1)) : 0);
     }},
    {57, "PartsSetShow", "pb", 'v', 0,
     [](C& c) {
         // Sets the part's own flag only. Row 58 reads the same flag back, so it does not tell
         // whether a hidden parent keeps the part from the screen.
         if (CGUIModel* m = c.Model())
             Store(*m, m->show, c.Bool(1));
     }},
    {58, "PartsIsShow", "p", 'b', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->show);
     }},
    {59, "PartsSetMessageWindowLink", "pb", 'v', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             Store(*m, m->messageWindowLink, c.Bool(1));
     }},
    {60, "PartsIsMessageWindowLink", "p", 'b', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->messageWindowLink);
     }},
    {61, "PartsSetAlpha", "pi", 'v', 0,
     [](C& c) {
         if (CGUIComponent* part = c.Part())
             part->SetAlpha(c.Int(1));
     }},
    {62, "PartsGetAlpha", "p", 'i', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->alpha);
     }},
    {63, "PartsSetAddColor", "piii", 'v', 0,
     [](C& c) {
         // The three channels go over in one call, so the model can treat them as one change. The
         // getters that follow read indexes 0, 1 and 2 as red, green and blue.
         if (CGUIModel* m = c.Model())
             m->SetAddColor(c.Int(1), c.Int(2), c.Int(3));
     }},
    {64, "PartsGetAddColorR", "p", 'i', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->addColor[0]);
     }},
    {65, "PartsGetAddColorG", "p", 'i', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->addColor[1]);
     }},
    {66, "PartsGetAddColorB", "p", 'i', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->addColor[2]);
     }},
    {67, "PartsSetMultiplyColor", "piii", 'v', 0,
     [](C& c) {
         // Mirrors the additive colour above but works on a separate triple; setting one leaves
         // the other as it was.
         if (CGUIModel* m = c.Model())
             m->SetMultiplyColor(c.Int(1), c.Int(2), c.Int(3));
     }},
    {68, "PartsGetMultiplyColorR", "p", 'i', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->multiplyColor[0]);
     }},
    {69, "PartsGetMultiplyColorG", "p", 'i', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->multiplyColor[1]);
     }},
    {70, "PartsGetMultiplyColorB", "p", 'i', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->multiplyColor[2]);
     }},
    {71, "PartsSetBlendMode", "pi", 'v', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             Store(*m, m->blendMode, c.Int(1));
     }},
    {72, "PartsGetBlendMode", "p", 'i', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->blendMode);
     }},
    {73, "PartsSetScaleX", "pf", 'v', 0,
     [](C& c) {
         // The factor is stored as given, zero and negative values included.
         if (CGUIModel* m = c.Model())
             Store(*m, m->scaleX, c.Float(1));
     }},
    {74, "PartsSetScaleY", "pf", 'v', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             Store(*m, m->scaleY, c.Float(1));
     }},
    {75, "PartsGetScaleX", "p", 'f', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->scaleX);
     }},
    {76, "PartsGetScaleY", "p", 'f', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->scaleY);
     }},
    {77, "PartsSetRotateX", "pf", 'v', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             Store(*m, m->rotateX, c.Float(1));
     }},
    {78, "PartsSetRotateY", "pf", 'v', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             Store(*m, m->rotateY, c.Float(1));
     }},
    {79, "PartsSetRotateZ", "pf", 'v', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             Store(*m, m->rotateZ, c.Float(1));
     }},
    {80, "PartsGetRotateX", "p", 'f', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->rotateX);
     }},
    {81, "PartsGetRotateY", "p", 'f', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->rotateY);
     }},
    {82, "PartsGetRotateZ", "p", 'f', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->rotateZ);
     }},
    {83, "PartsSetScriptValues", "piiii", 'v', 0,
     [](C& c) {
         CGUIModel* m = c.Model();
         // All four values are read before the comparison, since they are stored as one set and a
         // change in any of them makes the model dirty once.
         const std::int32_t v[4] = {c.Int(1), c.Int(2), c.Int(3), c.Int(4)};
         // With stored values 1, 2, 3, 4, a call with the same four does nothing, while 1, 2, 3, 5
         // copies all four. The script value array must hold at least four entries for both the
         // compare and the copy.
         if (m && !std::equal(v, v + 4, m->scriptValues))
             std::copy(v, v + 4, m->scriptValues), m->dirty = true;
     }},
    {84, "PartsGetScriptValueA", "p", 'i', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->scriptValues[0]);
     }},
    {85, "PartsGetScriptValueB", "p", 'i', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->scriptValues[1]);
     }},
    {86, "PartsGetScriptValueC", "p", 'i', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->scriptValues[2]);
     }},
    {87, "PartsGetScriptValueD", "p", 'i', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->scriptValues[3]);
     }},
    {88, "PartsSetAlphaClipper", "pp", 'v', 0,
     [](C& c) {
         // The number goes to the component's setter and is not checked for existence here;
         // HitTestPart looks the clipper up anew at every test, so the clipper may be created
         // later.
         if (CGUIComponent* part = c.Part())
             part->SetAlphaClipperNumber(c.Int(1));
     }},
    {89, "PartsGetAlphaClipper", "p", 'i', -1,
     [](C& c) {
         // Reads the field in the part's model, and a missing part answers -1. HitTestPart takes
         // any number of 0 or less as no clipper, so -1 is harmless if it is passed back to row
         // 88.
         if (CGUIModel* m = c.Model())
             c.Return(m->alphaClipper);
     }},
    {90, "PartsSetTextureOption", "pi", 'v', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             Store(*m, m->textureOption, c.Int(1));
     }},
    {91, "PartsGetTextureOption", "p", 'i', 1,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->textureOption);
     }},
    {92, "PartsSetTextureFlag", "pb", 'v', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             Store(*m, m->textureFlag, c.Bool(1));
     }},
    {93, "PartsGetTextureFlag", "p", 'b', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->textureFlag);
     }},
    {94, "PartsSetFastPlayMultiplier", "pi", 'v', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             Store(*m, m->fastMultiplier, c.Int(1));
     }},
    {95, "PartsGetFastPlayMultiplier", "p", 'i', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->fastMultiplier);
     }},
    // Motion of one part.
    {96, "PartsAddMotionPos", "pffffiis", 'v', 0,
     [](C& c) {
         // Queues a motion and leaves the present position alone. The four floats come first, then
         // the two whole numbers and the text, an order shared with the gauge motions of rows 100
         // and 101.
         if (CGUIModel* m = c.Model())
             m->AddMoveMotion(c.Float(1), c.Float(2), c.Float(3), c.Float(4), c.Int(5), c.Int(6), c.Text(7));
     }},
    {97, "PartsAddMotionAlpha", "piiiis", 'v', 0,
     [](C& c) {
         // The braces build the motion entry in place, so the arguments must follow the entry's
         // field order. Four neighbouring values are ints, and the compiler would not notice two
         // of them swapped.
         if (CGUIModel* m = c.Model())
             m->Motions().alphaMotion.Add({c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Text(5)});
     }},
    {98, "PartsAddMotionCG", "psiiiis", 'b', 0,
     [](C& c) {
         // One of the motion rows that answers: the component says whether it took the motion, and
         // a missing part leaves the default of false.
         if (CGUIComponent* part = c.Part())
             c.Return(part->AddCGMotion(c.Text(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Text(6)));
     }},
    {99, "PartsAddMotionCGClear", "pi", 'b', 0,
     [](C& c) {
         // True means only that the part was found; the clearing itself reports nothing.
         if (CGUIModel* m = c.Model()) {
             m->AddCGMotionClear(c.Int(1));
             c.Return(true);
         }
     }},
    {100, "PartsAddMotionHGaugeRate", "pffffiis", 'v', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             m->AddHGaugeMotion(c.Float(1), c.Float(2), c.Float(3), c.Float(4), c.Int(5), c.Int(6), c.Text(7));
     }},
    {101, "PartsAddMotionVGaugeRate", "pffffiis", 'v', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             m->AddVGaugeMotion(c.Float(1), c.Float(2), c.Float(3), c.Float(4), c.Int(5), c.Int(6), c.Text(7));
     }},
    {102, "PartsAddMotionNumeral", "piiiis", 'v', 0,
     [](C& c) {
         // Same entry shape as the alpha motion, on the track for numerals.
         if (CGUIModel* m = c.Model())
             m->Motions().numeralMotion.Add({c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Text(5)});
     }},
    {103, "PartsAddMotionScaleX", "pffiis", 'v', 0,
     [](C& c) {
         // The scale and rotation rows share this shape, two floats, two ints and a text, and
         // differ only in the track they add to. When copying one of them, the track name is the
         // part to change.
         if (CGUIModel* m = c.Model())
             m->Motions().scaleXMotion.Add({c.Float(1), c.Float(2), c.Int(3), c.Int(4), c.Text(5)});
     }},
    {104, "PartsAddMotionScaleY", "pffiis", 'v', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             m->Motions().scaleYMotion.Add({c.Float(1), c.Float(2), c.Int(3), c.Int(4), c.Text(5)});
     }},
    {105, "PartsAddMotionRotateX", "pffiis", 'v', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             m->Motions().rotateXMotion.Add({c.Float(1), c.Float(2), c.Int(3), c.Int(4), c.Text(5)});
     }},
    {106, "PartsAddMotionRotateY", "pffiis", 'v', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             m->Motions().rotateYMotion.Add({c.Float(1), c.Float(2), c.Int(3), c.Int(4), c.Text(5)});
     }},
    {107, "PartsAddMotionRotateZ", "pffiis", 'v', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             m->Motions().rotateZMotion.Add({c.Float(1), c.Float(2), c.Int(3), c.Int(4), c.Text(5)});
     }},
    {108, "PartsAddMotionShake", "piiii", 'v', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             m->AddShakeMotion(c.Int(1), c.Int(2), c.Int(3), c.Int(4));
     }},
    // Widget update locks; a plain part has no pictures of its own to hold back.
    {109, "PartsLockWidgetUpdate", "p", 'v', 0,
     [](C& c) {
         // The lock is a flag and not a count, so two locks do not need two unlocks. LockUpdate
         // also forgets a rebuild noted so far; lock before a run of changes, not in the middle of
         // it.
         if (CGUIComponent* part = c.Part(); part && part->GetWidgetView())
             part->GetWidgetView()->LockUpdate();
     }},
    {110, "PartsSetTypeAndLockUpdate", "pi", 'v', 0,
     [](C& c) {
         // Saves a script from building the widget's pictures once per setter: the type is set,
         // the lock follows at once, and the setters after it only note that a rebuild is due.
         CGUIComponent* part = c.Part();
         if (!part)
             return;
         // The type must be set before the view is fetched, because the lock belongs to the view
         // that stands after the change. If the new type is not a widget, GetWidgetView gives null
         // and nothing is locked.
         part->SetType(c.Int(1), 1);
         if (CGUIWidgetView* widget = part->GetWidgetView())
             widget->LockUpdate();
     }},
    {111, "PartsUnlockWidgetUpdate", "p", 'v', 0,
     [](C& c) {
         // Ends the lock of row 109 or 110. However many setters ran in between, the widget is
         // rebuilt at most once.
         if (CGUIComponent* part = c.Part(); part && part->GetWidgetView())
             part->GetWidgetView()->UnlockUpdate();
     }},
    // Buttons.
    {112, "PartsSetButtonSize", "pii", 'v', 0, WidgetSetSize<kButtonView>},
    {113, "PartsSetButtonDraggable", "pb", 'v', 0, WidgetSet<kButtonView, &M::draggable>},
    {114, "PartsIsButtonDraggable", "p", 'b', 0, WidgetGet<kButtonView, &M::draggable>},
    {115, "PartsSetButtonSpareFlag", "pb", 'v', 0, WidgetSet<kButtonView, &M::enabled>},
    {116, "PartsGetButtonSpareFlag", "p", 'b', 0, WidgetGet<kButtonView, &M::enabled>},
    {117, "PartsSetButtonPixelDetection", "pb", 'v', 0, WidgetSet<kButtonView, &M::pixelDetection>},
    {118, "PartsIsButtonPixelDetection", "p", 'b', 0, WidgetGet<kButtonView, &M::pixelDetection>},
    {119, "PartsSetButtonColor", "piii", 'v', 0, WidgetSetColor<kButtonView>},
    {120, "PartsGetButtonColorR", "p", 'i', 0, WidgetGetColor<kButtonView, 0>},
    {121, "PartsGetButtonColorG", "p", 'i', 0, WidgetGetColor<kButtonView, 1>},
    {122, "PartsGetButtonColorB", "p", 'i', 0, WidgetGetColor<kButtonView, 2>},
    {123, "PartsSetButtonTextStyle", "piiiiifiiif", 'v', 0, WidgetSetStyle<CGUIButtonView>},
    {124, "PartsGetButtonTextStyle", "pIIIIIFIIIF", 'v', 0, WidgetGetStyle<kButtonView>},
    {125, "PartsSetButtonCursorSound", "pi", 'v', 0, WidgetSet<kButtonView, &M::cursorSound>},
    {126, "PartsSetButtonClickSound", "pi", 'v', 0, WidgetSet<kButtonView, &M::clickSound>},
    {127, "PartsGetButtonCursorSound", "p", 'i', 0, WidgetGet<kButtonView, &M::cursorSound>},
    {128, "PartsGetButtonClickSound", "p", 'i', 0, WidgetGet<kButtonView, &M::clickSound>},
    {129, "PartsSetButtonCGName", "ps", 'v', 0, WidgetSetCGName<CGUIButtonView>},
    {130, "PartsGetButtonCGName", "pS", 'v', 0, WidgetGetText<kButtonView, &M::cgName>},
    {131, "PartsSetButtonText", "ps", 'v', 0, WidgetSetText<kButtonView, &M::text>},
    {132, "PartsGetButtonText", "pS", 'v', 0, WidgetGetText<kButtonView, &M::text>},
    // Check boxes.
    {133, "PartsSetCheckBoxSize", "pii", 'v', 0, WidgetSetSize<kCheckBoxView>},
    {134, "PartsSetCheckBoxDraggable", "pb", 'v', 0, WidgetSet<kCheckBoxView, &M::draggable>},
    {135, "PartsIsCheckBoxDraggable", "p", 'b', 0, WidgetGet<kCheckBoxView, &M::draggable>},
    {136, "PartsSetCheckBoxChecked", "pb", 'v', 0,
     [](C& c) {
         // The change goes through the view's virtual SetChecked rather than straight to the
         // model's checked field, so the check box view can do what belongs to the change. Row 137
         // reads the field directly.
         if (CGUIWidgetView* w = c.Widget(kCheckBoxView))
             w->SetChecked(c.Bool(1));
     }},
    {137, "PartsIsCheckBoxChecked", "p", 'b', 0, WidgetGet<kCheckBoxView, &M::checked>},
    {138, "PartsSetCheckBoxColor", "piii", 'v', 0, WidgetSetColor<kCheckBoxView>},
    {139, "PartsGetCheckBoxColorR", "p", 'i', 0, WidgetGetColor<kCheckBoxView, 0>},
    {140, "PartsGetCheckBoxColorG", "p", 'i', 0, WidgetGetColor<kCheckBoxView, 1>},
    {141, "PartsGetCheckBoxColorB", "p", 'i', 0, WidgetGetColor<kCheckBoxView, 2>},
    {142, "PartsSetCheckBoxTextStyle", "piiiiifiiif", 'v', 0, WidgetSetStyle<CGUICheckBoxView>},
    {143, "PartsGetCheckBoxTextStyle", "pIIIIIFIIIF", 'v', 0, WidgetGetStyle<kCheckBoxView>},
    {144, "PartsSetCheckBoxCursorSound", "pi", 'v', 0, WidgetSet<kCheckBoxView, &M::cursorSound, false>},
    {145, "PartsSetCheckBoxClickSound", "pi", 'v', 0, WidgetSet<kCheckBoxView, &M::clickSound, false>},
    {146, "PartsGetCheckBoxCursorSound", "p", 'i', 0, WidgetGet<kCheckBoxView, &M::cursorSound>},
    {147, "PartsGetCheckBoxClickSound", "p", 'i', 0, WidgetGet<kCheckBoxView, &M::clickSound>},
    {148, "PartsSetCheckBoxCGName", "ps", 'v', 0, WidgetSetCGName<CGUICheckBoxView>},
    {149, "PartsGetCheckBoxCGName", "pS", 'v', 0, WidgetGetText<kCheckBoxView, &M::cgName>},
    {150, "PartsSetCheckBoxText", "ps", 'v', 0, WidgetSetText<kCheckBoxView, &M::text>},
    {151, "PartsGetCheckBoxText", "pS", 'v', 0, WidgetGetText<kCheckBoxView, &M::text>},
    // Vertical scroll bars.
    {152, "PartsSetVScrollbarX", "pi", 'v', 0, WidgetSet<kVScrollbarView, &M::x, false>},
    {153, "PartsSetVScrollbarY", "pi", 'v', 0, WidgetSet<kVScrollbarView, &M::y, false>},
    {154, "PartsGetVScrollbarX", "p", 'i', 0, WidgetGet<kVScrollbarView, &M::x>},
    {155, "PartsGetVScrollbarY", "p", 'i', 0, WidgetGet<kVScrollbarView, &M::y>},
    {156, "PartsSetVScrollbarSize", "pii", 'v', 0, WidgetSetSize<kVScrollbarView>},
    {157, "PartsSetVScrollbarButtonLength1", "pi", 'v', 0, WidgetSet<kVScrollbarView, &M::buttonLength1>},
    {158, "PartsSetVScrollbarButtonLength2", "pi", 'v', 0, WidgetSet<kVScrollbarView, &M::buttonLength2>},
    {159, "PartsGetVScrollbarButtonLength1", "p", 'i', 0, WidgetGet<kVScrollbarView, &M::buttonLength1>},
    {160, "PartsGetVScrollbarButtonLength2", "p", 'i', 0, WidgetGet<kVScrollbarView, &M::buttonLength2>},
    {161, "PartsSetVScrollbarTotal", "pi", 'v', 0,
     [](C& c) {
         // Total and visible are one range to the model, so each row passes the other half
         // unchanged. Setting a total of 100 and then a visible size of 20 runs SetRange(100, old
         // visible) and then SetRange(100, 20).
         if (CGUIWidgetView* w = c.Widget(kVScrollbarView))
             w->model.SetRange(c.Int(1), w->model.visible);
     }},
    {162, "PartsSetVScrollbarVisible", "pi", 'v', 0,
     [](C& c) {
         // The second half of the same pair; between the two calls the bar holds a range made of
         // one new and one old value.
         if (CGUIWidgetView* w = c.Widget(kVScrollbarView))
             w->model.SetRange(w->model.total, c.Int(1));
     }},
    {163, "PartsSetVScrollbarPos", "pi", 'v', 0,
     [](C& c) {
         // The model holds the position to its range, so set total and visible first; a position
         // given before them is measured against the old range.
         if (CGUIWidgetView* w = c.Widget(kVScrollbarView))
             w->model.SetPosition(c.Int(1));
     }},
    {164, "PartsSetVScrollbarRatio", "pf", 'v', 0,
     [](C& c) {
         // Another way to set the same position, by a fraction instead of a step count; it too
         // depends on the range in force at the time of the call.
         if (CGUIWidgetView* w = c.Widget(kVScrollbarView))
             w->model.SetPositionRatio(c.Float(1));
     }},
    {165, "PartsSetVScrollbarStep", "pi", 'v', 0, WidgetSet<kVScrollbarView, &M::step, false>},
    {166, "PartsGetVScrollbarTotal", "p", 'i', 0, WidgetGet<kVScrollbarView, &M::total>},
    {167, "PartsGetVScrollbarVisible", "p", 'i', 0, WidgetGet<kVScrollbarView, &M::visible>},
    {168, "PartsGetVScrollbarPos", "p", 'i', 0, WidgetGet<kVScrollbarView, &M::position>},
    {169, "PartsGetVScrollbarRatio", "p", 'f', 0, WidgetGet<kVScrollbarView, &M::ratio>},
    {170, "PartsGetVScrollbarStep", "p", 'i', 0, WidgetGet<kVScrollbarView, &M::step>},
    {171, "PartsSetVScrollbarCGName", "ps", 'v', 0, WidgetSetCGName<CGUIVScrollbarView>},
    {172, "PartsGetVScrollbarCGName", "pS", 'v', 0, WidgetGetText<kVScrollbarView, &M::cgName>},
    // Horizontal scroll bars.
    {173, "PartsSetHScrollbarX", "pi", 'v', 0, WidgetSet<kHScrollbarView, &M::x, false>},
    {174, "PartsSetHScrollbarY", "pi", 'v', 0, WidgetSet<kHScrollbarView, &M::y, false>},
    {175, "PartsGetHScrollbarX", "p", 'i', 0, WidgetGet<kHScrollbarView, &M::x>},
    {176, "PartsGetHScrollbarY", "p", 'i', 0, WidgetGet<kHScrollbarView, &M::y>},
    {177, "PartsSetHScrollbarSize", "pii", 'v', 0, WidgetSetSize<kHScrollbarView>},
    {178, "PartsSetHScrollbarButtonLength1", "pi", 'v', 0, WidgetSet<kHScrollbarView, &M::buttonLength1>},
    {179, "PartsSetHScrollbarButtonLength2", "pi", 'v', 0, WidgetSet<kHScrollbarView, &M::buttonLength2>},
    {180, "PartsGetHScrollbarButtonLength1", "p", 'i', 0, WidgetGet<kHScrollbarView, &M::buttonLength1>},
    {181, "PartsGetHScrollbarButtonLength2", "p", 'i', 0, WidgetGet<kHScrollbarView, &M::buttonLength2>},
    {182, "PartsSetHScrollbarTotal", "pi", 'v', 0,
     [](C& c) {
         // The horizontal bar uses the same model operations as the vertical one and differs only
         // in the view type asked for. That type matters: naming the wrong one here would turn the
         // part into the other kind of bar.
         if (CGUIWidgetView* w = c.Widget(kHScrollbarView))
             w->model.SetRange(c.Int(1), w->model.visible);
     }},
    {183, "PartsSetHScrollbarVisible", "pi", 'v', 0,
     [](C& c) {
         // Keeps the total that the model holds now, so the order of rows 182 and 183 does not
         // change the final pair.
         if (CGUIWidgetView* w = c.Widget(kHScrollbarView))
             w->model.SetRange(w->model.total, c.Int(1));
     }},
    {184, "PartsSetHScrollbarPos", "pi", 'v', 0,
     [](C& c) {
         // As with the vertical bar, the range has to be in place before the position is given.
         if (CGUIWidgetView* w = c.Widget(kHScrollbarView))
             w->model.SetPosition(c.Int(1));
     }},
    {185, "PartsSetHScrollbarRatio", "pf", 'v', 0,
     [](C& c) {
         // Row 190 reads the model's ratio back, which need not be the very float given here.
         if (CGUIWidgetView* w = c.Widget(kHScrollbarView))
             w->model.SetPositionRatio(c.Float(1));
     }},
    {186, "PartsSetHScrollbarStep", "pi", 'v', 0, WidgetSet<kHScrollbarView, &M::step, false>},
    {187, "PartsGetHScrollbarTotal", "p", 'i', 0, WidgetGet<kHScrollbarView, &M::total>},
    {188, "PartsGetHScrollbarVisible", "p", 'i', 0, WidgetGet<kHScrollbarView, &M::visible>},
    {189, "PartsGetHScrollbarPos", "p", 'i', 0, WidgetGet<kHScrollbarView, &M::position>},
    {190, "PartsGetHScrollbarRatio", "p", 'f', 0, WidgetGet<kHScrollbarView, &M::ratio>},
    {191, "PartsGetHScrollbarStep", "p", 'i', 0, WidgetGet<kHScrollbarView, &M::step>},
    {192, "PartsSetHScrollbarCGName", "ps", 'v', 0, WidgetSetCGName<CGUIHScrollbarView>},
    {193, "PartsGetHScrollbarCGName", "pS", 'v', 0, WidgetGetText<kHScrollbarView, &M::cgName>},
    // Text boxes.
    {194, "PartsSetTextBoxSize", "pii", 'v', 0, WidgetSetSize<kTextBoxView>},
    {195, "PartsSetTextBoxTextStyle", "piiiiifiiif", 'v', 0, WidgetSetStyle<CGUITextBoxView>},
    {196, "PartsGetTextBoxTextStyle", "pIIIIIFIIIF", 'v', 0, WidgetGetStyle<kTextBoxView>},
    {197, "PartsSetTextBoxText", "ps", 'v', 0,
     [](C& c) {
         // Uses SetLimitedText and not the plain text setter that buttons have, because a text box
         // has a maximum length that scripts are held to like typed input.
         if (CGUIWidgetView* w = c.Widget(kTextBoxView))
             w->model.SetLimitedText(c.Text(1));
     }},
    {198, "PartsGetTextBoxText", "pS", 'v', 0, WidgetGetText<kTextBoxView, &M::text>},
    {199, "PartsSetTextBoxMaxLength", "pi", 'v', 0,
     [](C& c) {
         // The limit goes through a model method instead of a bare field write, since text already
         // in the box may be concerned by a new limit.
         if (CGUIWidgetView* w = c.Widget(kTextBoxView))
             w->model.SetMaxLength(c.Int(1));
     }},
    {200, "PartsGetTextBoxMaxLength", "p", 'i', 0, WidgetGet<kTextBoxView, &M::maxLength>},
    {201, "PartsSetTextBoxColor", "piii", 'v', 0, WidgetSetColor<kTextBoxView>},
    {202, "PartsGetTextBoxColorR", "p", 'i', 0, WidgetGetColor<kTextBoxView, 0>},
    {203, "PartsGetTextBoxColorG", "p", 'i', 0, WidgetGetColor<kTextBoxView, 1>},
    {204, "PartsGetTextBoxColorB", "p", 'i', 0, WidgetGetColor<kTextBoxView, 2>},
    {205, "PartsSetTextBoxCGName", "ps", 'v', 0, WidgetSetText<kTextBoxView, &M::cgName>},
    {206, "PartsGetTextBoxCGName", "pS", 'v', 0, WidgetGetText<kTextBoxView, &M::cgName>},
    {207, "PartsOpenTextBoxIME", "p", 'v', 0,
     [](C& c) {
         // The part serves only as a condition: the input wrapper is a temporary that is told
         // nothing about which box asked. For a missing part the input method stays as it is.
         if (c.Widget(kTextBoxView))
             CInputStringWrapper().BeginInput();
     }},
    {208, "PartsCloseTextBoxIME", "p", 'v', 0,
     [](C& c) {
         // Closes input through a fresh wrapper as well; opening and closing meet in the state
         // behind the wrapper, not in an object kept here.
         if (c.Widget(kTextBoxView))
             CInputStringWrapper().EndInput();
     }},
    // List boxes.
    {209, "PartsSetListBoxSize", "pii", 'v', 0,
     [](C& c) {
         // A negative width or height refuses the whole call: (-1, 200) leaves the height
         // unchanged too. Zero is accepted. The part is made a list box before the sizes are
         // looked at, so a refused call can still change its type.
         CGUIWidgetView* w = c.Widget(kListBoxView);
         if (w && c.Int(1) >= 0 && c.Int(2) >= 0)
             w->model.SetSize(c.Int(1), c.Int(2));
     }},
    {210, "PartsSetListBoxItemHeight", "pi", 'v', 0,
     [](C& c) {
         // Heights below 1 are raised to 1, so 0 and -5 both give 1, and rows always have some
         // height to be laid out by.
         if (CGUIWidgetView* w = c.Widget(kListBoxView))
             w->model.Set(w->model.itemHeight, std::max(c.Int(1), 1));
     }},
    {211, "PartsGetListBoxItemHeight", "p", 'i', 0, WidgetGet<kListBoxView, &M::itemHeight>},
    {212, "PartsSetListBoxListValues", "pii", 'v', 0, WidgetSetListValues<kListBoxView>},
    {213, "PartsGetListBoxListValueA", "p", 'i', 0, WidgetGet<kListBoxView, &M::listValueA>},
    {214, "PartsGetListBoxListValueB", "p", 'i', 0, WidgetGet<kListBoxView, &M::listValueB>},
    {215, "PartsSetListBoxCGName", "ps", 'v', 0, WidgetSetText<kListBoxView, &M::cgName>},
    {216, "PartsGetListBoxCGName", "pS", 'v', 0, WidgetGetText<kListBoxView, &M::cgName>},
    {217, "PartsSetListBoxScrollPos", "pi", 'v', 0,
     [](C& c) {
         // The view is fetched once and used for two writes, the bar's position and the list's own
         // value.
         CGUIWidgetView* w = c.Widget(kListBoxView);
         if (!w)
             return;
         // The bar holds the position to its range; the list keeps the value as given.
         w->model.SetPosition(c.Int(1));
         // Row 218 returns this value, so a script gets back exactly what it gave, even where the
         // bar stopped earlier at the end of its range.
         w->model.Set(w->model.scrollPos, c.Int(1));
     }},
    {218, "PartsGetListBoxScrollPos", "p", 'i', 0, WidgetGet<kListBoxView, &M::scrollPos>},
    {219, "PartsAddListBoxItem", "ps", 'v', 0,
     [](C& c) {
         // Adding is inserting at the present count: with three items, 0 to 2, the new one goes in
         // at index 3. InsertItem belongs to the list box's own model, so the view is needed by
         // its real type and not as a plain widget view.
         if (CGUIListBoxView* w = WidgetAs<CGUIListBoxView>(c))
             w->Model().InsertItem(int(w->model.items.size()), c.Text(1));
     }},
    {220, "PartsInsertListBoxItem", "pis", 'v', 0,
     [](C& c) {
         // The index is passed on unchecked; what happens to one past the end is decided in
         // InsertItem.
         if (CGUIListBoxView* w = WidgetAs<CGUIListBoxView>(c))
             w->Model().InsertItem(c.Int(1), c.Text(2));
     }},
    {221, "PartsSetListBoxItemText", "pis", 'v', 0,
     [](C& c) {
         if (CGUIListBoxView* w = WidgetAs<CGUIListBoxView>(c))
             w->Model().SetItemText(c.Int(1), c.Text(2));
     }},
    {222, "PartsGetListBoxItemCount", "p", 'i', 0,
     [](C& c) {
         // The list of items lives in the shared widget model, so reading it needs no list box
         // type, unlike inserting.
         if (CGUIWidgetView* w = c.Widget(kListBoxView))
             c.Return(int(w->model.items.size()));
     }},
    {223, "PartsGetListBoxItemText", "piS", 'v', 0,
     [](C& c) {
         // The text goes to argument 2, the script's string reference; ItemText picks it by the
         // index in argument 1.
         if (CGUIWidgetView* w = c.Widget(kListBoxView))
             WriteText(c, 2, ItemText(w->model, c.Int(1)));
     }},
    {224, "PartsRemoveListBoxItem", "pi", 'v', 0,
     [](C& c) {
         // Later items move up after a removal, so a script that removes several by index should
         // go from the highest down.
         if (CGUIListBoxView* w = WidgetAs<CGUIListBoxView>(c))
             w->Model().RemoveItem(c.Int(1));
     }},
    {225, "PartsClearListBoxItems", "p", 'v', 0,
     [](C& c) {
         // The vector is emptied directly, and the model does not see that, so Notify has to
         // follow for the view to hear of it. It is sent even when the list was already empty.
         if (CGUIWidgetView* w = c.Widget(kListBoxView))
             w->model.items.clear(), w->model.Notify();
     }},
    {226, "PartsGetListBoxCursorIndex", "p", 'i', -1, WidgetGet<kListBoxView, &M::cursorIndex>},
    {227, "PartsGetListBoxCursorItemText", "pS", 'v', 0,
     [](C& c) {
         // Uses the same ItemText lookup as row 223, with the model's cursor index in place of the
         // script's, so the two agree for the same index.
         if (CGUIWidgetView* w = c.Widget(kListBoxView))
             WriteText(c, 1, ItemText(w->model, w->model.cursorIndex));
     }},
    {228, "PartsSetListBoxTextStyle", "piiiiifiiif", 'v', 0, WidgetSetStyle<CGUIListBoxView>},
    {229, "PartsGetListBoxTextStyle", "pIIIIIFIIIF", 'v', 0, WidgetGetStyle<kListBoxView>},
    {230, "PartsSetListBoxSelection", "pi", 'v', 0,
     [](C& c) {
         // Goes through the view, not the model, unlike the item rows above; reading the selection
         // in row 231 takes the model's field.
         if (CGUIListBoxView* w = WidgetAs<CGUIListBoxView>(c))
             w->SetSelection(c.Int(1));
     }},
    {231, "PartsGetListBoxSelection", "p", 'i', 0, WidgetGet<kListBoxView, &M::selection>},
    // Combo boxes: the first name is the box's CG name, the second its text.
    {232, "PartsSetComboBoxSize", "pii", 'v', 0, WidgetSetSize<kComboBoxView>},
    {233, "PartsSetComboBoxListValues", "pii", 'v', 0, WidgetSetListValues<kComboBoxView>},
    {234, "PartsGetComboBoxListValueA", "p", 'i', 0, WidgetGet<kComboBoxView, &M::listValueA>},
    {235, "PartsGetComboBoxListValueB", "p", 'i', 0, WidgetGet<kComboBoxView, &M::listValueB>},
    {236, "PartsSetComboBoxName1", "ps", 'v', 0, WidgetSetText<kComboBoxView, &M::cgName>},
    {237, "PartsGetComboBoxName1", "pS", 'v', 0, WidgetGetText<kComboBoxView, &M::cgName>},
    {238, "PartsSetComboBoxName2", "ps", 'v', 0, WidgetSetText<kComboBoxView, &M::text>},
    {239, "PartsGetComboBoxName2", "pS", 'v', 0, WidgetGetText<kComboBoxView, &M::text>},
    {240, "PartsSetComboBoxTextStyle", "piiiiifiiif", 'v', 0, WidgetSetStyle<CGUIComboBoxView>},
    {241, "PartsGetComboBoxTextStyle", "pIIIIIFIIIF", 'v', 0, WidgetGetStyle<kComboBoxView>},
    // Multi-line text boxes.
    {242, "PartsSetMultiTextBoxSize", "pii", 'v', 0, WidgetSetSize<kMultiTextBoxView>},
    {243, "PartsSetMultiTextBoxTextStyle", "piiiiifiiif", 'v', 0, WidgetSetStyle<CGUIMultiTextBoxView>},
    {244, "PartsGetMultiTextBoxTextStyle", "pIIIIIFIIIF", 'v', 0, WidgetGetStyle<kMultiTextBoxView>},
    {245, "PartsSetMultiTextBoxText", "ps", 'v', 0,
     [](C& c) {
         // The limit of row 247 applies here as in the single-line box, so set the maximum length
         // first if the text is meant to be measured against it.
         if (CGUIWidgetView* w = c.Widget(kMultiTextBoxView))
             w->model.SetLimitedText(c.Text(1));
     }},
    {246, "PartsGetMultiTextBoxText", "pS", 'v', 0, WidgetGetText<kMultiTextBoxView, &M::text>},
    {247, "PartsSetMultiTextBoxMaxLength", "pi", 'v', 0,
     [](C& c) {
         // Shares SetMaxLength with the single-line box; the two kinds differ in their views, not
         // in how the limit is kept.
         if (CGUIWidgetView* w = c.Widget(kMultiTextBoxView))
             w->model.SetMaxLength(c.Int(1));
     }},
    {248, "PartsGetMultiTextBoxMaxLength", "p", 'i', 0, WidgetGet<kMultiTextBoxView, &M::maxLength>},
    {249, "PartsSetMultiTextBoxColor", "piii", 'v', 0, WidgetSetColor<kMultiTextBoxView>},
    {250, "PartsGetMultiTextBoxColorR", "p", 'i', 0, WidgetGetColor<kMultiTextBoxView, 0>},
    {251, "PartsGetMultiTextBoxColorG", "p", 'i', 0, WidgetGetColor<kMultiTextBoxView, 1>},
    {252, "PartsGetMultiTextBoxColorB", "p", 'i', 0, WidgetGetColor<kMultiTextBoxView, 2>},
    {253, "PartsSetMultiTextBoxCGName", "ps", 'v', 0, WidgetSetCGName<CGUIMultiTextBoxView>},
    {254, "PartsGetMultiTextBoxCGName", "pS", 'v', 0, WidgetGetText<kMultiTextBoxView, &M::cgName>},
    // Layout boxes.
    {255, "PartsSetLayoutBoxMode", "pi", 'v', 0, WidgetSet<kLayoutBoxView, &M::layoutMode>},
    {256, "PartsGetLayoutBoxMode", "p", 'i', 0, WidgetGet<kLayoutBoxView, &M::layoutMode>},
    {257, "PartsSetLayoutBoxWrap", "pbi", 'v', 0,
     [](C& c) {
         // Wrap and length limit change the layout together, so they are compared as a pair and
         // Notify is sent once. Two separate setters would lay the children out twice, the first
         // time with a mix of old and new.
         CGUIWidgetView* w = c.Widget(kLayoutBoxView);
         if (w && (w->model.wrap != c.Bool(1) || w->model.lengthLimit != c.Int(2)))
             w->model.wrap = c.Bool(1), w->model.lengthLimit = c.Int(2), w->model.Notify();
     }},
    {258, "PartsIsLayoutBoxWrap", "p", 'b', 0, WidgetGet<kLayoutBoxView, &M::wrap>},
    {259, "PartsGetLayoutBoxLengthLimit", "p", 'i', 0, WidgetGet<kLayoutBoxView, &M::lengthLimit>},
    {260, "PartsSetLayoutBoxOriginMode", "pi", 'v', 0, WidgetSet<kLayoutBoxView, &M::layoutOrigin>},
    {261, "PartsGetLayoutBoxOriginMode", "p", 'i', 1, WidgetGet<kLayoutBoxView, &M::layoutOrigin>},
    // CG sprites.
    {262, "PartsSetCG", "psii", 'b', 0,
     [](C& c) {
         // The number given to CGOf is the position of the slot argument, the last in this row.
         // The sprite rows below follow the same pattern, so when an argument is added, this
         // number has to move with the slot.
         if (auto* s = CGOf(c, 3)) {
             c.Return(s->SetCG(c.Text(1), c.Int(2)));
         }
     }},
    {263, "PartsGetCGName", "pSi", 'v', 0,
     [](C& c) {
         // Without a view for the slot the script's string keeps its old text; the row has no
         // result to tell that by.
         if (CGUIPartsView* v = SlotView(c, 2)) {
             WriteText(c, 1, v->GetCGName(c.Int(2)));
         }
     }},
    {264, "PartsSetCGClipRect", "piiiii", 'b', 0,
     [](C& c) {
         // The view's method takes the slot first, whereas the script gives it last, so argument 5
         // comes before 1 to 4 here.
         if (CGUIPartsView* v = SlotView(c, 5)) {
             c.Return(v->SetCGRect(c.Int(5), c.Int(1), c.Int(2), c.Int(3), c.Int(4)));
         }
     }},
    // Loop CG sprites.
    {265, "PartsSetLoopCG", "psiiii", 'b', 0,
     [](C& c) {
         if (auto* s = LoopCGOf(c, 5)) {
             // The sprite takes the new name and numbers before the pictures are looked for, and
             // it keeps them even when the answer is false. The check reads format, first and
             // count from the sprite, so it must come after SetCG; if SetCG refuses, the check is
             // skipped.
             c.Return(s->SetCG(c.Text(1), c.Int(2), c.Int(3), c.Int(4)) && AllCGsExist(s->format, s->first, s->count));
         }
     }},
    {266, "PartsSetLoopCGClipRect", "piiiii", 'b', 0,
     [](C& c) {
         if (auto* s = LoopCGOf(c, 5)) {
             // ClipOf is given no argument position, so the rows that use it keep one layout: the
             // part, four clip numbers, then the slot. The true says that the sprite was found.
             s->SetClip(ClipOf(c)), c.Return(true);
         }
     }},
    // Text sprites.
    {267, "PartsSetText", "psi", 'b', 0,
     [](C& c) {
         if (auto* s = TextSpriteOf(c, 2)) {
             // In the text rows true means that the slot's text sprite was reached, not that
             // anything changed; setting the same text again is true as well.
             s->SetText(c.Text(1)), c.Return(true);
         }
     }},
    {268, "PartsAddText", "psi", 'b', 0,
     [](C& c) {
         if (auto* s = TextSpriteOf(c, 2)) {
             // Adds to the text already there, so the result depends on earlier calls; row 267
             // starts over.
             s->AddText(c.Text(1)), c.Return(true);
         }
     }},
    {269, "PartsDeleteTextFirstLine", "pi", 'b', 0,
     [](C& c) {
         if (auto* s = TextSpriteOf(c, 1)) {
             s->DeleteFirstLine(), c.Return(true);
         }
     }},
    {270, "PartsSetTextClipRect", "piiiii", 'b', 0,
     [](C& c) {
         if (auto* s = TextSpriteOf(c, 5)) {
             // The four numbers go over singly and not through ClipOf, as the text sprite has its
             // own clip method.
             s->SetClipRect(c.Int(1), c.Int(2), c.Int(3), c.Int(4)), c.Return(true);
         }
     }},
    {271, "PartsSetTextHighlight", "piiiiii", 'v', 0,
     [](C& c) {
         if (auto* s = TextSpriteOf(c, 6)) {
             // Replaces what was marked before with one highlight, where row 272 adds to it.
             s->SetHighlight(HighlightOf(c));
         }
     }},
    {272, "PartsAddTextHighlight", "piiiiii", 'v', 0,
     [](C& c) {
         if (CGUIPartsView* v = SlotView(c, 6)) {
             // Goes through the view with the slot moved to the front, then the five numbers in
             // script order.
             v->AddTextHighlight(c.Int(6), c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5));
         }
     }},
    {273, "PartsClearTextHighlight", "pi", 'v', 0,
     [](C& c) {
         if (auto* s = TextSpriteOf(c, 1)) {
             s->ClearHighlights();
         }
     }},
    {274, "PartsSetTextSpaceAtLineBreak", "pbi", 'v', 0,
     [](C& c) {
         if (auto* s = TextSpriteOf(c, 2)) {
             s->SetSpaceAtLineBreak(c.Bool(1));
         }
     }},
    {275, "PartsIsTextSpaceAtLineBreak", "pi", 'b', 0,
     [](C& c) {
         if (auto* s = TextSpriteOf(c, 1)) {
             c.Return(s->spaceAtLineBreak);
         }
     }},
    {276, "PartsSetTextStyle", "piiiiifiiifi", 'b', 0,
     [](C& c) {
         if (auto* s = TextSpriteOf(c, 11)) {
             // StyleOf reads ten arguments from the given position, here 1 to 10 in the pattern
             // iiiiifiiif, which leaves 11 for the slot. The single-property rows that follow
             // change one part of the same style.
             s->SetCharSpriteProperty(StyleOf(c, 1)), c.Return(true);
         }
     }},
    {277, "PartsSetTextFont", "pii", 'b', 0,
     [](C& c) {
         if (auto* s = TextSpriteOf(c, 2)) {
             s->SetFont(c.Int(1)), c.Return(true);
         }
     }},
    {278, "PartsSetTextFontSize", "pii", 'b', 0,
     [](C& c) {
         if (auto* s = TextSpriteOf(c, 2)) {
             s->SetFontSize(c.Int(1)), c.Return(true);
         }
     }},
    {279, "PartsSetTextColor", "piiii", 'b', 0,
     [](C& c) {
         if (auto* s = TextSpriteOf(c, 4)) {
             // Only the letter colour is touched; the edge has a separate colour in row 281.
             s->SetTextColor(c.Int(1), c.Int(2), c.Int(3)), c.Return(true);
         }
     }},
    {280, "PartsSetTextCharWidth", "pfi", 'b', 0,
     [](C& c) {
         if (auto* s = TextSpriteOf(c, 2)) {
             s->SetCharWidth(c.Float(1)), c.Return(true);
         }
     }},
    {281, "PartsSetTextEdgeColor", "piiii", 'b', 0,
     [](C& c) {
         if (auto* s = TextSpriteOf(c, 4)) {
             s->SetEdgeColor(c.Int(1), c.Int(2), c.Int(3)), c.Return(true);
         }
     }},
    {282, "PartsSetTextEdgeWidth", "pfi", 'b', 0,
     [](C& c) {
         if (auto* s = TextSpriteOf(c, 2)) {
             s->SetEdgeWidth(c.Float(1)), c.Return(true);
         }
     }},
    {283, "PartsSetTextCharSpace", "pii", 'b', 0,
     [](C& c) {
         if (auto* s = TextSpriteOf(c, 2)) {
             // The field to change is handed over along with the new value, charSpace here and
             // lineSpace in the next row, so one method serves both spacings.
             s->SetSpacing(s->charSpace, c.Int(1)), c.Return(true);
         }
     }},
    {284, "PartsSetTextLineSpace", "pii", 'b', 0,
     [](C& c) {
         if (auto* s = TextSpriteOf(c, 2)) {
             s->SetSpacing(s->lineSpace, c.Int(1)), c.Return(true);
         }
     }},
    // Gauge sprites.
    {285, "PartsSetHGaugeCG", "psi", 'b', 0,
     [](C& c) {
         if (CGUIPartsView* v = SlotView(c, 2)) {
             // Naming the gauge's picture goes through the view, which reports whether it worked;
             // the rate in the next row goes to the sprite itself and answers true once the sprite
             // is found.
             c.Return(v->SetHGaugeCGName(c.Int(2), c.Text(1)));
         }
     }},
    {286, "PartsSetHGaugeRate", "pffi", 'b', 0,
     [](C& c) {
         if (auto* s = HGaugeOf(c, 3)) {
             // Both floats go over together and without a check here, a second value of 0
             // included.
             s->SetRate(c.Float(1), c.Float(2)), c.Return(true);
         }
     }},
    {287, "PartsSetVGaugeCG", "psi", 'b', 0,
     [](C& c) {
         if (CGUIPartsView* v = SlotView(c, 2)) {
             c.Return(v->SetVGaugeCGName(c.Int(2), c.Text(1)));
         }
     }},
    {288, "PartsSetVGaugeRate", "pffi", 'b', 0,
     [](C& c) {
         if (auto* s = VGaugeOf(c, 3)) {
             s->SetRate(c.Float(1), c.Float(2)), c.Return(true);
         }
     }},
    {289, "PartsSetHGaugeClipRect", "piiiii", 'b', 0,
     [](C& c) {
         if (auto* s = HGaugeOf(c, 5)) {
             s->SetClip(ClipOf(c)), c.Return(true);
         }
     }},
    {290, "PartsSetVGaugeClipRect", "piiiii", 'b', 0,
     [](C& c) {
         if (auto* s = VGaugeOf(c, 5)) {
             s->SetClip(ClipOf(c)), c.Return(true);
         }
     }},
    // Numeral sprites of a state slot.
    {291, "PartsSetNumeralCG", "psi", 'b', 0,
     [](C& c) {
         if (CGUIPartsView* v = SlotView(c, 2)) {
             c.Return(v->SetNumeralCGName(c.Int(2), c.Text(1)));
         }
     }},
    {292, "PartsSetNumeralCGStrip", "psiiiiiiiiiiiii", 'b', 0,
     [](C& c) {
         // The slot is argument 14, after the widths; without a numeral the row's false stands and
         // the widths are not read.
         CNumeralSprite* n = NumeralOf(c, 14);
         if (!n)
             return;
         std::vector<int> widths;
         // Width i sits at argument 2 + i: glyph 0 at 2, glyph 1 at 3. Since 14 is the slot,
         // arguments 2 to 13 are all there is, so more than twelve glyphs would read the slot as a
         // width; the row's argument letters have to grow with the glyph count.
         for (int i = 0; i < CNumeralSprite::kGlyphCount; ++i)
             widths.push_back(c.Int(2 + i));
         n->SetCGStrip(c.Text(1), widths);
         c.Return(true);
     }},
    {293, "PartsSetNumeralTextStyle", "piiiiifiiifbi", 'b', 0,
     [](C& c) {
         CNumeralSprite* n = NumeralOf(c, 12);
         if (!n)
             return;
         // The style takes arguments 1 to 10, and the full-width flag and the slot follow at 11
         // and 12.
         n->SetCharSpriteProperty(StyleOf(c, 1));
         // The flag is not part of the style, so it needs a Rebuild of its own, and only when it
         // differs.
         if (n->fullWidth != c.Bool(11))
             n->fullWidth = c.Bool(11), n->Rebuild();
         c.Return(true);
     }},
    {294, "PartsSetNumeralValue", "pii", 'b', 0,
     [](C& c) {
         if (CNumeralSprite* n = NumeralOf(c, 2)) {
             // Rebuilds on every call, without the comparison that the comma, spacing and digit
             // rows make.
             n->value = c.Int(1);
             n->Rebuild();
             c.Return(true);
         }
     }},
    {295, "PartsSetNumeralShowComma", "pbi", 'b', 0,
     [](C& c) {
         if (CNumeralSprite* n = NumeralOf(c, 2)) {
             // The field is set before Rebuild, which draws from the sprite's fields; the other
             // way round the picture would be one call behind.
             if (n->showComma != c.Bool(1))
                 n->showComma = c.Bool(1), n->Rebuild();
             c.Return(true);
         }
     }},
    {296, "PartsSetNumeralSpacing", "pii", 'b', 0,
     [](C& c) {
         if (CNumeralSprite* n = NumeralOf(c, 2)) {
             // An unchanged spacing skips the rebuild but still answers true, because the sprite
             // was found.
             if (n->spacing != c.Int(1))
                 n->spacing = c.Int(1), n->Rebuild();
             c.Return(true);
         }
     }},
    {297, "PartsSetNumeralMinDigits", "pii", 'b', 0,
     [](C& c) {
         if (CNumeralSprite* n = NumeralOf(c, 2)) {
             // Negative counts become 0 before the comparison, so -3 on a numeral that already has
             // 0 does not rebuild it.
             const int count = std::max(c.Int(1), 0);
             if (n->minDigits != count)
                 n->minDigits = count, n->Rebuild();
             c.Return(true);
         }
     }},
    {298, "PartsSetNumeralClipRect", "piiiii", 'b', 0,
     [](C& c) {
         if (CGUIPartsView* v = SlotView(c, 5)) {
             // The numeral's clip goes through the view, whose answer is passed on, unlike the
             // gauge clips, which answer true as soon as the sprite is found.
             c.Return(v->SetNumeralRect(c.Int(5), c.Int(1), c.Int(2), c.Int(3), c.Int(4)));
         }
     }},
    // Detection sprites.
    {299, "PartsSetRectangleDetection", "piii", 'b', 0,
     [](C& c) {
         if (auto* s = RectangleOf(c, 3)) {
             // The rectangle is only a size for detecting the cursor; where it lies comes from the
             // part and the clip.
             s->SetRectangle(c.Int(1), c.Int(2)), c.Return(true);
         }
     }},
    {300, "PartsSetRectangleDetectionClipRect", "piiiii", 'b', 0,
     [](C& c) {
         if (auto* s = RectangleOf(c, 5)) {
             s->clip = ClipOf(c), c.Return(true); // no redraw: nothing is drawn
         }
     }},
    {301, "PartsSetCGDetectionCG", "psi", 'b', 0,
     [](C& c) {
         if (auto* s = CGDetectionOf(c, 2)) {
             // Here the result is the sprite's own answer to the name, so false can mean a missing
             // sprite or a refused picture.
             c.Return(s->SetCG(c.Text(1)));
         }
     }},
    {302, "PartsSetCGDetectionClipRect", "piiiii", 'b', 0,
     [](C& c) {
         if (auto* s = CGDetectionOf(c, 5)) {
             s->SetClip(ClipOf(c)), c.Return(true);
         }
     }},
    // Flat animation sprites: an animation that exists attaches without data until flat files are read.
    {303, "PartsSetFlat", "psi", 'b', 0,
     [](C& c) {
         if (auto* s = FlatOf(c, 2)) {
             // The engine's flat library is passed along so that the sprite can look the name up.
             c.Return(s->SetFlatName(c.Text(1), c.engine.Flat()));
         }
     }},
    {304, "PartsIsFlatEnd", "pi", 'b', 0,
     [](C& c) {
         if (CGUIPartsView* v = SlotView(c, 1)) {
             c.Return(v->IsFlatAtEnd(c.Int(1)));
         }
     }},
    {305, "PartsGetFlatCurrentFrame", "pi", 'i', 0,
     [](C& c) {
         if (FlatOf(c, 1)) {
             c.Return(0);
         }
     }},
    {306, "PartsRestartFlat", "pi", 'b', 0,
     [](C& c) {
         if (auto* s = FlatOf(c, 1)) {
             c.Return(s->Rewind());
         }
     }},
    {307, "PartsSeekFlatEnd", "pi", 'b', 0,
     [](C& c) {
         if (auto* s = FlatOf(c, 1)) {
             // The view is touched only when HasView says that there is one behind it; the order
             // of the two tests matters.
             c.Return(s->HasView() && s->view.SeekToEnd());
         }
     }},
    {308, "PartsSetFlatClipRect", "piiiii", 'b', 0,
     [](C& c) {
         if (auto* s = FlatOf(c, 5)) {
             s->SetRect(c.Int(1), c.Int(2), c.Int(3), c.Int(4)), c.Return(true);
         }
     }},
    {309, "PartsSetFlatAndPlay", "psi", 'b', 0,
     [](C& c) {
         if (auto* s = FlatOf(c, 2)) {
             // The result is that of setting the name, kept apart from the playing: a name that is
             // accepted without a view gives true although nothing starts.
             const bool ok = s->SetFlatName(c.Text(1), c.engine.Flat());
             if (ok && s->HasView())
                 s->view.playing = true;
             c.Return(ok);
         }
     }},
    {310, "PartsPlayFlat", "pi", 'b', 0,
     [](C& c) {
         if (auto* s = FlatOf(c, 1)) {
             // With a view, playing becomes true; without one it keeps its old value and the
             // answer is false. Written as one expression, it needs no branch for the two cases.
             s->view.playing = s->view.playing || s->HasView();
             c.Return(s->HasView());
         }
     }},
    {311, "PartsStopFlat", "pi", 'b', 0,
     [](C& c) {
         if (auto* s = FlatOf(c, 1)) {
             // The mirror of row 310: with a view the second half is false and playing ends;
             // without one the flag stays as it was.
             s->view.playing = s->view.playing && !s->HasView();
             c.Return(s->HasView());
         }
     }},
    {312, "PartsSetFlatFrame", "pii", 'b', 0,
     [](C& c) {
         if (CGUIPartsView* v = SlotView(c, 2)) {
             c.Return(v->SetFlatFrame(c.Int(2), c.Int(1)));
         }
     }},
    {313, "PartsGetFlatEndFrame", "pi", 'i', 0,
     [](C& c) {
         if (auto* s = FlatOf(c, 1)) {
             c.Return(s->HasView() ? -1 : 0);
         }
     }},
    {314, "PartsExistsFlat", "s", 'b', 0, [](C& c) { c.Return(c.engine.Flat().Exists(c.Text(0))); }},
    {315, "PartsGetFlatInfoText", "pSi", 'v', 0,
     [](C& c) {
         if (CGUIPartsView* v = SlotView(c, 2)) {
             WriteText(c, 1, v->GetFlatInfoText(c.Int(2)));
         }
     }},
    {316, "PartsSetFlatTextureProxy", "pssi", 'v', 0,
     [](C& c) {
         if (auto* s = FlatOf(c, 3)) {
             if (s->HasView()) {
                 // The script gives the name to be replaced first and the replacement second,
                 // while SetTextureProxy takes them the other way round. The proxy must be
                 // recorded before the reload, or the reload would find the old texture.
                 s->proxies.SetTextureProxy(c.Text(2), c.Text(1));
                 s->view.ReloadTexture(NormalizeFlatName(c.Text(1)));
             }
         }
     }},
    {317, "PartsSetFlatSoundProxy", "psii", 'v', 0,
     [](C& c) {
         if (auto* s = FlatOf(c, 3)) {
             if (s->HasView()) {
                 // The same order of record, then reload, as for textures. Here the arguments are
                 // not swapped, and the name goes to the reload as given, without
                 // NormalizeFlatName.
                 s->proxies.SetSoundProxy(c.Text(1), c.Int(2));
                 s->view.ReloadSound(c.Text(1));
             }
         }
     }},
    // Construction sprites: each adder appends one step; only the build draws.
    {318, "PartsClearConstructionProcess", "pi", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 1)) {
             // Only the list of steps is emptied. Call this before describing a new picture, or
             // the new steps are appended to the old ones.
             s->processes.clear(), c.Return(true);
         }
     }},
    {319, "PartsAddConstructionCreate", "piii", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 3)) {
             // The adders answer for the step being accepted, not for a picture drawn. A step that
             // makes the surface belongs before the steps that paint on it.
             c.Return(s->AddCreateProcess(c.Int(1), c.Int(2)));
         }
     }},
    {320, "PartsAddConstructionCreatePixelOnly", "piii", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 3)) {
             c.Return(s->AddCreatePixelOnlyProcess(c.Int(1), c.Int(2)));
         }
     }},
    {321, "PartsAddConstructionCreateFromCG", "psi", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 2)) {
             c.Return(s->AddCreateFromCGProcess(c.Text(1)));
         }
     }},
    {322, "PartsAddConstructionFill", "piiiiiiii", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 8)) {
             // Seven numbers for the step and then the slot; the adders take them in script order,
             // so a new argument shifts only the slot's position.
             c.Return(s->AddFillProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7)));
         }
     }},
    {323, "PartsAddConstructionBlendFill", "piiiiiiiii", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 9)) {
             c.Return(s->AddBlendFillProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7), c.Int(8)));
         }
     }},
    {324, "PartsAddConstructionFillAlphaOnly", "piiiiii", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 6)) {
             c.Return(s->AddFillAlphaOnlyProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5)));
         }
     }},
    {325, "PartsAddConstructionFillWithAlpha", "piiiiiiiii", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 9)) {
             c.Return(s->AddFillWithAlphaProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7), c.Int(8)));
         }
     }},
    {326, "PartsAddConstructionGradation", "piiiiiiiiiii", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 11)) {
             // The longest of the numeric steps: ten values in arguments 1 to 10 and the slot at
             // 11.
             c.Return(s->AddGradationProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7), c.Int(8), c.Int(9), c.Int(10)));
         }
     }},
    {327, "PartsAddConstructionRectangle", "piiiiiiii", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 8)) {
             c.Return(s->AddRectangleProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7)));
         }
     }},
    {328, "PartsAddConstructionBlendCGPart", "psiiiiiiiiii", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 11)) {
             // Arguments here and in row 329 are the same in number and order, so a script
             // switches between blending and copying by changing the function alone.
             c.Return(s->AddBlendCGPartProcess(c.Text(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7), c.Int(8), c.Int(9), c.Int(10)));
         }
     }},
    {329, "PartsAddConstructionCopyCGPart", "psiiiiiiiiii", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 11)) {
             c.Return(s->AddCopyCGPartProcess(c.Text(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7), c.Int(8), c.Int(9), c.Int(10)));
         }
     }},
    {330, "PartsAddConstructionGrayscaleFilter", "piiiibi", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 6)) {
             // The flag is the only argument read as a bool; it stands just before the slot, as in
             // the two filter rows that follow.
             c.Return(s->AddGrayscaleFilterProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Bool(5)));
         }
     }},
    {331, "PartsAddConstructionAddFilter", "piiiiiiibi", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 9)) {
             c.Return(s->AddAddFilterProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7), c.Bool(8)));
         }
     }},
    {332, "PartsAddConstructionMultiplyFilter", "piiiiiiibi", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 9)) {
             c.Return(s->AddMultiplyFilterProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7), c.Bool(8)));
         }
     }},
    {333, "PartsAddConstructionLine", "piiiiiiiii", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 9)) {
             c.Return(s->AddLineProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7), c.Int(8)));
         }
     }},
    {334, "PartsBuildConstruction", "pi", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 1)) {
             // Turns the steps collected so far into the picture, and the result tells whether
             // that worked. Adders called afterwards do not show until the next build.
             c.Return(s->Build());
         }
     }},
    {335, "PartsAddConstructionBlendText", "piisiiiiifiiifiii", 'b', 0,
     [](C& c) {
         if (CGUIPartsView* v = SlotView(c, 16)) {
             // The text and two numbers stand before the style, two numbers after it: style from 4
             // to 13, then 14 and 15, and the slot at 16. The start of 4 given to StyleOf has to
             // move if anything is put in ahead of the style.
             c.Return(v->AddBlendTextProcess(c.Int(16), StyleOf(c, 4), c.Int(1), c.Int(2), c.Text(3), c.Int(14),
                                             c.Int(15)));
         }
     }},
    {336, "PartsAddConstructionCopyText", "piisiiiiifiiifiii", 'b', 0,
     [](C& c) {
         if (CGUIPartsView* v = SlotView(c, 16)) {
             // Takes the same seventeen arguments as row 335 in the same places; only the view
             // method differs.
             c.Return(v->AddCopyTextProcess(c.Int(16), StyleOf(c, 4), c.Int(1), c.Int(2), c.Text(3), c.Int(14),
                                            c.Int(15)));
         }
     }},
    {337, "PartsSetConstructionClipRect", "piiiii", 'b', 0,
     [](C& c) {
         if (auto* s = ConstructionOf(c, 5)) {
             // True means that the sprite was found, even when the sprite does not take the clip
             // it was given.
             s->SetClipUnlessNegative(ClipOf(c)), c.Return(true);
         }
     }},
    // 3D layer sprites.
    {338, "PartsCreate3DLayer", "pi", 'b', 0,
     [](C& c) {
         if (auto* s = Layer3DOf(c, 1)) {
             c.Return(s->CreateLayer());
         }
     }},
    {339, "PartsGet3DLayerPluginNumber", "pi", 'i', 0,
     [](C& c) {
         if (auto* s = Layer3DOf(c, 1)) {
             // Before a layer is made the number is whatever the sprite started with; row 338 has
             // to come first for it to name a layer.
             c.Return(s->pluginNumber);
         }
     }},
    {340, "PartsRelease3DLayer", "pi", 'b', 0,
     [](C& c) {
         if (auto* s = Layer3DOf(c, 1)) {
             // Answers true whether or not there was a layer to release, so a script may call it
             // without asking first.
             s->ReleaseLayer(), c.Return(true);
         }
     }},
    // Input flags, tree and state of one part.
    {341, "PartsSetPassThrough", "pb", 'v', 0,
     [](C& c) {
         // The input flags belong to plain parts, so setting one goes through PartsView and makes
         // the part plain, even if it was a widget.
         if (CGUIPartsView* v = c.PartsView())
             v->SetPassCursor(c.Bool(1));
     }},
    {342, "PartsSetClickable", "pb", 'v', 0,
     [](C& c) {
         if (CGUIPartsView* v = c.PartsView())
             v->SetClickable(c.Bool(1));
     }},
    {343, "PartsSetStateRestart", "pbi", 'v', 0,
     [](C& c) {
         // The script names the flag first and the state second, and the view takes the state
         // first.
         if (CGUIPartsView* v = c.PartsView())
             v->SetStateRestart(c.Int(2), c.Bool(1));
     }},
    {344, "PartsSetDraggable", "pb", 'v', 0,
     [](C& c) {
         if (CGUIPartsView* v = c.PartsView())
             v->SetDraggable(c.Bool(1));
     }},
    {345, "PartsSetParent", "pi", 'v', 0,
     [](C& c) {
         // The parent is given by number and passed to the component, which has to deal with a
         // number that fits no part.
         if (CGUIComponent* part = c.Part())
             part->SetParent(c.Int(1));
     }},
    // Restarting a state's sprite waits for sprites that keep time; the flag is kept.
    {346, "PartsSetState", "pi", 'v', 0,
     [](C& c) {
         // Works on whatever view the part has and creates none, so a part without a view ignores
         // the call and a widget stays a widget.
         if (CGUIComponent* part = c.Part(); part && part->GetView())
             part->GetView()->SetDisplayState(c.Int(1));
     }},
    {347, "PartsSetCursorLinkParts", "pp", 'v', 0,
     [](C& c) {
         if (CGUIComponent* part = c.Part())
             part->SetCursorLinkPart(c.Int(1));
     }},
    {348, "PartsSetStateSound", "pii", 'v', 0,
     [](C& c) {
         // Swapped like row 343: argument 2 is the state and argument 1 the sound.
         if (CGUIPartsView* v = c.PartsView())
             v->SetStateSound(c.Int(2), c.Int(1));
     }},
    {349, "PartsSetPixelDetection", "pb", 'v', 0,
     [](C& c) {
         if (CGUIPartsView* v = c.PartsView())
             v->SetAlphaHitTest(c.Bool(1));
     }},
    {350, "PartsIsPassThrough", "p", 'b', 0,
     [](C& c) {
         // Even this question uses PartsView, so it is not a pure read: the part comes out of it
         // as a plain part. Row 43 tells a part's type without changing it.
         if (CGUIPartsView* v = c.PartsView())
             c.Return(v->IsPassCursor());
     }},
    {351, "PartsIsClickable", "p", 'b', 0,
     [](C& c) {
         if (CGUIPartsView* v = c.PartsView())
             c.Return(v->IsClickable());
     }},
    {352, "PartsIsStateRestart", "pi", 'b', 0,
     [](C& c) {
         if (CGUIPartsView* v = c.PartsView())
             c.Return(v->IsStateRestart(c.Int(1)));
     }},
    {353, "PartsIsDraggable", "p", 'b', 0,
     [](C& c) {
         if (CGUIPartsView* v = c.PartsView())
             c.Return(v->IsDraggable());
     }},
    {354, "PartsGetParent", "p", 'i', 0,
     [](C& c) {
         // The parent's number as the model keeps it, so a script can hand it straight back to row
         // 345.
         if (CGUIModel* m = c.Model())
             c.Return(m->parent);
     }},
    {355, "PartsGetState", "p", 'i', 0,
     [](C& c) {
         // A part without a view answers 1, the normal state, while a missing part leaves the
         // default of 0; a script can tell the two apart.
         if (CGUIComponent* part = c.Part())
             c.Return(part->GetView() ? part->GetView()->GetDisplayState() : 1);
     }},
    {356, "PartsGetCursorLinkParts", "p", 'i', 0,
     [](C& c) {
         if (CGUIModel* m = c.Model())
             c.Return(m->cursorLinkPart);
     }},
    {357, "PartsGetStateSound", "pi", 'i', 0,
     [](C& c) {
         if (CGUIPartsView* v = c.PartsView())
             c.Return(v->GetStateSound(c.Int(1)));
     }},
    {358, "PartsIsPixelDetection", "p", 'b', 0,
     [](C& c) {
         if (CGUIPartsView* v = c.PartsView())
             c.Return(v->IsAlphaHitTest());
     }},
    {359, "PartsHitTest", "piii", 'b', 0,
     [](C& c) {
         // The state in argument 3 matters for plain parts only; see HitTestPart for what a widget
         // does.
         if (CGUIComponent* part = c.Part())
             c.Return(HitTestPart(c.engine, part, c.Int(1), c.Int(2), c.Int(3)));
     }},
    // Saving and loading.
    {360, "PartsSaveAll", "A", 'b', 0, [](C& c) { c.Return(c.engine.SaveAll(SaveMode::All, c.Array(0))); }},
    {361, "PartsSaveAllShown", "A", 'b', 0, [](C& c) { c.Return(c.engine.SaveAll(SaveMode::ShownOnly, c.Array(0))); }},
    {362, "PartsLoadAll", "a", 'b', 0, [](C& c) { c.Return(c.engine.LoadAll(c.Array(0))); }},
    {363, "PartsSave", "pA", 'b', 0, [](C& c) { c.Return(c.engine.SavePart(c.Int(0), c.Array(1))); }},
    {364, "PartsLoad", "pa", 'b', 0, [](C& c) { c.Return(c.engine.LoadPart(c.Int(0), c.Array(1))); }},
};

// Tells whether the numbers rise strictly from row to row. Equal neighbours fail as well, so 4, 5,
// 5 is refused like 4, 6, 5, but gaps such as 4, 7 are allowed.
constexpr bool InNumberOrder()
{
    // Starts at 1 because each row is compared with the one before it.
    for (std::size_t i = 1; i < std::size(kFunctions); ++i)
        if (kFunctions[i - 1].number >= kFunctions[i].number)
            return false;
    return true;
}
// A row put in the wrong place, or a number used twice, stops the build here instead of sending
// script calls to the wrong handler. The declaration's gap filling relies on the same order.
static_assert(InNumberOrder(), "the rows are looked up by number");

// Counts the letters of a row's argument string, one letter per argument, so "pff" gives 3.
// Written by hand because the tables are built at compile time and std::strlen is not constexpr.
constexpr int Length(const char* text)
{
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

// One function is made per row, so the script library can keep plain function pointers and still
// reach the row's handler and default. It answers false only when there is no engine; a handler
// that finds no part still counts as served.
template <std::size_t I>
bool Serve(const CLibraryArgs& args, std::intptr_t* result)
{
    CGUIEngine* engine = GetPartsEngine();
    // Comes before the result is touched, so a call without an engine leaves the caller's word as
    // it was.
    if (!engine)
        return false;
    // A constant expression, so that the test on the result letter below is settled at compile
    // time.
    constexpr const PartsFunction& row = kFunctions[I];
    // The default is written before the handler runs, which is why handlers can simply return when
    // something is missing. Rows of type 'v' do not write the result at all. The float rows have a
    // default of 0, which is the same word for an int and a float; another value would need the
    // float's bits here, not the number.
    if constexpr (row.result != 'v')
        *result = row.result == 'b' ? BoolWord(row.defaultWord != 0) : std::intptr_t(row.defaultWord);
    // The call object holds the engine by reference and lives only for this one call, so handlers
    // must not store it.
    CPartsCall call(*engine, args, result);
    row.handler(call);
    return true;
}

// Builds the library's table from kFunctions by expanding the indexes 0 to N-1, one entry per row
// in the same order, so a new row needs no second registration.
template <std::size_t... I>
constexpr std::array<LibraryFunction, sizeof...(I)> MakeRows(std::index_sequence<I...>)
{
    // An entry gets the row's number and name, the argument count taken from the letters, and the
    // address of that row's own Serve.
    return {LibraryFunction{kFunctions[I].number, kFunctions[I].name, Length(kFunctions[I].arguments), &Serve<I>}...};
}

// Kept at namespace scope because the library below is built on it and is used for the whole run.
constexpr auto kRows = MakeRows(std::make_index_sequence<std::size(kFunctions)>{});
const ScriptLibrary kLibrary{"PartsEngine", kRows};

// Turns an argument letter into the type word of the declaration. Capital letters are references
// that the function can write to, small ones are values: 's' is a string and 'S' a ref_string. A
// letter that is not listed is declared as int, so a new kind must be added here as well as where
// arguments are read.
const char* DeclaredType(char kind)
{
    switch (kind) {
    // A part number is an int to the script; 'p' sets it apart only within the table.
    case 'p':
    case 'i': return "int";
    case 'f': return "float";
    case 'b': return "bool";
    case 's': return "string";
    case 'S': return "ref_string";
    case 'I': return "ref_int";
    case 'F': return "ref_float";
    case 'B': return "ref_bool";
    case 'a': return "array_int";
    case 'A': return "ref_array_int";
    case 'G': return "ref_array_float";
    case 'T': return "ref_array_string";
    default: return "int";
    }
}

} // namespace

// A view of the static table, not a copy, so it stays valid and can be walked in number order.
std::span<const PartsFunction> PartsFunctions() { return kFunctions; }

// The same single library that CallPartsEngineFunction uses, so both ways of calling reach the
// same entries.
const ScriptLibrary& PartsEngineLibrary() { return kLibrary; }

// Calls one function by number with raw argument words. The words must match the row's letters in
// count and kind, since nothing here compares them.
bool CallPartsEngineFunction(int number, std::intptr_t* args, std::intptr_t* result)
{
    return kLibrary.Call(number, args, result);
}

// Builds the declaration from the rows, one line per function: row 44 becomes "  function void
// PartsSetPos int float float". The names and types scripts see thus follow the table without a
// second list to maintain.
std::string PartsEngineDeclaration()
{
    // The image binds functions by their place in the declaration: a number
    // the library does not serve is declared under a name of its own.
    std::string text = "library PartsEngine\n";
    // The next number to declare; all numbers below it already have their line.
    int next = 0;
    for (const PartsFunction& f : kFunctions) {
        // Fills a gap so that places and numbers stay equal: after row 4, a row numbered 7 would
        // first bring PartsUnserved5 and PartsUnserved6. The loop relies on the rows rising in
        // number.
        for (; next < f.number; ++next)
            text += "  function void PartsUnserved" + std::to_string(next) + "\n";
        text += "  function ";
        // Any result letter other than i, f and b is declared as void, which is meant for 'v'; a
        // new result kind needs a case here.
        text += f.result == 'i' ? "int" : f.result == 'f' ? "float" : f.result == 'b' ? "bool" : "void";
        text += std::string(" ") + f.name;
        // Arguments are written as types only, in letter order and without names, each with a
        // space before it.
        for (const char* k = f.arguments; *k; ++k)
            text += std::string(" ") + DeclaredType(*k);
        text += "\n";
        // Set from the row's own number, so one line per number holds whether or not a gap was
        // filled.
        next = f.number + 1;
    }
    return text + "end\n";
}

} // namespace partsengine
