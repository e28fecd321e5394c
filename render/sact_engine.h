#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/component/component_descriptor.h"
#include "base/component/ref_ptr.h"
#include "base/interfaces/change_num_to_surface.h"
#include "base/interfaces/guid.h"
#include "base/interfaces/interface.h"
#include "base/interfaces/sprite_picture_target.h"
#include "render/fps.h"
#include "render/get_surface.h"
#include "render/sprite_engine_interface.h"
#include "render/sprites/draw_d3d_plugin_manager.h"
#include "render/sprites/dx_plugin.h"
#include "render/sprites/engine_text_sprites.h"
#include "render/sprites/sact_model.h"
#include "render/sprites/scene_renderer_d3d9.h"

class IDrawPluginManager;
class IEncodeCG;
class IGraph;
class IGraphEngine;
class IMainWindow3;
class IString;
class ISurface;
class ISurfaceFactory;
class ITimer;

namespace chipmunk {

class CSactEngine;

// Registered with the main system: its release finalises the engine.
class CFinalizer final : public IInterface {
public:
    explicit CFinalizer(CSactEngine* engine) : engine_(engine) {}
    int AddRef() override { return 1; }
    int Release() override;
    void Forget() { engine_ = nullptr; }

private:
    CSactEngine* engine_;
};

// The sprite engine: the numbered sprites of two scenes, the text style their
// text and dash pictures are made in, the frame building and pacing of the
// script's frame loop, and the direct operations of the parts engine
// (ISpriteEngine).
class CSactEngine final : public ISpritePictureTarget, public CDXPlugin::IOwner, public ISpriteEngine {
public:
    // How the frame pacing sleeps; tests replace it.
    using Sleeper = std::function<void(std::uint32_t milliseconds)>;

    static constexpr int kSkipInterval = 10;
    // Sizes a script or component may ask a picture to have; larger ones fail.
    static constexpr int kMaxSurfaceSide = 16384;

    CSactEngine();
    ~CSactEngine();
    CSactEngine(const CSactEngine&) = delete;
    CSactEngine& operator=(const CSactEngine&) = delete;

    bool Init();
    // The main system's finaliser: the Direct3D view and the plug-ins go.
    void Finalize();
    void SetSleeper(Sleeper sleeper) { sleep_ = std::move(sleeper); }

    CSactModel& GetModel() { return model_; }
    IDrawD3DPluginManager& GetDrawD3DPluginManager() { return plugins_; }
    CDXPlugin* GetListener() { return listener_.Get(); }
    CGetSurface* GetSurfaceService() { return surfaceService_.Get(); }
    CEngineTextSprites& GetText() { return text_; }

    // Building and pacing frames.
    bool BuildFrame();
    bool UpdateWithSkip();
    bool Update(float progress);
    bool WaitFrame();
    float GetFPS() { return fps_.Get(); }

    // Transitions and the draw mode.
    bool StartTransition(int type);
    bool EndTransition();
    bool SetDrawMode(int mode);
    int GetDrawMode() { return drawMode_; }

    // Text style.
    void SetFontType(int type) { text_.SetFontType(type); }
    void SetFontSize(int size) { text_.SetFontSize(size); }
    void SetTextSpriteColor(int r, int g, int b) { text_.SetTextColor(r, g, b); }
    void SetBoldWidth(float width) { text_.SetBoldWidth(width); }
    void SetEdgeWidth(float width) { text_.SetEdgeWidth(width); }
    void SetTextSpriteEdgeColor(int r, int g, int b) { text_.SetEdgeColor(r, g, b); }
    bool GetTextSize(IString* text, std::int32_t* width) { return text_.GetTextSize(text, width); }

    // Scenes.
    void SetScreenOffset(int x, int y) override { model_.SetScreenOffset(x, y); }
    bool SetKeepOldScene(bool keep);
    bool GetKeepOldScene() { return keepOldScene_; }
    bool SaveOldScene();

    // Pacing settings and figures.
    void SetFrameRateLimit(bool limit);
    bool GetFrameRateLimit() { return limitFrameRate_; }
    void SetSleepWhenInactive(bool on) { sleepWhenInactive_ = on; }
    bool GetSleepWhenInactive() { return sleepWhenInactive_; }
    void SetFrameSkip(bool on) { frameSkipRequest_ = on; }
    bool GetFrameSkip() { return frameSkipRequest_; }
    void SetFrameSkipAllowed(bool on) { frameSkipAllowed_ = on; }
    bool GetFrameSkipAllowed() { return frameSkipAllowed_; }
    void SetFrameSkipBlocked(bool on) { frameSkipBlocked_ = on; }
    bool GetFrameSkipBlocked() { return frameSkipBlocked_; }
    int GetWorkingSetMB() { return workingSet_; }
    int GetMaxWorkingSetMB() { return maxWorkingSet_; }
    int GetLimiterDelay() { return limiterDelay_; }

