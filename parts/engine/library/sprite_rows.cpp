// The handlers of the PartsEngine rows on the sprites of a plain part's state
// slots (sprite_rows.h), kind by kind.
//
// Sections, each opened by its marker line "// [name]":
//   [helpers]      the numeral of a state slot
//   [cg]           CG sprites
//   [loop cg]      loop CG sprites
//   [text]         text sprites
//   [gauge]        gauge sprites
//   [numeral]      numeral sprites of a state slot
//   [detection]    detection sprites
//   [flat]         flat animation sprites
//   [construction] construction sprites
//   [3d layer]     3D layer sprites
#include "parts/engine/library/sprite_rows.h"

#include <algorithm>

#include "parts/engine/gui_engine.h"
#include "parts/engine/library/library_rows.h"
#include "parts/sprites/text_sprite.h"

namespace partsengine::rows {

// [helpers] The numeral of a state slot.
namespace {

// The numeral of the state slot that argument names, the part first made a
// plain part; null for a slot outside 0-3 or no part.
CNumeralSprite* NumeralOf(C& c, int stateArgument)
{
    // PartsView() runs before the range check, so a state such as 4 still has the part made plain
    // and then yields null. The callers answer null by leaving without setting a result.
    const int state = c.Int(stateArgument);
    CGUIPartsView* view = c.PartsView();
    return view && state >= 0 && state < 4 ? view->Parts().GetNumeralSprite(state) : nullptr;
}

} // namespace

// [cg] CG sprites.
void PartsSetCG(C& c)
{
    // The name is read in place: a screen sets thousands of CGs.
    if (auto* s = CGOf(c, 3)) {
        // Argument 3 picks the slot; 1 and 2 go to the sprite. SetCG's own result becomes the
        // row's result, and with no sprite the row ends without setting one.
        c.Return(s->SetCG(c.args.Text(1), c.Int(2)));
    }
}

// The name leaves through argument 1 by WriteText, not through Return, so a slot that does not
// resolve leaves that argument unwritten.
void PartsGetCGName(C& c)
{
    if (CGUIPartsView* v = SlotView(c, 2)) {
        WriteText(c, 1, v->GetCGName(c.Int(2)));
    }
}

void PartsSetCGClipRect(C& c)
{
    // Works through the view rather than the sprite, so the slot number is passed on as the first
    // parameter, ahead of the rectangle from arguments 1 to 4.
    if (CGUIPartsView* v = SlotView(c, 5)) {
        c.Return(v->SetCGRect(c.Int(5), c.Int(1), c.Int(2), c.Int(3), c.Int(4)));
    }
}

// [loop cg] Loop CG sprites.
void PartsSetLoopCG(C& c)
{
    if (auto* s = LoopCGOf(c, 5)) {
        c.Return(s->SetCG(c.Text(1), c.Int(2), c.Int(3), c.Int(4)));
    }
}

void PartsSetLoopCGClipRect(C& c)
{
    if (auto* s = LoopCGOf(c, 5)) {
        // The comma runs SetClip first and Return second, a pattern shared by the setters whose
        // own result is not used. True then means that the sprite was found, not that the
        // rectangle was judged good.
        s->SetClip(ClipOf(c)), c.Return(true);
    }
}

// [text] Text sprites.
void PartsSetText(C& c)
{
    if (auto* s = TextSpriteOf(c, 2)) {
        s->SetText(c.Text(1)), c.Return(true);
    }
}

void PartsAddText(C& c)
{
    if (auto* s = TextSpriteOf(c, 2)) {
        s->AddText(c.Text(1)), c.Return(true);
    }
}

void PartsDeleteTextFirstLine(C& c)
{
    // There is nothing to pass besides the part and the slot, so the slot moves up to argument 1.
    if (auto* s = TextSpriteOf(c, 1)) {
        s->DeleteFirstLine(), c.Return(true);
    }
}

void PartsSetTextClipRect(C& c)
{
    if (auto* s = TextSpriteOf(c, 5)) {
        s->SetClipRect(c.Int(1), c.Int(2), c.Int(3), c.Int(4)), c.Return(true);
    }
}

// Sets no result even on success, unlike PartsSetText; the same holds for adding and clearing
// highlights and for PartsSetTextSpaceAtLineBreak.
void PartsSetTextHighlight(C& c)
{
    if (auto* s = TextSpriteOf(c, 6)) {
        s->SetHighlight(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5));
    }
}

