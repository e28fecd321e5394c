#pragma once
#include <string>
#include "base/interfaces/interface.h"

namespace kelp3vm {

// Whether the name (exact bytes) is one of the run-time's own libraries.
bool IsBuiltInHLLLibrary(const std::string& name);
// The dispatcher of a built-in library; null for names without one.
HLLDispatcher GetHLLDispatcher(const std::string& name);

} // namespace kelp3vm
