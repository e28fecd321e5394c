#pragma once

namespace fileimage {
class CFileImageAnalyser;
}

namespace sealengine {

class CApp;

// The script's functions on scenes and their engine cores, as the SealEngine
// library's dispatcher calls them. Every one answers its failure value (false,
// -1 for GetDrawMode and NewPlugin) for a null component or a plug-in number
// that names no scene, and then changes nothing.
namespace functions {

int NewPlugin(CApp* app);
bool ReleasePlugin(CApp* app, int plugin);
// The table's length, empty slots included.
int GetNumofPlugin(CApp* app);
bool IsExistPlugin(CApp* app, int plugin);
bool IsValidPlugin(CApp* app, int plugin);
bool BindPlugin(CApp* app, int plugin, int spriteNumber);
// Unbinds the scene's sprite; true for any scene, also without a binder.
bool UnbindPlugin(CApp* app, int plugin);
// Every scene's frame-time factor, stored unchecked.
void SetAllPluginSpeed(CApp* app, int speed);
bool SetDrawMode(CApp* app, int plugin, int mode);
int GetDrawMode(CApp* app, int plugin);
bool IsLoading(CApp* app, int plugin);
bool SetThreadLoading(CApp* app, int plugin, bool on);
bool GetThreadLoading(CApp* app, int plugin);
bool ClearResourceCache(CApp* app, int plugin);
bool Suspend(CApp* app, int plugin);
bool IsSuspend(CApp* app, int plugin);
bool Resume(CApp* app, int plugin);
bool LoadPluginState(CApp* app, int plugin, fileimage::CFileImageAnalyser& image);

} // namespace functions
} // namespace sealengine
