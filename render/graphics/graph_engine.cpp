// CGraphEngine, the graphics engine: its device, the plug-ins that listen to
// it, the factory of its graphics objects, the frame, the device's
// capabilities and the state presets. It keeps the device and the states last
// set on it in CImpl (graph_engine_impl.h).
//
// Sections, each opened by its marker line "// [name]":
//   [object]       made, counted and destroyed
//   [device]       the device made and reset, the view size, resources released and restored
//   [listeners]    the plug-ins told of builds and draws
//   [factory]      graphics objects made and listed; cached textures, garbage, memory
//   [frame]        clears, the scene's begin and end, presenting, capturing a frame
//   [capabilities] formats, multisampling, shader models, anisotropy
//   [states]       the presets the drawing code asks for, sent through CImpl
#include "render/graphics/graph_engine.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "base/debug/debug_print.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "render/graphics/buffers.h"
#include "render/graphics/builtin_shaders.h"
#include "render/graphics/graph_engine_impl.h"
#include "render/graphics/render_texture.h"
#include "render/graphics/shaders.h"
#include "render/graphics/sprite_shader.h"
#include "render/graphics/texture.h"
#include "render/graphics/texture_atlas.h"

namespace graphengine {

namespace gfx = platform::gfx;
using platform::text::Sjis;

namespace {

// The text goes in as an argument of "%s", so a percent sign in a message is not taken for a
// format.
void ShowMessage(const char* utf8) { ShowErrorMessage("%s", Sjis(utf8)); }

// Sample counts whose refusal was reported during this run.
std::set<int>& ReportedSampleCounts()
{
    // Static, so engines made later in the same process share it and do not repeat a report.
    static std::set<int> reported;
    return reported;
}

// Tells whether the adapter takes this sample count, and warns the user when it does not.
bool CheckMultisample(gfx::CDirect3D* d3d, int samples)
{
    if (gfx::Succeeded(d3d->CheckDeviceMultiSampleType(samples)))
        return true;
    // insert reports true the first time a number goes in, so a repeated refusal of 4 samples
    // returns false without a second message.
    if (ReportedSampleCounts().insert(samples).second)
        ShowMessage("このビデオカードでは、指定されたアンチエイリアシングモードは\n対応していない可能性があります");
    return false;
}

// A missing option object or a failed read counts as 0, which the callers here take as no
// anti-aliasing and no waiting for the vertical retrace.
int OptionValue(IDXOption* option, int number)
{
    int value = 0;
    if (!option || !option->Get(number, value))
        return 0;
    return value;
}

// A shader that does not compile or link says why in the developer output.
void PrintShaderLog(const char* text) { DebugPrint("%s\n", text); }

} // namespace

// [object] Made, counted and destroyed.
CGraphEngine::CGraphEngine(int viewWidth, int viewHeight)
    : viewWidth_(viewWidth),
      viewHeight_(viewHeight),
      impl_(std::make_unique<CImpl>()),
      textureCache_(std::make_unique<CTextureManager>(this)),
      atlas_(std::make_unique<CTextureAtlas>(this)),
      spriteShader_(std::make_unique<CSpriteShader>())
{
    // A function-local static runs its initialiser once per process, with the first engine. The
    // comma expression registers the archive and the log sink before MakeDevice can load a shader.
    static const bool registered = (RegisterBuiltInShaderArchive(), gfx::SetShaderLogSink(PrintShaderLog), true);
    (void)registered;
}

// Takes things down from the users to what they use: caches, then the object lists, then the state
// cache, the device and the Direct3D object. The lists must go while impl_ and the device still
// exist, because destructors call back into the engine; a viewport that is still applied, for one,
// restores the device's old viewport.
CGraphEngine::~CGraphEngine()
{
    spriteShader_->Clear();
    textureCache_.reset();
    atlas_.reset();
    pixelShaders_.ReleaseAll();
    vertexShaders_.ReleaseAll();
    depthSurfaces_.ReleaseAll();
    viewports_.ReleaseAll();
    renderTextures_.ReleaseAll();
    textures_.ReleaseAll();
    indexBuffers_.ReleaseAll();
    vertexBuffers_.ReleaseAll();
    impl_->Reset();
    device_.Reset();
    DropDirect3D();
    listeners_.clear();
}

int CGraphEngine::AddRef() { return ++refs_; }

int CGraphEngine::Release()
{
    const int left = --refs_;
    if (left <= 0) {
        // No member may be touched after this, hence the constant returned below.
        delete this;
        return 0;
    }
    return left;
}

void CGraphEngine::DropDirect3D() { d3d_.Reset(); }

// [device] The device.

bool CGraphEngine::CreateDevice()
{
    // A second call keeps the existing device and reports success.
    if (impl_->Device())
        return true;
    if (!MakeDevice())
        return false;
    // Remembers that a device was asked for, so RestoreResources makes one again after a reset; an
    // engine that never had one is left without.
    published_ = true;
    return true;
}

// Makes the device in stages: the Direct3D object, the capabilities, a list of processing modes,
// up to two attempts at creation, then the shader check, the sprite shader and the default states.
// It needs window_. A failure before the device exists also drops the Direct3D object; a later one
// drops just the device.
bool CGraphEngine::MakeDevice()
{
    if (!window_)
        return false;
    // The Direct3D object outlives a reset, since ReleaseResources does not drop it, and is reused
    // here.
    if (!d3d_) {
        d3d_.Reset(gfx::CDirect3D::Create());
        if (!d3d_) {
            ShowMessage("IDirect3D9の作成に失敗しました");
            return false;
        }
    }
    gfx::Caps caps;
    if (!gfx::Succeeded(d3d_->GetDeviceCaps(caps))) {
        ShowMessage("Direct3Dデバイス情報の取得に失敗しました");
        DropDirect3D();
        return false;
    }
    // Listed from most to least demanding and tried in that order. A card with hardware transform,
    // vertex shaders and pure device support gets three entries; one without hardware transform
    // gets the software entry alone.
    std::vector<std::uint32_t> behaviours;
    if (caps.hardwareTransformAndLight && caps.vertexShaderVersion >= 11) {
        if (caps.pureDevice)
            behaviours.push_back(gfx::kCreateHardwareVertexProcessing | gfx::kCreatePureDevice);
        behaviours.push_back(gfx::kCreateHardwareVertexProcessing);
    }
    behaviours.push_back(gfx::kCreateSoftwareVertexProcessing);

    gfx::CDevice* device = nullptr;
    int samples = 0;
    // The second round runs just when the first made no device and anti-aliasing was on in the
    // options.
    for (int attempt = 0; attempt < 2 && !device; ++attempt) {
        // Read again in each round, because a failed round sets it to 0.
        const int level = OptionValue(option_, 0);
        // Levels 1 to 4 become 2, 4, 8 and 16 samples; other values mean no multisampling. A count
        // the adapter refuses also falls back to none without ending the attempt.
        samples = level >= 1 && level <= 4 ? 1 << level : 0;
        if (samples && !CheckMultisample(d3d_.Get(), samples))
            samples = 0;
        gfx::PresentParameters params;
        params.multiSampleCount = samples;
        params.autoDepthStencil = true;
        params.depthFormat = gfx::Format::D16;
        params.waitVerticalRetrace = OptionValue(option_, 1) == 1;
        // The owner draws the view at its own size: a client area smaller than
        // the view shows its corner of it instead of a squeezed copy.
        int clientWidth = 0, clientHeight = 0;
        if (platform::window::GetClientSize(window_, clientWidth, clientHeight)) {
            // Each axis is taken by itself: a view of 1280 x 720 in a client area of 800 x 900
            // gives a back buffer of 1280 x 900.
            params.backBufferWidth = std::max(clientWidth, viewWidth_);
            params.backBufferHeight = std::max(clientHeight, viewHeight_);
        }
        for (std::uint32_t behaviour : behaviours)
            if (gfx::Succeeded(d3d_->CreateDevice(window_, behaviour, params, &device)))
                break;
        // The option itself is changed, not just this attempt. With level 3, for example, round
        // one asks for 8 samples in each mode; if they fail, level 0 is stored and round two asks
        // for none.
        if (!device) {
            if (option_ && OptionValue(option_, 0) != 0)
                option_->Set(0, 0); // anti-aliasing off, then one more attempt
            else
                break;
        }
    }
    if (!device) {
        ShowMessage("Direct3DDevice9の作成に失敗しました");
        DropDirect3D();
        return false;
    }
    device_.Reset(device);
    // impl_ has to know the device before anything below sends states through it; HasDevice and
    // CreateDevice also judge by impl_.
    impl_->SetDevice(device_.Get());
    // Undoes the two assignments above, state cache first, so that it does not outlive the device
    // it points to.
    auto fail = [this](const char* message) {
        ShowMessage(message);
        impl_->Reset();
        device_.Reset();
        return false;
    };
    // Reads the capabilities from device_, so it cannot run before the device is stored.
    if (!SupportsShaderModel2())
        return fail("シェーダモデル2.0非対応の環境では動作しません");
    // Done for each new device, which is how the sprite shader comes back after a reset.
    if (!spriteShader_->LoadFromResource(instance_, this))
        return fail("スプライトシェーダの初期化に失敗しました");
    // A new device has its own defaults (depth test on, textures wrapping);
    // later frames start from the engine's, which the last frame's reset
    // left, and so must the first frame or a capture taken before it.
    impl_->ResetStates();
    // Set after ResetStates so that the reset cannot undo it. samples holds what the device was
    // really made with, which may be 0 although the option asks for more.
    if (samples)
        impl_->SetRenderState(gfx::RS_MULTISAMPLEANTIALIAS, 1);
    return true;
}

bool CGraphEngine::HasDevice() { return impl_->Device() != nullptr; }

// Stores the numbers only; a device that already exists keeps its back buffer, and MakeDevice
// reads the new size when it next makes one.
bool CGraphEngine::SetViewSize(int width, int height)
{
    viewWidth_ = width;
    viewHeight_ = height;
    return true;
}

// True means the device can now be reset and the caller should go through ReleaseResources and
// RestoreResources. False covers a working device, a missing or minimized window, no device, and
// any other cooperative level.
bool CGraphEngine::WaitDeviceReset()
{
    if (!window_ || !device_ || platform::window::IsMinimized(window_))
        return false;
    gfx::CooperativeLevel level = device_->TestCooperativeLevel();
    if (level == gfx::CooperativeLevel::Ok)
        return false;
    // Blocks the calling thread while the device stays lost, asking again after sleeps of at least
    // a millisecond.
    while (level == gfx::CooperativeLevel::Lost) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        level = device_->TestCooperativeLevel();
    }
    return level == gfx::CooperativeLevel::NotReset;
}

