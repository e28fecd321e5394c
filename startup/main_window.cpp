#include "startup/main_window.h"

#include "startup/debug_plugin.h"

namespace kelp0 {
namespace {
CMainWindow* g_mainWindow = nullptr;
}

CMainWindow::CMainWindow() { g_mainWindow = this; }

CMainWindow::~CMainWindow()
{
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

CMainWindow* GetMainWindow() { return g_mainWindow; }

void CMainWindow::SetMainSystem(CMainSystem* mainSystem)
{
    mainSystem_ = mainSystem;
    reset_.SetMainSystem(mainSystem);
}

bool CMainWindow::Create(const std::string& title, const std::string& settingsFolder, InstanceHandle, int, int)
{
    title_ = title;
    settingsFolder_ = settingsFolder;
    created_ = true;
    return true;
}

void CMainWindow::BuildDebugPluginMenu(CDebugPlugin& plugins)
{
    debugMenuSize_ = 0;
    for (int i = 0; i < CDebugPlugin::kSlotCount; ++i)
        if (plugins.GetSlot(i))
            debugMenuSize_ = i + 1;
}

} // namespace kelp0
