// The ChipmunkSpriteEngine component: its slot, its script library and the
// operations other components call by sprite number.
#include "render/sact_engine.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "base/interfaces/guid.h"
#include "base/interfaces/string.h"

namespace {

using chipmunk::CSactEngine;
using E = CSactEngine;

// Everything below reaches the engine through this one slot: the script table, the component's
// create and release callbacks and the free functions. They all see the same engine, and Get gives
// null while there is none.
CComponentSlot<CSactEngine, SlotRelease::Delete> g_slot("ChipmunkSpriteEngine");

// Writes 0 so that the script reads a defined value; the result pointer is used unchecked and must
// not be null.
bool Reserved31(const CLibraryArgs&, std::intptr_t* result)
{
    *result = 0;
    return true;
}

// Reports success but leaves the result as it was, unlike Reserved31.
bool DoNothing(const CLibraryArgs&, std::intptr_t*) { return true; }

// The method is a template argument, so each row gets a function of its own with the slot and the
// method built in, and the table can be constant.
template <auto member>
constexpr LibraryFunction Row(int number, const char* name)
{
    return SlotFunction<g_slot, member>(number, name);
}

// The numbers run from 0 to 33 without a gap and equal each row's place, so a new row belongs at
// the end. The last three rows have no engine method behind them and are written out by hand.
constexpr LibraryFunction kFunctions[] = {
    Row<&E::UpdateWithSkip>(0, "ChipmunkUpdateWithSkip"),
    Row<&E::SetFontType>(1, "ChipmunkSetFontType"),
    Row<&E::SetFontSize>(2, "ChipmunkSetFontSize"),
    Row<&E::SetTextSpriteColor>(3, "SetTextSpriteColor"),
    Row<&E::SetBoldWidth>(4, "ChipmunkSetBoldWidth"),
    Row<&E::SetEdgeWidth>(5, "ChipmunkSetEdgeWidth"),
    Row<&E::SetTextSpriteEdgeColor>(6, "SetTextSpriteEdgeColor"),
    Row<&E::GetTextSize>(7, "ChipmunkGetTextSize"),
    Row<&E::GetFPS>(8, "ChipmunkGetFPS"),
    Row<&E::StartTransition>(9, "ChipmunkStartTransition"),
    Row<&E::Update>(10, "ChipmunkUpdate"),
    Row<&E::EndTransition>(11, "ChipmunkEndTransition"),
    Row<&E::SetDrawMode>(12, "ChipmunkSetDrawMode"),
    Row<&E::GetDrawMode>(13, "ChipmunkGetDrawMode"),
    Row<&E::SetScreenOffset>(14, "ChipmunkSetScreenOffset"),
    Row<&E::SetKeepOldScene>(15, "ChipmunkSetKeepOldScene"),
    Row<&E::GetKeepOldScene>(16, "ChipmunkGetKeepOldScene"),
    Row<&E::SaveOldScene>(17, "ChipmunkSaveOldScene"),
    Row<&E::WaitFrame>(18, "ChipmunkWaitFrame"),
    Row<&E::SetFrameRateLimit>(19, "ChipmunkSetFrameRateLimit"),
    Row<&E::GetFrameRateLimit>(20, "ChipmunkGetFrameRateLimit"),
    Row<&E::SetSleepWhenInactive>(21, "ChipmunkSetSleepWhenInactive"),
    Row<&E::GetSleepWhenInactive>(22, "ChipmunkGetSleepWhenInactive"),
    Row<&E::SetFrameSkip>(23, "ChipmunkSetFrameSkip"),
    Row<&E::GetFrameSkip>(24, "ChipmunkGetFrameSkip"),
    Row<&E::SetFrameSkipAllowed>(25, "ChipmunkSetFrameSkipAllowed"),
    Row<&E::GetFrameSkipAllowed>(26, "ChipmunkGetFrameSkipAllowed"),
    Row<&E::SetFrameSkipBlocked>(27, "ChipmunkSetFrameSkipBlocked"),
    Row<&E::GetFrameSkipBlocked>(28, "ChipmunkGetFrameSkipBlocked"),
    Row<&E::GetWorkingSetMB>(29, "ChipmunkGetWorkingSetMB"),
    Row<&E::GetMaxWorkingSetMB>(30, "ChipmunkGetMaxWorkingSetMB"),
    {31, "ChipmunkReserved31", 0, Reserved31},
    {32, "ChipmunkReserved32", 0, DoNothing},
    {33, "ChipmunkReserved33", 0, DoNothing},
};

// Runs f on the engine, or gives the value-initialised result of f's type without calling it. For
// the bool operations below that is false: ChipmunkDeleteSprite(5) with an empty slot returns
// false and touches nothing.
template <class F>
auto WithEngine(F f) -> decltype(f(std::declval<CSactEngine&>()))
{
    CSactEngine* engine = g_slot.Get();
    return engine ? f(*engine) : decltype(f(*engine)){};
}

// A null string goes on as a null name, which the engine's picture calls answer with false, so the
// callers need no check of their own.
const char* NameOf(IString* text) { return text ? text->Get() : nullptr; }

} // namespace

