/*
 * Presents the engine's picture in a window, either directly or through a render texture that is
 * stretched to the client area. CSurfaceUpdater::Update first deals with a lost device, then lets
 * Prepare match the presenter to the current sizes and mode, then draws. CDXSystem holds the one
 * engine and makes it on demand, while CSurfaceD3DUpdater owns the objects needed for presenting.
 * A failed Prepare sets failed_, after which frames are skipped. Options that change go through
 * Rebuild, which drops the presenter so that the next update makes it anew.
 */
#include "render/graphics/surface_updater.h"

#include <cstring>
#include <utility>

#include "base/usernotice/message_box.h"
#include "platform/module/resources.h"
#include "platform/text/sjis.h"
#include "render/graphics/graph_engine.h"

namespace kelp0 {

using platform::text::Sjis;

namespace {

constexpr int kShaderResource = 106;

// The screen quad: transformed position, diffuse colour, one texture-coordinate pair.
struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};
// FillVertices copies these as raw bytes, so there may be no padding: seven fields of 4 bytes make
// 28.
static_assert(sizeof(ScreenVertex) == 28);

// 640 gives 1024 and 512 stays 512; zero and negative sizes give 1. The limit of 1 << 30 keeps the
// shift from overflowing an int.
int PowerOfTwoAtLeast(int size)
{
    int power = 1;
    while (power < size && power < (1 << 30))
        power <<= 1;
    return power;
}

} // namespace

// ---------------------------------------------------------------------------
// Options.

bool CDXOption::Set(int option, int value)
{
    if (option < 0 || option > 1)
        return false;
    // Setting the same value again is free; a real change rebuilds the device's resources.
    if (values_[option] == value)
        return true;
    // Stored before Rebuild, so that the rebuild already sees the new value. It stays stored even
    // if Rebuild fails.
    values_[option] = value;
    return updater_.Rebuild();
}

bool CDXOption::Get(int option, int& value)
{
    if (option < 0 || option > 1)
        return false;
    value = values_[option];
    return true;
}

// ---------------------------------------------------------------------------
// The engine's holder.

CDXSystem::CDXSystem(IDXOption& options) : options_(options) {}

CDXSystem::~CDXSystem() { ReleaseEngine(); }

// Kept here as well, because the engine may not exist yet; GetGraphEngine hands the values on when
// it makes one.
void CDXSystem::SetWindow(platform::window::Handle window, InstanceHandle instance)
{
    window_ = window;
    instance_ = instance;
    if (engine_) {
        engine_->SetWindow(window);
        engine_->SetInstance(instance);
    }
}

// The view size and instance count when the engine is first made; later calls return the existing
// engine and ignore them.
graphengine::CGraphEngine* CDXSystem::GetGraphEngine(InstanceHandle instance, int viewWidth, int viewHeight)
{
    if (!engine_) {
        engine_.Reset(new graphengine::CGraphEngine(viewWidth, viewHeight));
        engine_->SetWindow(window_);
        engine_->SetInstance(instance ? instance : instance_);
        engine_->SetOption(&options_);
    }
    // The caller gets a reference of its own, besides the holder's, and has to release it.
    engine_->AddRef();
    return engine_.Get();
}

void CDXSystem::ReleaseEngine()
{
    // Emptied before the engine goes, so that nothing reaches it through the holder.
    RefPtr<graphengine::CGraphEngine> engine = std::move(engine_);
    if (engine)
        engine->DetachListeners();
}

// ---------------------------------------------------------------------------
// The presenter's objects.

CSurfaceD3DUpdater::CSurfaceD3DUpdater(CDXSystem& holder) : holder_(holder) {}

CSurfaceD3DUpdater::~CSurfaceD3DUpdater() { Release(); }

