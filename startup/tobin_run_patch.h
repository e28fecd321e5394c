#pragma once
#include <string>

#include "base/interfaces/interface.h"

namespace win32only {

// A library that may take over the whole run: "TobinRunPatch.dll" in the base folder.
class CTobinRunPatch {
public:
    explicit CTobinRunPatch(const std::string& baseFolder);

    const std::string& GetPath() const { return path_; }
    // Calls its "RunPatch" with the entry's four arguments; 0 when it cannot be loaded or has no such export.
    int run(InstanceHandle instance, InstanceHandle previousInstance, const char* commandLine, int showCommand);

private:
    std::string path_;
};

} // namespace win32only
