#pragma once
#include <string>
#include "base/interfaces/interface.h"

namespace kelp3vm {

// Whether the name (exact bytes) is one of the run-time's own libraries.
bool IsBuiltInHLLLibrary(const std::string& name);
// The dispatcher of a built-in library; null for names without one.
HLLDispatcher GetHLLDispatcher(const std::string& name);
// Test seam: puts another dispatcher behind a built-in name (images bound
// afterwards get it) and returns the one it replaces; other names are ignored.
HLLDispatcher ReplaceHLLDispatcher(const std::string& name, HLLDispatcher dispatcher);

} // namespace kelp3vm