// Starts over from nothing, so it serves both for the first set-up and for a change of size or
// mode. The sizes, fitted_ and scaled_ must be in place before FillVertices, which computes the
// quad from them.
bool CSurfaceD3DUpdater::Create(int viewWidth, int viewHeight, bool useRenderTarget, int clientWidth, int clientHeight,
                                InstanceHandle instance, int shaderMode)
{
    Release();
    engine_.Reset(holder_.GetGraphEngine(instance, viewWidth, viewHeight));
    if (!engine_->CreateDevice()) {
        Release();
        return false;
    }
    view_ = {viewWidth, viewHeight};
    // The texture is rounded up to powers of two, so the view usually fills just its top left
    // part: a 640 by 480 view lies in a 1024 by 512 texture.
    texture_ = {PowerOfTwoAtLeast(viewWidth), PowerOfTwoAtLeast(viewHeight)};
    client_ = {clientWidth, clientHeight};
    fitted_ = ComputeFittedSize(view_, client_);
    // One larger side is enough to choose DrawScaled, which needs the render texture and fails
    // without it.
    scaled_ = viewWidth < clientWidth || viewHeight < clientHeight;

    if (useRenderTarget) {
        renderTexture_.Reset(engine_->CreateRenderTexture());
        if (!renderTexture_->Create(texture_.width, texture_.height, 1, 1, engine_->GetMultisampleKind(), false))
            return ShowErrorMessage(Sjis("レンダリングターゲットの作成に失敗しました\n(%d x %d)"), texture_.width,
                                    texture_.height);
        // Limits drawing to the view's part of the larger texture, the same part that FillVertices
        // samples.
        viewport_.Reset(engine_->CreateViewport());
        viewport_->SetRect(0, 0, viewWidth, viewHeight, 0.0f, 1.0f);
    }

    vertexBuffer_.Reset(engine_->CreateVertexBuffer());
    static constexpr std::int32_t kKinds[] = {0, 4, 6};
    if (!vertexBuffer_->Create(4, kKinds, 3, false))
        return ShowErrorMessage("%s", Sjis("頂点バッファの作成に失敗しました"));
    if (!FillVertices())
        return false;

    // Without an instance or shader model 3 the shader is left out and this is no error;
    // DrawScaled then falls back to mode 0.
    if (shaderMode == 1 && instance && engine_->SupportsShaderModel3() && !LoadShaderResource(instance))
        return ShowErrorMessage("%s", Sjis("シェーダの読み込みに失敗しました"));
    // Stores the mode that was asked for, not the one in effect. Prepare compares it with the next
    // request and would otherwise build everything again on each update.
    shaderMode_ = shaderMode;
    return true;
}

// The objects made by the engine go before the presenter's reference to it. The holder may still
// keep the engine alive afterwards.
void CSurfaceD3DUpdater::Release()
{
    pixelShader_.Reset();
    vertexBuffer_.Reset();
    viewport_.Reset();
    renderTexture_.Reset();
    view_ = {};
    client_ = {};
    fitted_ = {};
    engine_.Reset();
}

