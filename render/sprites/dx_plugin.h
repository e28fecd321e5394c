#pragma once
#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph_engine.h"

namespace chipmunk {

class CSceneRendererD3D9;

// The sprite engine's listener of the graphics engine's frame: the frame is
// built by the script's calls, and drawn here through the scene renderer.
class CDXPlugin final : public IDXPlugin {
public:
    // Who owns the scene renderer (the sprite engine); it may replace or drop it.
    class IOwner {
    public:
        virtual CSceneRendererD3D9* GetSceneRenderer() = 0;
        // Builds the renderer's frame again from the scenes as they stand.
        virtual bool RebuildFrame() = 0;

    protected:
        ~IOwner() = default;
    };

    explicit CDXPlugin(IOwner* owner) : owner_(owner) {}

    // Takes the graphics engine from the main system once (with the reference
    // it hands out), makes its device and adds this listener; false when any
    // of that fails or the listener is listed already.
    bool Register();
    // The same with an engine given, held with a reference of its own.
    bool Register(IGraphEngine* engine);
    IGraphEngine* GetGraphEngine() const { return engine_.Get(); }

    int AddRef() override { return ++refs_; }
    int Release() override;
    // The frame is built by the script's calls; here only again when a device
    // made again since (the window resized) took what it drew from.
    bool Build() override;
    bool Draw() override;
    void Detach() override;
    bool NeedsDirect3D() override { return true; }

private:
    ~CDXPlugin() override = default;

    int refs_ = 1;
    IOwner* owner_;
    RefPtr<IGraphEngine> engine_;
};

} // namespace chipmunk