namespace {

template <class T>
void ReleaseEach(CGraphicsObjectManager<T>& list)
{
    // Walks a copy, so a change to the list during the calls does not upset the loop.
    const std::vector<T*> objects = list.Objects();
    for (T* object : objects)
        object->ReleaseDeviceObjects();
}

// Stops at the first object that fails; those after it stay without device objects.
template <class T>
bool RestoreEach(CGraphicsObjectManager<T>& list)
{
    const std::vector<T*> objects = list.Objects();
    for (T* object : objects)
        if (!object->Restore())
            return false;
    return true;
}

} // namespace

// Frees what lives on the device, then the state cache, then the device itself, since these
// objects must not outlast it. The engine's objects stay in their lists with their shapes, ready
// for RestoreResources. Viewports are passed over because they hold no device object.
bool CGraphEngine::ReleaseResources()
{
    ReleaseEach(vertexBuffers_);
    ReleaseEach(indexBuffers_);
    ReleaseEach(textures_);
    atlas_->ReleaseDeviceObjects();
    ReleaseEach(renderTextures_);
    ReleaseEach(depthSurfaces_);
    ReleaseEach(vertexShaders_);
    ReleaseEach(pixelShaders_);
    impl_->Reset();
    device_.Reset();
    return true;
}

bool CGraphEngine::RestoreResources()
{
    // Goes through CreateDevice, which finds impl_ emptied by ReleaseResources and so makes a new
    // device.
    if (published_ && !CreateDevice())
        return false;
    // An engine that never had a device has nothing to restore, and that is a success.
    if (!HasDevice())
        return true;
    // The chain ends at the first failure, so false can leave some lists restored and others not.
    return RestoreEach(vertexBuffers_) && RestoreEach(indexBuffers_) && RestoreEach(textures_) && atlas_->Restore() &&
        RestoreEach(renderTextures_) && RestoreEach(depthSurfaces_) && RestoreEach(vertexShaders_) &&
        RestoreEach(pixelShaders_);
}

