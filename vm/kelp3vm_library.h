#pragma once
#include <cstdint>

// The VM's own native library "Kelp3VM": plain function names, the call
// profiler's switch and heap figures, acting on the current VM.
// 0 names of plain functions into a string array, 1 start profiler, 2 stop it,
// 3 live page count, 4 live page bytes. False for a number above 4.
bool CallKelp3VMFunction(int function, std::intptr_t* args, std::intptr_t* result);
