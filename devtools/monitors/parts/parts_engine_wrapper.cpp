/*
 * Reads live parts and engine sprites for the inspector and gives back plain values. A part number
 * goes through Lookup to a component or null, and reads of a state's sprite also pass
 * PlainViewHolding, which compares the state's type with the wanted kind before a typed sprite
 * getter runs. A failed check ends in zero, an empty string, false or an untouched output. Sprite
 * numbers take a separate path through EngineSprite. No results are kept between calls.
 */
#include "devtools/monitors/parts/parts_engine_wrapper.h"

#include "devtools/monitors/parts/truncate.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_controller.h"
#include "parts/core/gui_parts_view.h"
#include "parts/engine/gui_engine.h"
#include "parts/flat/flat_view.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/text_sprite.h"
#include "render/sact_engine.h"
#include "base/interfaces/surface.h"
#include "render/sprites/sprite.h"

namespace dpparts {

using partsengine::CGUIComponent;
using partsengine::CGUIPartsView;

namespace {

// The part a layer holds, or null, in the order of the stack's own lookup
// (root, then the top layer down), which would make a missing part. One
// lookup a layer: the guard is the read, not a test before it.
CGUIComponent* Lookup(int number)
{
    // The engine pointer is tested here, so every read by part number gives its missing-part
    // result while there is no engine.
    partsengine::CGUIEngine* engine = GetPartsEngine();
    if (number < 1 || !engine)
        return nullptr;
    const partsengine::CGUIControllerStack& stack = engine->Stack();
    // The first match wins, so a number held by both the root and a layer gives the root's part.
    if (partsengine::CGUIController* root = stack.GetRoot())
        if (CGUIComponent* part = root->Parts().FindComponent(number))
            return part;
    const std::vector<partsengine::CGUIController*>& layers = stack.Layers();
    // The layers are walked from the back of the vector, because the last entry is the top layer.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if (CGUIComponent* part = (*it)->Parts().FindComponent(number))
            return part;
    return nullptr;
}

} // namespace

// The two spacings come as arguments because a decorated piece has its own style but takes the
// spacing of the whole text sprite.
STextStyle ToTextStyle(const partsengine::CCharSpriteProperty& from, int charSpace, int lineSpace)
{
    STextStyle to;
    to.fontType = from.fontType;
    to.size = from.size;
    for (int i = 0; i < 3; ++i) {
        to.textColor[i] = from.textColor[i];
        to.edgeColor[i] = from.edgeColor[i];
    }
    to.charWidth = from.charWidth;
    to.edgeWidth = from.edgeWidth;
    to.charSpace = charSpace;
    to.lineSpace = lineSpace;
    return to;
}

CGUIComponent* CPartsEngineWrapper::Find(int number) { return Lookup(number); }

bool CPartsEngineWrapper::Exists(int number) { return Lookup(number) != nullptr; }

void CPartsEngineWrapper::CollectPartNumbers(std::vector<std::int32_t>& numbers)
{
    if (partsengine::CGUIEngine* engine = GetPartsEngine())
        engine->CollectAllComponentNumbers(numbers);
}

CGUIPartsView* CPartsEngineWrapper::PlainViewHolding(int number, int state, int kind)
{
    // A missing part (0), a part without a view (-1) and a widget (0 to 9) all differ from the
    // sprite kinds passed here, which start at 11, so one comparison turns them all away.
    if (GetPartsType(number, state) != kind)
        return nullptr;
    CGUIComponent* part = Find(number);
    // A type above 10 is only answered by a plain parts view, so this keeps it.
    return part ? part->GetPartsView() : nullptr;
}

// A plain part's answer depends on the state, while a widget gives its view's own type whatever
// the state is. A missing part gives 0, the same number as kTypeButton, so use Exists to tell the
// two apart.
int CPartsEngineWrapper::GetPartsType(int number, int state)
{
    CGUIComponent* part = Lookup(number);
    if (!part)
        return 0;
    if (!part->GetView())
        return -1;
    if (CGUIPartsView* plain = part->GetPartsView())
        return plain->GetStateType(state);
    return part->GetView()->GetType();
}

std::vector<int> CPartsEngineWrapper::GetSpriteNumbers(int number, int state)
{
    std::vector<int> out;
    if (CGUIComponent* part = Find(number))
        part->CollectSpriteNumbers(state, out);
    return out;
}

int CPartsEngineWrapper::GetFirstSpriteNumber(int number, int state)
{
    const std::vector<int> out = GetSpriteNumbers(number, state);
    return out.empty() ? 0 : out.front();
}

// r, g and b keep the caller's values when the part is missing, so set them before the call.
// GetMultiplyColor follows the same rule.
void CPartsEngineWrapper::GetAddColor(int number, int& r, int& g, int& b)
{
    const CGUIComponent* part = Find(number);
    if (!part)
        return;
    r = part->Model().addColor[0];
    g = part->Model().addColor[1];
    b = part->Model().addColor[2];
}

void CPartsEngineWrapper::GetMultiplyColor(int number, int& r, int& g, int& b)
{
    const CGUIComponent* part = Find(number);
    if (!part)
        return;
    r = part->Model().multiplyColor[0];
    g = part->Model().multiplyColor[1];
    b = part->Model().multiplyColor[2];
}

namespace {

// Shared by GetPartValues and ReadPart, so a value added here reaches both. speedRate is filled
// from the model's fastMultiplier.
void ReadValues(const partsengine::CGUIModel& m, SPartValues& values)
{
    values.shown = m.show;
    values.x = m.x;
    values.y = m.y;
    values.z = m.z;
    values.alpha = m.alpha;
    values.blendMode = m.blendMode;
    values.originMode = m.originMode;
    values.cursorLinkPart = m.cursorLinkPart;
    values.messageWindowLink = m.messageWindowLink;
    values.alphaClipper = m.alphaClipper;
    values.scaleX = m.scaleX;
    values.scaleY = m.scaleY;
    values.rotateX = m.rotateX;
    values.rotateY = m.rotateY;
    values.rotateZ = m.rotateZ;
    values.speedRate = m.fastMultiplier;
    values.parent = m.parent;
}

} // namespace

bool CPartsEngineWrapper::GetPartValues(int number, SPartValues& values)
{
    const CGUIComponent* part = Find(number);
    if (!part)
        return false;
    values = SPartValues{};
    ReadValues(part->Model(), values);
    return true;
}

// Gathers in one lookup what the single getters would each look up again. Its branches must keep
// giving the same answers as GetPartsType, GetWidth, GetHeight and PlainPart.
bool CPartsEngineWrapper::ReadPart(int number, SPartReading& r)
{
    CGUIComponent* part = Lookup(number);
    if (!part)
        return false;
    // The reset matters for the early return below and for widgets: fields not read for them stay
    // at zero or false instead of keeping values from the part read before.
    r = SPartReading{};
    const partsengine::CGUIModel& m = part->Model();
    ReadValues(m, r.values);
    for (int i = 0; i < 3; ++i) {
        r.addColor[i] = m.addColor[i];
        r.multiplyColor[i] = m.multiplyColor[i];
    }
    // A part without a view has values and colours but no size, sounds or click flags, so the read
    // ends here and still counts as a success.
    if (!part->GetView()) {
        r.type = -1;
        return true;
    }
    CGUIPartsView* plain = part->GetPartsView();
    r.type = plain ? plain->GetStateType(1) : part->GetView()->GetType();
    r.width = part->GetView()->GetStateWidth(1);
    r.height = part->GetView()->GetStateHeight(1);
    // The same limit as in PlainPart: a state type of 11 or more lets these be read, while 10
    // leaves the defaults. The cursor sound is kept under state 2 and the click sound under state
    // 3.
    if (plain && r.type > kTypePlainPart) {
        r.onCursorSound = plain->GetStateSound(2);
        r.clickSound = plain->GetStateSound(3);
        r.click = plain->IsClickable();
        r.passCursor = plain->IsPassCursor();
        r.hitPixel = plain->IsAlphaHitTest();
    }
    return true;
}

bool CPartsEngineWrapper::IsShown(int number)
{
    const CGUIComponent* part = Find(number);
    return part && part->Model().show;
}

int CPartsEngineWrapper::GetParent(int number)
{
    const CGUIComponent* part = Find(number);
    return part ? part->Model().parent : 0;
}

int CPartsEngineWrapper::GetWidth(int number, int state)
{
    const CGUIComponent* part = Find(number);
    // The view is tested as well as the part, since a part can exist without one; both cases give
    // 0.
    return part && part->GetView() ? part->GetView()->GetStateWidth(state) : 0;
}

int CPartsEngineWrapper::GetHeight(int number, int state)
{
    const CGUIComponent* part = Find(number);
    return part && part->GetView() ? part->GetView()->GetStateHeight(state) : 0;
}

namespace {

// The plain part's view when state 1 says the part is plain.
CGUIPartsView* PlainPart(int number)
{
    // One test drops every unsuitable answer: -1 for no view, 0 for a missing part, 0 to 9 for
    // widgets and 10 for a plain part whose state 1 holds none of the sprite kinds.
    if (CPartsEngineWrapper::GetPartsType(number, 1) <= kTypePlainPart)
        return nullptr;
    CGUIComponent* part = Lookup(number);
    return part ? part->GetPartsView() : nullptr;
}

} // namespace

int CPartsEngineWrapper::GetOnCursorSound(int number)
{
    const CGUIPartsView* view = PlainPart(number);
    return view ? view->GetStateSound(2) : 0;
}

int CPartsEngineWrapper::GetClickSound(int number)
{
    const CGUIPartsView* view = PlainPart(number);
    return view ? view->GetStateSound(3) : 0;
}

bool CPartsEngineWrapper::GetClick(int number)
{
    const CGUIPartsView* view = PlainPart(number);
    return view && view->IsClickable();
}

bool CPartsEngineWrapper::GetPassCursor(int number)
{
    const CGUIPartsView* view = PlainPart(number);
    return view && view->IsPassCursor();
}

bool CPartsEngineWrapper::GetHitPixel(int number)
{
    const CGUIPartsView* view = PlainPart(number);
    return view && view->IsAlphaHitTest();
}

std::string CPartsEngineWrapper::GetCGName(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeCG);
    return view ? view->GetCGName(state) : std::string();
}

