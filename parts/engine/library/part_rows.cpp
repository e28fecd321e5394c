// The handlers of the PartsEngine rows on one part (part_rows.h): its
// properties, its motions, its input flags, its tree and its state.
//
// Sections, each opened by its marker line "// [name]":
//   [helpers]    model stores, the part's input controller, picture edges, hit tests
//   [properties] tag, focus, type, place, size, show, colours, scale, rotation, values
//   [motion]     the motions added to one part
//   [input]      input flags, the tree and the state of one part
#include "parts/engine/library/part_rows.h"

#include <algorithm>

#include "parts/engine/gui_engine.h"
#include "parts/engine/library/library_rows.h"

namespace partsengine::rows {

// [helpers] Model stores, input controllers, picture edges, hit tests.
namespace {

template <class T>
void Store(CGUIModel& model, T& field, T value)
{
    if (field != value)
        field = value, model.dirty = true;
}

// The controller the part's focus goes to (a plain part's own, a widget's
// inner part's), also while the widget has not yet shown its inner parts: a
// script shows a list and gives it the focus in one go.
CPartsController* InputController(CGUIComponent* part)
{
    return part && part->GetView() ? part->GetView()->GetFocusController() : nullptr;
}

// One edge of the slot's drawn picture: the least x (0) or y (1) of its corners.
float PictureEdge(CGUIComponent* part, int slot, int axis)
{
    float corners[4][2] = {};
    part->GetScreenCorners(slot, corners);
    float edge = corners[0][axis];
    for (auto& corner : corners)
        edge = std::min(edge, corner[axis]);
    return edge;
}

bool HitTestPart(CGUIEngine& engine, CGUIComponent* part, int x, int y, int state)
{
    CGUIPartsView* view = part->GetPartsView();
    if (!view)
        return part->GetView() && part->GetView()->HitTest(x, y, true);
    // A clipper that exists must be hit first, by its normal picture.
    const int clipper = part->GetAlphaClipperNumber();
    if (clipper > 0 && engine.Stack().IsComponentExists(clipper)) {
        CGUIComponent* clip = engine.Stack().FindComponent(clipper);
        CGUIPartsView* clipView = clip ? clip->GetPartsView() : nullptr;
        if (!clipView || !clipView->HitTestState(x, y, 1))
            return false;
    }
    return view->HitTestState(x, y, state);
}

} // namespace

// [properties] Properties of one part.
void PartsSetTag(C& c)
{
    if (CGUIModel* m = c.Model())
        m->tag = c.Int(1); // the tag marks nothing for drawing
}

void PartsSetFocus(C& c)
{
    CGUIComponent* part = c.Part();
    CPartsController* controller = InputController(part);
    if (!controller)
        return;
    // The part that had the focus in its layer is told it lost it.
    if (CGUIController* layer = c.engine.Stack().LayerOf(part))
        layer->MoveFocus(nullptr, controller);
    else
        controller->SetFocus();
}

void PartsIsFocused(C& c)
{
    if (CGUIComponent* part = c.Part()) {
        CPartsController* controller = InputController(part);
        c.Return(controller && controller->hasFocus);
    }
}

void PartsSetType(C& c)
{
    if (CGUIComponent* part = c.Part())
        part->SetType(c.Int(1), c.Int(2));
}

void PartsGetType(C& c)
{
    CGUIComponent* part = c.Part();
    if (!part)
        return;
    if (CGUIPartsView* view = part->GetPartsView()) {
        const CSprite* sprite = view->Parts().GetSprite(c.Int(1));
        c.Return(sprite ? sprite->GetType() : 0);
    } else {
        c.Return(part->GetViewType());
    }
}

void PartsSetPos(C& c)
{
    CGUIModel* m = c.Model();
    const float x = c.Float(1), y = c.Float(2);
    if (m && (m->x != x || m->y != y))
        m->x = x, m->y = y, m->dirty = true;
}

void PartsSetZ(C& c)
{
    if (CGUIComponent* part = c.Part())
        part->SetZ(c.Int(1));
}

void PartsGetPosX(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(float(m->shakeX) + m->x);
}

void PartsGetPosY(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(float(m->shakeY) + m->y);
}

void PartsGetZ(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->z);
}

