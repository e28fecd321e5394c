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

} // namespace testsupport