int CPartsEngineWrapper::GetCGParameter(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeCG);
    // The sprite is used without a null test, here and in several getters below. That rests on
    // PlainViewHolding having just matched the kind, so both calls must get the same state.
    return view ? view->Parts().GetCGSprite(state)->GetTransform() : 0;
}

// names is left as it was when the state holds another kind, so a caller that reuses a vector must
// clear it first.
void CPartsEngineWrapper::GetLoopCGNames(int number, int state, std::vector<std::string>& names)
{
    if (CGUIPartsView* view = PlainViewHolding(number, state, kTypeLoopCG))
        view->Parts().GetLoopCGSprite(state)->GetCGNames(names);
}

int CPartsEngineWrapper::GetLoopCGPeriod(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeLoopCG);
    return view ? view->Parts().GetLoopCGSprite(state)->period : 0;
}

bool CPartsEngineWrapper::GetTextStyle(int number, int state, STextStyle& style)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeText);
    if (!view)
        return false;
    const partsengine::CTextSprite* text = view->Parts().GetTextSprite(state);
    style = ToTextStyle(text->GetStyle(), text->GetCharSpace(), text->GetLineSpace());
    return true;
}

bool CPartsEngineWrapper::GetDecoratedText(int number, int state, int index, STextStyle& style, std::string& text)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeText);
    if (!view || index < 0)
        return false;
    const partsengine::CTextSprite* sprite = view->Parts().GetTextSprite(state);
    const auto& pieces = sprite->GetDecoratedTexts();
    // With three pieces the indexes 0 to 2 pass and 3 is refused. style and text are written only
    // after this test, so both stay unchanged on false.
    if (std::size_t(index) >= pieces.size())
        return false;
    const partsengine::CDecoratedText& piece = pieces[std::size_t(index)];
    style = ToTextStyle(piece.decoration.style, sprite->GetCharSpace(), sprite->GetLineSpace());
    text = piece.text;
    return true;
}

