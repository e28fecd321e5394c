#include "engine3d/core/plugin.h"

namespace sealengine {

int CPlugin::Release()
{
    const int left = --refs_;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

bool CPlugin::Build()
{
    if (drawMode_ <= 0)
        return true;
    return !view_ || view_->Build();
}

// A layer without a view has nothing to draw, which is not a failure.
bool CPlugin::Draw() { return !view_ || view_->Draw(); }

} // namespace sealengine
