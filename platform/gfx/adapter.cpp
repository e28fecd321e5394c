/*
 * Answers what the machine can do and builds devices from those answers. Queries look at the test
 * overrides first and then at limits read from a GL context and kept for the process. CreateDevice
 * puts a request through the same queries, makes the window's context current, creates the GL
 * objects and back buffer, and fills in the starting state. The loss count is shared: a new device
 * copies it, and SimulateDeviceLoss also writes it into the devices already registered.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/gfx/device_impl.h"
#include "platform/window/gl_window.h"

// The adapter: the machine's limits, what tests change of them, simulated
// device loss, and the making of devices.
namespace platform::gfx {

namespace {

constexpr GLenum kMaxAnisotropyLimit = 0x84FF;
AdapterOverrides g_overrides;

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

namespace detail {

// -1 is the value with no loss simulated; SimulateDeviceLoss stores 0 or more, so the two stay
// distinct.
int g_lossPolls = -1;
std::set<CDevice*> g_devices;
Caps g_machineCaps;

} // namespace detail

AdapterOverrides& TestOverrides() { return g_overrides; }
void ResetTestOverrides()
{
    // Existing devices keep their own lostPolls; the reset reaches those created afterwards.
    g_overrides = AdapterOverrides{};
    detail::g_lossPolls = -1;
}

void SimulateDeviceLoss(int pollsWhileLost)
{
    detail::g_lossPolls = std::max(0, pollsWhileLost);
    for (CDevice* device : detail::g_devices)
        device->impl_->lostPolls = detail::g_lossPolls;
}

CDirect3D* CDirect3D::Create()
{
    if (g_overrides.failCreate)
        return nullptr;
    return new CDirect3D();
}

namespace {

bool g_machineCapsRead = false;
int g_machineMaxSamples = 0;

// The machine's limits, read once from a current context.
void ReadMachineCaps()
{
    if (g_machineCapsRead)
        return;
    g_machineCapsRead = true;
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    // One limit serves both dimensions, capped at 16384: a driver that reports 32768 still gives
    // 16384.
    detail::g_machineCaps.maxTextureWidth = detail::g_machineCaps.maxTextureHeight = std::min(value, 16384);
    glGetIntegerv(GL_MAX_SAMPLES, &value);
    g_machineMaxSamples = value;
    GLfloat aniso = 1.0f;
    glGetFloatv(kMaxAnisotropyLimit, &aniso);
    // A driver that does not know this query raises an error and leaves the value alone. It then
    // counts as 1, which also turns anisotropicMinify off.
    if (glGetError() != GL_NO_ERROR || aniso < 1.0f)
        aniso = 1.0f;
    detail::g_machineCaps.maxAnisotropy = static_cast<int>(aniso);
    detail::g_machineCaps.anisotropicMinify = aniso > 1.0f;
    // glGetString can return null, which a string_view must not be built from.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string_view name = renderer ? renderer : "";
    detail::g_machineCaps.softwareRasterizer = name.find("llvmpipe") != name.npos ||
        name.find("softpipe") != name.npos || name.find("Software Rasterizer") != name.npos;
}

bool AdapterReady()
{
    // Once read, the limits are kept: switching contexts here would move a
    // window's device onto the offscreen context in the middle of its work.
    if (g_machineCapsRead)
        return true;
    // A failure here leaves the limits marked unread, so a later call tries again.
    if (!detail::MakeAdapterContextCurrent())
        return false;
    ReadMachineCaps();
    return true;
}

} // namespace

Result CDirect3D::GetDeviceCaps(Caps& caps)
{
    // The forced failure wins over replaced caps, and replaced caps need no GL context.
    if (g_overrides.failGetCaps)
        return Result::Fail;
    if (g_overrides.overrideCaps) {
        caps = g_overrides.caps;
        return Result::Ok;
    }
    if (!AdapterReady())
        return Result::NotAvailable;
    caps = detail::g_machineCaps;
    return Result::Ok;
}

// Zero means no multisampling and passes before any override is looked at. Otherwise, with a
// machine maximum of 8, counts 2 to 8 pass while 1 and 16 are refused.
Result CDirect3D::CheckDeviceMultiSampleType(int samples)
{
    if (samples == 0)
        return Result::Ok;
    if (g_overrides.overrideSampleCounts)
        return g_overrides.sampleCounts.count(samples) ? Result::Ok : Result::NotAvailable;
    if (!AdapterReady())
        return Result::NotAvailable;
    return samples >= 2 && samples <= g_machineMaxSamples ? Result::Ok : Result::NotAvailable;
}

Result CDirect3D::CheckRenderTargetFormat(Format format)
{
    detail::GlFormat gl;
    // D16 holds depth, so it is refused as a colour target even when it has a GL equivalent.
    if (!detail::ToGl(format, gl) || format == Format::D16 || g_overrides.refusedTargetFormats.count(format))
        return Result::NotAvailable;
    return Result::Ok;
}

// The caller's pointer is cleared first and set only at the end, so after a failure there is
// nothing to release. Checks that need no window context come before the device is built.
Result CDirect3D::CreateDevice(window::Handle window, std::uint32_t behaviour, const PresentParameters& params,
                               CDevice** out)
{
    *out = nullptr;
    if (!window)
        return Result::InvalidCall;
    if (g_overrides.acceptDevice && !g_overrides.acceptDevice(behaviour, params))
        return Result::NotAvailable;
    if (params.multiSampleCount != 0 && CheckDeviceMultiSampleType(params.multiSampleCount) != Result::Ok)
        return Result::InvalidCall;
    Caps caps;
    // These may be the test's caps; the device keeps this copy, and the size check below uses it
    // too.
    if (GetDeviceCaps(caps) != Result::Ok)
        return Result::NotAvailable;
    if ((behaviour & kCreateHardwareVertexProcessing) && !caps.hardwareTransformAndLight)
        return Result::InvalidCall;

    // The deleter calls Release, so an early return below gives the device up through its
    // reference count instead of deleting it directly.
    auto device = std::unique_ptr<CDevice, void (*)(CDevice*)>(new CDevice(), [](CDevice* d) { d->Release(); });
    CDevice::Impl& d = *device->impl_;
    d.window = window;
    d.params = params;
    device->caps_ = caps;
    // The GL calls below act on the current context, so this has to succeed before them.
    if (!detail::MakeContextCurrent(window, d.offscreen))
        return Result::NotAvailable;
    // A window's presents wait for the vertical blank only when asked. A driver
    // without swap control presents at once either way, which is no reason to
    // refuse the device.
    if (!d.offscreen)
        window::SetSwapInterval(window, params.waitVerticalRetrace ? 1 : 0);
    detail::g_devices.insert(device.get());
    int clientW = 0, clientH = 0, drawableH = 0;
    detail::ClientArea(window, clientW, clientH, drawableH);
    // A size of zero or less takes the window's client size, and at least 1 so that an empty
    // client area still gives a valid target. A request of 0x0 on an 800x600 window makes an
    // 800x600 back buffer.
    d.width = params.backBufferWidth > 0 ? params.backBufferWidth : std::max(1, clientW);
    d.height = params.backBufferHeight > 0 ? params.backBufferHeight : std::max(1, clientH);
    if (d.width > caps.maxTextureWidth || d.height > caps.maxTextureHeight)
        return Result::InvalidCall;

    glGenFramebuffers(1, &d.fbo);
    glGenFramebuffers(1, &d.readFbo);
    glGenFramebuffers(1, &d.drawFbo);
    glGenVertexArrays(1, &d.vao);
    // Stays bound after this function, because index buffers attach to the bound vertex array when
    // they are unlocked.
    glBindVertexArray(d.vao);
    glGenSamplers(kMaxSamplers, d.samplers);
    // Each unit keeps its sampler object; sampler states change the object's parameters.
    for (int s = 0; s < kMaxSamplers; ++s)
        glBindSampler(static_cast<GLuint>(s), d.samplers[s]);
    glFrontFace(GL_CCW);

    if (device->CreateRenderTarget(d.width, d.height, Format::X8R8G8B8, params.multiSampleCount, &d.backBuffer) !=
        Result::Ok)
        return Result::OutOfMemory;
    if (params.autoDepthStencil &&
        device->CreateDepthStencilSurface(d.width, d.height, params.depthFormat, params.multiSampleCount,
                                          &d.autoDepth) != Result::Ok)
        return Result::OutOfMemory;

    // Direct3D 9's defaults.
    std::uint32_t* rs = d.rs;
    // Depth testing starts on only when the device gets its own depth surface.
    rs[RS_ZENABLE] = params.autoDepthStencil ? 1 : 0;
    rs[RS_FILLMODE] = FILL_SOLID;
    rs[RS_ZWRITEENABLE] = 1;
    rs[RS_SRCBLEND] = BLEND_ONE;
    rs[RS_DESTBLEND] = BLEND_ZERO;
    rs[RS_CULLMODE] = CULL_CCW;
    rs[RS_ZFUNC] = CMP_LESSEQUAL;
    rs[RS_ALPHAFUNC] = CMP_ALWAYS;
    rs[RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[RS_LIGHTING] = 1;
    rs[RS_MULTISAMPLEANTIALIAS] = 1;
    rs[RS_COLORWRITEENABLE] = 0xF;
    rs[RS_BLENDOP] = 1;
    for (int s = 0; s < kMaxSamplers; ++s) {
        d.ss[s][SAMP_ADDRESSU] = d.ss[s][SAMP_ADDRESSV] = d.ss[s][SAMP_ADDRESSW] = ADDRESS_WRAP;
        d.ss[s][SAMP_MAGFILTER] = d.ss[s][SAMP_MINFILTER] = FILTER_POINT;
        d.ss[s][SAMP_MIPFILTER] = FILTER_NONE;
        d.ss[s][SAMP_MAXANISOTROPY] = 1;
        // New GL sampler objects hold GL's own defaults, which differ from the values set here, so
        // all of them are marked as needing an update.
        d.samplerDirty[s] = true;
    }
    for (int s = 0; s < kMaxStages; ++s) {
        // Stage 0 multiplies the texture by the current colour and takes alpha from the texture
        // alone; the later stages start disabled.
        d.tss[s][TSS_COLOROP] = s == 0 ? TOP_MODULATE : TOP_DISABLE;
        d.tss[s][TSS_COLORARG1] = TA_TEXTURE;
        d.tss[s][TSS_COLORARG2] = TA_CURRENT;
        d.tss[s][TSS_ALPHAOP] = s == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        d.tss[s][TSS_ALPHAARG1] = TA_TEXTURE;
        d.tss[s][TSS_ALPHAARG2] = TA_CURRENT;
        // Stage s reads texture coordinate set s until told otherwise.
        d.tss[s][TSS_TEXCOORDINDEX] = static_cast<std::uint32_t>(s);
    }
    std::memcpy(d.world, kIdentity, sizeof kIdentity);
    std::memcpy(d.view, kIdentity, sizeof kIdentity);
    std::memcpy(d.projection, kIdentity, sizeof kIdentity);
    d.target = d.backBuffer;
    // The surface is now held twice, as back buffer and as current target, and each holder needs
    // its own reference. The depth surface below works the same way.
    d.target->AddRef();
    if (d.autoDepth) {
        d.depth = d.autoDepth;
        d.depth->AddRef();
    }
    d.viewport = {0, 0, static_cast<std::uint32_t>(d.width), static_cast<std::uint32_t>(d.height), 0.0f, 1.0f};
    // A loss simulated before the device existed applies to it too: after SimulateDeviceLoss(3) it
    // starts with 3.
    d.lostPolls = detail::g_lossPolls;
    *out = device.release();
    return Result::Ok;
}

} // namespace platform::gfx
