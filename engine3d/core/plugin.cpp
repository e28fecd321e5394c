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

bool CPlugin::Build() { return engine_.GetDrawMode() > 0 ? engine_.BuildView() : true; }

bool CPlugin::Draw() { return engine_.DrawView(); }

} // namespace sealengine
