#include "render/sprites/dx_plugin.h"

#include <utility>

#include "base/interfaces/i_main_system.h"
#include "base/mainsystem/main_system_registry.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "render/sprites/scene_renderer_d3d9.h"

namespace chipmunk {

bool CDXPlugin::Register()
{
    if (!engine_) {
        // The main system hands the engine out with a reference, which becomes the one held here.
        IMainSystem* system = GetMainSystemObject();
        engine_.Reset(system ? static_cast<IGraphEngine*>(system->QueryInterface(guids::GraphEngine)) : nullptr);
        if (!engine_)
            return false;
    }
    return engine_->CreateDevice() && engine_->AddListener(this);
}

bool CDXPlugin::Register(IGraphEngine* engine)
{
    if (!engine)
        return false;
    if (!engine_)
        engine_ = RefPtr<IGraphEngine>::Share(engine);
    return engine_->CreateDevice() && engine_->AddListener(this);
}

int CDXPlugin::Release()
{
    const int left = --refs_;
    if (left <= 0) {
        Detach();
        delete this;
        return 0;
    }
    return left;
}

bool CDXPlugin::Build()
{
    // Without it a script that builds no more frames (stopped by an error)
    // would leave a resized window black.
    CSceneRendererD3D9* renderer = owner_ ? owner_->GetSceneRenderer() : nullptr;
    if (!renderer || !engine_ || !renderer->LostBuiltFrame())
        return true;
    return owner_->RebuildFrame();
}

bool CDXPlugin::Draw()
{
    CSceneRendererD3D9* renderer = owner_ ? owner_->GetSceneRenderer() : nullptr;
    if (!renderer || !engine_)
        return true;
    if (!renderer->Draw(engine_.Get()))
        return ShowErrorMessage("%s", platform::text::Sjis("Direct3Dビューの描画に失敗しました"));
    return true;
}

void CDXPlugin::Detach()
{
    if (CSceneRendererD3D9* renderer = owner_ ? owner_->GetSceneRenderer() : nullptr)
        renderer->Detach();
    // Emptied first; the engine goes once this listener is off its list.
    if (RefPtr<IGraphEngine> engine = std::move(engine_))
        engine->RemoveListener(this);
}

} // namespace chipmunk
