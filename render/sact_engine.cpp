/*
 * Runs the sprite engine: it finds the main system's services, builds and paces frames, switches
 * the Direct3D view on and off, and makes pictures for numbered sprites. Init must succeed before
 * the rest is useful, since the sprite calls need its factory, graph and encoder. A frame call
 * builds the renderer's lists from the model's current and old scenes, and WaitFrame then sleeps
 * according to the limiter counters those frame calls advance. The view exists only in draw mode 1
 * and is a pair, listener and renderer, created and released together. Picture calls make or load
 * a surface, hold it for the call and hand it to the model through SetSpritePicture.
 */
#include "render/sact_engine.h"

#include <algorithm>
#include <string>

#include "base/debug/working_set.h"
#include "base/interfaces/i_decode_cg.h"
#include "base/interfaces/i_draw_plugin_manager.h"
#include "base/interfaces/i_graph.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/main_system_services.h"
#include "base/interfaces/memory.h"
#include "base/interfaces/string.h"
#include "base/interfaces/surface.h"
#include "base/interfaces/view_transition.h"
#include "base/mainsystem/main_system_registry.h"
#include "base/thread/timer.h"
#include "base/usernotice/message_box.h"
#include "platform/clock/clock.h"
#include "platform/fs/file_system.h"
#include "platform/text/sjis.h"
#include "render/cg_manager.h"
#include "render/draw_plugin_manager.h"
#include "render/graph.h"
#include "render/picture/encode_cg.h"
#include "render/sprites/scene_renderer_d3d9.h"
#include "render/surface_factory.h"
#include "render/transitions/dx_transition.h"