// [listeners] Listeners.

bool CGraphEngine::AddListener(IDXPlugin* listener)
{
    // Null and repeated listeners are refused, so a listener is built and drawn once per pass. The
    // order of adding is the order of building and drawing.
    if (!listener || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
        return false;
    listeners_.push_back(listener);
    return true;
}

bool CGraphEngine::RemoveListener(IDXPlugin* listener)
{
    const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found == listeners_.end())
        return false;
    listeners_.erase(found);
    return true;
}

void CGraphEngine::DetachListeners()
{
    // Detach may lead a listener to call RemoveListener, which would invalidate iterators into
    // listeners_; the copy keeps the loop whole.
    const std::vector<IDXPlugin*> listeners = listeners_;
    for (IDXPlugin* listener : listeners)
        listener->Detach();
    // Picks up the graphics objects the listeners let go while detaching.
    CollectGarbage();
}

// Builds in list order and stops at the first failure, in which case garbage is not collected
// either.
bool CGraphEngine::BuildListeners()
{
    // Goes by index and reads the size anew each time: a listener added during a Build may move
    // the vector's storage, which would break an iterator, and it still gets its turn in this
    // pass.
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        if (!listeners_[i]->Build())
            return false;
    CollectGarbage();
    return true;
}

// Same order and same index loop as BuildListeners; a false from one listener keeps the later ones
// from drawing.
bool CGraphEngine::DrawListeners()
{
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        if (!listeners_[i]->Draw())
            return false;
    return true;
}