void PartsAddTextHighlight(C& c)
{
    // Adding goes through the view with the slot number first, while setting and clearing act on
    // the sprite. Arguments 1 to 5 keep the order they have in PartsSetTextHighlight.
    if (CGUIPartsView* v = SlotView(c, 6)) {
        v->AddTextHighlight(c.Int(6), c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5));
    }
}

void PartsClearTextHighlight(C& c)
{
    if (auto* s = TextSpriteOf(c, 1)) {
        s->ClearHighlights();
    }
}

void PartsSetTextSpaceAtLineBreak(C& c)
{
    if (auto* s = TextSpriteOf(c, 2)) {
        s->SetSpaceAtLineBreak(c.Bool(1));
    }
}

void PartsIsTextSpaceAtLineBreak(C& c)
{
    if (auto* s = TextSpriteOf(c, 1)) {
        c.Return(s->IsSpaceAtLineBreak());
    }
}

void PartsSetTextStyle(C& c)
{
    // The style is gathered from argument 1 on, and the slot at 11 leaves ten arguments, 1 to 10,
    // for it. The sprite takes them in one call, where the rows below change one property at a
    // time.
    if (auto* s = TextSpriteOf(c, 11)) {
        s->SetCharSpriteProperty(StyleOf(c, 1)), c.Return(true);
    }
}

void PartsSetTextFont(C& c)
{
    if (auto* s = TextSpriteOf(c, 2)) {
        s->SetFont(c.Int(1)), c.Return(true);
    }
}

void PartsSetTextFontSize(C& c)
{
    if (auto* s = TextSpriteOf(c, 2)) {
        s->SetFontSize(c.Int(1)), c.Return(true);
    }
}

void PartsSetTextColor(C& c)
{
    if (auto* s = TextSpriteOf(c, 4)) {
        s->SetTextColor(c.Int(1), c.Int(2), c.Int(3)), c.Return(true);
    }
}

void PartsSetTextCharWidth(C& c)
{
    // The width is read as a float, as is the edge width; character and line spacing are whole
    // numbers.
    if (auto* s = TextSpriteOf(c, 2)) {
        s->SetCharWidth(c.Float(1)), c.Return(true);
    }
}

void PartsSetTextEdgeColor(C& c)
{
    if (auto* s = TextSpriteOf(c, 4)) {
        s->SetEdgeColor(c.Int(1), c.Int(2), c.Int(3)), c.Return(true);
    }
}

void PartsSetTextEdgeWidth(C& c)
{
    if (auto* s = TextSpriteOf(c, 2)) {
        s->SetEdgeWidth(c.Float(1)), c.Return(true);
    }
}

void PartsSetTextCharSpace(C& c)
{
    if (auto* s = TextSpriteOf(c, 2)) {
        s->SetCharSpace(c.Int(1)), c.Return(true);
    }
}

void PartsSetTextLineSpace(C& c)
{
    if (auto* s = TextSpriteOf(c, 2)) {
        s->SetLineSpace(c.Int(1)), c.Return(true);
    }
}

// [gauge] Gauge sprites.
void PartsSetHGaugeCG(C& c)
{
    // The CG is set through the view, which takes the slot before the name, and the view's result
    // is reported. The rate and clip rows work on the sprite and report true once it is found.
    if (CGUIPartsView* v = SlotView(c, 2)) {
        c.Return(v->SetHGaugeCGName(c.Int(2), c.Text(1)));
    }
}

