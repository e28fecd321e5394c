/*
 * Runs the body first, then clears the pending byte, if given.
 */
#include "engine3d/foundation/load_job.h"

namespace sealengine {

void CLoadJob::Run()
{
    Body();
    if (pending_)
        *pending_ = 0;
}

} // namespace sealengine
