/*
 * Defines how a decoded picture replaces and lets go of its surface.
 */
#include "render/picture/cg_surface.h"

namespace decodecg {

CCGSurface::~CCGSurface() = default;

void CCGSurface::SetSurface(ISurface* surface) { surface_.Reset(surface); }

} // namespace decodecg
