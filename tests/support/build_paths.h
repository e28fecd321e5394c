#pragma once
#include <string>

namespace testsupport {

// Where the build put what the tests use. Kept out of every other test file so
// that a test's object does not depend on the folder the tree was built in.
const std::string& SourceDir();             // the repository
const std::string& FixtureDir();            // the plug-in and patch libraries the tests load
const std::string& RunExe();                // the TobinRun executable
const std::string& ShaderCompilerLibrary(); // the compiler library of the 3D engine's compile mode
const std::string& WindowFinder();          // tests/app/wm_find: empty when the build has no X11
const std::string& ScreenReader();          // tests/app/screen_rgb: empty when the build has no X11

} // namespace testsupport