void PartsGetLeft(C& c)
{
    if (CGUIComponent* part = c.Part())
        c.Return(PictureEdge(part, c.Int(1), 0));
}

void PartsGetTop(C& c)
{
    if (CGUIComponent* part = c.Part())
        c.Return(PictureEdge(part, c.Int(1), 1));
}

void PartsSetOriginMode(C& c)
{
    if (CGUIModel* m = c.Model())
        Store(*m, m->originMode, c.Int(1));
}

void PartsGetOriginMode(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->originMode);
}

void PartsGetWidth(C& c)
{
    if (CGUIComponent* part = c.Part())
        c.Return(part->GetView() ? part->GetView()->GetStateWidth(1) : 0);
}

void PartsGetHeight(C& c)
{
    if (CGUIComponent* part = c.Part())
        c.Return(part->GetView() ? part->GetView()->GetStateHeight(1) : 0);
}

void PartsGetStateWidth(C& c)
{
    if (CGUIComponent* part = c.Part())
        c.Return(part->GetView() ? part->GetView()->GetStateWidth(c.Int(1)) : 0);
}

void PartsGetStateHeight(C& c)
{
    if (CGUIComponent* part = c.Part())
        c.Return(part->GetView() ? part->GetView()->GetStateHeight(c.Int(1)) : 0);
}

void PartsSetShow(C& c)
{
    if (CGUIModel* m = c.Model())
        Store(*m, m->show, c.Bool(1));
}

void PartsIsShow(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->show);
}

void PartsSetMessageWindowLink(C& c)
{
    if (CGUIModel* m = c.Model())
        Store(*m, m->messageWindowLink, c.Bool(1));
}

void PartsIsMessageWindowLink(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->messageWindowLink);
}

void PartsSetAlpha(C& c)
{
    if (CGUIComponent* part = c.Part())
        part->SetAlpha(c.Int(1));
}

void PartsGetAlpha(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->alpha);
}

void PartsSetAddColor(C& c)
{
    if (CGUIModel* m = c.Model())
        m->SetAddColor(c.Int(1), c.Int(2), c.Int(3));
}

void PartsGetAddColorR(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->addColor[0]);
}

void PartsGetAddColorG(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->addColor[1]);
}

void PartsGetAddColorB(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->addColor[2]);
}

void PartsSetMultiplyColor(C& c)
{
    if (CGUIModel* m = c.Model())
        m->SetMultiplyColor(c.Int(1), c.Int(2), c.Int(3));
}

void PartsGetMultiplyColorR(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->multiplyColor[0]);
}

void PartsGetMultiplyColorG(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->multiplyColor[1]);
}

void PartsGetMultiplyColorB(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->multiplyColor[2]);
}

void PartsSetBlendMode(C& c)
{
    if (CGUIModel* m = c.Model())
        Store(*m, m->blendMode, c.Int(1));
}

void PartsGetBlendMode(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->blendMode);
}

void PartsSetScaleX(C& c)
{
    if (CGUIModel* m = c.Model())
        Store(*m, m->scaleX, c.Float(1));
}

void PartsSetScaleY(C& c)
{
    if (CGUIModel* m = c.Model())
        Store(*m, m->scaleY, c.Float(1));
}

void PartsGetScaleX(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->scaleX);
}

void PartsGetScaleY(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->scaleY);
}

void PartsSetRotateX(C& c)
{
    if (CGUIModel* m = c.Model())
        Store(*m, m->rotateX, c.Float(1));
}

void PartsSetRotateY(C& c)
{
    if (CGUIModel* m = c.Model())
        Store(*m, m->rotateY, c.Float(1));
}

