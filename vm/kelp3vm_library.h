#pragma once

struct ScriptLibrary;

// The VM's own native library "Kelp3VM": plain function names, the call
// profiler's switch and heap figures, acting on the current VM.
extern const ScriptLibrary kKelp3VMLibrary;
