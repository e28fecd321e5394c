/*
 * Runs one scene's frames: BuildModel advances the clock and the model, then BuildView and
 * DrawView work on the view, if there is one. The view comes and goes: SetDrawMode, Resume and
 * LoadState make it through CreateView, which hands it the settings kept in the members, so one
 * deleted by Suspend returns with the same screen offset and loading mode. Init comes first, as it
 * supplies the engine, the resources and the timer that the rest uses.
 */
#include "engine3d/core/seal_engine.h"

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/thread/worker_thread_manager.h"
#include "engine3d/foundation/device_thread.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/model/game_texture.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

CSealEngine::CSealEngine(CSoundManager* sounds, thread::CWorkerThreadManager* worker)
    : model_(worker),
      sounds_(sounds),
      worker_(worker)
{}

CSealEngine::~CSealEngine() { Reset(); }

void CSealEngine::ReleaseEngine() { engine_.Reset(); }

void CSealEngine::Reset()
{
    shaders_ = nullptr;
    // The view goes before the model is cleared, because its Init was given a pointer to model_.
    view_.reset();
    ReleaseEngine();
    // No job of any scene may run while this scene's objects go.
    if (worker_)
        worker_->WaitIdle();
    model_.Clear();
    gameTextures_ = nullptr;
    resources_ = nullptr;
    suspended_ = false;
}

bool CSealEngine::Init(IComponentSupplier* supplier, IGraphEngine* engine, CShaderManager* shaders,
                       CResourceManager* resources)
{
    // Reset nulls the resource, texture and shader pointers, so the new ones have to be stored
    // after it.
    Reset();
    SetSealEngineMainThread(std::this_thread::get_id());
    SetDeviceThread(std::this_thread::get_id());
    engine_ = RefPtr<IGraphEngine>::Share(engine);
    resources_ = resources;
    // One per resource manager, made on first use and kept by it.
    gameTextures_ = resources_ ? CGameTextureManager::Of(*resources_) : nullptr;
    shaders_ = shaders;
    model_.instances.SetResourceManager(resources_);
    if (!model_.Init())
        return false;
    IMainSystem* mainSystem = supplier ? supplier->GetMainSystem() : nullptr;
    auto* timer = mainSystem ? static_cast<ITimer*>(mainSystem->QueryInterface(guids::ITimer)) : nullptr;
    if (!timer)
        return false;
    clock_.SetTimer(timer);
    clock_.Restart();
    return true;
}

bool CSealEngine::BuildModel()
{
    // BuildView reads the clock without advancing it, so the model and the view work on the same
    // frame time.
    const int frameTime = clock_.Advance();
    SetSealEngineShowNow(false);
    model_.Update(frameTime, clock_.speed);
    FlushSealEngineErrors();
    SetSealEngineShowNow(true);
    return true;
}

bool CSealEngine::BuildView()
{
    // Having no view is a normal state, with a draw mode of 0 or below, and so no failure.
    if (suspended_ || !view_)
        return true;
    SetSealEngineShowNow(false);
    if (!view_->Build(clock_.FrameTime())) {
        ReportSealEngineError("%s", Sjis("ビューのビルドに失敗しました"));
        FlushSealEngineErrors();
        SetSealEngineShowNow(true);
        return false;
    }
    SetSealEngineShowNow(true);
    return true;
}

void CSealEngine::SetScreenOffset(int x, int y)
{
    screenOffsetX_ = x;
    screenOffsetY_ = y;
    if (view_)
        view_->SetScreenOffset(x, y);
}

bool CSealEngine::DrawView()
{
    if (suspended_ || !drawEnabled_ || !view_)
        return true;
    SetSealEngineShowNow(false);
    if (!view_->Draw()) {
        ReportSealEngineError("%s", Sjis("ビューの描画に失敗しました"));
        FlushSealEngineErrors();
        SetSealEngineShowNow(true);
        // A scene that failed once stays blank rather than failing every frame.
        drawEnabled_ = false;
        return false;
    }
    SetSealEngineShowNow(true);
    return true;
}

