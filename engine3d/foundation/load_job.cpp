#include "engine3d/foundation/load_job.h"

namespace sealengine {

int CLoadJob::Release()
{
    const int left = --refs_;
    if (left <= 0)
        delete this;
    return left < 0 ? 0 : left;
}

void CLoadJob::Run()
{
    Body();
    if (pending_)
        *pending_ = 0;
}

} // namespace sealengine
