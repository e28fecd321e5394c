#include "parts/engine/library/parts_library.h"

#include <array>
#include <utility>

#include "parts/engine/gui_engine.h"
#include "parts/engine/library/engine_rows.h"
#include "parts/engine/library/library_rows.h"
#include "parts/engine/library/part_rows.h"
#include "parts/engine/library/sprite_rows.h"
#include "parts/engine/library/widget_rows.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_check_box_view.h"
#include "parts/widgets/gui_combo_box_view.h"
#include "parts/widgets/gui_hscrollbar_view.h"
#include "parts/widgets/gui_list_box_view.h"
#include "parts/widgets/gui_multi_text_box_view.h"
#include "parts/widgets/gui_text_box_view.h"
#include "parts/widgets/gui_vscrollbar_view.h"

namespace partsengine {

CGUIComponent* CPartsCall::Part(int i) { return engine.Stack().FindComponent(args.Int(i)); }

CGUIModel* CPartsCall::Model(int i)
{
    CGUIComponent* part = Part(i);
    return part ? &part->Model() : nullptr;
}

CGUIPartsView* CPartsCall::PartsView(int i)
{
    CGUIComponent* part = Part(i);
    return part ? part->MakePartsView() : nullptr;
}

CGUIWidgetView* CPartsCall::Widget(int type, int i)
{
    CGUIComponent* part = Part(i);
    return part ? part->MakeWidgetView(type) : nullptr;
}

void WriteIntArray(IVMArray* array, const std::vector<std::int32_t>& values)
{
    if (!array)
        return;
    if (values.empty()) {
        array->Free();
        return;
    }
    const int dims[1] = {int(values.size())};
    if (!array->Alloc(dims, 1))
        return;
    for (std::size_t i = 0; i < values.size(); ++i)
        array->SetInt(int(i), values[i]);
}

namespace {

using namespace rows;

using M = CGUIWidgetModel;

// The rows, in number order. The handler finds what it needs; when it cannot,
// the default written before it stands.
constexpr PartsFunction kFunctions[] = {
    {0, "PartsRefDispatch", "iAGT", 'i', 0, PartsRefDispatch},
    // Parts and layers as a whole.
    {1, "PartsRelease", "p", 'v', 0, PartsRelease},
    {2, "PartsReleaseAll", "A", 'v', 0, PartsReleaseAll},
    {3, "PartsReleaseScriptParts", "A", 'v', 0, PartsReleaseScriptParts},
    {4, "PartsGetFreeNumber", "", 'i', 0, PartsGetFreeNumber},
    {5, "PartsExists", "p", 'b', 0, PartsExists},
    {6, "PartsPushLayer", "i", 'i', 0, PartsPushLayer},
    {7, "PartsPopLayer", "Ai", 'v', 0, PartsPopLayer},
    {8, "PartsUpdate", "ibb", 'v', 0, PartsUpdate},
    {9, "PartsActivateInput", "", 'v', 0, PartsActivateInput},
    {10, "PartsDeactivateInput", "", 'v', 0, PartsDeactivateInput},
    {11, "PartsBeginMotion", "", 'v', 0, PartsBeginMotion},
    {12, "PartsEndMotion", "", 'v', 0, PartsEndMotion},
    {13, "PartsIsMotionPlaying", "", 'b', 0, PartsIsMotionPlaying},
    {14, "PartsSeekMotionEnd", "", 'v', 0, PartsSeekMotionEnd},
    {15, "PartsSetMotionStep", "ib", 'v', 0, PartsSetMotionStep},
    {16, "PartsSetThumbnailSize", "i", 'b', 0, PartsSetThumbnailSize},
    {17, "PartsSetThumbnailMode", "b", 'b', 0, PartsSetThumbnailMode},
    {18, "PartsSetBackgroundPressSound", "i", 'v', 0, PartsSetBackgroundPressSound},
    {19, "PartsGetBackgroundPressSound", "", 'i', 0, PartsGetBackgroundPressSound},
    {20, "PartsGetClickedPartsNumber", "", 'i', 0, PartsGetClickedPartsNumber},
    {21, "PartsStopAllSounds", "", 'v', 0, PartsStopAllSounds},
    {22, "PartsAddScreenShake", "iiii", 'v', 0, PartsAddScreenShake},
    {23, "PartsAddMotionSound", "ii", 'v', 0, PartsAddMotionSound},
    {24, "PartsReleaseActivity", "sA", 'b', 0, PartsReleaseActivity},
    {25, "PartsExportActivity", "sA", 'b', 0, PartsExportActivity},
    {26, "PartsImportActivity", "sa", 'b', 0, PartsImportActivity},
    // Messages.
    {27, "PartsClearMessages", "", 'v', 0, PartsClearMessages},
    {28, "PartsPopMessage", "", 'v', 0, PartsPopMessage},
    {29, "PartsGetMessagePartsNumber", "", 'i', 0, PartsGetMessagePartsNumber},
    {30, "PartsGetMessageTag", "", 'i', -1, PartsGetMessageTag},
    {31, "PartsGetTag", "p", 'i', -1, PartsGetTag},
    {32, "PartsGetMessageType", "", 'i', 0, PartsGetMessageType},
    {33, "PartsGetMessageVariableCount", "", 'i', 0, PartsGetMessageVariableCount},
    {34, "PartsGetMessageVariableType", "i", 'i', 0, PartsGetMessageVariableType},
    {35, "PartsGetMessageVariableInt", "i", 'i', 0, PartsGetMessageVariableInt},
    {36, "PartsGetMessageVariableFloat", "i", 'f', 0, PartsGetMessageVariableFloat},
    {37, "PartsGetMessageVariableBool", "i", 'b', 0, PartsGetMessageVariableBool},
    {38, "PartsGetMessageVariableString", "iS", 'v', 0, PartsGetMessageVariableString},
    // Properties of one part.
    {39, "PartsSetTag", "pi", 'v', 0, PartsSetTag},
    {40, "PartsSetFocus", "p", 'v', 0, PartsSetFocus},
    {41, "PartsIsFocused", "p", 'b', 0, PartsIsFocused},
    {42, "PartsSetType", "pii", 'v', 0, PartsSetType},
    {43, "PartsGetType", "pi", 'i', -1, PartsGetType},
    {44, "PartsSetPos", "pff", 'v', 0, PartsSetPos},
    {45, "PartsSetZ", "pi", 'v', 0, PartsSetZ},
    {46, "PartsGetPosX", "p", 'f', 0, PartsGetPosX},
    {47, "PartsGetPosY", "p", 'f', 0, PartsGetPosY},
    {48, "PartsGetZ", "p", 'i', 0, PartsGetZ},
    {49, "PartsGetLeft", "pi", 'f', 0, PartsGetLeft},
    {50, "PartsGetTop", "pi", 'f', 0, PartsGetTop},
    {51, "PartsSetOriginMode", "pi", 'v', 0, PartsSetOriginMode},
    {52, "PartsGetOriginMode", "p", 'i', 1, PartsGetOriginMode},
    {53, "PartsGetWidth", "p", 'i', 0, PartsGetWidth},
    {54, "PartsGetHeight", "p", 'i', 0, PartsGetHeight},
    {55, "PartsGetStateWidth", "pi", 'i', 0, PartsGetStateWidth},
    {56, "PartsGetStateHeight", "pi", 'i', 0, PartsGetStateHeight},
    {57, "PartsSetShow", "pb", 'v', 0, PartsSetShow},
    {58, "PartsIsShow", "p", 'b', 0, PartsIsShow},
    {59, "PartsSetMessageWindowLink", "pb", 'v', 0, PartsSetMessageWindowLink},
    {60, "PartsIsMessageWindowLink", "p", 'b', 0, PartsIsMessageWindowLink},
    {61, "PartsSetAlpha", "pi", 'v', 0, PartsSetAlpha},
    {62, "PartsGetAlpha", "p", 'i', 0, PartsGetAlpha},
    {63, "PartsSetAddColor", "piii", 'v', 0, PartsSetAddColor},
    {64, "PartsGetAddColorR", "p", 'i', 0, PartsGetAddColorR},
    {65, "PartsGetAddColorG", "p", 'i', 0, PartsGetAddColorG},
    {66, "PartsGetAddColorB", "p", 'i', 0, PartsGetAddColorB},
    {67, "PartsSetMultiplyColor", "piii", 'v', 0, PartsSetMultiplyColor},
    {68, "PartsGetMultiplyColorR", "p", 'i', 0, PartsGetMultiplyColorR},
    {69, "PartsGetMultiplyColorG", "p", 'i', 0, PartsGetMultiplyColorG},
    {70, "PartsGetMultiplyColorB", "p", 'i', 0, PartsGetMultiplyColorB},
    {71, "PartsSetBlendMode", "pi", 'v', 0, PartsSetBlendMode},
    {72, "PartsGetBlendMode", "p", 'i', 0, PartsGetBlendMode},
    {73, "PartsSetScaleX", "pf", 'v', 0, PartsSetScaleX},
    {74, "PartsSetScaleY", "pf", 'v', 0, PartsSetScaleY},
    {75, "PartsGetScaleX", "p", 'f', 0, PartsGetScaleX},
    {76, "PartsGetScaleY", "p", 'f', 0, PartsGetScaleY},
    {77, "PartsSetRotateX", "pf", 'v', 0, PartsSetRotateX},
    {78, "PartsSetRotateY", "pf", 'v', 0, PartsSetRotateY},
    {79, "PartsSetRotateZ", "pf", 'v', 0, PartsSetRotateZ},
    {80, "PartsGetRotateX", "p", 'f', 0, PartsGetRotateX},
    {81, "PartsGetRotateY", "p", 'f', 0, PartsGetRotateY},
    {82, "PartsGetRotateZ", "p", 'f', 0, PartsGetRotateZ},
    {83, "PartsSetScriptValues", "piiii", 'v', 0, PartsSetScriptValues},
    {84, "PartsGetScriptValueA", "p", 'i', 0, PartsGetScriptValueA},
    {85, "PartsGetScriptValueB", "p", 'i', 0, PartsGetScriptValueB},
    {86, "PartsGetScriptValueC", "p", 'i', 0, PartsGetScriptValueC},
    {87, "PartsGetScriptValueD", "p", 'i', 0, PartsGetScriptValueD},
    {88, "PartsSetAlphaClipper", "pp", 'v', 0, PartsSetAlphaClipper},
    {89, "PartsGetAlphaClipper", "p", 'i', -1, PartsGetAlphaClipper},
    {90, "PartsSetTextureOption", "pi", 'v', 0, PartsSetTextureOption},
    {91, "PartsGetTextureOption", "p", 'i', 1, PartsGetTextureOption},
    {92, "PartsSetTextureFlag", "pb", 'v', 0, PartsSetTextureFlag},
    {93, "PartsGetTextureFlag", "p", 'b', 0, PartsGetTextureFlag},
    {94, "PartsSetFastPlayMultiplier", "pi", 'v', 0, PartsSetFastPlayMultiplier},
    {95, "PartsGetFastPlayMultiplier", "p", 'i', 0, PartsGetFastPlayMultiplier},
    // Motion of one part.
    {96, "PartsAddMotionPos", "pffffiis", 'v', 0, PartsAddMotionPos},
    {97, "PartsAddMotionAlpha", "piiiis", 'v', 0, PartsAddMotionAlpha},
    {98, "PartsAddMotionCG", "psiiiis", 'b', 0, PartsAddMotionCG},
    {99, "PartsAddMotionCGClear", "pi", 'b', 0, PartsAddMotionCGClear},
    {100, "PartsAddMotionHGaugeRate", "pffffiis", 'v', 0, PartsAddMotionHGaugeRate},
    {101, "PartsAddMotionVGaugeRate", "pffffiis", 'v', 0, PartsAddMotionVGaugeRate},
    {102, "PartsAddMotionNumeral", "piiiis", 'v', 0, PartsAddMotionNumeral},
    {103, "PartsAddMotionScaleX", "pffiis", 'v', 0, PartsAddMotionScaleX},
    {104, "PartsAddMotionScaleY", "pffiis", 'v', 0, PartsAddMotionScaleY},
    {105, "PartsAddMotionRotateX", "pffiis", 'v', 0, PartsAddMotionRotateX},
    {106, "PartsAddMotionRotateY", "pffiis", 'v', 0, PartsAddMotionRotateY},
    {107, "PartsAddMotionRotateZ", "pffiis", 'v', 0, PartsAddMotionRotateZ},
    {108, "PartsAddMotionShake", "piiii", 'v', 0, PartsAddMotionShake},
    // Widget update locks; a plain part has no pictures of its own to hold back.
    {109, "PartsLockWidgetUpdate", "p", 'v', 0, PartsLockWidgetUpdate},
    {110, "PartsSetTypeAndLockUpdate", "pi", 'v', 0, PartsSetTypeAndLockUpdate},
    {111, "PartsUnlockWidgetUpdate", "p", 'v', 0, PartsUnlockWidgetUpdate},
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
    {136, "PartsSetCheckBoxChecked", "pb", 'v', 0, PartsSetCheckBoxChecked},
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
    {161, "PartsSetVScrollbarTotal", "pi", 'v', 0, PartsSetVScrollbarTotal},
    {162, "PartsSetVScrollbarVisible", "pi", 'v', 0, PartsSetVScrollbarVisible},
    {163, "PartsSetVScrollbarPos", "pi", 'v', 0, PartsSetVScrollbarPos},
    {164, "PartsSetVScrollbarRatio", "pf", 'v', 0, PartsSetVScrollbarRatio},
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
    {182, "PartsSetHScrollbarTotal", "pi", 'v', 0, PartsSetHScrollbarTotal},
    {183, "PartsSetHScrollbarVisible", "pi", 'v', 0, PartsSetHScrollbarVisible},
    {184, "PartsSetHScrollbarPos", "pi", 'v', 0, PartsSetHScrollbarPos},
    {185, "PartsSetHScrollbarRatio", "pf", 'v', 0, PartsSetHScrollbarRatio},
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
    {197, "PartsSetTextBoxText", "ps", 'v', 0, PartsSetTextBoxText},
    {198, "PartsGetTextBoxText", "pS", 'v', 0, WidgetGetText<kTextBoxView, &M::text>},
    {199, "PartsSetTextBoxMaxLength", "pi", 'v', 0, PartsSetTextBoxMaxLength},
    {200, "PartsGetTextBoxMaxLength", "p", 'i', 0, WidgetGet<kTextBoxView, &M::maxLength>},
    {201, "PartsSetTextBoxColor", "piii", 'v', 0, WidgetSetColor<kTextBoxView>},
    {202, "PartsGetTextBoxColorR", "p", 'i', 0, WidgetGetColor<kTextBoxView, 0>},
    {203, "PartsGetTextBoxColorG", "p", 'i', 0, WidgetGetColor<kTextBoxView, 1>},
    {204, "PartsGetTextBoxColorB", "p", 'i', 0, WidgetGetColor<kTextBoxView, 2>},
    {205, "PartsSetTextBoxCGName", "ps", 'v', 0, WidgetSetText<kTextBoxView, &M::cgName>},
    {206, "PartsGetTextBoxCGName", "pS", 'v', 0, WidgetGetText<kTextBoxView, &M::cgName>},
    {207, "PartsOpenTextBoxIME", "p", 'v', 0, PartsOpenTextBoxIME},
    {208, "PartsCloseTextBoxIME", "p", 'v', 0, PartsCloseTextBoxIME},
    // List boxes.
    {209, "PartsSetListBoxSize", "pii", 'v', 0, PartsSetListBoxSize},
    {210, "PartsSetListBoxItemHeight", "pi", 'v', 0, PartsSetListBoxItemHeight},
    {211, "PartsGetListBoxItemHeight", "p", 'i', 0, WidgetGet<kListBoxView, &M::itemHeight>},
    {212, "PartsSetListBoxListValues", "pii", 'v', 0, WidgetSetListValues<kListBoxView>},
    {213, "PartsGetListBoxListValueA", "p", 'i', 0, WidgetGet<kListBoxView, &M::listValueA>},
    {214, "PartsGetListBoxListValueB", "p", 'i', 0, WidgetGet<kListBoxView, &M::listValueB>},
    {215, "PartsSetListBoxCGName", "ps", 'v', 0, WidgetSetText<kListBoxView, &M::cgName>},
    {216, "PartsGetListBoxCGName", "pS", 'v', 0, WidgetGetText<kListBoxView, &M::cgName>},
    {217, "PartsSetListBoxScrollPos", "pi", 'v', 0, PartsSetListBoxScrollPos},
    {218, "PartsGetListBoxScrollPos", "p", 'i', 0, WidgetGet<kListBoxView, &M::scrollPos>},
    {219, "PartsAddListBoxItem", "ps", 'v', 0, PartsAddListBoxItem},
    {220, "PartsInsertListBoxItem", "pis", 'v', 0, PartsInsertListBoxItem},
    {221, "PartsSetListBoxItemText", "pis", 'v', 0, PartsSetListBoxItemText},
    {222, "PartsGetListBoxItemCount", "p", 'i', 0, PartsGetListBoxItemCount},
    {223, "PartsGetListBoxItemText", "piS", 'v', 0, PartsGetListBoxItemText},
    {224, "PartsRemoveListBoxItem", "pi", 'v', 0, PartsRemoveListBoxItem},
    {225, "PartsClearListBoxItems", "p", 'v', 0, PartsClearListBoxItems},
    {226, "PartsGetListBoxCursorIndex", "p", 'i', -1, WidgetGet<kListBoxView, &M::cursorIndex>},
    {227, "PartsGetListBoxCursorItemText", "pS", 'v', 0, PartsGetListBoxCursorItemText},
    {228, "PartsSetListBoxTextStyle", "piiiiifiiif", 'v', 0, WidgetSetStyle<CGUIListBoxView>},
    {229, "PartsGetListBoxTextStyle", "pIIIIIFIIIF", 'v', 0, WidgetGetStyle<kListBoxView>},
    {230, "PartsSetListBoxSelection", "pi", 'v', 0, PartsSetListBoxSelection},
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
    {245, "PartsSetMultiTextBoxText", "ps", 'v', 0, PartsSetMultiTextBoxText},
    {246, "PartsGetMultiTextBoxText", "pS", 'v', 0, WidgetGetText<kMultiTextBoxView, &M::text>},
    {247, "PartsSetMultiTextBoxMaxLength", "pi", 'v', 0, PartsSetMultiTextBoxMaxLength},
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
    {257, "PartsSetLayoutBoxWrap", "pbi", 'v', 0, PartsSetLayoutBoxWrap},
    {258, "PartsIsLayoutBoxWrap", "p", 'b', 0, WidgetGet<kLayoutBoxView, &M::wrap>},
    {259, "PartsGetLayoutBoxLengthLimit", "p", 'i', 0, WidgetGet<kLayoutBoxView, &M::lengthLimit>},
    {260, "PartsSetLayoutBoxOriginMode", "pi", 'v', 0, WidgetSet<kLayoutBoxView, &M::layoutOrigin>},
    {261, "PartsGetLayoutBoxOriginMode", "p", 'i', 1, WidgetGet<kLayoutBoxView, &M::layoutOrigin>},
    // CG sprites.
    {262, "PartsSetCG", "psii", 'b', 0, PartsSetCG},
    {263, "PartsGetCGName", "pSi", 'v', 0, PartsGetCGName},
    {264, "PartsSetCGClipRect", "piiiii", 'b', 0, PartsSetCGClipRect},
    // Loop CG sprites.
    {265, "PartsSetLoopCG", "psiiii", 'b', 0, PartsSetLoopCG},
    {266, "PartsSetLoopCGClipRect", "piiiii", 'b', 0, PartsSetLoopCGClipRect},
    // Text sprites.
    {267, "PartsSetText", "psi", 'b', 0, PartsSetText},
    {268, "PartsAddText", "psi", 'b', 0, PartsAddText},
    {269, "PartsDeleteTextFirstLine", "pi", 'b', 0, PartsDeleteTextFirstLine},
    {270, "PartsSetTextClipRect", "piiiii", 'b', 0, PartsSetTextClipRect},
    {271, "PartsSetTextHighlight", "piiiiii", 'v', 0, PartsSetTextHighlight},
    {272, "PartsAddTextHighlight", "piiiiii", 'v', 0, PartsAddTextHighlight},
    {273, "PartsClearTextHighlight", "pi", 'v', 0, PartsClearTextHighlight},
    {274, "PartsSetTextSpaceAtLineBreak", "pbi", 'v', 0, PartsSetTextSpaceAtLineBreak},
    {275, "PartsIsTextSpaceAtLineBreak", "pi", 'b', 0, PartsIsTextSpaceAtLineBreak},
    {276, "PartsSetTextStyle", "piiiiifiiifi", 'b', 0, PartsSetTextStyle},
    {277, "PartsSetTextFont", "pii", 'b', 0, PartsSetTextFont},
    {278, "PartsSetTextFontSize", "pii", 'b', 0, PartsSetTextFontSize},
    {279, "PartsSetTextColor", "piiii", 'b', 0, PartsSetTextColor},
    {280, "PartsSetTextCharWidth", "pfi", 'b', 0, PartsSetTextCharWidth},
    {281, "PartsSetTextEdgeColor", "piiii", 'b', 0, PartsSetTextEdgeColor},
    {282, "PartsSetTextEdgeWidth", "pfi", 'b', 0, PartsSetTextEdgeWidth},
    {283, "PartsSetTextCharSpace", "pii", 'b', 0, PartsSetTextCharSpace},
    {284, "PartsSetTextLineSpace", "pii", 'b', 0, PartsSetTextLineSpace},
    // Gauge sprites.
    {285, "PartsSetHGaugeCG", "psi", 'b', 0, PartsSetHGaugeCG},
    {286, "PartsSetHGaugeRate", "pffi", 'b', 0, PartsSetHGaugeRate},
    {287, "PartsSetVGaugeCG", "psi", 'b', 0, PartsSetVGaugeCG},
    {288, "PartsSetVGaugeRate", "pffi", 'b', 0, PartsSetVGaugeRate},
    {289, "PartsSetHGaugeClipRect", "piiiii", 'b', 0, PartsSetHGaugeClipRect},
    {290, "PartsSetVGaugeClipRect", "piiiii", 'b', 0, PartsSetVGaugeClipRect},
    // Numeral sprites of a state slot.
    {291, "PartsSetNumeralCG", "psi", 'b', 0, PartsSetNumeralCG},
    {292, "PartsSetNumeralCGStrip", "psiiiiiiiiiiiii", 'b', 0, PartsSetNumeralCGStrip},
    {293, "PartsSetNumeralTextStyle", "piiiiifiiifbi", 'b', 0, PartsSetNumeralTextStyle},
    {294, "PartsSetNumeralValue", "pii", 'b', 0, PartsSetNumeralValue},
    {295, "PartsSetNumeralShowComma", "pbi", 'b', 0, PartsSetNumeralShowComma},
    {296, "PartsSetNumeralSpacing", "pii", 'b', 0, PartsSetNumeralSpacing},
    {297, "PartsSetNumeralMinDigits", "pii", 'b', 0, PartsSetNumeralMinDigits},
    {298, "PartsSetNumeralClipRect", "piiiii", 'b', 0, PartsSetNumeralClipRect},
    // Detection sprites.
    {299, "PartsSetRectangleDetection", "piii", 'b', 0, PartsSetRectangleDetection},
    {300, "PartsSetRectangleDetectionClipRect", "piiiii", 'b', 0, PartsSetRectangleDetectionClipRect},
    {301, "PartsSetCGDetectionCG", "psi", 'b', 0, PartsSetCGDetectionCG},
    {302, "PartsSetCGDetectionClipRect", "piiiii", 'b', 0, PartsSetCGDetectionClipRect},
    // Flat animation sprites: an animation that exists attaches without data until flat files are read.
    {303, "PartsSetFlat", "psi", 'b', 0, PartsSetFlat},
    {304, "PartsIsFlatEnd", "pi", 'b', 0, PartsIsFlatEnd},
    {305, "PartsGetFlatCurrentFrame", "pi", 'i', 0, PartsGetFlatCurrentFrame},
    {306, "PartsRestartFlat", "pi", 'b', 0, PartsRestartFlat},
    {307, "PartsSeekFlatEnd", "pi", 'b', 0, PartsSeekFlatEnd},
    {308, "PartsSetFlatClipRect", "piiiii", 'b', 0, PartsSetFlatClipRect},
    {309, "PartsSetFlatAndPlay", "psi", 'b', 0, PartsSetFlatAndPlay},
    {310, "PartsPlayFlat", "pi", 'b', 0, PartsPlayFlat},
    {311, "PartsStopFlat", "pi", 'b', 0, PartsStopFlat},
    {312, "PartsSetFlatFrame", "pii", 'b', 0, PartsSetFlatFrame},
    {313, "PartsGetFlatEndFrame", "pi", 'i', 0, PartsGetFlatEndFrame},
    {314, "PartsExistsFlat", "s", 'b', 0, PartsExistsFlat},
    {315, "PartsGetFlatInfoText", "pSi", 'v', 0, PartsGetFlatInfoText},
    {316, "PartsSetFlatTextureProxy", "pssi", 'v', 0, PartsSetFlatTextureProxy},
    {317, "PartsSetFlatSoundProxy", "psii", 'v', 0, PartsSetFlatSoundProxy},
    // Construction sprites: each adder appends one step; only the build draws.
    {318, "PartsClearConstructionProcess", "pi", 'b', 0, PartsClearConstructionProcess},
    {319, "PartsAddConstructionCreate", "piii", 'b', 0, PartsAddConstructionCreate},
    {320, "PartsAddConstructionCreatePixelOnly", "piii", 'b', 0, PartsAddConstructionCreatePixelOnly},
    {321, "PartsAddConstructionCreateFromCG", "psi", 'b', 0, PartsAddConstructionCreateFromCG},
    {322, "PartsAddConstructionFill", "piiiiiiii", 'b', 0, PartsAddConstructionFill},
    {323, "PartsAddConstructionBlendFill", "piiiiiiiii", 'b', 0, PartsAddConstructionBlendFill},
    {324, "PartsAddConstructionFillAlphaOnly", "piiiiii", 'b', 0, PartsAddConstructionFillAlphaOnly},
    {325, "PartsAddConstructionFillWithAlpha", "piiiiiiiii", 'b', 0, PartsAddConstructionFillWithAlpha},
    {326, "PartsAddConstructionGradation", "piiiiiiiiiii", 'b', 0, PartsAddConstructionGradation},
    {327, "PartsAddConstructionRectangle", "piiiiiiii", 'b', 0, PartsAddConstructionRectangle},
    {328, "PartsAddConstructionBlendCGPart", "psiiiiiiiiii", 'b', 0, PartsAddConstructionBlendCGPart},
    {329, "PartsAddConstructionCopyCGPart", "psiiiiiiiiii", 'b', 0, PartsAddConstructionCopyCGPart},
    {330, "PartsAddConstructionGrayscaleFilter", "piiiibi", 'b', 0, PartsAddConstructionGrayscaleFilter},
    {331, "PartsAddConstructionAddFilter", "piiiiiiibi", 'b', 0, PartsAddConstructionAddFilter},
    {332, "PartsAddConstructionMultiplyFilter", "piiiiiiibi", 'b', 0, PartsAddConstructionMultiplyFilter},
    {333, "PartsAddConstructionLine", "piiiiiiiii", 'b', 0, PartsAddConstructionLine},
    {334, "PartsBuildConstruction", "pi", 'b', 0, PartsBuildConstruction},
    {335, "PartsAddConstructionBlendText", "piisiiiiifiiifiii", 'b', 0, PartsAddConstructionBlendText},
    {336, "PartsAddConstructionCopyText", "piisiiiiifiiifiii", 'b', 0, PartsAddConstructionCopyText},
    {337, "PartsSetConstructionClipRect", "piiiii", 'b', 0, PartsSetConstructionClipRect},
    // 3D layer sprites.
    {338, "PartsCreate3DLayer", "pi", 'b', 0, PartsCreate3DLayer},
    {339, "PartsGet3DLayerPluginNumber", "pi", 'i', 0, PartsGet3DLayerPluginNumber},
    {340, "PartsRelease3DLayer", "pi", 'b', 0, PartsRelease3DLayer},
    // Input flags, tree and state of one part.
    {341, "PartsSetPassThrough", "pb", 'v', 0, PartsSetPassThrough},
    {342, "PartsSetClickable", "pb", 'v', 0, PartsSetClickable},
    {343, "PartsSetStateRestart", "pbi", 'v', 0, PartsSetStateRestart},
    {344, "PartsSetDraggable", "pb", 'v', 0, PartsSetDraggable},
    {345, "PartsSetParent", "pi", 'v', 0, PartsSetParent},
    {346, "PartsSetState", "pi", 'v', 0, PartsSetState},
    {347, "PartsSetCursorLinkParts", "pp", 'v', 0, PartsSetCursorLinkParts},
    {348, "PartsSetStateSound", "pii", 'v', 0, PartsSetStateSound},
    {349, "PartsSetPixelDetection", "pb", 'v', 0, PartsSetPixelDetection},
    {350, "PartsIsPassThrough", "p", 'b', 0, PartsIsPassThrough},
    {351, "PartsIsClickable", "p", 'b', 0, PartsIsClickable},
    {352, "PartsIsStateRestart", "pi", 'b', 0, PartsIsStateRestart},
    {353, "PartsIsDraggable", "p", 'b', 0, PartsIsDraggable},
    {354, "PartsGetParent", "p", 'i', 0, PartsGetParent},
    {355, "PartsGetState", "p", 'i', 0, PartsGetState},
    {356, "PartsGetCursorLinkParts", "p", 'i', 0, PartsGetCursorLinkParts},
    {357, "PartsGetStateSound", "pi", 'i', 0, PartsGetStateSound},
    {358, "PartsIsPixelDetection", "p", 'b', 0, PartsIsPixelDetection},
    {359, "PartsHitTest", "piii", 'b', 0, PartsHitTest},
    // Saving and loading.
    {360, "PartsSaveAll", "A", 'b', 0, PartsSaveAll},
    {361, "PartsSaveAllShown", "A", 'b', 0, PartsSaveAllShown},
    {362, "PartsLoadAll", "a", 'b', 0, PartsLoadAll},
    {363, "PartsSave", "pA", 'b', 0, PartsSave},
    {364, "PartsLoad", "pa", 'b', 0, PartsLoad},
};

static_assert(RowsInNumberOrder<PartsFunction>(kFunctions), "the rows are looked up by number");

template <std::size_t I>
bool Serve(const CLibraryArgs& args, std::intptr_t* result)
{
    CGUIEngine* engine = GetPartsEngine();
    if (!engine)
        return false;
    constexpr const PartsFunction& row = kFunctions[I];
    if constexpr (row.result != 'v')
        *result = FailureResultWord(row.result, row.failureWord);
    CPartsCall call(*engine, args, result);
    row.handler(call);
    return true;
}

template <std::size_t... I>
constexpr std::array<LibraryFunction, sizeof...(I)> MakeRows(std::index_sequence<I...>)
{
    return {LibraryFunction{kFunctions[I].number, kFunctions[I].name, ArgumentWordCount(kFunctions[I].arguments),
                            &Serve<I>}...};
}

constexpr auto kRows = MakeRows(std::make_index_sequence<std::size(kFunctions)>{});
const ScriptLibrary kLibrary{"PartsEngine", kRows};

} // namespace

std::span<const PartsFunction> PartsFunctions() { return kFunctions; }

const ScriptLibrary& PartsEngineLibrary() { return kLibrary; }

bool CallPartsEngineFunction(int number, std::intptr_t* args, std::intptr_t* result)
{
    return kLibrary.Call(number, args, result);
}

std::string PartsEngineDeclaration()
{
    return LibraryDeclaration<PartsFunction>("PartsEngine", kFunctions, "PartsUnserved");
}

} // namespace partsengine