void PartsSetHGaugeRate(C& c)
{
    // Both floats are handed over as given; no ratio is worked out here.
    if (auto* s = HGaugeOf(c, 3)) {
        s->SetRate(c.Float(1), c.Float(2)), c.Return(true);
    }
}

void PartsSetVGaugeCG(C& c)
{
    if (CGUIPartsView* v = SlotView(c, 2)) {
        c.Return(v->SetVGaugeCGName(c.Int(2), c.Text(1)));
    }
}

void PartsSetVGaugeRate(C& c)
{
    if (auto* s = VGaugeOf(c, 3)) {
        s->SetRate(c.Float(1), c.Float(2)), c.Return(true);
    }
}

void PartsSetHGaugeClipRect(C& c)
{
    if (auto* s = HGaugeOf(c, 5)) {
        s->SetClip(ClipOf(c)), c.Return(true);
    }
}

void PartsSetVGaugeClipRect(C& c)
{
    if (auto* s = VGaugeOf(c, 5)) {
        s->SetClip(ClipOf(c)), c.Return(true);
    }
}

// [numeral] Numeral sprites of a state slot.
void PartsSetNumeralCG(C& c)
{
    if (CGUIPartsView* v = SlotView(c, 2)) {
        c.Return(v->SetNumeralCGName(c.Int(2), c.Text(1)));
    }
}

void PartsSetNumeralCGStrip(C& c)
{
    // The slot sits at 14, behind the name at 1 and the glyph widths from 2 on: glyph 0 takes
    // argument 2, glyph 5 argument 7. kGlyphCount must therefore not exceed 12, or the loop would
    // read the slot as a width.
    CNumeralSprite* n = NumeralOf(c, 14);
    if (!n)
        return;
    std::vector<int> widths;
    for (int i = 0; i < CNumeralSprite::kGlyphCount; ++i)
        widths.push_back(c.Int(2 + i));
    n->SetCGStrip(c.Text(1), widths);
    c.Return(true);
}

void PartsSetNumeralTextStyle(C& c)
{
    CNumeralSprite* n = NumeralOf(c, 12);
    if (!n)
        return;
    // The style fills arguments 1 to 10, the same layout as in PartsSetTextStyle, which leaves 11
    // for the full-width flag.
    n->SetCharSpriteProperty(StyleOf(c, 1));
    // The flag is a plain field, so a change has to be followed by Rebuild; an equal value skips
    // that work.
    if (n->fullWidth != c.Bool(11))
        n->fullWidth = c.Bool(11), n->Rebuild();
    c.Return(true);
}

void PartsSetNumeralValue(C& c)
{
    if (CNumeralSprite* n = NumeralOf(c, 2)) {
        // The value is stored and the sprite rebuilt even when the number is unchanged, unlike the
        // comma, spacing and digit rows below, which compare first.
        n->value = c.Int(1);
        n->Rebuild();
        c.Return(true);
    }
}

void PartsSetNumeralShowComma(C& c)
{
    if (CNumeralSprite* n = NumeralOf(c, 2)) {
        // The assignment stands before Rebuild because the rebuild has to see the new flag. True
        // is returned whether or not anything changed.
        if (n->showComma != c.Bool(1))
            n->showComma = c.Bool(1), n->Rebuild();
        c.Return(true);
    }
}

void PartsSetNumeralSpacing(C& c)
{
    if (CNumeralSprite* n = NumeralOf(c, 2)) {
        if (n->spacing != c.Int(1))
            n->spacing = c.Int(1), n->Rebuild();
        c.Return(true);
    }
}

void PartsSetNumeralMinDigits(C& c)
{
    if (CNumeralSprite* n = NumeralOf(c, 2)) {
        // Clamped before the comparison: a script value of -3 becomes 0, so a sprite already at 0
        // is not rebuilt for it.
        const int count = std::max(c.Int(1), 0);
        if (n->minDigits != count)
            n->minDigits = count, n->Rebuild();
        c.Return(true);
    }
}