    // ISpriteEngine: the direct operations on sprites by number.
    bool SetSpriteCG(int number, const char* cgName) override;
    bool SetSpriteCGRect(int number, const char* cgName, int x, int y, int width, int height) override;
    bool SetSpriteCGFromFile(int number, const char* path) override;
    bool SetSpriteText(int number, const char* text) override { return text_.SetSpriteTextChars(*this, text, number); }
    bool SetSpriteDash(int number, int width, int height) override
    {
        return text_.SetSpriteDash(*this, width, height, number);
    }
    bool CreateSpriteSurface(int number, int width, int height) override;
    bool CreateFilledSprite(int number, int width, int height, int r, int g, int b, int a) override;
    bool SaveSpriteCG(int number, const char* fileName) override;
    bool CaptureScreenToSprite(int number) override;
    CSprite* FindSprite(int number) override { return model_.GetCurrentScene().sprites.Find(number); }
    CSprite* GetSprite(int number) override { return model_.GetSprite(number); }
    ISurface* GetUniqueSurface(int number) override { return model_.GetUniqueSurface(number); }
    int GetFreeNumber() override { return model_.GetCurrentScene().sprites.GetFreeNumber(); }
    bool RemoveSprite(int number) override;
    void ClearSprites() override { model_.GetCurrentScene().sprites.Clear(); }
    CTextSpriteProperty& GetTextProperty() override { return text_.GetProperty(); }
    bool MeasureText(const CTextSpriteProperty& property, std::string_view text, int& width) override
    {
        return text_.GetManager().GetCreater().MeasureText(property, text, width);
    }
    // The current scene's numbers, ascending; valid until the next call.
    const std::vector<std::int32_t>& RefreshSpriteList();

    // ISpritePictureTarget
    bool SetSpritePicture(int spriteNumber, ISurface* picture) override;

    // CDXPlugin::IOwner: null unless the draw mode is 1.
    CSceneRendererD3D9* GetSceneRenderer() override { return renderer_.get(); }
    bool RebuildFrame() override { return HasDirect3DView() && BuildDirect3DView(nullptr); }

private:
    std::uint32_t Now() const;
    void Sleep(std::uint32_t milliseconds);
    void MeasureWorkingSet();
    void ThrottleFrameRate();
    // The picture of a CG, with a reference for the caller, or null.
    ISurface* LoadCG(const char* cgName);
    IGraphEngine* QueryGraphEngine();
    void ReleaseServices();
    // Draw mode 1's listener and scene renderer.
    bool CreateDirect3DView();
    void ReleaseDirect3DView();
    // The graphics engine is going away: the listener lets go of it.
    void DetachDirect3DView();
    // Drops a plug-in from the scene renderer's sprites, when the renderer exists.
    void ReleasePluginFromDirect3DView(IDrawD3DPlugin* plugin);
    bool HasDirect3DView() const;
    // Builds the scene renderer's lists; with a progress, also sets the transition's.
    bool BuildDirect3DView(const float* progress);
    // The main window's current client size (0 without the window).
    int ClientWidth() const;
    int ClientHeight() const;

    CFinalizer finalizer_{this};
    IMainWindow3* mainWindow_ = nullptr;
    IGraph* graph_ = nullptr;
    RefPtr<ISurfaceFactory> factory_;
    RefPtr<IEncodeCG> encoder_;
    ITimer* timer_ = nullptr;
    RefPtr<IDrawPluginManager> pluginRegistry_;
    CEngineTextSprites text_;
    CSactModel model_;
    CDrawD3DPluginManager plugins_{model_, [this](IDrawD3DPlugin* plugin) { ReleasePluginFromDirect3DView(plugin); }};
    int drawMode_ = 0;
    bool keepOldScene_ = true;
    CFPS fps_;
    RefPtr<CGetSurface> surfaceService_;
    bool measureMemory_ = false;
    int limiterFrames_ = 0;
    std::uint32_t limiterSample_ = 0;
    bool sleepWhenInactive_ = false;
    bool limitFrameRate_ = true;
    int limiterDelay_ = 0;
    bool frameSkipRequest_ = false;
    bool frameSkipAllowed_ = true;
    bool frameSkipBlocked_ = false;
    int skipCounter_ = 0;
    int workingSet_ = 0;
    int maxWorkingSet_ = 0;
    std::vector<std::int32_t> spriteList_;
    Sleeper sleep_;
    // Released before the renderer by ReleaseDirect3DView, not in member order.
    RefPtr<CDXPlugin> listener_;
    std::unique_ptr<CSceneRendererD3D9> renderer_;
};

} // namespace chipmunk

// The ChipmunkSpriteEngine component as the main system lists it, with its script library "ChipmunkSpriteEngine".
extern const ComponentDescriptor kChipmunkSpriteEngineComponent;
extern const ScriptLibrary kChipmunkSpriteEngineLibrary;
// The slot's object without a reference added, or null.
chipmunk::CSactEngine* GetChipmunkSpriteEngineComponent();
// Called once per script start after the CG manager; false without the engine or a service it needs.
bool InitChipmunkSpriteEngine();
// The engine's draw-plug-in manager with a reference added, or null.
void* ChipmunkQueryDrawD3DPluginManager(const GUID& id);

// The operations other components call by sprite number; false without the engine.
bool ChipmunkSetSpriteCG(IString* cgName, int number);
bool ChipmunkSetSpriteCGRect(IString* cgName, int number, int x, int y, int width, int height);
bool ChipmunkSetSpriteCGFromFile(IString* path, int number);
bool ChipmunkSaveSpriteCG(IString* fileName, int number);
bool ChipmunkCreateSpriteSurface(int number, int width, int height);
bool ChipmunkCreateFilledSprite(int number, int width, int height, int r, int g, int b, int a);
bool ChipmunkSetSpriteText(IString* text, int number);
bool ChipmunkSetSpriteDash(int width, int height, int number);
bool ChipmunkGetTextSize(IString* text, int* width);
bool ChipmunkDeleteSprite(int number);
bool ChipmunkCaptureScreen(int number);
bool ChipmunkGetSpriteList(int* count, const std::int32_t** numbers);