bool CGraphEngine::IsAnyListenerDrawing()
{
    return std::any_of(listeners_.begin(), listeners_.end(), [](IDXPlugin* l) { return l->NeedsDirect3D(); });
}

// [factory] The factory.

template <class T, class Make>
T* CGraphEngine::Listed(CGraphicsObjectManager<T>& list, Make make)
{
    // The object arrives with one reference and leaves with two. When the caller releases its own,
    // the list's still keeps the object alive until it is collected.
    T* object = make();
    object->AddRef(); // the caller's; the construction reference is the list's
    list.Add(object);
    return object;
}

// Like the other Create functions below, returns an empty object with a reference the caller must
// release; it gets its contents from its own Create or loading call.
IDepthSurface* CGraphEngine::CreateDepthSurface()
{
    return Listed(depthSurfaces_, [this] { return new CDepthSurface(this); });
}

IIndexBuffer* CGraphEngine::CreateIndexBuffer()
{
    return Listed(indexBuffers_, [this] { return new CIndexBuffer(this); });
}

IPixelShader* CGraphEngine::CreatePixelShader()
{
    return Listed(pixelShaders_, [this] { return new CPixelShader(this); });
}

IRenderTexture* CGraphEngine::CreateRenderTexture()
{
    return Listed(renderTextures_, [this] { return new CRenderTexture(this); });
}

ITexture* CGraphEngine::CreateTexture()
{
    return Listed(textures_, [this] { return new CEngineTexture(this); });
}

IVertexBuffer* CGraphEngine::CreateVertexBuffer()
{
    return Listed(vertexBuffers_, [this] { return new CVertexBuffer(this); });
}

IVertexShader* CGraphEngine::CreateVertexShader()
{
    return Listed(vertexShaders_, [this] { return new CVertexShader(this); });
}

IViewport* CGraphEngine::CreateViewport()
{
    return Listed(viewports_, [this] { return new CViewport(this); });
}

ITexture* CGraphEngine::GetCachedTexture(ISurface* surface, bool mipmaps, int, int*, int*)
{
    // The cache is gone once the destructor has reset it, and the answer is then null. The unnamed
    // parameters have no effect.
    return textureCache_ ? textureCache_->Get(surface, mipmaps) : nullptr;
}

// Gives the surface's picture as part of a shared page. x and y receive its place there and page
// identifies the page; each may be null, and none is written when the atlas has no texture to
// give.
ITexture* CGraphEngine::GetSharedTexture(ISurface* surface, int* x, int* y, const void** page)
{
    CSharedTexture* shared = atlas_->Get(surface);
    if (!shared)
        return nullptr;
    if (x)
        *x = shared->X();
    if (y)
        *y = shared->Y();
    if (page)
        *page = shared->Page();
    return shared;
}

// The texture cache and the atlas go first, so that textures they give up can be collected from
// the lists in this same pass.
void CGraphEngine::CollectGarbage()
{
    textureCache_->Collect();
    atlas_->Collect();
    vertexBuffers_.Collect();
    indexBuffers_.Collect();
    textures_.Collect();
    renderTextures_.Collect();
    viewports_.Collect();
    depthSurfaces_.Collect();
    vertexShaders_.Collect();
    pixelShaders_.Collect();
}

int CGraphEngine::GetUsedMemory()
{
    long long total = 0;
    for (auto* o : vertexBuffers_.Objects())
        total += o->MemorySize();
    for (auto* o : indexBuffers_.Objects())
        total += o->MemorySize();
    for (auto* o : textures_.Objects())
        total += o->MemorySize();
    // Shared pictures count as their own textures would, once, so the figure does not depend on sharing.
    total += atlas_->MemorySize(*textureCache_);
    for (auto* o : renderTextures_.Objects())
        total += o->MemorySize();
    for (auto* o : depthSurfaces_.Objects())
        total += o->MemorySize();
    for (auto* o : vertexShaders_.Objects())
        total += o->MemorySize();
    for (auto* o : pixelShaders_.Objects())
        total += o->MemorySize();
    // Summed in 64 bits and capped: a total of 3,000,000,000 bytes is reported as 2,147,483,647
    // instead of turning negative.
    return static_cast<int>(std::min<long long>(total, 0x7FFFFFFF));
}

void CGraphEngine::SetMipmapColoring(bool on)
{
    // Without this test a repeated call would rebuild every texture for nothing.
    if (on == mipmapColoring_)
        return;
    mipmapColoring_ = on;
    const std::vector<CEngineTexture*> textures = textures_.Objects();
    for (CEngineTexture* texture : textures) {
        // The textures are dropped and made again so that the new setting reaches those that
        // already exist, not just later ones.
        texture->ReleaseDeviceObjects();
        texture->Restore();
    }
}

