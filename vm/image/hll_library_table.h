#pragma once
#include <string>
#include <string_view>
#include "base/interfaces/interface.h"

struct ScriptLibrary;

namespace kelp3vm {

// The main system's answer for a built-in name: the script library serving it,
// or null while none does. The machine itself knows only the names.
using ScriptLibraryResolver = const ScriptLibrary* (*)(std::string_view name);
// Installs the resolver that images bound afterwards consult; null binds none.
void SetScriptLibraryResolver(ScriptLibraryResolver resolver);

// Whether the name (exact bytes) is one of the run-time's own libraries.
bool IsBuiltInHLLLibrary(const std::string& name);
// The library serving a built-in name; null for names without one.
const ScriptLibrary* GetBuiltInLibrary(const std::string& name);
// A dispatcher a test put behind a built-in name; null normally.
HLLDispatcher GetHLLDispatcher(const std::string& name);
// Test seam: puts a dispatcher in place of a built-in name's library (images
// bound afterwards call it) and returns the one it replaces; null restores the
// library. Other names are ignored.
HLLDispatcher ReplaceHLLDispatcher(const std::string& name, HLLDispatcher dispatcher);

} // namespace kelp3vm
