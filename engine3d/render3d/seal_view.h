#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/math/vector_math.h"
#include "engine3d/render3d/back_cg_view.h"
#include "engine3d/render3d/bloom_frame.h"
#include "engine3d/render3d/brightness_frame.h"
#include "engine3d/render3d/dof_frame.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/glare_frame.h"
#include "engine3d/render3d/instance_view.h"
#include "engine3d/render3d/line_list_view.h"
#include "engine3d/render3d/render_target.h"
#include "engine3d/render3d/renderer.h"
#include "engine3d/render3d/sphere_volume.h"
#include "engine3d/render3d/split_shadow_map.h"
#include "engine3d/render3d/ssao_frame.h"
#include "engine3d/render3d/surface_texture.h"

namespace thread {
class CWorkerThreadManager;
}

namespace sealengine {

class CGameTextureManager;
class CResourceManager;
class CSealModel;
class CShaderManager;
class CSoundManager;

// The render-pass driver of one scene: builds the device objects the
// scene's settings ask for and draws the passes in a fixed order, into the
// current target or into an off-screen scene target.
class CSealView {
public:
    CSealView(CSoundManager* sounds, thread::CWorkerThreadManager* worker, CShaderManager* shaders);
    virtual ~CSealView();
    CSealView(const CSealView&) = delete;
    CSealView& operator=(const CSealView&) = delete;

    // Releases the device objects, then takes the engine, reads its
    // capabilities and initialises the renderer.
    bool Init(IGraphEngine* engine, CSealModel* model);
    // Before a device reset or when the engine goes; the next Init restores.
    void ReleaseDeviceObjects();
    bool Build(int frameTime);
    bool Draw();

    bool BuildShadowMaps();
    bool DrawZMap();
    bool DrawSSAO();
    // Whether the main pass draws into the off-screen scene target.
    bool OffScreen() const;
    bool DrawMain();
    bool SetViewport();
    void SetRendererParams();
    // One pass of the draw list inside the pass's state record.
    bool DrawPass(int pass);

    void SetThreadLoading(bool on);
    bool GetThreadLoading() const { return threadLoading_; }
    // The sprites' screen offset (a screen shake): the scene's place on the
    // screen moves with it, no further than the screen's top-left corner.
    void SetScreenOffset(int x, int y)
    {
        screenOffsetX_ = x;
        screenOffsetY_ = y;
    }
    // Hands debug setting 0 to every instance view; false without a model
    // or while the views do not match the scene's objects.
    bool ApplyDebugFlags();
    // True while an instance view has a build pending.
    bool IsBuilding() const;
    // The scene drawn into a temporary target, counted by byte value over
    // blue, green and red.
    bool GetHistogram(std::int32_t counts[256]);

    void SetResourceManager(CResourceManager* resources);
    void SetGameTextureManager(CGameTextureManager* textures);
    void SetAllAtOnce(bool on) { allAtOnce_ = on; }
    bool IsAllAtOnce() const { return allAtOnce_; }

    int GetEffectiveShaderLevel() const { return shaderLevel_; }
    bool AreShadowsActive() const { return shadowsActive_; }
    int GetActiveShadowMode() const { return activeShadowMode_; }
    CRenderer& Renderer() { return renderer_; }
    CSplitShadowMap& ShadowMaps() { return shadowMaps_; }
    CRenderTarget& SceneTarget() { return sceneTarget_; }
    CRenderTarget& ZMapTarget() { return zMapTarget_; }
    bool HasZMap() const { return zMapOn_; }
    bool HasSSAO() const { return ssaoOn_; }
    bool HasDOFFrame() const { return dofCreated_; }
    CBackCGView& BackCG() { return backCG_; }
    CLineListView& DebugLines() { return lineView_; }
    CInstanceViewList& InstanceViews() { return instanceViews_; }
    CSurfaceTextureManager& SurfaceTextures() { return surfaceTextures_; }
    IGraphEngine* GraphEngine() const { return engine_.Get(); }

protected:
    // The frame's drawables, in the order the instance views give them.
    virtual void CollectDrawables(CDrawInstanceList& list);

private:
    int DebugSetting(std::size_t index) const;
    int RenderOption(int option) const;
    void UpdateShaderLevel();
    bool UpdateShadowMaps();
    bool UpdateSceneTarget();
    bool UpdateDOFFrame();
    bool UpdateZMap();
    bool UpdateSSAO();
    bool UpdateDebugLines();
    bool DrawDebugLines();
    void ReleaseDebugLines();
    bool RestoreViewport();
    // The viewport's corner on the screen: moved by the screen offset, kept
    // on the screen.
    int ScreenX() const;
    int ScreenY() const;
    float SplitDepth(std::size_t index) const;

    // The instance view list's share of the frame.
    bool SyncInstanceViews();
    // The scene camera as the particle camera build starts from it.
    ParticleCameraRecord CameraRecord() const;
    bool UpdateInstanceViews(int frameTime);
    void CollectShadowCasters();
    bool DrawShadowCasters(CShadowMap& map);
    void ReleaseInstanceViews();
    void SetInstanceViewsThreadLoading(bool on);
    bool InstanceViewsMatch(bool debugNormals);

    CSealModel* model_ = nullptr;
    RefPtr<IGraphEngine> engine_;
    CRenderer renderer_;
    std::atomic<int> shaderLevel_{1};
    // Read by the instance views' builds on the worker thread.
    std::atomic<bool> canA16B16G16R16F_{false};
    std::atomic<bool> canG16R16F_{false};
    std::atomic<bool> canR32F_{false};
    std::atomic<bool> shaderModel2_{false};
    std::atomic<bool> shaderModel3_{false};
    CInstanceViewList instanceViews_;
    CSoundManager* sounds_;
    thread::CWorkerThreadManager* worker_;
    std::atomic<bool> threadLoading_{true};
    bool shadowsActive_ = false;
    int activeShadowMode_ = -1;
    CSplitShadowMap shadowMaps_;
    CSphereVolumeList shadowCasters_;
    math::Vector3 cameraPosition_{0, 0, 0};
    math::Vector3 cameraForward_{0, 0, 1};
    math::Matrix4 cameraAxes_{}; // the rotation of the conjugate camera quaternion
    math::Matrix4 view_;
    math::Matrix4 projection_;
    RefPtr<IViewport> viewport_; // made on first use
    int screenOffsetX_ = 0;
    int screenOffsetY_ = 0;
    CRenderTarget sceneTarget_;
    CDOFFrame dof_;
    bool dofCreated_ = false;
    CGlareFrame glare_;
    CBrightnessFrame brightness_;
    CBloomFrame bloom_;
    bool zMapOn_ = false;
    CRenderTarget zMapTarget_;
    bool ssaoOn_ = false;
    CSSAOFrame ssao_;
    CBackCGView backCG_;
    CLineListView lineView_;
    std::atomic<bool> threadLoadingCopy_{true};
    bool allAtOnce_ = false;
    CResourceManager* resources_ = nullptr;
    CGameTextureManager* gameTextures_ = nullptr;
    CShaderManager* shaders_;
    CSurfaceTextureManager surfaceTextures_;
    CDrawInstanceList drawList_;
};

} // namespace sealengine