// Writes the four corners of the quad in strip order, centred in the client area. HandleLostDevice
// calls it again after resources have been restored.
bool CSurfaceD3DUpdater::FillVertices()
{
    if (!vertexBuffer_)
        return false;
    const PixelSize drawn = scaled_ ? fitted_ : view_;
    const int offsetX = (client_.width - fitted_.width) / 2;
    // With a fitted size of 1440 by 1080 in a 1920 by 1080 client area the offsets are 240 and 0,
    // so x runs from 239.5 to 1679.5. Negative offsets, from a client area smaller than the
    // picture, are raised to 0 below.
    const int offsetY = (client_.height - fitted_.height) / 2;
    // Texels meet pixels half a pixel up and left of their centres.
    const float x0 = float(offsetX < 0 ? 0 : offsetX) - 0.5f;
    const float y0 = float(offsetY < 0 ? 0 : offsetY) - 0.5f;
    const float x1 = x0 + float(drawn.width);
    const float y1 = y0 + float(drawn.height);
    // The share of the texture that the view covers: 640 / 1024 = 0.625 and 480 / 512 = 0.9375.
    // Going up to 1 would show the unused rest.
    const float u = float(view_.width) / float(texture_.width);
    const float v = float(view_.height) / float(texture_.height);
    const ScreenVertex quad[4] = {{x0, y0, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                  {x1, y0, 0.5f, 1.0f, 0xFFFFFFFFu, u, 0.0f},
                                  {x0, y1, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, v},
                                  {x1, y1, 0.5f, 1.0f, 0xFFFFFFFFu, u, v}};
    void* data = vertexBuffer_->Lock();
    if (!data)
        return false;
    std::memcpy(data, quad, sizeof quad);
    return vertexBuffer_->Unlock();
}

bool CSurfaceD3DUpdater::LoadShaderResource(InstanceHandle instance)
{
    platform::module::Resource resource;
    if (!engine_ || !platform::module::FindResource(instance, "PSO", kShaderResource, resource))
        return false;
    pixelShader_.Reset();
    pixelShader_.Reset(engine_->CreatePixelShader());
    if (!pixelShader_->Create(resource.data, int(resource.size))) {
        // A shader that could not be created is dropped, because DrawScaled takes a non-null
        // pointer as a usable one.
        pixelShader_.Reset();
        return false;
    }
    return true;
}

bool CSurfaceD3DUpdater::Draw()
{
    graphengine::CGraphEngine* engine = holder_.Engine();
    // Nothing to show counts as success, and the window's content is left alone.
    if (!engine || !engine->IsAnyListenerDrawing())
        return true;
    return scaled_ ? DrawScaled() : DrawDirect();
}

bool CSurfaceD3DUpdater::DrawDirect()
{
    graphengine::CGraphEngine* engine = holder_.Engine();
    if (!engine || !engine->BuildListeners())
        return false;
    engine->ResetStates();
    if (!engine->BeginScene())
        return false;
    const bool drawn = engine->DrawListeners();
    // EndScene is called first, whatever `drawn` says, so a begun scene is closed. After a failed
    // draw the frame is still presented, but the result is false.
    if (!engine->EndScene() && drawn)
        return false;
    const bool presented = engine->Present();
    return drawn && presented;
}

// Draws the listeners into the texture, then the texture as a quad onto the window's target. Both
// steps lie in one scene, and the texture must have stopped being the target before it is sampled.
bool CSurfaceD3DUpdater::DrawScaled()
{
    graphengine::CGraphEngine* engine = holder_.Engine();
    if (!engine || !renderTexture_ || !viewport_ || !engine->BuildListeners())
        return false;
    engine->ResetStates();
    // Done while the window's target is still bound. The quad covers just the fitted rectangle, so
    // the borders around it keep this black.
    engine->ClearTargetAndDepth(0, 1.0f);
    if (!engine->BeginScene())
        return false;
    if (!renderTexture_->BeginRender() || !viewport_->Apply() || !engine->DrawListeners()) {
        // Undone in reverse order, the viewport inside the target. EndRender is needed even if
        // BeginRender itself failed, since that may already have saved the target.
        viewport_->Restore();
        renderTexture_->EndRender();
        engine->EndScene();
        engine->Present();
        return false;
    }
    viewport_->Restore();
    renderTexture_->EndRender();

    const int mode = shaderMode_ == 1 && pixelShader_ ? 1 : 0;
    bool ok = SetScaledStates(mode) && renderTexture_->SetToStage(0) && vertexBuffer_->SetStream() &&
        vertexBuffer_->DrawStrip();
    // The call stands on the left of && so that it runs even after a failed draw. EndScene and
    // Present below are ordered the same way, so each begun scene is ended and presented.
    if (mode == 1)
        ok = pixelShader_->ClearConstantCache() && ok;
    // The next frame renders into this texture: it may not stay bound for sampling.
    renderTexture_->RemoveFromStage(0);
    ok = engine->EndScene() && ok;
    return engine->Present() && ok;
}

// Expects the engine and the render texture to exist, which DrawScaled has checked. Mode 0 ends
// with the fixed-function set-up; mode 1 goes on to bind the shader and fill its registers 0 to
// 17.
bool CSurfaceD3DUpdater::SetScaledStates(int mode)
{
    graphengine::CGraphEngine* engine = holder_.Engine();
    engine->SetZEnable(false);
    engine->SetZWriteEnable(false);
    engine->SetTextureFilter(0, mode == 0 ? 1 : 0, false);
    engine->SetTextureClamp(0, true);
    // No shaders and the plain stage set-up; the bicubic shader then takes the pixel stage.
    engine->SetFixedFunctionSprite(false, false, false);
    engine->SetBlendMode(0);
    if (mode == 0)
        return true;
    if (!pixelShader_->SetShader())
        return false;
    const float width = float(renderTexture_->GetWidth());
    const float height = float(renderTexture_->GetHeight());
    bool ok = pixelShader_->SetVector(0, width, height, 0.0f, 0.0f);
    // The last column and row of the view in texture coordinates, not those of the texture: 639 /
    // 1024 for a 640 wide view.
    ok = pixelShader_->SetVector(1, float(view_.width - 1) / width, float(view_.height - 1) / height, 0.0f, 0.0f) && ok;
    // Registers 2 to 17 hold the offsets of the 4 by 4 texels that bicubic filtering reads, row by
    // row from -1 to 2. Register 7 is the zero offset.
    int reg = 2;
    for (int dy = -1; dy <= 2; ++dy)
        for (int dx = -1; dx <= 2; ++dx)
            ok = pixelShader_->SetVector(reg++, float(dx) / width, float(dy) / height, 0.0f, 0.0f) && ok;
    return ok;
}

// ---------------------------------------------------------------------------
// The updater.

CSurfaceUpdater::~CSurfaceUpdater() { ReleaseAll(); }

// The presenter goes first because it has its own reference to the engine and objects made by it.
void CSurfaceUpdater::ReleaseAll()
{
    presenter_.Release();
    holder_.ReleaseEngine();
}

void CSurfaceUpdater::SetWindow(platform::window::Handle window, InstanceHandle instance)
{
    holder_.SetWindow(window, instance);
}

// An existing engine is told at once; the presenter follows at the next Prepare, which finds its
// view size out of date.
void CSurfaceUpdater::SetViewSize(int width, int height)
{
    view_ = {width, height};
    if (graphengine::CGraphEngine* engine = holder_.Engine())
        engine->SetViewSize(width, height);
}

bool CSurfaceUpdater::HasDevice() const
{
    graphengine::CGraphEngine* engine = holder_.Engine();
    return engine && engine->HasDevice();
}

// Skipped updates, while suspended, nested or without a view size, return true, so the caller does
// not take them for errors.
bool CSurfaceUpdater::Update(InstanceHandle instance, int shaderMode)
{
    // A box asked while a frame is drawn pumps the window's paints: that frame is not begun again inside itself.
    if (suspended_ || updating_ || view_.width < 1 || view_.height < 1)
        return true;
    updating_ = true;
    const bool updated = UpdateOnce(instance, shaderMode);
    updating_ = false;
    return updated;
}

bool CSurfaceUpdater::UpdateOnce(InstanceHandle instance, int shaderMode)
{
    // Has to come first, so that Prepare and Draw work with restored resources.
    if (!HandleLostDevice())
        return false;
    Prepare(instance, shaderMode);
    // Prepare reports a failure through failed_, which is checked here in place of its result;
    // later updates then end here as well without drawing.
    if (failed_)
        return true;
    if (HasDevice() && !presenter_.Draw())
        return false;
    return true;
}

bool CSurfaceUpdater::Prepare(InstanceHandle instance, int shaderMode)
{
    if (failed_)
        return false;
    graphengine::CGraphEngine* engine = holder_.Engine();
    const bool device = HasDevice();
    const bool drawing = engine && engine->IsAnyListenerDrawing();
    // While the picture fits the client area without scaling up and no listener draws, no device
    // is made, unless option 1 is non-zero.
    if (!device && client_.width <= view_.width && client_.height <= view_.height && !drawing) {
        int always = 0;
        if (!options_.Get(1, always) || always == 0)
            return true;
    }
    // Needs an existing device, so it is false on the very first pass even when the client area is
    // larger. It also changes when listeners start or stop drawing, which makes the comparison
    // below rebuild the presenter.
    const bool useRenderTarget = device && drawing && (client_.width > view_.width || client_.height > view_.height);
    if (presenter_.Exists() && presenter_.HasRenderTarget() == useRenderTarget && presenter_.GetViewSize() == view_ &&
        presenter_.GetClientSize() == client_ && presenter_.GetShaderMode() == shaderMode)
        return true;
    if (!presenter_.Create(view_.width, view_.height, useRenderTarget, client_.width, client_.height, instance,
                           shaderMode)) {
        failed_ = true;
        return false;
    }
    // The device exists only now: the first frame gets the render texture a
    // larger client area needs, instead of failing until the next one.
    if (!device && HasDevice())
        return Prepare(instance, shaderMode);
    return true;
}

// Returns true when there was nothing to do. Otherwise resources are released before they are
// restored, and the quad is written again if the presenter has a vertex buffer.
bool CSurfaceUpdater::HandleLostDevice()
{
    if (failed_)
        return true;
    graphengine::CGraphEngine* engine = holder_.Engine();
    if (!engine || !engine->WaitDeviceReset())
        return true;
    if (!engine->ReleaseResources() || !engine->RestoreResources())
        return false;
    return !presenter_.HasVertices() || presenter_.FillVertices();
}

bool CSurfaceUpdater::ReleaseDeviceObjects()
{
    if (!HasDevice())
        return false;
    holder_.Engine()->ReleaseResources();
    return true;
}

bool CSurfaceUpdater::RestoreDeviceObjects()
{
    graphengine::CGraphEngine* engine = holder_.Engine();
    return engine && engine->RestoreResources();
}

bool CSurfaceUpdater::Rebuild()
{
    // Stops Update for the duration: the error box below can pump paint messages, and a frame must
    // not start with resources half restored.
    suspended_ = true;
    // The next Prepare finds no presenter and creates it with the new options. The engine itself
    // lives on in the holder.
    presenter_.Release();
    bool ok = true;
    if (HasDevice()) {
        graphengine::CGraphEngine* engine = holder_.Engine();
        ok = engine->ReleaseResources();
        if (ok && !engine->RestoreResources())
            ok = ShowErrorMessage("%s", Sjis("Direct3Dの再構築に失敗しました"));
    }
    suspended_ = false;
    return ok;
}

bool CSurfaceUpdater::CaptureView(ISurface* surface)
{
    // Here and below, true means no error, not that a picture was taken: the surface is left
    // untouched when there is nothing to capture.
    if (failed_)
        return true;
    graphengine::CGraphEngine* engine = holder_.Engine();
    if (!HasDevice() || !engine->IsAnyListenerDrawing())
        return true;
    HandleLostDevice();
    return engine->CaptureFrame(surface);
}

// Until a client size is known the view stands in for it, so the coordinate conversions still have
// a usable rectangle.
ViewFit CSurfaceUpdater::Fit() const
{
    const PixelSize client = client_.width > 0 && client_.height > 0 ? client_ : view_;
    return {view_, client, ComputeFittedSize(view_, client)};
}

bool CSurfaceUpdater::ClientToView(int x, int y, int& viewX, int& viewY) const
{
    // The namespace is spelled out because the member of the same name hides the free function.
    return kelp0::ClientToView(Fit(), x, y, viewX, viewY);
}

bool CSurfaceUpdater::ViewToClient(int x, int y, int& clientX, int& clientY) const
{
    return kelp0::ViewToClient(Fit(), x, y, clientX, clientY);
}

// Gives where the picture starts in the client area and its scale on each axis: a 640 wide view
// fitted to 1440 has scaleX 2.25. An empty view gives 1 instead of dividing by zero.
void CSurfaceUpdater::GetImageTransform(int& offsetX, int& offsetY, float& scaleX, float& scaleY) const
{
    const ViewFit fit = Fit();
    const PixelSize offset = FittedImageOffset(fit);
    offsetX = offset.width;
    offsetY = offset.height;
    scaleX = fit.view.width > 0 ? float(fit.fitted.width) / float(fit.view.width) : 1.0f;
    scaleY = fit.view.height > 0 ? float(fit.fitted.height) / float(fit.view.height) : 1.0f;
}

} // namespace kelp0
