#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace soundtest {

// Whether a standard tool is on the path.
inline bool HasTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command in the folder; true on exit code 0.
inline bool Run(const testsupport::TempFolder& folder, const std::string& command)
{
    return std::system(("cd '" + folder.Path() + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// An Ogg Vorbis file that oggenc made from the WAV bytes.
inline std::vector<unsigned char> OggFromWav(const testsupport::TempFolder& folder,
                                             const std::vector<unsigned char>& wav)
{
    folder.Write("in.wav", wav);
    if (!Run(folder, "oggenc -Q -q 2 -o out.ogg in.wav"))
        return {};
    return testsupport::ReadBytes(folder.Join("out.ogg"));
}

} // namespace soundtest
