#include "tests/support/fake_main_system.h"

#include <algorithm>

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

bool FakeMainSystem::Answers(const GUID& id) const
{
    return std::any_of(answered_.begin(), answered_.end(), [&](const GUID& g) { return EqualGUID(g, id); });
}

void FakeMainSystem::Answer(const GUID& id, bool answered)
{
    std::erase_if(answered_, [&](const GUID& g) { return EqualGUID(g, id); });
    if (answered)
        answered_.push_back(id);
}

void* FakeMainSystem::QueryInterface(const GUID& id) { return Answers(id) ? Lookup(id) : nullptr; }

void* FakeMainSystem::Lookup(const GUID& id)
{
    const struct {
        const GUID& id;
        void* service;
    } table[] = {
        {guids::IWinMsg2, static_cast<IWinMsg2*>(&pump_)},
        {guids::IWinMsg, static_cast<IWinMsg*>(&pump_)},
        {guids::IWindow, static_cast<IWindow*>(&window_)},
        {guids::IMainWindow, static_cast<IMainWindow*>(&window_)},
        {guids::IShutdown, static_cast<IShutdown*>(&shutdown_)},
        {guids::IReset, static_cast<IReset*>(&reset_)},
        {guids::IIDEWnd, static_cast<IIDEWnd*>(&ide_)},
        {guids::IKelpxPath, static_cast<IKelpxPath*>(&paths_)},
        {guids::IKelp0Ini2, static_cast<IKelp0Ini2*>(&ini_)},
        {guids::IKelp0Ini, static_cast<IKelp0Ini*>(&ini_)},
        {guids::ITimer, static_cast<ITimer*>(&timer_)},
        {guids::IOpenWeb, static_cast<IOpenWeb*>(&openWeb_)},
        {guids::IGameVersion, static_cast<IGameVersion*>(&gameVersion_)},
        {guids::IDebugMode, static_cast<IDebugMode*>(&debugMode_)},
    };
    for (const auto& entry : table)
        if (EqualGUID(entry.id, id))
            return entry.service;
    return nullptr;
}

} // namespace testsupport
