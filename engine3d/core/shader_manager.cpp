#include "engine3d/core/shader_manager.h"

#include "base/interfaces/i_graph_engine.h"

namespace sealengine {

bool CShaderManager::LoadArchive() { return engine_ && engine_->SupportsShaderModel2(); }

} // namespace sealengine