// [frame] The frame.

bool CGraphEngine::ClearTarget(std::uint32_t color)
{
    if (!device_)
        return false;
    // The depth value is not used, since only the target flag is passed.
    device_->Clear(gfx::kClearTarget, color, 1.0f);
    return true;
}

bool CGraphEngine::ClearTargetAndDepth(std::uint32_t color, float depth)
{
    if (!device_)
        return false;
    device_->Clear(gfx::kClearTarget | gfx::kClearZBuffer, color, depth);
    return true;
}

bool CGraphEngine::ClearDepth(float depth)
{
    if (!device_)
        return false;
    device_->Clear(gfx::kClearZBuffer, 0, depth);
    return true;
}

// Without a device the scene calls and Present answer false and do nothing.
bool CGraphEngine::BeginScene() { return device_ && gfx::Succeeded(device_->BeginScene()); }
bool CGraphEngine::EndScene() { return device_ && gfx::Succeeded(device_->EndScene()); }
bool CGraphEngine::Present() { return device_ && gfx::Succeeded(device_->Present()); }

// Draws one frame into a render texture of the surface's size and copies it back, leaving the back
// buffer out of it. The listeners are built first, as for a normal frame, and the target takes the
// anti-aliasing level chosen in the options.
bool CGraphEngine::CaptureFrame(ISurface* surface)
{
    if (!surface || !device_ || !BuildListeners())
        return false;
    // Adopt takes over the reference CreateRenderTexture returns, so the target is let go on every
    // way out.
    const auto target = RefPtr<IRenderTexture>::Adopt(CreateRenderTexture());
    if (!target->Create(surface->GetWidth(), surface->GetHeight(), 1, 1, GetMultisampleKind(), true)) {
        ShowMessage("レンダーターゲットの作成に失敗しました");
        return false;
    }
    if (!target->BeginRender()) {
        // EndRender is called even though BeginRender failed, to undo whatever part of it took
        // effect.
        target->EndRender();
        return false;
    }
    ClearTargetAndDepth(0, 1.0f);
    bool ok = BeginScene();
    ok = ok && DrawListeners();
    // The closing calls stand to the left of && so that they run even when drawing failed; with ok
    // first, a failed listener would leave the scene open and the target bound.
    ok = EndScene() && ok;
    ok = target->EndRender() && ok;
    // Read after EndRender, when the drawing is finished; after a failure ReadBack is not called.
    return ok && target->ReadBack(surface);
}

// [capabilities] Capabilities.

bool CGraphEngine::IsRenderTextureFormatSupported(int formatKind)
{
    gfx::Format format;
    // An unknown format kind is reported as unsupported, and format is not read in that case.
    if (!device_ || !FormatOfKind(formatKind, format))
        return false;
    // The device hands out a counted reference to its Direct3D object; adopting it releases it on
    // return.
    const auto d3d = RefPtr<gfx::CDirect3D>::Adopt(device_->GetDirect3D());
    return d3d && gfx::Succeeded(d3d->CheckRenderTargetFormat(format));
}

int CGraphEngine::GetMultisampleKind()
{
    // Returns the level and not the number of samples: level 3 stands for 8. Values outside 1 to 4
    // count as off.
    const int level = OptionValue(option_, 0);
    return level >= 1 && level <= 4 ? level : 0;
}

bool CGraphEngine::IsMultisampleSupported(int kind)
{
    // No multisampling needs no device to confirm it, so this comes before the device test.
    if (kind == 0)
        return true;
    if (kind < 1 || kind > 4 || !device_)
        return false;
    const auto d3d = RefPtr<gfx::CDirect3D>::Adopt(device_->GetDirect3D());
    // Kind 2 asks for 1 << 2 = 4 samples. The first refusal of a count also shows the user a
    // message.
    return d3d && CheckMultisample(d3d.Get(), 1 << kind);
}

bool CGraphEngine::SupportsShaderModel2()
{
    // Versions are tens for the major number and units for the minor, so 20 is 2.0; both the
    // vertex and the pixel side must reach it.
    return device_ && device_->GetCaps().vertexShaderVersion >= 20 && device_->GetCaps().pixelShaderVersion >= 20;
}

bool CGraphEngine::SupportsShaderModel3()
{
    return device_ && device_->GetCaps().vertexShaderVersion >= 30 && device_->GetCaps().pixelShaderVersion >= 30;
}

bool CGraphEngine::SupportsAnisotropicFilter() { return device_ && device_->GetCaps().anisotropicMinify; }

