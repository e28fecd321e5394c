#pragma once
#include <memory>

#include "base/component/ref_ptr.h"
#include "engine3d/foundation/frame_timer.h"
#include "engine3d/render3d/seal_view.h"
#include "engine3d/scene/seal_model.h"

class IComponentSupplier;
class IGraphEngine;

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
} // namespace fileimage

namespace sealengine {

class CGameTextureManager;
class CResourceManager;

// One scene's engine core: its model and, while drawing is on and the scene
// is not suspended, its view; the frame clock; loading on the worker thread.
class CSealEngine {
public:
    CSealEngine(CSoundManager* sounds, thread::CWorkerThreadManager* worker);
    virtual ~CSealEngine();
    CSealEngine(const CSealEngine&) = delete;
    CSealEngine& operator=(const CSealEngine&) = delete;

    // Resets, then takes a reference to the engine and the main system's clock.
    bool Init(IComponentSupplier* supplier, IGraphEngine* engine, CShaderManager* shaders, CResourceManager* resources);
    // Lets go of the view and the graphics engine and, once the worker is
    // idle, of every loaded object.
    void Reset();

    // Once per frame: advances the model by the frame time. Always true.
    bool BuildModel();
    bool BuildView();
    bool DrawView();
    bool CreateView();
    // The sprites' screen offset of the coming frame, which the view's
    // placement on the screen follows.
    void SetScreenOffset(int x, int y);
    // Above 0 makes the view (unless suspended), 0 or below deletes it; the
    // mode is stored in any case.
    bool SetDrawMode(int mode);
    int GetDrawMode() const { return model_.GetDrawMode(); }

    void SetThreadLoading(bool on);
    bool GetThreadLoading() const { return threadLoading_; }
    // True while any load or build of the scene is pending.
    bool IsThreadLoading() const;
    // Refused (false, with a message) while a load is pending.
    bool Suspend();
    bool Resume();
    bool IsSuspended() const { return suspended_; }
    bool IsDrawEnabled() const { return drawEnabled_; }

    // The scene state image: version 0, the model's part, the thread-loading
    // and suspended flags. A load leaves whatever it read before a failure.
    bool SaveState(fileimage::CFileImageMaker& image) const;
    bool LoadState(fileimage::CFileImageAnalyser& image);

    // The graphics engine is going: the view drops its device objects and
    // the engine reference goes.
    void ReleaseDeviceObjects();

    CTimer& Clock() { return clock_; }
    CSealModel& Model() { return model_; }
    CSealView* View() const { return view_.get(); }
    IGraphEngine* GraphEngine() const { return engine_.Get(); }
    CResourceManager* Resources() const { return resources_; }
    // The resource manager's game textures, from Init on.
    CGameTextureManager* GameTextures() const { return gameTextures_; }

private:
    void ReleaseEngine();
    void UploadViewGradually();

    CSealModel model_;
    RefPtr<IGraphEngine> engine_;
    std::unique_ptr<CSealView> view_;
    int screenOffsetX_ = 0;
    int screenOffsetY_ = 0;
    bool drawEnabled_ = true;
    CResourceManager* resources_ = nullptr;
    CGameTextureManager* gameTextures_ = nullptr;
    CSoundManager* sounds_;
    CTimer clock_;
    thread::CWorkerThreadManager* worker_;
    CShaderManager* shaders_ = nullptr;
    bool threadLoading_ = true;
    bool suspended_ = false;
};

} // namespace sealengine
