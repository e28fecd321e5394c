/*
 * Manages numbered 3D plug-ins for the script: creating, binding, suspending and removing them,
 * and switching their draw and loading modes. Changes to the list or to a binding go to CApp,
 * while engine state is reached through Core, which looks the number up again on each call. A null
 * app or an unknown number ends in a plain failure value.
 */
#include "engine3d/core/plugin_rows.h"

#include <cstdio>
#include <string>

#include "engine3d/core/app.h"
#include "engine3d/core/plugin.h"

namespace sealengine::functions {
namespace {

// The engine is a member of its CPlugin, so the pointer is good only while that plug-in lives.
CSealEngine* Core(CApp* app, int plugin)
{
    CPlugin* p = app ? app->FindPlugin(plugin) : nullptr;
    return p ? &p->Engine() : nullptr;
}

} // namespace

// The failure value is -1 because plug-in numbers start at 0.
int NewPlugin(CApp* app) { return app ? app->AddPlugin() : -1; }

bool ReleasePlugin(CApp* app, int plugin) { return app && app->FindPlugin(plugin) && app->RemovePlugin(plugin); }

int GetNumofPlugin(CApp* app) { return app ? app->GetPluginCount() : 0; }

bool IsExistPlugin(CApp* app, int plugin) { return app && app->FindPlugin(plugin); }

bool IsValidPlugin(CApp* app, int plugin) { return IsExistPlugin(app, plugin); }

bool BindPlugin(CApp* app, int plugin, int spriteNumber) { return app && app->BindPlugin(plugin, spriteNumber); }

bool UnbindPlugin(CApp* app, int plugin) { return app && app->UnbindPlugin(plugin); }

void SetAllPluginSpeed(CApp* app, int speed)
{
    // The app is tested in the loop condition, so a null app runs no pass. A number without a
    // plug-in is skipped.
    for (int i = 0; app && i < app->GetPluginCount(); ++i)
        if (CSealEngine* core = Core(app, i))
            core->Clock().speed = speed;
}

bool SetDrawMode(CApp* app, int plugin, int mode) { return app && app->SetPluginDrawMode(plugin, mode); }

int GetDrawMode(CApp* app, int plugin)
{
    CSealEngine* core = Core(app, plugin);
    return core ? core->GetDrawMode() : -1;
}

bool IsLoading(CApp* app, int plugin)
{
    CSealEngine* core = Core(app, plugin);
    // Asks whether loading is going on, while GetThreadLoading below reads the setting. False can
    // also mean there is no such plug-in.
    return core && core->IsThreadLoading();
}

bool SetThreadLoading(CApp* app, int plugin, bool on)
{
    CSealEngine* core = Core(app, plugin);
    if (!core)
        return false;
    core->SetThreadLoading(on);
    return true;
}

bool GetThreadLoading(CApp* app, int plugin)
{
    CSealEngine* core = Core(app, plugin);
    return core && core->GetThreadLoading();
}

bool ClearResourceCache(CApp* app, int plugin)
{
    CSealEngine* core = Core(app, plugin);
    if (!core)
        return false;
    // An engine without resources has nothing to clear and still counts as success.
    if (core->Resources())
        core->Resources()->ClearCaches();
    return true;
}

bool Suspend(CApp* app, int plugin)
{
    CSealEngine* core = Core(app, plugin);
    // False covers both a missing plug-in and an engine that did not suspend.
    return core && core->Suspend();
}

bool IsSuspend(CApp* app, int plugin)
{
    CSealEngine* core = Core(app, plugin);
    return core && core->IsSuspended();
}

bool Resume(CApp* app, int plugin)
{
    CSealEngine* core = Core(app, plugin);
    return core && core->Resume();
}

bool LoadPluginState(CApp* app, int plugin, fileimage::CFileImageAnalyser& image)
{
    return app && app->LoadPluginState(plugin, image);
}

} // namespace sealengine::functions
