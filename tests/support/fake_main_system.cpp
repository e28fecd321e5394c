/*
 * Turns a service's GUID into the object that plays it. A query from the code under test passes
 * two gates: the id must be on the answered list, and Lookup must find an object for it. Lookup
 * prefers what the test provided, then the graphics engine, then the built-in objects, which read
 * and write the fake's public fields. The template Service in the header calls Lookup directly, so
 * it skips the list and the query count.
 */
#include "tests/support/fake_main_system.h"

#include <algorithm>

#include "platform/text/sjis.h"

namespace testsupport {

std::vector<GUID> FakeMainSystem::ScriptServices()
{
    return {guids::IWinMsg2,   guids::IWindow,    guids::IShutdown, guids::IReset,  guids::IIDEWnd,
            guids::IKelpxPath, guids::IKelp0Ini2, guids::ITimer,    guids::IOpenWeb};
}

std::vector<GUID> FakeMainSystem::StartServices()
{
    std::vector<GUID> services = ScriptServices();
    services.push_back(guids::IKelp0Ini);
    services.push_back(guids::IGameVersion);
    return services;
}

std::vector<GUID> FakeMainSystem::EngineServices()
{
    return {guids::IKelp0Ini2,   guids::IKelpxPath,   guids::ITimer,   guids::IDebugMode, guids::IMainWindow2,
            guids::IMainWindow3, guids::ISetCallback, guids::DXOption, guids::GraphEngine};
}

bool FakeMainSystem::Answers(const GUID& id) const
{
    return std::any_of(answered_.begin(), answered_.end(), [&](const GUID& g) { return EqualGUID(g, id); });
}

void FakeMainSystem::Answer(const GUID& id, bool answered)
{
    // Erased first in both cases, so answering an id twice keeps one entry and one call with false
    // is enough to stop it.
    std::erase_if(answered_, [&](const GUID& g) { return EqualGUID(g, id); });
    if (answered)
        answered_.push_back(id);
}

void FakeMainSystem::Provide(const GUID& id, void* service)
{
    // The same pointer is given at every query, with no reference added; a service that must be
    // counted needs the function form.
    Provide(id, [service] { return service; });
}

void FakeMainSystem::Provide(const GUID& id, std::function<void*()> service)
{
    // A later object for the same id replaces the earlier one.
    std::erase_if(provided_, [&](const auto& entry) { return EqualGUID(entry.first, id); });
    provided_.emplace_back(id, std::move(service));
    // Providing also switches the service on, so no separate Answer is needed.
    Answer(id);
}

void* FakeMainSystem::QueryInterface(const GUID& id)
{
    // Counts refused queries too.
    ++queries;
    return Answers(id) ? Lookup(id) : nullptr;
}

void* FakeMainSystem::Lookup(const GUID& id)
{
    for (const auto& [provided, service] : provided_)
        if (EqualGUID(provided, id))
            return service();
    if (EqualGUID(id, guids::GraphEngine)) {
        // Each successful query adds a reference that the caller has to release.
        if (graphEngine)
            graphEngine->AddRef();
        return graphEngine;
    }
    // Built afresh at each call, so the current option is read. The casts matter because the
    // pointer leaves as void*: it must already point at the interface that the caller will cast it
    // back to.
    const struct {
        const GUID& id;
        void* service;
    } table[] = {
        {guids::IWinMsg2, static_cast<IWinMsg2*>(&pump_)},
        {guids::IWinMsg, static_cast<IWinMsg*>(&pump_)},
        {guids::IWindow, static_cast<IWindow*>(&window_)},
        {guids::IMainWindow, static_cast<IMainWindow*>(&window_)},
        {guids::IMainWindow2, static_cast<IMainWindow2*>(&window_)},
        {guids::IMainWindow3, static_cast<IMainWindow3*>(&window_)},
        {guids::IWindowActiveState, static_cast<IWindowActiveState*>(&activeState_)},
        {guids::IShutdown, static_cast<IShutdown*>(&shutdown_)},
        {guids::IReset, static_cast<IReset*>(&reset_)},
        {guids::IReset2, static_cast<IReset2*>(&reset_)},
        {guids::IIDEWnd, static_cast<IIDEWnd*>(&ide_)},
        {guids::IKelpxPath, static_cast<IKelpxPath*>(&paths_)},
        {guids::IKelp0Ini2, static_cast<IKelp0Ini2*>(&ini_)},
        {guids::IKelp0Ini, static_cast<IKelp0Ini*>(&ini_)},
        {guids::ITimer, static_cast<ITimer*>(&timer_)},
        {guids::IOpenWeb, static_cast<IOpenWeb*>(&openWeb_)},
        {guids::IGameVersion, static_cast<IGameVersion*>(&gameVersion_)},
        {guids::IDebugMode, static_cast<IDebugMode*>(&debugMode_)},
        {guids::ISetCallback, static_cast<ISetCallback*>(&finalizers_)},
        {guids::IVM, static_cast<IVM*>(&vm_)},
        {guids::DXOption, option},
    };
    for (const auto& entry : table)
        if (EqualGUID(entry.id, id))
            return entry.service;
    // Reached also by an id that is answered but has no object here, so the caller sees it as
    // lacking.
    return nullptr;
}

bool FakeMainSystem::ErrorBox::Show(const char* text)
{
    // The text arrives in CP932 and is kept as UTF-8, so tests compare with plain literals; null
    // is logged as an empty string.
    s_.scriptErrors.push_back(platform::text::CP932ToUTF8(text ? text : ""));
    return true;
}

void* FakeMainSystem::VM::QueryInterface(const GUID* id)
{
    return id && EqualGUID(*id, guids::IErrorMsgBox) ? static_cast<IErrorMsgBox*>(&box_) : nullptr;
}

} // namespace testsupport
