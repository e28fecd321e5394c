/*
 * Settles the base folder, builds the command line and then gives the run to the patch library or
 * to the main system. The base folder comes first because the patch is looked up from it.
 */
#include "startup/entry_point.h"

#include "base/common/path.h"
#include "base/filesystem/base_folder.h"
#include "base/filesystem/file_ops.h"
#include "platform/fs/fs.h"
#include "platform/process/memory_usage.h"
#include "startup/cmd_line_cutter.h"
#include "startup/main_system.h"
#include "startup/tobin_run_patch.h"

namespace startup {
namespace {

// Stands for the module handle the components and dialogs are given.
int g_moduleTag;
constexpr int kShowDefault = 10;

bool HasStartupFile(const std::string& folder)
{
    return filesystem::FileExists(common::AddBackslashIfMissing(folder) + "TobinStart.ini");
}

} // namespace

int RunEntryPoint(int argc, char** argv)
{
    platform::process::KeepFreedMemory();
    std::string base = platform::fs::GetCurrentFolder();
    // The executable's folder is used only if it has the start file and can be made current.
    // Otherwise the base stays the current folder, even without that file.
    if (!HasStartupFile(base)) {
        const std::string exeFolder = common::GetFolderPartWithoutBackslash(platform::fs::ExecutablePath());
        if (HasStartupFile(exeFolder) && platform::fs::SetCurrentFolder(exeFolder))
            base = exeFolder;
    }
    filesystem::SetBaseFolder(base);

    InstanceHandle instance = &g_moduleTag;
    const std::string commandLine = kelp0::JoinCommandLine(argc, argv);

    win32only::CTobinRunPatch patch(base);
    // An existing patch file takes over the whole run: its result is the exit code and no
    // CMainSystem is created.
    if (filesystem::FileExists(patch.GetPath()))
        return patch.run(instance, nullptr, commandLine.c_str(), kShowDefault);

    kelp0::CMainSystem mainSystem;
    if (!mainSystem.Init(commandLine, instance)) {
        mainSystem.Shutdown();
        // A launcher must tell a game that never started from one that ran and quit.
        return kelp0::CMainSystem::kStartFailed;
    }
    return mainSystem.Run();
}

} // namespace startup