namespace chipmunk {

namespace {

// Both limits are inclusive: a side of 1 or 16384 passes, while 0, a negative side or 16385 fails.
bool ValidSize(int width, int height)
{
    return width > 0 && height > 0 && width <= CSactEngine::kMaxSurfaceSide && height <= CSactEngine::kMaxSurfaceSide;
}

// A new surface of the picture's kind (colour and alpha, colour only, alpha
// only) and the given size; null for a picture of neither kind.
ISurface* CreateLike(ISurfaceFactory& factory, ISurface& picture, int width, int height)
{
    // Only a colour-only picture keeps its own depth, so a 24-bit one gives a 24-bit copy. With
    // alpha the new surface is 32 bits whatever the source depth. The caller owns the reference
    // that comes back.
    const bool pixel = picture.HasPixel();
    const bool alpha = picture.HasAlpha();
    if (pixel && alpha)
        return factory.CreateSurfaceWithAlpha(width, height, 32);
    if (pixel)
        return factory.CreateSurface(width, height, picture.GetBitsPerPixel());
    if (alpha)
        return factory.CreateAlphaSurface(width, height);
    return nullptr;
}

} // namespace

// The object is a member of the engine, so a release deletes nothing; it stands for the main
// system shutting down. Clearing engine_ afterwards makes a second release do nothing.
int CFinalizer::Release()
{
    if (engine_) {
        engine_->Finalize();
        engine_ = nullptr;
    }
    return 0;
}

// The real sleep is in place from the start, so SetSleeper is needed only to replace it.
CSactEngine::CSactEngine() : sleep_(platform::clock::SleepMilliseconds) {}

// The order matters: outside links are cut first, then the view and the sprites go, and the
// services come last because text_ and model_ were given plain pointers to them in Init.
CSactEngine::~CSactEngine()
{
    finalizer_.Forget();
    if (surfaceService_) {
        // The registry outlives the engine: it must not hand out the service once it is gone.
        if (pluginRegistry_) {
            pluginRegistry_->Register(&guids::ChangeNumToISurface, nullptr);
            pluginRegistry_->Register(&guids::ChangeNumToISurface2, nullptr);
        }
        // Others may still hold a reference, so dropping ours need not destroy the service. It was
        // built on a pointer to model_, which is about to go, and is therefore told to forget
        // first.
        surfaceService_->Forget();
        surfaceService_.Reset();
    }
    pluginRegistry_.Reset();
    ReleaseDirect3DView();
    model_.Clear();
    text_.Release();
    ReleaseServices();
}

void CSactEngine::ReleaseServices()
{
    encoder_.Reset();
    // Graph does not count references; it was taken without one.
    graph_ = nullptr;
    factory_.Reset();
    model_.SetSurfaceFactory(nullptr);
    model_.SetGraph(nullptr);
}

// Can run again on the same engine: the owned services are kept if already present, while the
// window, timer and graph are looked up afresh. A false return can leave some members set; the
// destructor copes with that.
bool CSactEngine::Init()
{
    IMainSystem* mainSystem = GetMainSystemObject();
    if (!mainSystem)
        return false;
    mainWindow_ = static_cast<IMainWindow3*>(mainSystem->QueryInterface(guids::IMainWindow3));
    if (!mainWindow_)
        return false;
    if (!pluginRegistry_) {
        // Share adds a reference because the component keeps its own. The encoder below is adopted
        // instead, as its creation already gives us one.
        pluginRegistry_ = RefPtr<IDrawPluginManager>::Share(GetDrawPluginManagerComponent());
        if (!pluginRegistry_)
            return false;
    }
    timer_ = static_cast<ITimer*>(mainSystem->QueryInterface(guids::ITimer));
    auto* ini = static_cast<IKelp0Ini2*>(mainSystem->QueryInterface(guids::IKelp0Ini2));
    if (!timer_ || !ini)
        return false;
    if (!factory_)
        factory_ = RefPtr<ISurfaceFactory>::Adopt(GetSurfaceFactory());
    graph_ = GetGraphComponent();
    if (!encoder_)
        encoder_ = RefPtr<IEncodeCG>::Adopt(CreateEncodeCGObject(guids::EncodeCG));
    if (!factory_ || !graph_ || !encoder_)
        return false;
    auto* paths = static_cast<IKelpxPath*>(mainSystem->QueryInterface(guids::IKelpxPath));
    if (!paths)
        return false;
    const char* base = paths->GetBaseFolder();
    const char* codeName = ini->GetCodeName();
    // The folder gets a closing backslash so that names can be appended directly: "Data" becomes
    // "Data\", "Data\" stays as it is, and an empty folder stays empty rather than turning into a
    // root path.
    std::string folder = base ? base : "";
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    text_.Init(factory_.Get(), graph_, folder, codeName ? codeName : "");
    model_.SetSurfaceFactory(factory_.Get());
    model_.SetGraph(graph_);
    model_.SetScreenOffset(0, 0);
    fps_.Start(timer_);
    auto* debugMode = static_cast<IDebugMode*>(mainSystem->QueryInterface(guids::IDebugMode));
    measureMemory_ = debugMode && debugMode->IsDebugMode();
    if (!surfaceService_)
        surfaceService_ = RefPtr<CGetSurface>::Adopt(new CGetSurface(&model_));
    // The service implements two interfaces, whose base pointers can differ, so each GUID is
    // registered with a pointer cast to its own interface.
    pluginRegistry_->Register(&guids::ChangeNumToISurface, static_cast<IChangeNumToISurface*>(surfaceService_.Get()));
    pluginRegistry_->Register(&guids::ChangeNumToISurface2, static_cast<IChangeNumToISurface2*>(surfaceService_.Get()));
    limiterFrames_ = 0;
    // Needs timer_, set above: the limiter's start time must come from the same clock as its later
    // readings.
    limiterSample_ = Now();
    auto* callbacks = static_cast<ISetCallback*>(mainSystem->QueryInterface(guids::ISetCallback));
    if (!callbacks)
        return false;
    callbacks->AddFinalizer(&finalizer_);
    return true;
}

// Only detaches the listener; the listener and renderer objects themselves stay until the draw
// mode changes or the engine is destroyed.
void CSactEngine::Finalize()
{
    DetachDirect3DView();
    model_.ReleasePlugins();
}

std::uint32_t CSactEngine::Now() const { return timer_ ? timer_->GetTime() : GetTickCountMonotonic(); }

void CSactEngine::Sleep(std::uint32_t milliseconds)
{
    // An empty sleeper is allowed and means no waiting at all.
    if (sleep_)
        sleep_(milliseconds);
}

void CSactEngine::MeasureWorkingSet()
{
    if (!measureMemory_)
        return;
    // Capped at the largest int, so the cast cannot turn a huge figure negative and spoil the
    // maximum.
    workingSet_ = static_cast<int>(std::min<std::uint32_t>(::GetWorkingSetMB(), 0x7FFFFFFF));
    maxWorkingSet_ = std::max(maxWorkingSet_, workingSet_);
}

// Frames

bool CSactEngine::BuildFrame()
{
    // Counted before the mode is looked at, so the frame rate also advances in mode 0, where there
    // is nothing to build, and when a build fails.
    fps_.Count();
    if (drawMode_ == 0)
        return true;
    if (!HasDirect3DView())
        return false;
    if (BuildDirect3DView(nullptr))
        return true;
    return ShowErrorMessage("%s", platform::text::Sjis("Direct3Dビューの構築に失敗しました"));
}

// While skipping is requested, allowed and not blocked, nine calls in ten return early and the
// tenth builds: skipCounter_ runs from 1 to 9, then reaches 10 and goes back to 0.
bool CSactEngine::UpdateWithSkip()
{
    ++limiterFrames_;
    if (frameSkipRequest_ && frameSkipAllowed_ && !frameSkipBlocked_) {
        if (++skipCounter_ < kSkipInterval) {
            // Restarting the limiter's window on a skipped frame keeps the fast skipped calls from
            // being read as a high frame rate, which would raise the delay.
            limiterFrames_ = 0;
            limiterSample_ = Now();
            // A skipped frame is counted here because BuildFrame, which counts the others, is not
            // reached.
            fps_.Count();
            return true;
        }
        skipCounter_ = 0;
    }
    if (!BuildFrame())
        return false;
    MeasureWorkingSet();
    return true;
}

// Builds a frame of a running transition and is never skipped. In mode 1 it fails unless
// StartTransition has left the renderer with a transition. The view is tested first because
// renderer_ may be null without it.
bool CSactEngine::Update(float progress)
{
    ++limiterFrames_;
    fps_.Count();
    if (drawMode_ == 1 && (!HasDirect3DView() || !renderer_->GetTransition() || !BuildDirect3DView(&progress)))
        return false;
    MeasureWorkingSet();
    return true;
}

// The waits add up: an inactive window with a limiter delay of 2 sleeps 50 + 2 + 1 = 53 ms. The
// last millisecond is slept even with the limit off, so the script's loop yields the processor.
bool CSactEngine::WaitFrame()
{
    if (sleepWhenInactive_ && mainWindow_ && !mainWindow_->IsActive())
        Sleep(50);
    if (limitFrameRate_)
        ThrottleFrameRate();
    Sleep(1);
    return true;
}

// Adjusts the delay by at most 1 ms per window of 3000 ms or more, and sleeps the current delay on
// each call. With 273 frames the rate is 91 and the delay grows; with 179 it is 59 and the delay
// shrinks, not below 0. From 60 to 90 it stays.
void CSactEngine::ThrottleFrameRate()
{
    const std::uint32_t now = Now();
    // The unsigned difference stays right when the millisecond clock wraps round to 0.
    if (now - limiterSample_ < 3000) {
        Sleep(static_cast<std::uint32_t>(limiterDelay_));
        return;
    }
    const int fps = limiterFrames_ * 1000 / 3000;
    if (fps > 90)
        ++limiterDelay_;
    else if (fps < 60)
        limiterDelay_ = std::max(0, limiterDelay_ - 1);
    Sleep(static_cast<std::uint32_t>(limiterDelay_));
    limiterFrames_ = 0;
    limiterSample_ = Now();
}

void CSactEngine::SetFrameRateLimit(bool limit)
{
    if (limit == limitFrameRate_)
        return;
    limitFrameRate_ = limit;
    // Frames are still counted while the limit is off, but the window does not close. Without a
    // fresh start, 3600 frames from a minute unlimited would read as 1200 per second and raise the
    // delay. The delay learned earlier is kept.
    if (limit) {
        limiterFrames_ = 0;
        limiterSample_ = Now();
    }
}

// Transitions and the draw mode

bool CSactEngine::StartTransition(int type)
{
    // Mode 0 has no renderer, so starting or ending a transition succeeds there without doing
    // anything.
    if (drawMode_ == 0)
        return true;
    if (!renderer_)
        return false;
    IMainSystem* mainSystem = GetMainSystemObject();
    auto* options = mainSystem ? static_cast<IDXOption*>(mainSystem->QueryInterface(guids::DXOption)) : nullptr;
    int antiAliasing = 0;
    // Set to 0 again in case a failed Get has already written to it.
    if (!options || !options->Get(0, antiAliasing))
        antiAliasing = 0;
    return renderer_->StartTransition(listener_ ? listener_->GetGraphEngine() : nullptr, type, ClientWidth(),
                                      ClientHeight(), antiAliasing);
}

bool CSactEngine::EndTransition()
{
    if (drawMode_ == 0)
        return true;
    if (!renderer_ || !renderer_->GetTransition())
        return false;
    return renderer_->GetTransition()->End();
}

bool CSactEngine::SetDrawMode(int mode)
{
    if (mode == drawMode_)
        return true;
    // An unknown mode is refused before the view goes, so frames keep building.
    if (mode != 0 && mode != 1)
        return false;
    // The only other valid mode is 0, so leaving mode 1 always means dropping the view.
    if (drawMode_ == 1)
        ReleaseDirect3DView();
    if (mode == 0) {
        drawMode_ = 0;
        return true;
    }
    // Reached only from mode 0, so after a failure the engine is still in mode 0 and SetDrawMode
    // can be tried again.
    if (!CreateDirect3DView())
        return false;
    drawMode_ = 1;
    return true;
}

int CSactEngine::ClientWidth() const { return mainWindow_ ? mainWindow_->GetBaseClientWidth() : 0; }

int CSactEngine::ClientHeight() const { return mainWindow_ ? mainWindow_->GetBaseClientHeight() : 0; }

bool CSactEngine::CreateDirect3DView()
{
    // The old listener goes before the new one is made.
    listener_.Reset();
    listener_ = RefPtr<CDXPlugin>::Adopt(new CDXPlugin(this));
    if (!listener_->Register()) {
        listener_.Reset();
        return false;
    }
    // Made once the listener is registered; until then GetSceneRenderer answers null, and
    // HasDirect3DView stays false while either half is missing.
    renderer_ = std::make_unique<CSceneRendererD3D9>();
    if (!renderer_->Initialise(&viewtrans::CreateDXTransition)) {
        // Leave nothing registered with the graphics engine.
        ReleaseDirect3DView();
        return false;
    }
    return true;
}

// Called by plugins_ through the callback it was constructed with. Without a renderer there is
// nothing to drop.
void CSactEngine::ReleasePluginFromDirect3DView(IDrawD3DPlugin* plugin)
{
    if (renderer_)
        renderer_->ReleasePlugin(plugin);
}

void CSactEngine::ReleaseDirect3DView()
{
    // The listener goes first: its release detaches the renderer it draws.
    listener_.Reset();
    renderer_.reset();
}

void CSactEngine::DetachDirect3DView()
{
    if (listener_)
        listener_->Detach();
}

bool CSactEngine::HasDirect3DView() const { return listener_ && renderer_; }

bool CSactEngine::BuildDirect3DView(const float* progress)
{
    // Uses listener_ and renderer_ unchecked: callers must have seen HasDirect3DView return true.
    IGraphEngine* engine = listener_->GetGraphEngine();
    const int x = model_.GetScreenOffsetX(), y = model_.GetScreenOffsetY();
    const CSactScene& current = model_.GetCurrentScene();
    const CSactScene& old = model_.GetOldScene();
    if (progress)
        return renderer_->BuildWithProgress(engine, x, y, ClientWidth(), ClientHeight(), current, old, *progress);
    return renderer_->Build(engine, x, y, ClientWidth(), ClientHeight(), current, old);
}

// Scenes

bool CSactEngine::SetKeepOldScene(bool keep)
{
    // Only a change from on to off clears the old scene; setting the same value again leaves it
    // alone.
    if (keep != keepOldScene_ && !keep)
        model_.ClearOldScene();
    keepOldScene_ = keep;
    return true;
}

// With keeping switched off, nothing is saved and the call still counts as a success.
bool CSactEngine::SaveOldScene() { return !keepOldScene_ || model_.SaveOldScene(); }

// Pictures of sprites

bool CSactEngine::SetSpritePicture(int spriteNumber, ISurface* picture)
{
    // The picture calls below end here, and text_ is handed this object as its picture target.
    // Those callers drop their own reference on return.
    return model_.SetSpriteSurface(spriteNumber, picture);
}

ISurface* CSactEngine::LoadCG(const char* cgName)
{
    cgmanager::CCGManager* manager = GetCGManagerComponent();
    return manager && cgName ? manager->GetCG(cgName) : nullptr;
}

bool CSactEngine::SetSpriteCG(int number, const char* cgName)
{
    const auto cg = RefPtr<ISurface>::Adopt(LoadCG(cgName));
    return cg && SetSpritePicture(number, cg.Get());
}

bool CSactEngine::SetSpriteCGRect(int number, const char* cgName, int x, int y, int width, int height)
{
    const auto cg = RefPtr<ISurface>::Adopt(LoadCG(cgName));
    if (!cg)
        return false;
    // Clip to the CG in 64 bits, so that no sum of script values can wrap.
    std::int64_t left = x, top = y, w = width, h = height;
    // A negative origin cuts off the part outside the CG: x = -10 with width 50 becomes left 0 and
    // width 40. A CG 30 wide then reduces it to 30.
    if (left < 0) {
        w += left;
        left = 0;
    }
    if (top < 0) {
        h += top;
        top = 0;
    }
    w = std::min<std::int64_t>(w, std::int64_t(cg->GetWidth()) - left);
    h = std::min<std::int64_t>(h, std::int64_t(cg->GetHeight()) - top);
    // An origin past the right or bottom edge gives a size of 0 or less here, so the sprite keeps
    // its picture.
    if (w <= 0 || h <= 0 || !factory_ || !graph_)
        return false;
    const auto part = RefPtr<ISurface>::Adopt(CreateLike(*factory_.Get(), *cg.Get(), int(w), int(h)));
    if (!part)
        return false;
    graph_->CopyPixel(part.Get(), 0, 0, cg.Get(), int(left), int(top), int(w), int(h));
    return SetSpritePicture(number, part.Get());
}

bool CSactEngine::SetSpriteCGFromFile(int number, const char* path)
{
    cgmanager::CCGManager* manager = GetCGManagerComponent();
    const auto picture = RefPtr<ISurface>::Adopt(manager && path ? manager->LoadCGFile(path) : nullptr);
    return picture && SetSpritePicture(number, picture.Get());
}

bool CSactEngine::SaveSpriteCG(int number, const char* fileName)
{
    // Looks in the current scene only, and numbers below 1 are refused before the lookup.
    const CSprite* sprite = number >= 1 ? FindSprite(number) : nullptr;
    if (!sprite || !sprite->GetSurface() || !encoder_ || !fileName)
        return false;
    const auto encoded = RefPtr<IMemory>::Adopt(encoder_->Encode(sprite->GetSurface(), 0));
    // A negative size is raised to 0, since converting it to size_t would give an enormous length.
    return encoded &&
        platform::fs::WriteFileAtomically(fileName, encoded->GetData(), std::size_t(std::max(encoded->GetSize(), 0)));
}

bool CSactEngine::CreateSpriteSurface(int number, int width, int height)
{
    // The size is tested before the factory is asked, so a refused size allocates nothing and
    // leaves the sprite as it was.
    const auto picture = RefPtr<ISurface>::Adopt(
        factory_ && ValidSize(width, height) ? factory_->CreateSurface(width, height, 32) : nullptr);
    return picture && SetSpritePicture(number, picture.Get());
}

bool CSactEngine::CreateFilledSprite(int number, int width, int height, int r, int g, int b, int a)
{
    // The fill writes every byte of every pixel: the picture need not be zeroed first.
    const auto picture = RefPtr<ISurface>::Adopt(factory_ && graph_ && ValidSize(width, height)
                                                     ? factory_->CreateForOverwrite(width, height, 32, true)
                                                     : nullptr);
    if (!picture)
        return false;
    graph_->FillPixel(picture.Get(), 0, 0, width, height, r, g, b, a);
    return SetSpritePicture(number, picture.Get());
}

bool CSactEngine::RemoveSprite(int number)
{
    // The result does not tell whether there was such a sprite.
    model_.DeleteSprite(number);
    return true;
}

// The pointer carries a reference that the caller has to release, which is why the capture below
// adopts it.
IGraphEngine* CSactEngine::QueryGraphEngine()
{
    IMainSystem* mainSystem = GetMainSystemObject();
    return mainSystem ? static_cast<IGraphEngine*>(mainSystem->QueryInterface(guids::GraphEngine)) : nullptr;
}

bool CSactEngine::CaptureScreenToSprite(int number)
{
    // The capture writes straight into this surface, so it must not be one that another sprite
    // also shows.
    ISurface* picture = model_.GetUniqueSurface(number);
    if (!picture)
        return false;
    // Brings the renderer's lists up to date with the scene before the capture. It also counts as
    // a frame in the frame rate.
    BuildFrame();
    const auto engine = RefPtr<IGraphEngine>::Adopt(QueryGraphEngine());
    return engine && engine->CaptureFrame(picture);
}

const std::vector<std::int32_t>& CSactEngine::RefreshSpriteList()
{
    // Copied into a member so that the returned reference outlives this call and does not follow
    // later changes to the sprites.
    spriteList_ = model_.GetCurrentScene().sprites.Numbers();
    return spriteList_;
}

} // namespace chipmunk