// 1 means no anisotropy, a value callers can use even without a device.
int CGraphEngine::GetMaxAnisotropy() { return device_ ? device_->GetCaps().maxAnisotropy : 1; }

// [states] State presets.

void CGraphEngine::ResetStates() { impl_->ResetStates(); }

bool CGraphEngine::SetSpriteShader(bool transformed, int drawType, bool textureAlpha, std::uint32_t color,
                                   std::uint32_t addColor, bool masked, float maskLeft, float maskTop, float maskRight,
                                   float maskBottom, float maskWidth, float maskHeight, int targetWidth,
                                   int targetHeight)
{
    return spriteShader_->Set(transformed, drawType, textureAlpha, color, addColor, masked, maskLeft, maskTop,
                              maskRight, maskBottom, maskWidth, maskHeight, targetWidth, targetHeight);
}

// Tells how many textures the sprite shader may take in one draw. Without a device it is 1.
int CGraphEngine::GetSpriteStages()
{
    const platform::gfx::CDevice* device = impl_->Device();
    if (!device)
        return 1;
    // Unless told, one texture a draw where the processor shades.
    if (spriteStageLimit_ == 0)
        return device->GetCaps().softwareRasterizer ? 1 : CSpriteShader::kMostStages;
    // A limit that was set is honoured even on a software rasterizer, but is brought between 1 and
    // kMostStages; -3 gives 1.
    return std::clamp(spriteStageLimit_, 1, CSpriteShader::kMostStages);
}

bool CGraphEngine::SetSpriteShaderStages(int stages, int drawType, bool textureAlpha, std::uint32_t color,
                                         std::uint32_t addColor)
{
    if (!spriteShader_->SetStages(stages, drawType, textureAlpha, color, addColor))
        return false;
    bool ok = true;
    // The further stages take over the wrap or clamp mode of stage 0, so the caller sets it once.
    // With 3 stages, stages 1 and 2 are written; a failure in one does not keep the next from
    // being tried.
    for (int stage = 1; stage < stages; ++stage)
        ok = impl_->CopySamplerAddressing(0, stage) && ok;
    return ok;
}

bool CGraphEngine::SetFixedFunctionSprite(bool a, bool b, bool c)
{
    // The fixed-function stages set below take effect only while no shaders are bound.
    impl_->SetPixelShader(nullptr);
    impl_->SetVertexShader(nullptr);
    SetColorOperation(0, 1);
    // Just the combination false, true, false blends: mode 1 weighs by source alpha, and alpha
    // operation 2 takes that alpha from the vertex colour. The other seven draw opaque with the
    // alpha stage off.
    if (!a && b && !c) {
        SetBlendMode(1);
        SetAlphaOperation(0, 2);
    } else {
        SetBlendMode(0);
        SetAlphaOperation(0, 0);
    }
    return true;
}

bool CGraphEngine::SetTextureFilter(int stage, int kind, bool mipmaps)
{
    struct Preset {
        std::uint32_t mag, min, mip, anisotropy;
    };
    // Indexed by kind: 0 is point sampling without mipmaps, 1 linear, and 2 to 4 anisotropic with
    // at most 4, 8 and 16 samples. Magnification stays linear in the anisotropic rows.
    static constexpr Preset kPresets[] = {
        {gfx::FILTER_POINT, gfx::FILTER_POINT, gfx::FILTER_NONE, 1},
        {gfx::FILTER_LINEAR, gfx::FILTER_LINEAR, gfx::FILTER_LINEAR, 1},
        {gfx::FILTER_LINEAR, gfx::FILTER_ANISOTROPIC, gfx::FILTER_LINEAR, 4},
        {gfx::FILTER_LINEAR, gfx::FILTER_ANISOTROPIC, gfx::FILTER_LINEAR, 8},
        {gfx::FILTER_LINEAR, gfx::FILTER_ANISOTROPIC, gfx::FILTER_LINEAR, 16},
    };
    if (kind < 0 || kind > 4)
        return false;
    const Preset& p = kPresets[kind];
    // The mipmaps flag matters for kind 1 alone: false turns its mip filter off. Kind 0 has none
    // anyway, and kinds 2 to 4 keep theirs whatever the flag says.
    const std::uint32_t mip = kind == 1 && !mipmaps ? gfx::FILTER_NONE : p.mip;
    // Each setting is sent even when an earlier one failed; ok just gathers the results.
    bool ok = impl_->SetSamplerState(stage, gfx::SAMP_MAGFILTER, p.mag);
    ok = impl_->SetSamplerState(stage, gfx::SAMP_MINFILTER, p.min) && ok;
    ok = impl_->SetSamplerState(stage, gfx::SAMP_MIPFILTER, mip) && ok;
    ok = impl_->SetSamplerState(stage, gfx::SAMP_MAXANISOTROPY, p.anisotropy) && ok;
    return ok;
}