void PartsSetNumeralClipRect(C& c)
{
    // The view takes the slot and the rectangle, and its result is returned, where the rows that
    // use NumeralOf report a plain true.
    if (CGUIPartsView* v = SlotView(c, 5)) {
        c.Return(v->SetNumeralRect(c.Int(5), c.Int(1), c.Int(2), c.Int(3), c.Int(4)));
    }
}

// [detection] Detection sprites.
void PartsSetRectangleDetection(C& c)
{
    if (auto* s = RectangleOf(c, 3)) {
        s->SetRectangle(c.Int(1), c.Int(2)), c.Return(true);
    }
}

void PartsSetRectangleDetectionClipRect(C& c)
{
    if (auto* s = RectangleOf(c, 5)) {
        s->clip = ClipOf(c), c.Return(true); // no redraw: nothing is drawn
    }
}

void PartsSetCGDetectionCG(C& c)
{
    if (auto* s = CGDetectionOf(c, 2)) {
        c.Return(s->SetCG(c.Text(1)));
    }
}

void PartsSetCGDetectionClipRect(C& c)
{
    if (auto* s = CGDetectionOf(c, 5)) {
        s->SetClip(ClipOf(c)), c.Return(true);
    }
}

// [flat] Flat animation sprites: an animation that exists attaches without data until flat files are read.
void PartsSetFlat(C& c)
{
    // The name goes to the sprite together with the address of the engine's flat object, the same
    // one that PartsExistsFlat asks.
    if (auto* s = FlatOf(c, 2)) {
        c.Return(s->SetFlatName(c.Text(1), &c.engine.Flat()));
    }
}

void PartsIsFlatEnd(C& c)
{
    if (CGUIPartsView* v = SlotView(c, 1)) {
        c.Return(v->IsFlatAtEnd(c.Int(1)));
    }
}

void PartsGetFlatCurrentFrame(C& c)
{
    if (auto* s = FlatOf(c, 1)) {
        // Frame 0 is the answer both when no view is attached and when the view has no root.
        // Otherwise the two counts are added: a root at frame 10 with 5 requested frames reports
        // 15.
        const CFlatView* v = s->HasView() ? s->GetView() : nullptr;
        // A later frame the script asked for counts before the update runs to it.
        c.Return(v && v->GetRootView() ? v->GetRootView()->GetCurrentFrame() + v->requestedFrames : 0);
    }
}

void PartsRestartFlat(C& c)
{
    if (auto* s = FlatOf(c, 1)) {
        c.Return(s->Rewind());
    }
}

void PartsSeekFlatEnd(C& c)
{
    if (auto* s = FlatOf(c, 1)) {
        // HasView is tested first, so without a view SeekToEnd is not called and the script gets
        // false.
        c.Return(s->HasView() && s->SeekToEnd());
    }
}

void PartsSetFlatClipRect(C& c)
{
    if (auto* s = FlatOf(c, 5)) {
        s->SetRect(c.Int(1), c.Int(2), c.Int(3), c.Int(4)), c.Return(true);
    }
}

void PartsSetFlatAndPlay(C& c)
{
    if (auto* s = FlatOf(c, 2)) {
        const bool ok = s->SetFlatName(c.Text(1), &c.engine.Flat());
        // A name can be accepted without a view being attached. Playing is then left alone, yet
        // the script still gets true, because the result speaks for the name and not for the
        // playback.
        if (ok && s->HasView())
            s->playing = true;
        c.Return(ok);
    }
}

void PartsPlayFlat(C& c)
{
    if (auto* s = FlatOf(c, 1)) {
        // Turns playing on when there is a view and otherwise leaves the flag as it was. The
        // result is whether a view exists, so an animation that is already running also returns
        // true.
        s->playing = s->playing || s->HasView();
        c.Return(s->HasView());
    }
}

void PartsStopFlat(C& c)
{
    if (auto* s = FlatOf(c, 1)) {
        // With a view the flag becomes false; without one it keeps its value, even true. The
        // result again tells of the view, not of whether anything was running.
        s->playing = s->playing && !s->HasView();
        c.Return(s->HasView());
    }
}

