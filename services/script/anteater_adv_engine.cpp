/*
 * Exposes the message log and the scene keeper to scripts as a table of numbered library
 * functions. A call goes through OnEngine, which takes the engine object from g_slot and passes it
 * with the arguments to a small function that forwards to Log() or Scenes(). The same slot is
 * given to the component descriptor, so the object that is created and released there is the one
 * the functions work on. Saving and loading move a whole image through an integer array owned by
 * the script.
 */
#include "services/script/anteater_adv_engine.h"

#include <vector>

#include "base/interfaces/string.h"
#include "base/interfaces/vm_array.h"
#include "services/script/adv_image.h"

namespace {

// The slot is a template argument of OnEngine and of the descriptor's create and release
// functions, which ties them all to one object.
CComponentSlot<anteater::CAnteaterADVEngine, SlotRelease::Delete> g_slot("AnteaterADVEngine");

using Args = CLibraryArgs;

// Every function is served; without the component a function does nothing and answers 0.
template <std::intptr_t (*run)(anteater::CAnteaterADVEngine& engine, const Args& a)>
constexpr LibraryHandler OnEngine = ServeOnObject<g_slot, run, WithoutObject::AnswerZero>;

// The text is returned through the third argument and the answer is 0 either way. A bad entry or
// line index sets the empty text, so a script cannot tell it from an empty line.
std::intptr_t GetLogLine(anteater::CAnteaterADVEngine& e, const Args& a)
{
    if (IString* out = a.Str(2))
        out->Set(e.Log().GetLine(a.Int(0), a.Int(1)).c_str());
    return 0;
}

std::intptr_t SaveLog(anteater::CAnteaterADVEngine& e, const Args& a)
{
    return anteater::WriteIntArray(a.Ptr<IVMArray>(0), e.Log().MakeImage());
}

// The script's array is copied before the log is touched, and && skips LoadImage if the copy
// fails. The answer is 1 on success and 0 otherwise; on 0 the log is as it was.
std::intptr_t LoadLog(anteater::CAnteaterADVEngine& e, const Args& a)
{
    std::vector<std::int32_t> image;
    return anteater::CopyIntArray(a.Ptr<IVMArray>(0), image) && e.Log().LoadImage(image.data(), image.size());
}

std::intptr_t SaveScene(anteater::CAnteaterADVEngine& e, const Args& a)
{
    return anteater::WriteIntArray(a.Ptr<IVMArray>(0), e.Scenes().MakeImage());
}

// Unlike LoadLog, an answer of 0 does not promise unchanged data: once the header is accepted the
// old scenes are gone, and those read before the failure stay.
std::intptr_t LoadScene(anteater::CAnteaterADVEngine& e, const Args& a)
{
    std::vector<std::int32_t> image;
    return anteater::CopyIntArray(a.Ptr<IVMArray>(0), image) && e.Scenes().LoadImage(image.data(), image.size());
}

using E = anteater::CAnteaterADVEngine;

// The third column covers the arguments each handler reads, as with GetLogLine, which has 3 and
// uses indexes 0 to 2. Calls to void methods end in ", 0" to give the handler a result.
constexpr LibraryFunction kFunctions[] = {
    {0, "ClearLog", 0, OnEngine<[](E& e, const Args&) -> std::intptr_t { return e.Log().Clear(), 0; }>},
    {1, "AddLogText", 2,
     OnEngine<[](E& e, const Args& a) -> std::intptr_t { return e.Log().AddText(a.Text(0), a.Int(1)), 0; }>},
    {2, "AddLogLine", 0, OnEngine<[](E& e, const Args&) -> std::intptr_t { return e.Log().AddLine(), 0; }>},
    {3, "AddLogEntry", 0, OnEngine<[](E& e, const Args&) -> std::intptr_t { return e.Log().AddEntry(), 0; }>},
    {4, "AddLogValue", 1, OnEngine<[](E& e, const Args& a) -> std::intptr_t { return e.Log().AddValue(a.Int(0)), 0; }>},
    {5, "SetLogEnabled", 1,
     OnEngine<[](E& e, const Args& a) -> std::intptr_t { return e.Log().SetEnabled(a.Bool(0)), 0; }>},
    {6, "IsLogEnabled", 0, OnEngine<[](E& e, const Args&) -> std::intptr_t { return e.Log().IsEnabled(); }>},
    {7, "GetNumofLog", 0, OnEngine<[](E& e, const Args&) -> std::intptr_t { return e.Log().GetNumofLog(); }>},
    {8, "GetNumofLogLine", 1,
     OnEngine<[](E& e, const Args& a) -> std::intptr_t { return e.Log().GetNumofLine(a.Int(0)); }>},
    {9, "GetLogLine", 3, OnEngine<GetLogLine>},
    {10, "GetNumofLogValue", 1,
     OnEngine<[](E& e, const Args& a) -> std::intptr_t { return e.Log().GetNumofValue(a.Int(0)); }>},
    {11, "GetLogValue", 2,
     OnEngine<[](E& e, const Args& a) -> std::intptr_t { return e.Log().GetValue(a.Int(0), a.Int(1)); }>},
    {12, "SaveLog", 1, OnEngine<SaveLog>},
    {13, "LoadLog", 1, OnEngine<LoadLog>},
    {14, "AddScene", 1,
     OnEngine<[](E& e, const Args& a) -> std::intptr_t { return e.Scenes().AddScene(a.Ptr<IVMStruct>(0)); }>},
    {15, "GetNumofScene", 0, OnEngine<[](E& e, const Args&) -> std::intptr_t { return e.Scenes().GetNumofScene(); }>},
    {16, "GetScene", 2,
     OnEngine<[](E& e, const Args& a) -> std::intptr_t { return e.Scenes().GetScene(a.Int(0), a.Ptr<IVMStruct>(1)); }>},
    {17, "ClearScene", 0, OnEngine<[](E& e, const Args&) -> std::intptr_t { return e.Scenes().Clear(), 0; }>},
    {18, "SaveScene", 1, OnEngine<SaveScene>},
    {19, "LoadScene", 1, OnEngine<LoadScene>},
};

const ScriptLibrary kLibrary{"AnteaterADVEngine", kFunctions};

} // namespace

const ComponentDescriptor kAnteaterADVEngineComponent{"AnteaterADVEngine", CreateSlotObject<g_slot>,
                                                      ReleaseSlotObject<g_slot>, &kLibrary};

anteater::CAnteaterADVEngine* GetAnteaterADVEngine() { return g_slot.Get(); }
