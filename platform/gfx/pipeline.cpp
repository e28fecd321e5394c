/*
 * Turns the state recorded on the device into GL calls just before a draw, with Prepare as the
 * entry point for the whole sequence. Dirty flags on CDevice::Impl follow state held by the GL
 * context, while each Program carries generation numbers for its uniforms, because GL keeps
 * uniform values per program. The order inside Prepare counts: the vertex layout is refreshed
 * before the program is chosen, and the program is in use before its uniforms are sent. The
 * device's context must be current throughout.
 */
#include <algorithm>
#include <memory>

#include "platform/gfx/device_impl.h"
#include "platform/window/gl_window.h"

// What a draw sends to GL first: the target, the fixed states, the program
// and its uniforms, the vertex input, the samplers and the textures, each
// only when a call since the last draw changed it.
namespace platform::gfx::detail {

namespace {

constexpr GLenum kMaxAnisotropyParameter = 0x84FE; // GL_TEXTURE_MAX_ANISOTROPY

GLenum BlendFactor(std::uint32_t v)
{
    switch (v) {
    case BLEND_ZERO: return GL_ZERO;
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DESTALPHA: return GL_DST_ALPHA;
    case BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DESTCOLOR: return GL_DST_COLOR;
    case BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

GLenum CompareFunc(std::uint32_t v)
{
    // Indexed by the state value itself, so 4 gives GL_LEQUAL; slot 0 repeats GL_NEVER, and values
    // above 8 always pass.
    static constexpr GLenum kFuncs[] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return v <= 8 ? kFuncs[v] : GL_ALWAYS;
}

GLenum AddressMode(std::uint32_t v)
{
    switch (v) {
    case ADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case ADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case ADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

// The output must not be the same array as an input, because elements are written while the inputs
// are still being read.
void Multiply(const float a[16], const float b[16], float out[16])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
}

void MarkAllDirty(CDevice::Impl& d)
{
    // Uniform generations are left alone: those values live in the program objects and survive
    // changes to the context's state.
    d.statesDirty = d.inputDirty = d.programDirty = d.targetDirty = true;
    // One bit for each of 16 texture units.
    d.texturesDirty = 0xFFFF;
    for (bool& dirty : d.samplerDirty)
        dirty = true;
}

} // namespace

// Reorders to red, green, blue, alpha: 0xFF804000 gives about 0.502, 0.251, 0 and 1.
void ColorToFloats(std::uint32_t argb, float out[4])
{
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// Binds a surface as the colour attachment of a framebuffer object.
void AttachColor(GLuint fbo, GLenum binding, GLuint renderbuffer, GLuint texture, int level)
{
    glBindFramebuffer(binding, fbo);
    // A texture takes precedence over a renderbuffer; the level matters only for a texture.
    if (texture) {
        glFramebufferRenderbuffer(binding, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        glFramebufferTexture2D(binding, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
    } else {
        glFramebufferTexture2D(binding, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glFramebufferRenderbuffer(binding, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    }
}

void ApplyColorWrite(std::uint32_t w)
{
    // Bits 0 to 3 stand for red, green, blue and alpha, so 7 writes the colour and keeps the
    // alpha.
    glColorMask(w & 1 ? GL_TRUE : GL_FALSE, w & 2 ? GL_TRUE : GL_FALSE, w & 4 ? GL_TRUE : GL_FALSE,
                w & 8 ? GL_TRUE : GL_FALSE);
}

void PrepareTarget(CDevice::Impl& d)
{
    // The window layer drew into our context since (the menu strip, a black paint): send it all again.
    if (!d.offscreen && d.windowDraws != window::ContextDrawCount()) {
        // Remembering the count makes this happen once per outside change and not on each draw.
        d.windowDraws = window::ContextDrawCount();
        MarkAllDirty(d);
    }
    // The binding is renewed on each call, but the attachments, which the framebuffer object
    // stores, are sent only when dirty.
    glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
    if (d.targetDirty) {
        d.targetDirty = false;
        CSurface* t = d.target;
        AttachColor(d.fbo, GL_FRAMEBUFFER, t->renderbuffer_, TextureNameOf(t), t->level_);
        // Without a depth surface the 0 detaches the one left from the previous target.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  d.depth ? d.depth->renderbuffer_ : 0);
    }
}

namespace {

void ApplyStates(CDevice::Impl& d)
{
    const std::uint32_t* rs = d.rs;
    if (rs[RS_ALPHABLENDENABLE])
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendFunc(BlendFactor(rs[RS_SRCBLEND]), BlendFactor(rs[RS_DESTBLEND]));
    static constexpr GLenum kOps[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                      GL_MIN,      GL_MAX};
    // Index 0 and values above 5 both fall back to addition.
    glBlendEquation(rs[RS_BLENDOP] <= 5 ? kOps[rs[RS_BLENDOP]] : GL_FUNC_ADD);
    // A target without a depth surface turns testing off whatever the state says.
    if (rs[RS_ZENABLE] && d.depth)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(rs[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    glDepthFunc(CompareFunc(rs[RS_ZFUNC]));
    if (rs[RS_CULLMODE] == CULL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        // Rows are stored top first, which turns the winding over: clockwise
        // on the screen is GL's front face.
        glEnable(GL_CULL_FACE);
        // Cull values other than CULL_NONE and CULL_CW end up removing GL's back faces.
        glCullFace(rs[RS_CULLMODE] == CULL_CW ? GL_FRONT : GL_BACK);
    }
    glPolygonMode(GL_FRONT_AND_BACK,
                  rs[RS_FILLMODE] == FILL_WIREFRAME   ? GL_LINE
                      : rs[RS_FILLMODE] == FILL_POINT ? GL_POINT
                                                      : GL_FILL);
    ApplyColorWrite(rs[RS_COLORWRITEENABLE]);
    if (rs[RS_MULTISAMPLEANTIALIAS])
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
    const Viewport& v = d.viewport;
    glViewport(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
               static_cast<GLsizei>(v.height));
    glDepthRange(v.minZ, v.maxZ);
}

void ApplySampler(CDevice::Impl& d, int s, int maxAnisotropy)
{
    const std::uint32_t* ss = d.ss[s];
    const GLuint sampler = d.samplers[s];
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(ss[SAMP_ADDRESSU])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(ss[SAMP_ADDRESSV])));
    float border[4];
    ColorToFloats(ss[SAMP_BORDERCOLOR], border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    // Values from FILTER_LINEAR upward count as linear, since GL has no separate filter enum for
    // the higher ones.
    const bool magLinear = ss[SAMP_MAGFILTER] >= FILTER_LINEAR;
    const bool minLinear = ss[SAMP_MINFILTER] >= FILTER_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    // Without a mip filter this plain value stands and only the base level is sampled. Linear
    // minification with a point mip filter becomes GL_LINEAR_MIPMAP_NEAREST.
    GLenum min = minLinear ? GL_LINEAR : GL_NEAREST;
    if (ss[SAMP_MIPFILTER] == FILTER_POINT)
        min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (ss[SAMP_MIPFILTER] >= FILTER_LINEAR)
        min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
    const bool anisotropic = ss[SAMP_MINFILTER] == FILTER_ANISOTROPIC || ss[SAMP_MAGFILTER] == FILTER_ANISOTROPIC;
    if (g_machineCaps.anisotropicMinify) {
        // The inner max keeps the upper bound from falling below 1, which std::clamp requires. A
        // request for 16 with a maximum of 8 gives 8, and a maximum of 0 gives 1.
        const float amount = anisotropic ? static_cast<float>(std::clamp<int>(static_cast<int>(ss[SAMP_MAXANISOTROPY]),
                                                                              1, std::max(1, maxAnisotropy)))
                                         : 1.0f;
        glSamplerParameterf(sampler, kMaxAnisotropyParameter, amount);
    }
}

// Sends the registers set since the program last took them (generation
// since), a run of neighbours in one call; the whole array when the
// program's registers are not at consecutive locations.
void SendChangedRegisters(GLint location, int length, int registers, const float (*values)[4],
                          const std::uint64_t* stamps, std::uint64_t since)
{
    if (length <= 0) {
        glUniform4fv(location, registers, &values[0][0]);
        return;
    }
    // With since at 10 and stamps 11, 12, 9, 9, 13, 8, two calls go out: two registers from 0,
    // then one from 4.
    for (int r = 0; r < length;) {
        if (stamps[r] <= since) {
            ++r;
            continue;
        }
        int end = r + 1;
        while (end < length && stamps[end] > since)
            ++end;
        glUniform4fv(location + r, end - r, &values[r][0]);
        r = end;
    }
}

} // namespace

bool Prepare(CDevice::Impl& d, const Caps& caps)
{
    PrepareTarget(d);
    // Both the program key and the attribute setup below read these cached values, so either flag
    // refreshes them, before programDirty is cleared.
    if (d.inputDirty || d.programDirty) {
        d.elements = d.declaration ? d.declaration->Elements() : ElementsOfFvf(d.fvf);
        d.transformed = IsTransformed(d.elements);
    }
    const std::vector<VertexElement>& elements = d.elements;
    const bool transformed = d.transformed;
    if (d.statesDirty) {
        d.statesDirty = false;
        ApplyStates(d);
    }
    if (d.programDirty || !d.current) {
        detail::StageSetup stages[kMaxStages] = {};
        const std::string key = ProgramKey(d, transformed, stages);
        auto found = d.programs.find(key);
        if (found == d.programs.end()) {
            std::unique_ptr<Program> linked(Link(d, transformed, stages));
            // The failed program is not stored and programDirty stays set, so the next draw tries
            // again. Input, samplers and textures also keep their flags.
            if (!linked)
                return false;
            // The map receives a copy, and the linked object is destroyed at the end of this
            // block.
            found = d.programs.emplace(key, *linked).first;
        }
        // Points at the map's entry, so the generations written below are still there when the
        // device returns to this program.
        d.current = &found->second;
        d.programDirty = false;
        glUseProgram(d.current->name);
    }
    Program& p = *d.current;
    if (p.vcGeneration != d.vcGeneration && p.vc >= 0) {
        SendChangedRegisters(p.vc, p.vcLength, kVertexRegisters, d.vc, d.vcStamp, p.vcGeneration);
        p.vcGeneration = d.vcGeneration;
    }
    if (p.pcGeneration != d.pcGeneration && p.pc >= 0) {
        SendChangedRegisters(p.pc, p.pcLength, kPixelRegisters, d.pc, d.pcStamp, p.pcGeneration);
        p.pcGeneration = d.pcGeneration;
    }
    if (p.uniformGeneration != d.uniformGeneration) {
        p.uniformGeneration = d.uniformGeneration;
        const Viewport& v = d.viewport;
        // A viewport of 640 by 480 sends 0.0015625 and about 0.00208, the reciprocals of its size.
        glUniform4f(p.fixup, 1.0f / static_cast<float>(v.width), 1.0f / static_cast<float>(v.height), 0.0f, 0.0f);
        // Function 8 is the always-pass entry in CompareFunc's numbering, so a disabled test lets
        // every pixel through. The reference stays in the range 0 to 255 and is not scaled to 1.
        glUniform4f(p.alphaTest, d.rs[RS_ALPHATESTENABLE] ? static_cast<float>(d.rs[RS_ALPHAFUNC]) : 8.0f,
                    static_cast<float>(d.rs[RS_ALPHAREF] & 0xFF), 0.0f, 0.0f);
        if (p.viewport >= 0)
            glUniform4f(p.viewport, static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.width),
                        static_cast<float>(v.height));
        if (p.wvp >= 0) {
            float wv[16], wvp[16];
            // World comes first because the matrices are meant for row vectors. Sent untransposed,
            // their rows become GL's columns, so the shader's matrix times column vector gives the
            // same result.
            Multiply(d.world, d.view, wv);
            Multiply(wv, d.projection, wvp);
            glUniformMatrix4fv(p.wvp, 1, GL_FALSE, wvp);
        }
        if (p.tfactor >= 0) {
            float c[4];
            ColorToFloats(d.rs[RS_TEXTUREFACTOR], c);
            glUniform4fv(p.tfactor, 1, c);
        }
    }
    if (d.inputDirty) {
        d.inputDirty = false;
        bool used[kAttributeCount] = {};
        if (d.stream) {
            // Has to precede the pointer calls, which record the buffer bound at that moment.
            glBindBuffer(GL_ARRAY_BUFFER, d.stream->name_);
            for (const VertexElement& e : elements) {
                const int at = AttributeOf(e.usage, e.usageIndex);
                if (at < 0)
                    continue;
                used[at] = true;
                const auto offset = static_cast<std::uintptr_t>(d.streamOffset + e.offset);
                const auto stride = static_cast<GLsizei>(d.streamStride);
                const void* pointer = reinterpret_cast<const void*>(offset);
                glEnableVertexAttribArray(static_cast<GLuint>(at));
                switch (e.type) {
                case DT_D3DCOLOR:
                    // GL_BGRA in place of a size matches the byte order of a little-endian ARGB
                    // value and requires normalization, so byte 255 arrives as 1.0.
                    glVertexAttribPointer(static_cast<GLuint>(at), GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, pointer);
                    break;
                case DT_UBYTE4:
                    // Not normalized: byte 200 reaches the shader as 200.0.
                    glVertexAttribPointer(static_cast<GLuint>(at), 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, pointer);
                    break;
                default:
                    // The remaining types are read as floats of 4 bytes, so a 12-byte element has
                    // 3 components.
                    glVertexAttribPointer(static_cast<GLuint>(at), TypeSize(e.type) / 4, GL_FLOAT, GL_FALSE, stride,
                                          pointer);
                    break;
                }
            }
        }
        for (int i = 0; i < kAttributeCount; ++i)
            if (!used[i]) {
                glDisableVertexAttribArray(static_cast<GLuint>(i));
                // A missing colour is white, as the fixed pipeline reads it.
                const float value = i == 3 ? 1.0f : 0.0f;
                // Attribute 3 becomes (1, 1, 1, 1), attribute 4 all zeros, and the others (0, 0,
                // 0, 1).
                glVertexAttrib4f(static_cast<GLuint>(i), value, value, value, i == 4 ? 0.0f : 1.0f);
            }
    }
    for (int s = 0; s < kMaxSamplers; ++s)
        if (d.samplerDirty[s]) {
            d.samplerDirty[s] = false;
            ApplySampler(d, s, caps.maxAnisotropy);
        }
    if (d.texturesDirty) {
        for (int s = 0; s < kMaxSamplers; ++s) {
            // A mask of 5 visits units 0 and 2.
            if (!(d.texturesDirty & (1u << s)))
                continue;
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s));
            // An empty slot binds 0, so the texture from an earlier draw does not stay on the
            // unit.
            glBindTexture(GL_TEXTURE_2D,
                          d.textures[static_cast<std::size_t>(s)] ? d.textures[static_cast<std::size_t>(s)]->name_ : 0);
        }
        glActiveTexture(GL_TEXTURE0);
        d.texturesDirty = 0;
    }
    return true;
}

} // namespace platform::gfx::detail