void PartsSetFlatFrame(C& c)
{
    if (CGUIPartsView* v = SlotView(c, 2)) {
        c.Return(v->SetFlatFrame(c.Int(2), c.Int(1)));
    }
}

void PartsGetFlatEndFrame(C& c)
{
    if (auto* s = FlatOf(c, 1)) {
        c.Return(s->GetEndFrame());
    }
}

// Takes no part and no slot: argument 0 is the flat name itself, so a script can ask before it
// sets the animation on a sprite.
void PartsExistsFlat(C& c) { c.Return(c.engine.Flat().Exists(c.Text(0))); }

void PartsGetFlatInfoText(C& c)
{
    if (CGUIPartsView* v = SlotView(c, 2)) {
        WriteText(c, 1, v->GetFlatInfoText(c.Int(2)));
    }
}

void PartsSetFlatTextureProxy(C& c)
{
    if (auto* s = FlatOf(c, 3)) {
        // Without a view the proxy is not recorded either, so the animation has to be attached
        // before its proxies. Registering comes before the reload so that the new entry is in
        // place when the texture is fetched again.
        if (s->HasView()) {
            s->proxies.SetTextureProxy(c.Text(2), c.Text(1));
            s->ReloadTexture(NormalizeFlatName(c.Text(1)));
        }
    }
}

void PartsSetFlatSoundProxy(C& c)
{
    if (auto* s = FlatOf(c, 3)) {
        // Follows the order used for textures, proxy first and reload second, and does nothing
        // without a view. Neither proxy row sets a result.
        if (s->HasView()) {
            s->proxies.SetSoundProxy(c.Text(1), c.Int(2));
            s->ReloadSound(c.Text(1));
        }
    }
}

// [construction] Construction sprites: each adder appends one step; only the build draws.
void PartsClearConstructionProcess(C& c)
{
    if (auto* s = ConstructionOf(c, 1)) {
        // Empties the step list without drawing, so a script can start a new sequence before it
        // builds again.
        s->processes.clear(), c.Return(true);
    }
}

void PartsAddConstructionCreate(C& c)
{
    if (auto* s = ConstructionOf(c, 3)) {
        // The result is that of adding the step, not of drawing it. Steps stand in the order of
        // the script's calls.
        c.Return(s->AddCreateProcess(c.Int(1), c.Int(2)));
    }
}

void PartsAddConstructionCreatePixelOnly(C& c)
{
    if (auto* s = ConstructionOf(c, 3)) {
        c.Return(s->AddCreatePixelOnlyProcess(c.Int(1), c.Int(2)));
    }
}

void PartsAddConstructionCreateFromCG(C& c)
{
    if (auto* s = ConstructionOf(c, 2)) {
        c.Return(s->AddCreateFromCGProcess(c.Text(1)));
    }
}

void PartsAddConstructionFill(C& c)
{
    // The slot comes right after the step's own parameters: seven numbers in 1 to 7, slot in 8.
    // The blend fill has one number more and finds its slot at 9, so a changed parameter count
    // must move the slot index too.
    if (auto* s = ConstructionOf(c, 8)) {
        c.Return(s->AddFillProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7)));
    }
}

void PartsAddConstructionBlendFill(C& c)
{
    if (auto* s = ConstructionOf(c, 9)) {
        c.Return(
            s->AddBlendFillProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7), c.Int(8)));
    }
}

void PartsAddConstructionFillAlphaOnly(C& c)
{
    if (auto* s = ConstructionOf(c, 6)) {
        c.Return(s->AddFillAlphaOnlyProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5)));
    }
}

void PartsAddConstructionFillWithAlpha(C& c)
{
    if (auto* s = ConstructionOf(c, 9)) {
        c.Return(
            s->AddFillWithAlphaProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7), c.Int(8)));
    }
}

void PartsAddConstructionGradation(C& c)
{
    if (auto* s = ConstructionOf(c, 11)) {
        c.Return(s->AddGradationProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7), c.Int(8),
                                        c.Int(9), c.Int(10)));
    }
}

