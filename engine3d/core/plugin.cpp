/*
 * Passes build and draw to the engine; a draw mode of 0 or below counts as built.
 */
#include "engine3d/core/plugin.h"

namespace sealengine {

bool CPlugin::Build() { return engine_.GetDrawMode() > 0 ? engine_.BuildView() : true; }

bool CPlugin::Draw() { return engine_.DrawView(); }

} // namespace sealengine
