// The PartsEngine's sub-functions of function 0: one table row each, with the
// number of leading ints, floats and strings it reads or writes, which
// PartsRefDispatch checks in the script's arrays before it calls the handler.
// The helpers the rows share are in ref_row_helpers.h.
//
// Sections, each opened by its marker line "// [name]":
//   [table]              the rows, in the groups below
//   [layer rows]         layers
//   [activity rows]      activities
//   [activity file rows] activity files, intents, function maps, sets of names and numbers
//   [part rows]          totals, corners and links of one part
//   [tree rows]          the part tree
//   [widget rows]        widget settings
//   [radio rows]         radio-button boxes
//   [state sprite rows]  state sprites of plain parts
//   [numeral rows]       numeral sprites
//   [flat rows]          flat animation sprites
//   [construction rows]  construction sprites
//   [movie rows]         movie sprites
//   [dispatch]           the arrays checked, then the row's handler called
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <cstdio>

#include "base/interfaces/string.h"
#include "base/interfaces/vm_array.h"
#include "parts/core/component_list.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_model.h"
#include "parts/core/gui_widget_view.h"
#include "parts/engine/gui_engine.h"
#include "parts/engine/library/parts_library.h"
#include "parts/engine/library/ref_row_helpers.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_radio_button_box_view.h"
#include "platform/text/sjis.h"

