/*
 * Keeps the base folder given to Open and answers true.
 */
#include "engine3d/core/resource_manager.h"

namespace sealengine {

bool CResourceManager::Open(const std::string& baseFolder)
{
    baseFolder_ = baseFolder;
    return true;
}

} // namespace sealengine