bool CSealEngine::CreateView()
{
    if (view_)
        return true;
    // Settings changed while there was no view were stored in the members only; they are handed
    // over here, before Init.
    view_ = std::make_unique<CSealView>(sounds_, worker_, shaders_);
    view_->SetThreadLoading(threadLoading_);
    view_->SetScreenOffset(screenOffsetX_, screenOffsetY_);
    view_->SetResourceManager(resources_);
    view_->SetGameTextureManager(gameTextures_);
    return view_->Init(engine_.Get(), &model_);
}

bool CSealEngine::SetDrawMode(int mode)
{
    // While suspended only the mode is stored. With mode 1 set during a suspension, Resume finds
    // GetDrawMode() >= 1 and makes the view then.
    if (!suspended_) {
        if (mode > 0)
            CreateView();
        else
            view_.reset();
    }
    model_.SetDrawMode(mode);
    return true;
}

void CSealEngine::SetThreadLoading(bool on)
{
    if (on == threadLoading_)
        return;
    model_.SetThreadLoading(on);
    if (view_)
        view_->SetThreadLoading(on);
    threadLoading_ = on;
}

bool CSealEngine::IsThreadLoading() const
{
    if (model_.IsLoading())
        return true;
    return view_ && (view_->IsBuilding() || !view_->SurfaceTextures().IsAllCreated() || !view_->ApplyDebugFlags());
}

bool CSealEngine::Suspend()
{
    if (suspended_)
        return true;
    if (IsThreadLoading())
        return ReportSealEngineError("%s", Sjis("スレッドローディング中はサスペンドできません"));
    view_.reset();
    suspended_ = true;
    return true;
}

bool CSealEngine::Resume()
{
    if (!suspended_)
        return true;
    if (IsThreadLoading())
        return ReportSealEngineError("%s", Sjis("スレッドローディング中はレジュームできません"));
    if (GetDrawMode() >= 1 && !CreateView())
        return ReportSealEngineError("%s", Sjis("レジュームでのDirect3Dオブジェクト作成に失敗しました"));
    clock_.Restart();
    // Cleared last, so a refusal or a failed CreateView above leaves the scene suspended and
    // Resume can be called again.
    suspended_ = false;
    return true;
}

bool CSealEngine::SaveState(fileimage::CFileImageMaker& image) const
{
    // The image records what the pending loads give, so they finish first.
    if (worker_ && model_.IsLoading())
        worker_->WaitIdle();
    // LoadState refuses any number but 0 and reads the parts back in exactly this order, so the
    // two methods have to change together.
    image.WriteInt(0); // version
    if (!model_.WriteState(image))
        return false;
    image.WriteU8(threadLoading_ ? 1 : 0);
    image.WriteU8(suspended_ ? 1 : 0);
    return true;
}

bool CSealEngine::LoadState(fileimage::CFileImageAnalyser& image)
{
    std::int32_t version = -1;
    if (!image.ReadInt(version) || version != 0 || !model_.ReadState(image))
        return false;
    std::uint8_t threadLoading = 0;
    if (!image.ReadU8(threadLoading))
        return false;
    // Off while the view is made and built, so that everything it needs is
    // built at once; the saved mode is stored after.
    threadLoading_ = false;
    // Read straight into the member, because the choice below and BuildView both depend on it.
    if (!image.ReadBool(suspended_))
        return false;
    // A suspended or undrawn scene has no view, whatever it had before.
    if (suspended_ || GetDrawMode() <= 0)
        view_.reset();
    else if (!CreateView())
        return false;
    clock_.Restart();
    // BuildView also answers true without a view, which is why view_ is tested again below.
    if (!BuildView())
        return false;
    if (view_) {
        UploadViewGradually();
        view_->SetThreadLoading(threadLoading == 1);
    }
    // Only a stored 1 turns thread loading on; a byte of 2, for example, counts as off.
    threadLoading_ = threadLoading == 1;
    return true;
}

// A view built by a load creates every missing surface texture in one build
// from then on, even once thread loading is back on.
void CSealEngine::UploadViewGradually() { view_->SetAllAtOnce(true); }

void CSealEngine::ReleaseDeviceObjects()
{
    // The view lets go of its device objects while the engine reference is still held.
    if (view_)
        view_->ReleaseDeviceObjects();
    ReleaseEngine();
}

} // namespace sealengine