namespace partsengine {

namespace {

using namespace refrows;

// [table] The rows, in groups.
// Element counts: the leading integers, floats and strings a row reads or writes.
constexpr PartsRefFunction kRefFunctions[] = {
    // [layer rows] Layers.
    {0, "PartsRefSelectLayer", 1, 0, 0, [](R& c) { c.engine.Stack().SelectCurrentLayer(c.I(0)); }},
    {1, "PartsRefGetCurrentLayer", 1, 0, 0,
     [](R& c) {
         // With no input layer the script reads 0 in place of an id.
         CGUIController* layer = c.engine.Stack().GetInputLayer();
         c.I(0) = layer ? layer->GetId() : 0;
     }},
    {2, "PartsRefGetRootLayer", 1, 0, 0,
     [](R& c) {
         // EnsureRoot has to come first, because the next line uses GetRoot without a null check.
         c.engine.Stack().EnsureRoot();
         c.I(0) = c.engine.Stack().GetRoot()->GetId();
     }},
    {3, "PartsRefGetLayerIndex", 2, 0, 0, [](R& c) { c.I(1) = LayerPosition(c.engine.Stack(), c.I(0)); }},
    {4, "PartsRefGetLayerAt", 2, 0, 0,
     [](R& c) {
         CGUIControllerStack& stack = c.engine.Stack();
         const auto& layers = stack.Layers();
         // An empty stack is answered with -1 before any indexing. Further down, size() - 1 would
         // be -1 and would index out of the list.
         if (layers.empty()) {
             c.I(1) = -1;
             return;
         }
         int index = c.I(0);
         // A negative index asks for the current layer. If that layer is not in the list, the last
         // one is taken: with three layers and the current one at position 1, -1 becomes 1, and
         // with no match it becomes 2.
         if (index < 0) {
             const auto it = std::find(layers.begin(), layers.end(), stack.GetCurrent());
             index = it == layers.end() ? int(layers.size()) - 1 : int(it - layers.begin());
         }
         // An index past the end is clamped to the last layer and not refused, so with three
         // layers 7 becomes 2. A script that must know whether a layer exists has to compare with
         // the layer count first.
         index = std::min(index, int(layers.size()) - 1);
         c.I(1) = layers[std::size_t(index)]->GetId();
     }},
    {5, "PartsRefGetLayerCount", 1, 0, 0, [](R& c) { c.I(0) = int(c.engine.Stack().Layers().size()); }},
    {6, "PartsRefSuspendMotion", 1, 0, 0,
     [](R& c) {
         // Any nonzero value suspends, unlike the flag rows that accept just 1 as true.
         c.engine.SuspendMotion(c.I(0) != 0);
         c.engine.Sprites().SetScreenOffset(0, 0); // also when the flag changed nothing
     }},
    {7, "PartsRefSetSaveFlag", 2, 0, 0,
     [](R& c) {
         // The flag becomes true for the value 1 alone; 0, 2 or -1 clear it. A missing part is
         // skipped without a report to the script.
         if (CGUIComponent* part = Part(c))
             part->Model().saveFlag = c.I(1) == 1; // saved as it stands, nothing to redraw
     }},
    {8, "PartsRefGetSaveFlag", 2, 0, 0,
     [](R& c) {
         CGUIComponent* part = Part(c);
         // The && binds tighter than the ?:, so a missing part and a cleared flag both read as 0.
         c.I(1) = part && part->Model().saveFlag ? 1 : 0;
     }},
    {9, "PartsRefCaptureScreen", 2, 0, 1,
     [](R& c) { c.I(1) = c.engine.CaptureScreenToFile(TextOf(c.S(0)), c.I(0)) ? 1 : 0; }},
    // [activity rows] Activities.
    {10, "PartsRefActivityExists", 1, 0, 1, [](R& c) { c.I(0) = Activity(c) ? 1 : 0; }},
    {11, "PartsRefAddActivity", 1, 0, 1, [](R& c) { c.I(0) = c.engine.Activities().Add(TextOf(c.S(0))) ? 1 : 0; }},
    {12, "PartsRefActivityAddPart", 2, 0, 2,
     [](R& c) {
         // The result is 0 both when the activity does not exist and when AddPart refuses the
         // part. A script that needs to tell these apart can ask PartsRefActivityExists.
         CActivityData* a = Activity(c);
         c.I(1) = a && a->AddPart(c.I(0), TextOf(c.S(1))) ? 1 : 0;
     }},
    {13, "PartsRefActivityRemovePart", 1, 0, 2,
     [](R& c) {
         CActivityData* a = Activity(c);
         // The result says whether the activity exists, not whether the name was in it. Removing
         // an unknown name from an existing activity therefore still answers 1.
         if (a)
             a->RemovePartName(TextOf(c.S(1)));
         c.I(0) = a ? 1 : 0;
     }},
    {14, "PartsRefActivityClearParts", 1, 0, 1,
     [](R& c) {
         CActivityData* a = Activity(c);
         // This empties the part numbers alone. The intents, the name set and the number set of
         // the same activity keep their contents.
         if (a)
             a->partNumbers.clear();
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
         // The name and number are fetched into locals and copied out on success alone. On failure
         // the script's second string and second integer keep what they held, so the third integer
         // must be read before they are used.
         const bool found = a && a->GetPartAt(c.I(0), name, number);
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
         // The 0 is written first so that a missing activity and an unknown name both end with it.
         // The lookup uses find because operator[] would add the unknown name to the activity.
         c.I(0) = 0;
         if (a)
             if (const auto it = a->partNumbers.find(TextOf(c.S(1))); it != a->partNumbers.end())
                 c.I(0) = it->second;
     }},
    {20, "PartsRefActivityGetPartName", 1, 0, 2,
     [](R& c) {
         CActivityData* a = Activity(c);
         // The c_str pointer stays valid until Set returns, even if GetPartName gives back a
         // temporary, because a temporary lives to the end of the full expression. Splitting this
         // line by keeping the bare pointer in a variable could break that.
         c.S(1)->Set(a ? a->GetPartName(c.I(0)).c_str() : "");
     }},
    // [activity file rows] Activity files, intents, function maps and the sets of names and numbers.
    {21, "PartsRefLoadActivityFile", 1, 0, 2,
     [](R& c) {
         // The layer stack is handed over along with the two strings, as it is when saving. The
         // script gets just success or failure, with no reason for a failure.
         c.I(0) = c.engine.Activities().LoadActivityFile(TextOf(c.S(0)), TextOf(c.S(1)), &c.engine.Stack()) ? 1 : 0;
     }},
    {22, "PartsRefSaveActivityFile", 1, 0, 2,
     [](R& c) {
         c.I(0) = c.engine.Activities().SaveActivityFile(TextOf(c.S(0)), TextOf(c.S(1)), &c.engine.Stack()) ? 1 : 0;
     }},
    {23, "PartsRefActivityFileExists", 1, 0, 1,
     [](R& c) {
         // This asks the store of activity files, not the loaded activities, so the string names a
         // file and no activity has to be loaded.
         c.I(0) = c.engine.ActivityFiles().Exists(TextOf(c.S(0))) ? 1 : 0;
     }},
    {24, "PartsRefSetIntent", 1, 0, 3,
     [](R& c) {
         if (CActivityData* a = Activity(c))
             {
                 // operator[] creates the intent if the activity has none of that name, so setting
                 // also serves as adding.
                 CIntentData& intent = a->intents[TextOf(c.S(1))];
                 // The whole list is replaced by the one string. An intent holding \"a\" and \"b\"
                 // that is set to \"c\" ends with \"c\" alone; further strings are appended with
                 // PartsRefAddIntentString.
                 intent.strings = {TextOf(c.S(2))};
                 intent.value = c.I(0);
             }
     }},
    {25, "PartsRefAddIntentString", 0, 0, 3,
     [](R& c) {
         // An unknown intent is created here too, with the default value of CIntentData, because
         // this row has no integer to set it from. Strings are appended without looking for
         // duplicates.
         if (CActivityData* a = Activity(c))
             a->intents[TextOf(c.S(1))].strings.push_back(TextOf(c.S(2)));
     }},
    {26, "PartsRefHasIntent", 1, 0, 2,
     [](R& c) {
         CActivityData* a = Activity(c);
         c.I(0) = a && a->HasIntent(TextOf(c.S(1))) ? 1 : 0;
     }},
    {27, "PartsRefGetIntentStringCount", 1, 0, 2,
     [](R& c) {
         // A count of 0 can mean a missing intent or one without strings. PartsRefHasIntent tells
         // the two apart.
         const CIntentData* intent = IntentOf(c);
         c.I(0) = intent ? int(intent->strings.size()) : 0;
     }},
    {28, "PartsRefGetIntentString", 1, 0, 3,
     [](R& c) {
         const CIntentData* intent = IntentOf(c);
         const int i = c.I(0);
         // An index below 0 or at the size and beyond yields an empty string: with two strings, 0
         // and 1 are accepted and 2 is not. The sign is tested before the cast, which would turn
         // -1 into a huge unsigned number.
         c.S(2)->Set(intent && i >= 0 && std::size_t(i) < intent->strings.size() ? intent->strings[std::size_t(i)].c_str()
                                                                                 : "");
     }},
    {29, "PartsRefGetIntentValue", 1, 0, 2,
     [](R& c) {
         const CIntentData* intent = IntentOf(c);
         // A stored value may itself be 0, so this result does not prove that the intent is
         // missing.
         c.I(0) = intent ? intent->value : 0;
     }},
    {30, "PartsRefSetFunction", 1, 0, 4,
     [](R& c) {
         // The key is the string at index 2 and the value the one at index 3; picking the map is
         // left to FunctionMapOf. An existing entry under the same key is overwritten.
         if (auto* map = FunctionMapOf(c))
             map->entries[TextOf(c.S(2))] = TextOf(c.S(3));
     }},
    {31, "PartsRefGetFunction", 1, 0, 4,
     [](R& c) {
         auto* map = FunctionMapOf(c);
         c.S(3)->Set(map ? map->Get(TextOf(c.S(2))).c_str() : "");
     }},
    {32, "PartsRefGetFunctionCount", 2, 0, 2,
     [](R& c) {
         auto* map = FunctionMapOf(c);
         c.I(1) = map ? int(map->entries.size()) : 0;
     }},
    {33, "PartsRefGetFunctionAt", 2, 0, 4,
     [](R& c) {
         auto* map = FunctionMapOf(c);
         // Both strings start out empty and are written back in any case. Without a map the script
         // therefore reads two empty strings and not leftovers from an earlier call.
         std::string name, value;
         if (map)
             map->GetAt(c.I(1), name, value);
         c.S(2)->Set(name.c_str());
         c.S(3)->Set(value.c_str());
     }},
    {34, "PartsRefAddName", 0, 0, 2,
     [](R& c) {
         if (CActivityData* a = Activity(c))
             a->nameSet.insert(TextOf(c.S(1)));
     }},
    {35, "PartsRefRemoveName", 0, 0, 2,
     [](R& c) {
         if (CActivityData* a = Activity(c))
             a->RemoveName(TextOf(c.S(1)));
     }},
    {36, "PartsRefClearNames", 0, 0, 1,
     [](R& c) {
         if (CActivityData* a = Activity(c))
             a->nameSet.clear();
     }},
    {37, "PartsRefHasName", 1, 0, 2,
     [](R& c) {
         CActivityData* a = Activity(c);
         c.I(0) = a && a->HasName(TextOf(c.S(1))) ? 1 : 0;
     }},
    {38, "PartsRefAddNumber", 1, 0, 1,
     [](R& c) {
         if (CActivityData* a = Activity(c))
             a->intSet.insert(c.I(0));
     }},
    {39, "PartsRefRemoveNumber", 1, 0, 1,
     [](R& c) {
         if (CActivityData* a = Activity(c))
             a->intSet.erase(c.I(0));
     }},
    {40, "PartsRefHasNumber", 2, 0, 1,
     [](R& c) {
         CActivityData* a = Activity(c);
         // The queried number is in the first integer and the answer goes to the second, so the
         // script's number is kept.
         c.I(1) = a && a->intSet.count(c.I(0)) ? 1 : 0;
     }},
    {41, "PartsRefGetNumberCount", 1, 0, 1,
     [](R& c) {
         CActivityData* a = Activity(c);
         c.I(0) = a ? int(a->intSet.size()) : 0;
     }},
    {42, "PartsRefGetNumberAt", 2, 0, 1,
     [](R& c) {
         CActivityData* a = Activity(c);
         const int i = c.I(0);
         // The position follows the container's iteration order, and std::next walks there from
         // the beginning. An index out of range gives 0, which may also be a member, so loops
         // should be bounded by PartsRefGetNumberCount.
         c.I(1) = a && i >= 0 && std::size_t(i) < a->intSet.size() ? *std::next(a->intSet.begin(), i) : 0;
     }},
    // [part rows] Totals, corners and links of one part.
    {43, "PartsRefGetTotalX", 1, 1, 0,
     [](R& c) {
         CGUIComponent* part = Part(c);
         // A missing part reads as 0.0, the same as a part whose total is 0.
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
         // Without the part the eight floats are left as the script passed them, unlike the rows
         // above, which write a 0.
         if (!part)
             return;
         // The array is zeroed first, so a corner that GetScreenCorners does not fill would reach
         // the script as 0 and not as stack garbage.
         float corners[4][2] = {};
         part->GetScreenCorners(c.I(1), corners);
         // The four pairs are laid out one after another: i / 2 picks the corner and i % 2 the
         // coordinate. Float 5, for example, is corners[2][1], the second coordinate of the third
         // corner.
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
         // The link is changed through the part's own method, while the matching getter row reads
         // the model field directly. Writing the field here would bypass whatever the method does
         // besides storing it.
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
    // [tree rows] The part tree.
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
         // The child is looked up in the list that owns the parent. The condition keeps a missing
         // parent from being dereferenced and leaves the child null, which ends the row without a
         // change.
         CGUIComponent* child = parent ? parent->GetList()->GetComponent(c.I(1)) : nullptr;
         if (child)
             child->SetParent(parent->GetNumber()); // moves the number to the end of the children
     }},
    {61, "PartsRefInsertChild", 3, 0, 0,
     [](R& c) {
         CGUIComponent* parent = Part(c);
         CGUIComponent* child = parent ? parent->GetList()->GetComponent(c.I(1)) : nullptr;
         // SetParent must run and succeed first. It puts the number at the end of the children,
         // and InsertChild is then given the wanted index; in the opposite order the number would
         // end up last. If SetParent refuses, the children list is not touched here.
         if (child && child->SetParent(parent->GetNumber()))
             parent->Model().InsertChild(c.I(1), c.I(2));
     }},
    {62, "PartsRefRemoveChild", 2, 0, 0,
     [](R& c) {
         CGUIComponent* parent = Part(c);
         if (!parent)
             return;
         // The number leaves the list before the component is looked up, so a number whose
         // component no longer exists can still be removed.
         parent->Model().RemoveChildNumber(c.I(1));
         CGUIComponent* child = parent->GetList()->FindComponent(c.I(1));
         // The child's own parent field is cleared only if it points to this parent. If part 5
         // belongs to part 2 and the script removes 5 from part 1, part 5 stays with part 2.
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
         // Not found is -1, because 0 is the valid index of the first child. A missing part gives
         // the same answer.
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
         // An index out of range gives 0, the number that SetParent takes for no parent in the
         // removal row above. The bound is the current number of children, so removing children
         // while counting upwards skips some.
         c.I(2) = part && i >= 0 && std::size_t(i) < part->Model().children.size()
             ? part->Model().children[std::size_t(i)]
             : 0;
     }},
    // [widget rows] Widget settings.
    {66, "PartsRefSetButtonTextAlign", 2, 0, 0, SetWidgetInt<kButtonView, &M::textAlign>},
    {67, "PartsRefGetButtonTextAlign", 2, 0, 0, GetWidgetInt<kButtonView, &M::textAlign>},
    {68, "PartsRefSetButtonCharSpacing", 2, 0, 0, SetWidgetInt<kButtonView, &M::charSpacing>},
    {69, "PartsRefGetButtonCharSpacing", 2, 0, 0, GetWidgetInt<kButtonView, &M::charSpacing>},
    {70, "PartsRefSetButtonLineSpacing", 2, 0, 0, SetWidgetInt<kButtonView, &M::lineSpacing>},
    {71, "PartsRefGetButtonLineSpacing", 2, 0, 0, GetWidgetInt<kButtonView, &M::lineSpacing>},
    {72, "PartsRefGetCheckBoxWidth", 2, 0, 0, GetCheckBoxSize<&M::width, &CSpriteEngineWrapper::GetCGWidth>},
    {73, "PartsRefGetCheckBoxHeight", 2, 0, 0, GetCheckBoxSize<&M::height, &CSpriteEngineWrapper::GetCGHeight>},
    {74, "PartsRefSetCheckBoxTextAlign", 2, 0, 0, SetWidgetInt<kCheckBoxView, &M::textAlign>},
    {75, "PartsRefGetCheckBoxTextAlign", 2, 0, 0, GetWidgetInt<kCheckBoxView, &M::textAlign>},
    {76, "PartsRefSetCheckBoxShowLabel", 2, 0, 0, SetWidgetFlag<kCheckBoxView, &M::showLabel>},
    {77, "PartsRefGetCheckBoxShowLabel", 2, 0, 0, GetWidgetFlag<kCheckBoxView, &M::showLabel>},
    {78, "PartsRefSetCheckBoxCharSpacing", 2, 0, 0, SetWidgetInt<kCheckBoxView, &M::charSpacing>},
    {79, "PartsRefGetCheckBoxCharSpacing", 2, 0, 0, GetWidgetInt<kCheckBoxView, &M::charSpacing>},
    {80, "PartsRefSetCheckBoxLineSpacing", 2, 0, 0, SetWidgetInt<kCheckBoxView, &M::lineSpacing>},
    {81, "PartsRefGetCheckBoxLineSpacing", 2, 0, 0, GetWidgetInt<kCheckBoxView, &M::lineSpacing>},
    {82, "PartsRefSetTextBoxReadOnly", 2, 0, 0, SetWidgetFlag<kTextBoxView, &M::readOnly>},
    {83, "PartsRefGetTextBoxReadOnly", 2, 0, 0, GetWidgetFlag<kTextBoxView, &M::readOnly>},
    {84, "PartsRefSetTextBoxScriptValue", 2, 0, 0, SetWidgetInt<kTextBoxView, &M::scriptValue>},
    {85, "PartsRefGetTextBoxScriptValue", 2, 0, 0, GetWidgetInt<kTextBoxView, &M::scriptValue>},
    {86, "PartsRefSetListBoxScriptValue", 2, 0, 0, SetWidgetInt<kListBoxView, &M::scriptValue>},
    {87, "PartsRefGetListBoxScriptValue", 2, 0, 0, GetWidgetInt<kListBoxView, &M::scriptValue>},
    {88, "PartsRefSetComboBoxScriptValue", 2, 0, 0, SetWidgetInt<kComboBoxView, &M::scriptValue>},
    {89, "PartsRefGetComboBoxScriptValue", 2, 0, 0, GetWidgetInt<kComboBoxView, &M::scriptValue>},
    {90, "PartsRefSetMultiTextBoxScriptValue1", 2, 0, 0, SetWidgetInt<kMultiTextBoxView, &M::scriptValue>},
    {91, "PartsRefGetMultiTextBoxScriptValue1", 2, 0, 0, GetWidgetInt<kMultiTextBoxView, &M::scriptValue>},
    {92, "PartsRefSetMultiTextBoxScriptValue2", 2, 0, 0, SetWidgetInt<kMultiTextBoxView, &M::scriptValue2>},
    {93, "PartsRefGetMultiTextBoxScriptValue2", 2, 0, 0, GetWidgetInt<kMultiTextBoxView, &M::scriptValue2>},
    {94, "PartsRefSetLayoutBoxMargins", 5, 0, 0,
     [](R& c) {
         // The four margins are handed over as one array in a single Set call, in the order in
         // which the next four rows read them back: integer 1 becomes element 0 and integer 4
         // becomes element 3.
         if (CGUIWidgetView* w = WidgetAt(c, kLayoutBoxView))
             w->model.Set(w->model.margins, std::array<int, 4>{c.I(1), c.I(2), c.I(3), c.I(4)});
     }},
    {95, "PartsRefGetLayoutBoxMargin1", 2, 0, 0, GetLayoutBoxMargin<0>},
    {96, "PartsRefGetLayoutBoxMargin2", 2, 0, 0, GetLayoutBoxMargin<1>},
    {97, "PartsRefGetLayoutBoxMargin3", 2, 0, 0, GetLayoutBoxMargin<2>},
    {98, "PartsRefGetLayoutBoxMargin4", 2, 0, 0, GetLayoutBoxMargin<3>},
    // [radio rows] Radio-button boxes.
    {99, "PartsRefIsRadioMember", 3, 0, 0,
     [](R& c) {
         // Any nonzero count becomes 1, so a number listed twice still answers 1. The integer
         // tested is a part number, not a position in the list.
         CGUIWidgetView* w = WidgetAt(c, kRadioButtonBoxView);
         c.I(2) = w && std::count(w->model.members.begin(), w->model.members.end(), c.I(1)) ? 1 : 0;
     }},
    {100, "PartsRefClearRadioMembers", 1, 0, 0,
     [](R& c) {
         // The rows that change the members need the concrete box type and use its methods, while
         // the reading rows take the list from the shared widget model. Changes should keep to the
         // methods, since editing the list directly would bypass them.
         if (auto* w = WidgetAs<CGUIRadioButtonBoxView>(c))
             w->ClearMembers();
     }},
    {101, "PartsRefAddRadioMember", 2, 0, 0,
     [](R& c) {
         if (auto* w = WidgetAs<CGUIRadioButtonBoxView>(c))
             w->AddMember(c.I(1));
     }},
    {102, "PartsRefRemoveRadioMember", 2, 0, 0,
     [](R& c) {
         if (auto* w = WidgetAs<CGUIRadioButtonBoxView>(c))
             w->RemoveMember(c.I(1));
     }},
    {103, "PartsRefGetRadioMemberCount", 2, 0, 0,
     [](R& c) {
         CGUIWidgetView* w = WidgetAt(c, kRadioButtonBoxView);
         c.I(1) = w ? int(w->model.members.size()) : 0;
     }},
    {104, "PartsRefGetRadioMemberAt", 3, 0, 0,
     [](R& c) {
         CGUIWidgetView* w = WidgetAt(c, kRadioButtonBoxView);
         const int i = c.I(1);
         // With three members the valid positions are 0 to 2; others give 0, as does a part that
         // is not a radio-button box.
         c.I(2) = w && i >= 0 && std::size_t(i) < w->model.members.size() ? w->model.members[std::size_t(i)] : 0;
     }},
    // [state sprite rows] State sprites of plain parts.
    {105, "PartsGetCGParameter", 3, 0, 0,
     [](R& c) {
         CCGSprite* s = CGAt(c, 1);
         // The value handed out is the sprite's transform, and a missing sprite gives 0.
         c.I(2) = s ? s->GetTransform() : 0;
     }},
    {106, "PartsRefGetCGClipRect", 6, 0, 0, GetClip<CCGSprite, &CLLParts::GetCGSprite>},
    {107, "PartsRefGetLoopCGClipRect", 6, 0, 0, GetClip<CLoopCGSprite, &CLLParts::GetLoopCGSprite>},
    {108, "PartsRefGetLoopCGName", 2, 0, 1,
     [](R& c) {
         CLoopCGSprite* s = LoopCGAt(c, 1);
         // The script gets the format string as stored, without a frame number filled in. The
         // first frame, count and period come from the three rows below.
         c.S(0)->Set(s ? s->format.c_str() : "");
     }},
    {109, "PartsRefGetLoopCGFirst", 3, 0, 0, GetSpriteInt<CLoopCGSprite, &CLLParts::GetLoopCGSprite, &CLoopCGSprite::first>},
    {110, "PartsRefGetLoopCGCount", 3, 0, 0, GetSpriteInt<CLoopCGSprite, &CLLParts::GetLoopCGSprite, &CLoopCGSprite::count>},
    {111, "PartsRefGetLoopCGPeriod", 3, 0, 0, GetSpriteInt<CLoopCGSprite, &CLLParts::GetLoopCGSprite, &CLoopCGSprite::period>},
    {112, "PartsRefGetText", 2, 0, 1,
     [](R& c) {
         CTextSprite* s = TextAt(c, 1);
         c.S(0)->Set(s ? s->GetText().c_str() : "");
     }},
    {113, "PartsRefGetTextClipRect", 6, 0, 0, GetClip<CTextSprite, &CLLParts::GetTextSprite>},
    {114, "PartsRefGetTextStyle", 10, 2, 0,
     [](R& c) {
         // The state is in the last integer, index 9, because integers 1 to 8 and the two floats
         // carry the style. Without a text sprite the arrays keep the script's values.
         if (CTextSprite* s = TextAt(c, 9))
             WriteStyle(c, s->GetStyle());
     }},
    {115, "PartsRefGetTextCharSpacing", 3, 0, 0, GetTextSpacing<&CTextSprite::GetCharSpace>},
    {116, "PartsRefGetTextLineSpacing", 3, 0, 0, GetTextSpacing<&CTextSprite::GetLineSpace>},
    {117, "PartsGetHGaugeCGName", 2, 0, 1,
     [](R& c) {
         // The name is asked of the view by state, not of the gauge sprite, so the null check here
         // concerns the view alone.
         CGUIPartsView* v = SlotViewAt(c, 1);
         c.S(0)->Set(v ? v->GetHGaugeCGName(c.I(1)).c_str() : "");
     }},
    {118, "PartsRefGetHGaugeNumerator", 2, 1, 0,
     [](R& c) {
         CHGaugeSprite* s = SpriteAt<CHGaugeSprite, &CLLParts::GetHGaugeSprite>(c, 1);
         // A missing gauge gives 0.0 here and for the denominator as well, so a script that
         // divides the two must test the denominator first.
         c.F(0) = s ? s->GetValue() : 0.0f;
     }},
    {119, "PartsRefGetHGaugeDenominator", 2, 1, 0,
     [](R& c) {
         CHGaugeSprite* s = SpriteAt<CHGaugeSprite, &CLLParts::GetHGaugeSprite>(c, 1);
         c.F(0) = s ? s->GetMaximum() : 0.0f;
     }},
    {120, "PartsRefGetHGaugeClipRect", 6, 0, 0, GetClip<CHGaugeSprite, &CLLParts::GetHGaugeSprite>},
    {121, "PartsGetVGaugeCGName", 2, 0, 1,
     [](R& c) {
         CGUIPartsView* v = SlotViewAt(c, 1);
         c.S(0)->Set(v ? v->GetVGaugeCGName(c.I(1)).c_str() : "");
     }},
    {122, "PartsRefGetVGaugeNumerator", 2, 1, 0,
     [](R& c) {
         CVGaugeSprite* s = SpriteAt<CVGaugeSprite, &CLLParts::GetVGaugeSprite>(c, 1);
         c.F(0) = s ? s->GetValue() : 0.0f;
     }},
    {123, "PartsRefGetVGaugeDenominator", 2, 1, 0,
     [](R& c) {
         CVGaugeSprite* s = SpriteAt<CVGaugeSprite, &CLLParts::GetVGaugeSprite>(c, 1);
         c.F(0) = s ? s->GetMaximum() : 0.0f;
     }},
    {124, "PartsRefGetVGaugeClipRect", 6, 0, 0, GetClip<CVGaugeSprite, &CLLParts::GetVGaugeSprite>},
    // [numeral rows] Numeral sprites.
    {125, "PartsGetNumeralCGName", 2, 0, 1,
     [](R& c) {
         CGUIPartsView* v = SlotViewAt(c, 1);
         c.S(0)->Set(v ? v->GetNumeralCGName(c.I(1)).c_str() : "");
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
         // The two floats come between the fifth and sixth integer of the style, so the arguments
         // do not follow the array index straight through: integers 1 to 5, floats 0 and 1, then
         // integers 6 to 8. Integer 9 is the state and is no part of the style.
         const CCharSpriteProperty style(c.I(1), c.I(2), c.I(3), c.I(4), c.I(5), c.F(0), c.F(1), c.I(6), c.I(7),
                                         c.I(8));
         // Setting a style also switches the numeral to glyph mode 2. Both are compared, because
         // the same style under mode 0 or 1 still needs a rebuild, while repeating an identical
         // call costs none.
         if (n->glyphMode != 2 || n->style != style) {
             n->glyphMode = 2;
             n->style = style;
             n->Rebuild();
         }
     }},
    {128, "PartsRefGetNumeralTextStyle", 10, 2, 0,
     [](R& c) {
         // The stored style is returned whatever the glyph mode is, so it may be one that is not
         // in use at the moment. PartsRefGetNumeralMode tells which mode applies.
         if (CNumeralSprite* n = NumeralOf(c, 9))
             WriteStyle(c, n->style);
     }},
    {129, "PartsRefSetNumeralFullWidth", 3, 0, 0,
     [](R& c) {
         // The setter has the value at index 1 and the state at index 2. The getter below has the
         // state at index 1 and puts its result at index 2, so the same array cannot be passed to
         // both unchanged.
         CNumeralSprite* n = NumeralOf(c, 2);
         // The value 1 alone means full width. The comma joins the assignment and the rebuild into
         // one statement, so both depend on the condition and an unchanged flag causes no rebuild.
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
         // The clip fills integers 1 to 4, between the part at index 0 and the state at index 5.
         // Without a numeral these four keep their old contents.
         if (CNumeralSprite* n = NumeralOf(c, 5))
             for (int i = 0; i < 4; ++i)
                 c.I(1 + i) = n->clip[std::size_t(i)];
     }},
    {136, "PartsRefSetNumeralMode", 3, 0, 0,
     [](R& c) {
         CNumeralSprite* n = NumeralOf(c, 2);
         const int mode = c.I(1);
         // Modes other than 0, 1 and 2 are dropped without a sign to the script: passing 3 leaves
         // the numeral as it was. The new mode must be stored before Rebuild, which would
         // otherwise work from the old one.
         if (n && mode >= 0 && mode <= 2 && n->glyphMode != mode)
             n->glyphMode = mode, n->Rebuild();
     }},
    {137, "PartsRefGetNumeralMode", 3, 0, 0, GetNumeralInt<&CNumeralSprite::glyphMode>},
    {138, "PartsRefSetNumeralShowLeadingZeros", 3, 0, 0,
     [](R& c) {
         CNumeralSprite* n = NumeralOf(c, 2);
         // Any nonzero value turns the zeros on, unlike the full-width flag, which needs 1. The
         // sprite is just marked dirty here, with no call to Rebuild as in the mode and width
         // rows.
         if (n && n->showLeadingZeros != (c.I(1) != 0))
             n->showLeadingZeros = c.I(1) != 0, n->dirty = true;
     }},
    {139, "PartsRefGetNumeralShowLeadingZeros", 3, 0, 0,
     [](R& c) {
         CNumeralSprite* n = NumeralOf(c, 1);
         c.I(2) = n && n->showLeadingZeros ? 1 : 0;
     }},
    {140, "PartsRefGetRectangleDetectionClipRect", 6, 0, 0, GetClip<CRectangleDetectionSprite, &CLLParts::GetRectangleDetectionSprite>},
    {141, "PartsRefSetRectangleDetectionPoints", 10, 0, 0,
     [](R& c) {
         // The casts are required, since a braced list does not accept an int as a float without
         // one. Integers 1 to 8 are the points and integer 9 is the state.
         if (auto* s = SpriteAt<CRectangleDetectionSprite, &CLLParts::GetRectangleDetectionSprite>(c, 9))
             s->SetPoints({float(c.I(1)), float(c.I(2)), float(c.I(3)), float(c.I(4)), float(c.I(5)), float(c.I(6)),
                           float(c.I(7)), float(c.I(8))});
     }},
    {142, "PartsRefGetRectangleDetectionPoints", 10, 0, 0,
     [](R& c) {
         // The points are read through the view as integers, although they are set as floats on
         // the sprite. Without a view the eight integers stay untouched.
         if (CGUIPartsView* v = SlotViewAt(c, 9)) {
             const std::array<int, 8> points = v->GetRectangleDetectionPoints(c.I(9));
             for (int i = 0; i < 8; ++i)
                 c.I(1 + i) = points[std::size_t(i)];
         }
     }},
    {143, "PartsGetCGDetectionCGName", 2, 0, 1,
     [](R& c) {
         CGUIPartsView* v = SlotViewAt(c, 1);
         c.S(0)->Set(v ? v->GetCGDetectionName(c.I(1)).c_str() : "");
     }},
    {144, "PartsRefGetCGDetectionClipRect", 6, 0, 0, GetClip<CCGDetectionSprite, &CLLParts::GetCGDetectionSprite>},
    // [flat rows] Flat animation sprites; an attached animation has no data until flat files are read.
    {145, "PartsGetFlatName", 2, 0, 1,
     [](R& c) {
         CGUIPartsView* v = SlotViewAt(c, 1);
         c.S(0)->Set(v ? v->GetFlatName(c.I(1)).c_str() : "");
     }},
    {146, "PartsIsFlatPlaying", 3, 0, 0,
     [](R& c) {
         CFlatSprite* s = FlatAt(c, 1);
         // The playing flag alone is not enough: a sprite that has it set but has no view attached
         // answers 0.
         c.I(2) = s && s->HasView() && s->playing ? 1 : 0;
     }},
    {147, "PartsRefGetRectangleDetectionClipRect", 6, 0, 0, GetClip<CRectangleDetectionSprite, &CLLParts::GetRectangleDetectionSprite>},
    {148, "PartsRefGetFlatTextureCount", 3, 0, 0,
     [](R& c) {
         // The returned sprite is not used, since the answer is fixed; the call is made for what
         // FlatAt itself does with the part and state.
         FlatAt(c, 1);
         c.I(2) = 0; // no data, no library textures
     }},
    {149, "PartsRefGetFlatTextureName", 3, 0, 1,
     [](R& c) {
         // The state is at index 2 here. The integer at index 1 is not read, so the answer is an
         // empty string whatever it holds.
         FlatAt(c, 2);
         c.S(0)->Set("");
     }},
    {150, "PartsRefGetFlatTextureProxy", 2, 0, 2,
     [](R& c) {
         CFlatSprite* s = FlatAt(c, 1);
         // The first string is the texture name to look up and the second receives the proxy name,
         // so the name asked for is kept.
         c.S(1)->Set(s ? s->proxies.GetTextureProxyName(TextOf(c.S(0))).c_str() : "");
     }},
    {151, "PartsRefRemoveFlatTextureProxy", 2, 0, 1,
     [](R& c) {
         if (CFlatSprite* s = FlatAt(c, 1))
             s->RemoveTextureProxy(TextOf(c.S(0)));
     }},
    {152, "PartsRefClearFlatTextureProxies", 2, 0, 0,
     [](R& c) {
         if (CFlatSprite* s = FlatAt(c, 1))
             s->ClearTextureProxies();
     }},
    {153, "PartsRefGetFlatSoundCount", 3, 0, 0,
     [](R& c) {
         FlatAt(c, 1);
         c.I(2) = 0; // no data, no library sounds
     }},
    {154, "PartsRefGetFlatSoundName", 3, 0, 1,
     [](R& c) {
         FlatAt(c, 2);
         c.S(0)->Set("");
     }},
    {155, "PartsRefGetFlatSoundProxy", 3, 0, 1,
     [](R& c) {
         CFlatSprite* s = FlatAt(c, 1);
         // A sound proxy is a number, where a texture proxy is a name, so this row returns an
         // integer. A missing sprite gives 0.
         c.I(2) = s ? s->proxies.GetSoundProxy(TextOf(c.S(0))) : 0;
     }},
    {156, "PartsRefRemoveFlatSoundProxy", 2, 0, 1,
     [](R& c) {
         // Nothing is removed unless a view is attached. The texture proxy rows above make no such
         // test before calling the sprite.
         if (CFlatSprite* s = FlatAt(c, 1); s && s->HasView()) {
             // The proxy has to go before the reload, so that ReloadSound finds the name without
             // its replacement. Reversed, the sound would be loaded while the old proxy was still
             // registered.
             s->proxies.RemoveSoundProxy(TextOf(c.S(0)));
             s->ReloadSound(TextOf(c.S(0)));
         }
     }},
    {157, "PartsRefClearFlatSoundProxies", 2, 0, 0,
     [](R& c) {
         if (CFlatSprite* s = FlatAt(c, 1))
             s->ClearSoundProxies();
     }},
    {158, "PartsRefSetFlatSpeed", 2, 1, 0,
     [](R& c) {
         // The speed is stored as given, without clamping or a test for change.
         if (CFlatSprite* s = FlatAt(c, 1))
             s->proxies.speed = c.F(0);
     }},
    {159, "PartsRefGetFlatSpeed", 2, 1, 0,
     [](R& c) {
         CFlatSprite* s = FlatAt(c, 1);
         // A missing sprite reads as speed 1.0, not as the 0 that most getters fall back on.
         c.F(0) = s ? s->proxies.speed : 1.0f;
     }},
    {160, "PartsRefGetFlatFrameRate", 3, 0, 0,
     [](R& c) {
         FlatAt(c, 1);
         c.I(2) = 0; // no data, no header
     }},
    // [construction rows] Construction sprites.
    {161, "PartsGetConstructionProcessCount", 3, 0, 0,
     [](R& c) {
         CConstructionSprite* s = ConstructionAt(c, 1);
         c.I(2) = s ? int(s->processes.size()) : 0;
     }},
    {162, "PartsRefAddConstructionProcess", 32, 2, 2,
     [](R& c) {
         // The step starts at index 2, behind the part and the state, which leaves 30 of the row's
         // 32 integers for it. The row below has 33 integers and starts at 3, so the step has the
         // same 30 there. A field added to the step changes both counts.
         if (CConstructionSprite* s = ConstructionAt(c, 1))
             s->Append(ReadStep(c, 2));
     }},
    {163, "PartsRefGetConstructionProcess", 33, 2, 2,
     [](R& c) {
         CConstructionSprite* s = ConstructionAt(c, 2);
         // A missing sprite leaves the arrays untouched, whereas a bad index on an existing sprite
         // overwrites them with defaults.
         if (!s)
             return;
         const int i = c.I(1);
         // An index out of range writes a default-constructed step, so values from an earlier call
         // do not pass for a real one. With two steps, 0 and 1 are valid and 2 gives the default.
         WriteStep(c, 3, i >= 0 && std::size_t(i) < s->processes.size() ? s->processes[std::size_t(i)] : CConstructionProcess());
     }},
    {164, "PartsRefGetConstructionClipRect", 6, 0, 0, GetClip<CConstructionSprite, &CLLParts::GetConstructionSprite>},
    // [movie rows] Movie sprites.
    {165, "PartsRefCreateMovieSurface", 8, 0, 0,
     [](R& c) {
         // The state follows the five surface arguments and is at index 6, with the result behind
         // it at index 7.
         CMovieSprite* s = MovieAt(c, 6);
         c.I(7) = s && s->CreateFilledSurface(c.I(1), c.I(2), c.I(3), c.I(4), c.I(5)) ? 1 : 0;
     }},
    {166, "PartsRefGetMovieSpriteNumber", 3, 0, 0,
     [](R& c) {
         CMovieSprite* s = MovieAt(c, 1);
         c.I(2) = s ? s->GetSpriteNumber() : 0;
     }},
    {167, "PartsRefReleaseMovieSurface", 3, 0, 0,
     [](R& c) {
         CMovieSprite* s = MovieAt(c, 1);
         // The result says that the movie sprite exists, not that it had a surface to release, so
         // a second call answers 1 again.
         if (s)
             s->ReleaseSurface();
         c.I(2) = s ? 1 : 0;
     }},
};

// [dispatch] The arrays checked, then the row's handler called.
// Whether the array holds `count` elements that `has` can reach.
template <class Has>
bool Holds(IVMArray* array, int count, Has has)
{
    // A kind of element the row does not use is accepted before the array is touched, so its array
    // may be empty or of another type.
    if (count == 0)
        return true;
    // The length is tested before the elements, so that has is asked about indexes inside the
    // array alone. A longer array is fine: the count is a minimum.
    if (array->GetNumof() < count)
        return false;
    // The right length does not prove the right type, so each needed element is tried through has,
    // and the first one it cannot reach ends the test.
    for (int i = 0; i < count; ++i)
        if (!has(array, i))
            return false;
    return true;
}

} // namespace

// The span points into a constant table with static storage, so it stays valid for the whole run
// and callers need not copy the rows.
std::span<const PartsRefFunction> PartsRefFunctions() { return kRefFunctions; }

// Finds the row by its number, checks the three arrays against its counts and runs the handler,
// which writes its results back into the same arrays. The return value tells whether the call was
// acceptable, not what the handler found: -1 for a null, short or mistyped array, and 1 otherwise,
// including for an unknown number.
std::int32_t PartsRefDispatch(CGUIEngine& engine, int number, IVMArray* ints, IVMArray* floats, IVMArray* strings)
{
    // All three arrays must be given, even for a row that uses integers alone, because the call
    // object receives all of them. This refusal reports no error text, unlike the one for a short
    // array.
    if (!ints || !floats || !strings)
        return -1;
    // Rows are matched by their number field, not by their place in the table, so they can be
    // regrouped freely. Numbers must stay unique, since the first match wins.
    const auto it = std::find_if(std::begin(kRefFunctions), std::end(kRefFunctions),
                                 [&](const PartsRefFunction& f) { return f.number == number; });
    // An unknown number counts as handled and leaves the arrays as they were, so the caller cannot
    // tell it from a row that ran.
    if (it == std::end(kRefFunctions))
        return 1;
    // Every element the row reads or writes is checked first, so a short or
    // mistyped array stops the call before anything is read or written.
    const bool fits = Holds(ints, it->ints, [](IVMArray* a, int i) { return a->GetIntPointer(i) != nullptr; }) &&
        Holds(floats, it->floats, [](IVMArray* a, int i) { return a->GetFloatPointer(i) != nullptr; }) &&
        Holds(strings, it->strings, [](IVMArray* a, int i) { return a->GetString(i) != nullptr; });
    if (!fits) {
        // snprintf is given the buffer size, so a message that does not fit in 160 bytes is cut
        // and still terminated.
        char text[160];
        // The format is converted to Shift-JIS first and the row's name filled in afterwards. That
        // is sound because the second byte of a Shift-JIS character starts at 0x40 and so cannot
        // look like a percent sign, which is 0x25.
        std::snprintf(text, sizeof text, platform::text::Sjis("%sの配列の要素が足りないか型が違います\n"), it->name);
        ReportPartsEngineError(text);
        return -1;
    }
    // Handlers index the arrays without checks of their own and rely on the counts tested above. A
    // row must therefore declare at least one more than the highest index its handler or helpers
    // use: I(9) needs 10 integers.
    CPartsRefCall call(engine, ints, floats, strings);
    it->handler(call);
    return 1;
}

} // namespace partsengine
