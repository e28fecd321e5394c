#pragma once

namespace startup {

// The program entry: finds the base folder, hands the run to a patch library
// when the game ships one, otherwise runs the main system. Returns the exit code.
int RunEntryPoint(int argc, char** argv);

} // namespace startup