void PartsAddConstructionRectangle(C& c)
{
    if (auto* s = ConstructionOf(c, 8)) {
        c.Return(s->AddRectangleProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7)));
    }
}

void PartsAddConstructionBlendCGPart(C& c)
{
    // The CG name is argument 1 and nine numbers follow in 2 to 10. The copy step below uses the
    // same layout.
    if (auto* s = ConstructionOf(c, 11)) {
        c.Return(s->AddBlendCGPartProcess(c.Text(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7),
                                          c.Int(8), c.Int(9), c.Int(10)));
    }
}

void PartsAddConstructionCopyCGPart(C& c)
{
    if (auto* s = ConstructionOf(c, 11)) {
        c.Return(s->AddCopyCGPartProcess(c.Text(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7),
                                         c.Int(8), c.Int(9), c.Int(10)));
    }
}

void PartsAddConstructionGrayscaleFilter(C& c)
{
    // The last parameter, argument 5, is read as a Bool; the add and multiply filters likewise end
    // in a Bool, at argument 8.
    if (auto* s = ConstructionOf(c, 6)) {
        c.Return(s->AddGrayscaleFilterProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Bool(5)));
    }
}

void PartsAddConstructionAddFilter(C& c)
{
    if (auto* s = ConstructionOf(c, 9)) {
        c.Return(
            s->AddAddFilterProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7), c.Bool(8)));
    }
}

void PartsAddConstructionMultiplyFilter(C& c)
{
    if (auto* s = ConstructionOf(c, 9)) {
        c.Return(s->AddMultiplyFilterProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7),
                                             c.Bool(8)));
    }
}

void PartsAddConstructionLine(C& c)
{
    if (auto* s = ConstructionOf(c, 9)) {
        c.Return(s->AddLineProcess(c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5), c.Int(6), c.Int(7), c.Int(8)));
    }
}

void PartsBuildConstruction(C& c)
{
    // Has to come after the adders: a step added later does not show until the next build.
    if (auto* s = ConstructionOf(c, 1)) {
        c.Return(s->Build());
    }
}

void PartsAddConstructionBlendText(C& c)
{
    // Two numbers and the text fill 1 to 3, the style takes the ten arguments from 4 to 13, two
    // more numbers follow at 14 and 15, and the slot is 16. The view gets the slot and the style
    // first.
    if (CGUIPartsView* v = SlotView(c, 16)) {
        c.Return(v->AddBlendTextProcess(c.Int(16), StyleOf(c, 4), c.Int(1), c.Int(2), c.Text(3), c.Int(14), c.Int(15)));
    }
}

void PartsAddConstructionCopyText(C& c)
{
    if (CGUIPartsView* v = SlotView(c, 16)) {
        c.Return(v->AddCopyTextProcess(c.Int(16), StyleOf(c, 4), c.Int(1), c.Int(2), c.Text(3), c.Int(14), c.Int(15)));
    }
}

void PartsSetConstructionClipRect(C& c)
{
    if (auto* s = ConstructionOf(c, 5)) {
        // Uses SetClipUnlessNegative where the other clip rows call SetClip or its like. True is
        // returned once the sprite is found, whatever that call did with the rectangle.
        s->SetClipUnlessNegative(ClipOf(c)), c.Return(true);
    }
}

// [3d layer] 3D layer sprites.
void PartsCreate3DLayer(C& c)
{
    if (auto* s = Layer3DOf(c, 1)) {
        c.Return(s->CreateLayer());
    }
}

void PartsGet3DLayerPluginNumber(C& c)
{
    if (auto* s = Layer3DOf(c, 1)) {
        // Reads the number the sprite holds at this moment; this row does not itself call
        // CreateLayer.
        c.Return(s->pluginNumber);
    }
}

void PartsRelease3DLayer(C& c)
{
    if (auto* s = Layer3DOf(c, 1)) {
        c.Return(s->ReleaseLayer());
    }
}

} // namespace partsengine::rows