const ScriptLibrary kChipmunkSpriteEngineLibrary{"ChipmunkSpriteEngine", kFunctions};

// Holds the address of the library above and the two callbacks made for g_slot; creating through
// them fills the slot that the rest of this code reads.
const ComponentDescriptor kChipmunkSpriteEngineComponent{"ChipmunkSpriteEngine", CreateSlotObject<g_slot>,
                                                         ReleaseSlotObject<g_slot>, &kChipmunkSpriteEngineLibrary};

CSactEngine* GetChipmunkSpriteEngineComponent() { return g_slot.Get(); }

// The same object as GetChipmunkSpriteEngineComponent gives, seen through the narrower interface;
// no reference is added.
chipmunk::ISpriteEngine* chipmunk::FindSpriteEngine() { return g_slot.Get(); }

bool InitChipmunkSpriteEngine()
{
    return WithEngine([](CSactEngine& e) { return e.Init(); });
}

// Only the sprite plug-in binder is served, with a reference for the caller.
void* ChipmunkQueryDrawD3DPluginManager(const GUID& id)
{
    chipmunk::CSactEngine* engine = g_slot.Get();
    if (!engine || id != guids::DrawD3DPluginManager)
        return nullptr;
    // Kept as the interface type because the result leaves as void*: the caller must cast it back
    // to exactly IDrawD3DPluginManager*. The count does not keep the manager alive, so the pointer
    // lasts no longer than the engine.
    IDrawD3DPluginManager& manager = engine->GetDrawD3DPluginManager();
    manager.AddRef();
    return &manager;
}

bool ChipmunkSetSpriteCG(IString* cgName, int number)
{
    // The operations here take the number after the name, while the engine takes it first.
    return WithEngine([&](CSactEngine& e) { return e.SetSpriteCG(number, NameOf(cgName)); });
}

bool ChipmunkSetSpriteCGRect(IString* cgName, int number, int x, int y, int width, int height)
{
    return WithEngine([&](CSactEngine& e) { return e.SetSpriteCGRect(number, NameOf(cgName), x, y, width, height); });
}

bool ChipmunkSetSpriteCGFromFile(IString* path, int number)
{
    return WithEngine([&](CSactEngine& e) { return e.SetSpriteCGFromFile(number, NameOf(path)); });
}

bool ChipmunkSaveSpriteCG(IString* fileName, int number)
{
    return WithEngine([&](CSactEngine& e) { return e.SaveSpriteCG(number, NameOf(fileName)); });
}

bool ChipmunkCreateSpriteSurface(int number, int width, int height)
{
    return WithEngine([&](CSactEngine& e) { return e.CreateSpriteSurface(number, width, height); });
}

bool ChipmunkCreateFilledSprite(int number, int width, int height, int r, int g, int b, int a)
{
    return WithEngine([&](CSactEngine& e) { return e.CreateFilledSprite(number, width, height, r, g, b, a); });
}

bool ChipmunkSetSpriteText(IString* text, int number)
{
    return WithEngine([&](CSactEngine& e) { return e.SetSpriteText(number, NameOf(text)); });
}

bool ChipmunkSetSpriteDash(int width, int height, int number)
{
    // All three arguments are int, so a mistaken order would compile without a word: the number
    // comes last here and first in the engine.
    return WithEngine([&](CSactEngine& e) { return e.SetSpriteDash(number, width, height); });
}

bool ChipmunkGetTextSize(IString* text, int* width)
{
    // Hands over the string object itself, not its characters through NameOf, so a null text
    // reaches the engine as a null IString.
    return WithEngine([&](CSactEngine& e) { return e.GetTextSize(text, width); });
}

bool ChipmunkDeleteSprite(int number)
{
    return WithEngine([&](CSactEngine& e) { return e.RemoveSprite(number); });
}

bool ChipmunkCaptureScreen(int number)
{
    return WithEngine([&](CSactEngine& e) { return e.CaptureScreenToSprite(number); });
}

bool ChipmunkGetSpriteList(int* count, const std::int32_t** numbers)
{
    // Both outputs are required. Once they are known to be there they are cleared before the
    // engine is looked up, so a call without an engine leaves 0 and null.
    if (!count || !numbers)
        return false;
    *count = 0;
    *numbers = nullptr;
    CSactEngine* engine = g_slot.Get();
    if (!engine)
        return false;
    // The caller gets a pointer into this vector, not a copy: it must not free it, and must read
    // it before the list changes.
    const std::vector<std::int32_t>& list = engine->RefreshSpriteList();
    *count = static_cast<int>(list.size());
    *numbers = list.empty() ? nullptr : list.data();
    // An empty scene is a success with count 0 and null numbers; sprites 1, 2 and 7 give count 3.
    return true;
}