void PartsSetRotateZ(C& c)
{
    if (CGUIModel* m = c.Model())
        Store(*m, m->rotateZ, c.Float(1));
}

void PartsGetRotateX(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->rotateX);
}

void PartsGetRotateY(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->rotateY);
}

void PartsGetRotateZ(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->rotateZ);
}

void PartsSetScriptValues(C& c)
{
    CGUIModel* m = c.Model();
    const std::int32_t v[4] = {c.Int(1), c.Int(2), c.Int(3), c.Int(4)};
    if (m && !std::equal(v, v + 4, m->scriptValues))
        std::copy(v, v + 4, m->scriptValues), m->dirty = true;
}

void PartsGetScriptValueA(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->scriptValues[0]);
}

void PartsGetScriptValueB(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->scriptValues[1]);
}

void PartsGetScriptValueC(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->scriptValues[2]);
}

void PartsGetScriptValueD(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->scriptValues[3]);
}

void PartsSetAlphaClipper(C& c)
{
    if (CGUIComponent* part = c.Part())
        part->SetAlphaClipperNumber(c.Int(1));
}

void PartsGetAlphaClipper(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->alphaClipper);
}

void PartsSetTextureOption(C& c)
{
    if (CGUIModel* m = c.Model())
        Store(*m, m->textureOption, c.Int(1));
}

void PartsGetTextureOption(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->textureOption);
}

void PartsSetTextureFlag(C& c)
{
    if (CGUIModel* m = c.Model())
        Store(*m, m->textureFlag, c.Bool(1));
}

void PartsGetTextureFlag(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->textureFlag);
}

void PartsSetFastPlayMultiplier(C& c)
{
    if (CGUIModel* m = c.Model())
        Store(*m, m->fastMultiplier, c.Int(1));
}

void PartsGetFastPlayMultiplier(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->fastMultiplier);
}

// [motion] Motion of one part.
void PartsAddMotionPos(C& c)
{
    if (CGUIModel* m = c.Model())
        m->AddMoveMotion(c.Float(1), c.Float(2), c.Float(3), c.Float(4), c.Int(5), c.Int(6), c.Text(7));
}

void PartsAddMotionAlpha(C& c)
{
    if (CGUIModel* m = c.Model())
        m->Motions().alphaMotion.Add({c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Text(5)});
}