std::string CPartsEngineWrapper::GetHGaugeCGName(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeHGauge);
    return view ? view->GetHGaugeCGName(state) : std::string();
}

float CPartsEngineWrapper::GetHGaugeNumerator(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeHGauge);
    return view ? view->Parts().GetHGaugeSprite(state)->GetValue() : 0.0f;
}

float CPartsEngineWrapper::GetHGaugeDenominator(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeHGauge);
    return view ? view->Parts().GetHGaugeSprite(state)->GetMaximum() : 0.0f;
}

std::string CPartsEngineWrapper::GetVGaugeCGName(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeVGauge);
    return view ? view->GetVGaugeCGName(state) : std::string();
}

float CPartsEngineWrapper::GetVGaugeNumerator(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeVGauge);
    return view ? view->Parts().GetVGaugeSprite(state)->GetValue() : 0.0f;
}

float CPartsEngineWrapper::GetVGaugeDenominator(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeVGauge);
    return view ? view->Parts().GetVGaugeSprite(state)->GetMaximum() : 0.0f;
}

int CPartsEngineWrapper::GetNumeralValue(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeNumeral);
    return view ? view->Parts().GetNumeralSprite(state)->value : 0;
}

int CPartsEngineWrapper::GetNumeralMode(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeNumeral);
    return view ? view->Parts().GetNumeralSprite(state)->glyphMode : 0;
}

