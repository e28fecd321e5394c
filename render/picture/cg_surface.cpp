#include "render/picture/cg_surface.h"

namespace decodecg {

CCGSurface::~CCGSurface()
{
    if (surface_)
        surface_->Release();
}

void CCGSurface::SetSurface(ISurface* surface)
{
    if (surface_)
        surface_->Release();
    surface_ = surface;
}

} // namespace decodecg
