/*
 * Starts with kDefaultCount records, so slots exist without being added first.
 */
#include "engine3d/core/back_cg_model.h"

namespace sealengine {

CBackCGModel::CBackCGModel() : records(kDefaultCount) {}

} // namespace sealengine