int CPartsEngineWrapper::GetNumeralSpacing(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeNumeral);
    return view ? view->Parts().GetNumeralSprite(state)->spacing : 0;
}

std::string CPartsEngineWrapper::GetNumeralCGName(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeNumeral);
    return view ? view->GetNumeralCGName(state) : std::string();
}

bool CPartsEngineWrapper::GetNumeralCGStripWidths(int number, int state, std::vector<int>& widths)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeNumeral);
    if (!view)
        return false;
    // For a numeral without a strip, widths is emptied and the result is false; for another kind
    // the result is false too, but widths keeps its old content. Only true promises usable widths.
    const std::vector<int>& strip = view->Parts().GetNumeralSprite(state)->glyphWidths;
    widths = strip;
    return !strip.empty();
}

std::string CPartsEngineWrapper::GetCGDetectionCGName(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeCGDetection);
    return view ? view->GetCGDetectionName(state) : std::string();
}

std::string CPartsEngineWrapper::GetFlatName(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeFlat);
    return view ? view->GetFlatName(state) : std::string();
}

bool CPartsEngineWrapper::IsFlatAtEnd(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeFlat);
    return view && view->IsFlatAtEnd(state);
}

bool CPartsEngineWrapper::IsFlatStopped(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeFlat);
    const partsengine::CFlatSprite* flat = view ? view->Parts().GetFlatSprite(state) : nullptr;
    // All three tests are needed: a cleared playing flag alone would also report a flat sprite
    // that has no animation attached.
    return flat && flat->HasView() && !flat->playing;
}

int CPartsEngineWrapper::GetFlatEndFrame(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeFlat);
    return view ? view->Parts().GetFlatSprite(state)->GetEndFrame() : 0;
}

