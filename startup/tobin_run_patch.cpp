/*
 * Loads an optional library from the base folder, calls its entry point and unloads it again
 * within one call, so nothing the library owns may be used afterwards.
 */
#include "startup/tobin_run_patch.h"

#include "base/filesystem/file_path.h"
#include "platform/dynlib/dynlib.h"
#include "platform/fs/fs.h"

namespace win32only {

CTobinRunPatch::CTobinRunPatch(const std::string& baseFolder)
{
    filesystem::CFilePath path(baseFolder);
    path.Append("TobinRunPatch.dll");
    path_ = path.Get();
}

int CTobinRunPatch::run(InstanceHandle instance, InstanceHandle previousInstance, const char* commandLine,
                        int showCommand)
{
    platform::dynlib::Module module = platform::dynlib::Open(platform::fs::ToNativePath(path_));
    if (!module)
        return 0;
    using RunPatch = int (*)(InstanceHandle, InstanceHandle, const char*, int);
    // Stays 0 without the export, so the caller cannot tell that case from an entry that returned
    // 0.
    int result = 0;
    if (auto entry = reinterpret_cast<RunPatch>(platform::dynlib::Symbol(module, "RunPatch")))
        result = entry(instance, previousInstance, commandLine, showCommand);
    platform::dynlib::Close(module);
    return result;
}

} // namespace win32only