// Sets both directions alike; the second is sent even if the first fails.
bool CGraphEngine::SetTextureClamp(int stage, bool clamp)
{
    const std::uint32_t mode = clamp ? gfx::ADDRESS_CLAMP : gfx::ADDRESS_WRAP;
    const bool u = impl_->SetSamplerState(stage, gfx::SAMP_ADDRESSU, mode);
    return impl_->SetSamplerState(stage, gfx::SAMP_ADDRESSV, mode) && u;
}

bool CGraphEngine::SetBlendMode(int mode)
{
    struct Preset {
        std::uint32_t enable, source, dest;
    };
    // Indexed by mode: 0 opaque, 1 alpha blend, 2 add, 3 add weighted by alpha, 4 screen, 5
    // multiply, 6 multiply by the inverse, 7 source times its inverse alpha with the target
    // dropped. In mode 4, source 0.5 over target 0.5 gives 0.5 * (1 - 0.5) + 0.5 = 0.75.
    static constexpr Preset kPresets[] = {
        {0, gfx::BLEND_ONE, gfx::BLEND_ZERO},         {1, gfx::BLEND_SRCALPHA, gfx::BLEND_INVSRCALPHA},
        {1, gfx::BLEND_ONE, gfx::BLEND_ONE},          {1, gfx::BLEND_SRCALPHA, gfx::BLEND_ONE},
        {1, gfx::BLEND_INVDESTCOLOR, gfx::BLEND_ONE}, {1, gfx::BLEND_ZERO, gfx::BLEND_SRCCOLOR},
        {1, gfx::BLEND_ZERO, gfx::BLEND_INVSRCCOLOR}, {1, gfx::BLEND_INVSRCALPHA, gfx::BLEND_ZERO},
    };
    if (mode < 0 || mode > 7)
        return false;
    const Preset& p = kPresets[mode];
    // With blending off the factors are still sent, so the three states match the preset whatever
    // was set before.
    bool ok = impl_->SetRenderState(gfx::RS_ALPHABLENDENABLE, p.enable);
    ok = impl_->SetRenderState(gfx::RS_SRCBLEND, p.source) && ok;
    return impl_->SetRenderState(gfx::RS_DESTBLEND, p.dest) && ok;
}

// With reference 128, pixels whose alpha is 128 or more are kept. Turning the test off also resets
// the comparison and the reference, so no earlier values linger.
bool CGraphEngine::SetAlphaTest(bool enable, int reference)
{
    bool ok = impl_->SetRenderState(gfx::RS_ALPHATESTENABLE, enable ? 1 : 0);
    ok = impl_->SetRenderState(gfx::RS_ALPHAFUNC, enable ? gfx::CMP_GREATEREQUAL : gfx::CMP_ALWAYS) && ok;
    return impl_->SetRenderState(gfx::RS_ALPHAREF, enable ? static_cast<std::uint32_t>(reference) : 0) && ok;
}

namespace {

constexpr std::uint32_t kUnset = 0xFFFFFFFFu; // an argument the preset leaves alone

// One row of a texture stage table: the operation and its two inputs.
struct StagePreset {
    std::uint32_t op, arg1, arg2;
};

// Shared by the colour and alpha tables; the caller passes the three state names that belong to
// its side. An argument marked kUnset keeps its old value, which does no harm because the select
// operations in those rows ignore it.
bool SetStage(CGraphEngine::CImpl& cache, int stage, const StagePreset& p, std::uint32_t opState,
              std::uint32_t arg1State, std::uint32_t arg2State)
{
    bool ok = cache.SetTextureStageState(stage, opState, p.op);
    if (p.arg1 != kUnset)
        ok = cache.SetTextureStageState(stage, arg1State, p.arg1) && ok;
    if (p.arg2 != kUnset)
        ok = cache.SetTextureStageState(stage, arg2State, p.arg2) && ok;
    return ok;
}

} // namespace