int CPartsEngineWrapper::GetFlatCurrentFrame(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeFlat);
    const partsengine::CFlatSprite* flat = view ? view->Parts().GetFlatSprite(state) : nullptr;
    // Each link is tested in turn, as a flat sprite may have no view and a view no root; either
    // gap gives frame 0.
    const partsengine::CFlatView* v = flat && flat->HasView() ? flat->GetView() : nullptr;
    // Requested frames are added to the root's own: frame 12 with 3 requested reports 15.
    return v && v->GetRootView() ? v->GetRootView()->GetCurrentFrame() + v->requestedFrames : 0;
}

int CPartsEngineWrapper::GetConstructionProcessCount(int number, int state)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeConstruction);
    return view ? int(view->Parts().GetConstructionSprite(state)->processes.size()) : 0;
}

partsengine::CConstructionProcess CPartsEngineWrapper::GetConstructionProcess(int number, int state, int index)
{
    CGUIPartsView* view = PlainViewHolding(number, state, kTypeConstruction);
    return view ? view->Parts().GetConstructionSprite(state)->GetProcess(index) : partsengine::CConstructionProcess{};
}

namespace {

// The engine's own map: the parts engine's sprite getter would make a missing number.
const chipmunk::CSprite* EngineSprite(int number)
{
    // Without a sprite engine the result is null, the same as for an unknown number, so the
    // readers below need a single test.
    chipmunk::CSactEngine* engine = GetChipmunkSpriteEngineComponent();
    return engine ? engine->FindSprite(number) : nullptr;
}

} // namespace

int CSpriteEngine::GetSpriteX(int number)
{
    const chipmunk::CSprite* sprite = EngineSprite(number);
    // Truncation gives 3 for 3.7 and -3 for -3.7. An unknown number also gives 0, a valid
    // position, so Exists is the test for presence.
    return sprite ? Truncate(sprite->x) : 0;
}

int CSpriteEngine::GetSpriteY(int number)
{
    const chipmunk::CSprite* sprite = EngineSprite(number);
    return sprite ? Truncate(sprite->y) : 0;
}

bool CSpriteEngine::IsSpriteShown(int number)
{
    const chipmunk::CSprite* sprite = EngineSprite(number);
    return sprite && sprite->show != 0;
}

bool CSpriteEngine::Exists(int number) { return EngineSprite(number) != nullptr; }

bool CSpriteEngine::GetSpriteValues(int number, SSpriteValues& values)
{
    const chipmunk::CSprite* sprite = EngineSprite(number);
    if (!sprite)
        return false;
    values.x = Truncate(sprite->x);
    values.y = Truncate(sprite->y);
    values.width = sprite->GetWidth();
    values.height = sprite->GetHeight();
    values.alpha = sprite->alpha;
    values.z = sprite->z;
    values.shown = sprite->show != 0;
    values.blend = sprite->drawType;
    ISurface* surface = sprite->GetSurface();
    // A sprite may have no surface; it then reports no alpha map, while its other values are still
    // filled in.
    values.alphaMap = surface && surface->HasAlpha();
    return true;
}

ISurface* CSpriteEngine::GetSpriteSurface(int number)
{
    const chipmunk::CSprite* sprite = EngineSprite(number);
    return sprite ? sprite->GetSurface() : nullptr;
}

bool CSpriteEngine::GetSpriteList(std::vector<std::int32_t>& numbers)
{
    int count = 0;
    const std::int32_t* list = nullptr;
    // The count is tested before it serves as a pointer offset, since a negative one would make an
    // invalid range. On false, numbers keeps its old content.
    if (!ChipmunkGetSpriteList(&count, &list) || !list || count < 1)
        return false;
    // The numbers are copied, so the caller's vector does not depend on the array the engine
    // handed out.
    numbers.assign(list, list + count);
    return true;
}

} // namespace dpparts
