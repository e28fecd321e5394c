/*
 * Hands out the paths the build passes in as macros, each turned into a string on the first call
 * and kept for the whole run, so the returned references stay valid.
 */
#include "tests/support/build_paths.h"

namespace testsupport {

const std::string& SourceDir()
{
    static const std::string path = TOBIN_SOURCE_DIR;
    return path;
}

const std::string& FixtureDir()
{
    static const std::string path = TOBIN_FIXTURE_DIR;
    return path;
}

const std::string& RunExe()
{
    static const std::string path = TOBIN_RUN_EXE;
    return path;
}

const std::string& ShaderCompilerLibrary()
{
    static const std::string path = TOBIN_SHADER_COMPILER;
    return path;
}

const std::string& WindowFinder()
{
    static const std::string path = TOBIN_WM_FIND;
    return path;
}

const std::string& ScreenReader()
{
    static const std::string path = TOBIN_SCREEN_RGB;
    return path;
}

} // namespace testsupport