void PartsAddMotionCG(C& c)
{
    if (CGUIComponent* part = c.Part())
        c.Return(part->AddCGMotion(c.Text(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Text(6)));
}

void PartsAddMotionCGClear(C& c)
{
    if (CGUIModel* m = c.Model()) {
        m->AddCGMotionClear(c.Int(1));
        c.Return(true);
    }
}

void PartsAddMotionHGaugeRate(C& c)
{
    if (CGUIModel* m = c.Model())
        m->AddHGaugeMotion(c.Float(1), c.Float(2), c.Float(3), c.Float(4), c.Int(5), c.Int(6), c.Text(7));
}

void PartsAddMotionVGaugeRate(C& c)
{
    if (CGUIModel* m = c.Model())
        m->AddVGaugeMotion(c.Float(1), c.Float(2), c.Float(3), c.Float(4), c.Int(5), c.Int(6), c.Text(7));
}

void PartsAddMotionNumeral(C& c)
{
    if (CGUIModel* m = c.Model())
        m->Motions().numeralMotion.Add({c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Text(5)});
}

void PartsAddMotionScaleX(C& c)
{
    if (CGUIModel* m = c.Model())
        m->Motions().scaleXMotion.Add({c.Float(1), c.Float(2), c.Int(3), c.Int(4), c.Text(5)});
}

void PartsAddMotionScaleY(C& c)
{
    if (CGUIModel* m = c.Model())
        m->Motions().scaleYMotion.Add({c.Float(1), c.Float(2), c.Int(3), c.Int(4), c.Text(5)});
}

void PartsAddMotionRotateX(C& c)
{
    if (CGUIModel* m = c.Model())
        m->Motions().rotateXMotion.Add({c.Float(1), c.Float(2), c.Int(3), c.Int(4), c.Text(5)});
}

void PartsAddMotionRotateY(C& c)
{
    if (CGUIModel* m = c.Model())
        m->Motions().rotateYMotion.Add({c.Float(1), c.Float(2), c.Int(3), c.Int(4), c.Text(5)});
}

void PartsAddMotionRotateZ(C& c)
{
    if (CGUIModel* m = c.Model())
        m->Motions().rotateZMotion.Add({c.Float(1), c.Float(2), c.Int(3), c.Int(4), c.Text(5)});
}

void PartsAddMotionShake(C& c)
{
    if (CGUIModel* m = c.Model())
        m->AddShakeMotion(c.Int(1), c.Int(2), c.Int(3), c.Int(4));
}

// [input] Input flags, tree and state of one part.
void PartsSetPassThrough(C& c)
{
    if (CGUIPartsView* v = c.PartsView())
        v->SetPassCursor(c.Bool(1));
}

void PartsSetClickable(C& c)
{
    if (CGUIPartsView* v = c.PartsView())
        v->SetClickable(c.Bool(1));
}

void PartsSetStateRestart(C& c)
{
    if (CGUIPartsView* v = c.PartsView())
        v->SetStateRestart(c.Int(2), c.Bool(1));
}

void PartsSetDraggable(C& c)
{
    if (CGUIPartsView* v = c.PartsView())
        v->SetDraggable(c.Bool(1));
}

void PartsSetParent(C& c)
{
    if (CGUIComponent* part = c.Part())
        part->SetParent(c.Int(1));
}

// Restarting a state's sprite waits for sprites that keep time; the flag is kept.
void PartsSetState(C& c)
{
    if (CGUIComponent* part = c.Part(); part && part->GetView())
        part->GetView()->SetDisplayState(c.Int(1));
}

void PartsSetCursorLinkParts(C& c)
{
    if (CGUIComponent* part = c.Part())
        part->SetCursorLinkPart(c.Int(1));
}

void PartsSetStateSound(C& c)
{
    if (CGUIPartsView* v = c.PartsView())
        v->SetStateSound(c.Int(2), c.Int(1));
}

void PartsSetPixelDetection(C& c)
{
    if (CGUIPartsView* v = c.PartsView())
        v->SetAlphaHitTest(c.Bool(1));
}

void PartsIsPassThrough(C& c)
{
    if (CGUIPartsView* v = c.PartsView())
        c.Return(v->IsPassCursor());
}

void PartsIsClickable(C& c)
{
    if (CGUIPartsView* v = c.PartsView())
        c.Return(v->IsClickable());
}

void PartsIsStateRestart(C& c)
{
    if (CGUIPartsView* v = c.PartsView())
        c.Return(v->IsStateRestart(c.Int(1)));
}

void PartsIsDraggable(C& c)
{
    if (CGUIPartsView* v = c.PartsView())
        c.Return(v->IsDraggable());
}

void PartsGetParent(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->parent);
}

void PartsGetState(C& c)
{
    if (CGUIComponent* part = c.Part())
        c.Return(part->GetView() ? part->GetView()->GetDisplayState() : 1);
}

void PartsGetCursorLinkParts(C& c)
{
    if (CGUIModel* m = c.Model())
        c.Return(m->cursorLinkPart);
}

void PartsGetStateSound(C& c)
{
    if (CGUIPartsView* v = c.PartsView())
        c.Return(v->GetStateSound(c.Int(1)));
}

void PartsIsPixelDetection(C& c)
{
    if (CGUIPartsView* v = c.PartsView())
        c.Return(v->IsAlphaHitTest());
}

void PartsHitTest(C& c)
{
    if (CGUIComponent* part = c.Part())
        c.Return(HitTestPart(c.engine, part, c.Int(1), c.Int(2), c.Int(3)));
}

} // namespace partsengine::rows