bool CGraphEngine::SetColorOperation(int stage, int kind)
{
    // Indexed by kind. Rows 1 to 3 pass on the texture, the vertex colour or the texture factor; 4
    // adds the factor; 5 and 6 multiply the texture by vertex colour or factor. Row 7 mixes by the
    // current alpha: at 0.25 the result is a quarter current and three quarters texture. Row 8
    // multiplies the current colour by its own alpha, so 0.8 at alpha 0.5 becomes 0.4.
    static constexpr StagePreset kPresets[] = {
        {gfx::TOP_DISABLE, gfx::TA_TEXTURE, gfx::TA_CURRENT},
        {gfx::TOP_SELECTARG1, gfx::TA_TEXTURE, kUnset},
        {gfx::TOP_SELECTARG2, kUnset, gfx::TA_DIFFUSE},
        {gfx::TOP_SELECTARG2, kUnset, gfx::TA_TFACTOR},
        {gfx::TOP_ADD, gfx::TA_TFACTOR, gfx::TA_CURRENT},
        {gfx::TOP_MODULATE, gfx::TA_TEXTURE, gfx::TA_DIFFUSE},
        {gfx::TOP_MODULATE, gfx::TA_TEXTURE, gfx::TA_TFACTOR},
        {gfx::TOP_BLENDCURRENTALPHA, gfx::TA_CURRENT, gfx::TA_TEXTURE},
        {gfx::TOP_MODULATE, gfx::TA_CURRENT | gfx::TA_ALPHAREPLICATE, gfx::TA_CURRENT},
    };
    if (kind < 0 || kind > 8)
        return false;
    return SetStage(*impl_, stage, kPresets[kind], gfx::TSS_COLOROP, gfx::TSS_COLORARG1, gfx::TSS_COLORARG2);
}

bool CGraphEngine::SetAlphaOperation(int stage, int kind)
{
    // Kinds 0 to 3, 5 and 6 match the colour table, but 4 passes the current alpha on and 7
    // multiplies it by the texture factor. There is no kind 8 here.
    static constexpr StagePreset kPresets[] = {
        {gfx::TOP_DISABLE, gfx::TA_TEXTURE, gfx::TA_CURRENT},  {gfx::TOP_SELECTARG1, gfx::TA_TEXTURE, kUnset},
        {gfx::TOP_SELECTARG2, kUnset, gfx::TA_DIFFUSE},        {gfx::TOP_SELECTARG2, kUnset, gfx::TA_TFACTOR},
        {gfx::TOP_SELECTARG2, kUnset, gfx::TA_CURRENT},        {gfx::TOP_MODULATE, gfx::TA_TEXTURE, gfx::TA_DIFFUSE},
        {gfx::TOP_MODULATE, gfx::TA_TEXTURE, gfx::TA_TFACTOR}, {gfx::TOP_MODULATE, gfx::TA_TFACTOR, gfx::TA_CURRENT},
    };
    if (kind < 0 || kind > 7)
        return false;
    return SetStage(*impl_, stage, kPresets[kind], gfx::TSS_ALPHAOP, gfx::TSS_ALPHAARG1, gfx::TSS_ALPHAARG2);
}

bool CGraphEngine::SetZEnable(bool on) { return impl_->SetRenderState(gfx::RS_ZENABLE, on ? 1 : 0); }
bool CGraphEngine::SetZWriteEnable(bool on) { return impl_->SetRenderState(gfx::RS_ZWRITEENABLE, on ? 1 : 0); }
// 15 sets the four channel bits, red, green, blue and alpha; 0 leaves drawing to affect depth
// alone.
bool CGraphEngine::SetColorWriteEnable(bool on) { return impl_->SetRenderState(gfx::RS_COLORWRITEENABLE, on ? 15 : 0); }
bool CGraphEngine::SetLighting(bool on) { return impl_->SetRenderState(gfx::RS_LIGHTING, on ? 1 : 0); }
bool CGraphEngine::SetWireframe(bool on)
{
    return impl_->SetRenderState(gfx::RS_FILLMODE, on ? gfx::FILL_WIREFRAME : gfx::FILL_SOLID);
}
// This is the colour that the factor rows of the two stage tables read.
bool CGraphEngine::SetTextureFactor(std::uint32_t color) { return impl_->SetRenderState(gfx::RS_TEXTUREFACTOR, color); }

bool CGraphEngine::SetCullMode(int mode)
{
    // Mode 0 draws both sides; 1 drops clockwise triangles and 2 counter-clockwise ones.
    static constexpr std::uint32_t kModes[] = {gfx::CULL_NONE, gfx::CULL_CW, gfx::CULL_CCW};
    if (mode < 0 || mode > 2)
        return false;
    return impl_->SetRenderState(gfx::RS_CULLMODE, kModes[mode]);
}

// The three matrix setters go straight to the device and not through the state cache. A matrix is
// 16 floats, and null is refused.
bool CGraphEngine::SetWorldMatrix(const float* matrix)
{
    return device_ && matrix && gfx::Succeeded(device_->SetTransform(gfx::TS_WORLD, matrix));
}

bool CGraphEngine::SetViewMatrix(const float* matrix)
{
    return device_ && matrix && gfx::Succeeded(device_->SetTransform(gfx::TS_VIEW, matrix));
}

bool CGraphEngine::SetProjectionMatrix(const float* matrix)
{
    return device_ && matrix && gfx::Succeeded(device_->SetTransform(gfx::TS_PROJECTION, matrix));
}

} // namespace graphengine
