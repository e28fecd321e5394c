#pragma once

namespace graphengine {

// Registers the sprite shader archive built into the program as the module's "SLK" resource 143 and
// the presenter's bicubic pixel shader as "PSO" 106.
// Its definition is generated at build time from the GLSL sources by tools/slkpack.
void RegisterBuiltInShaderArchive();

} // namespace graphengine
