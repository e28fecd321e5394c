#include "engine3d/core/shader_manager.h"

#include "base/interfaces/i_graph_engine.h"

namespace sealengine {

// Shaders live on the device: it is made here when there is none yet.
bool CShaderManager::LoadArchive()
{
    return engine_ && (engine_->HasDevice() || engine_->CreateDevice()) && engine_->SupportsShaderModel2();
}

} // namespace sealengine
