/*
 * Turns the device's bound shaders and states into a linked GL program. ProgramKey names the
 * combination and, when no pixel shader is bound, fills the stages array; Link generates the
 * fixed-function pixel stage from that same array, so the key has to be made first. Link then
 * binds attributes, links, and looks up the uniform locations once, so that a draw need not ask
 * for them by name. A compile or link failure is reported and gives null.
 */
#include "platform/gfx/device_impl.h"

// Programs: one for each pair of shaders (the fixed-function stages' states
// standing in for a missing one) and each alpha-test variant, linked once.
namespace platform::gfx::detail {

namespace {

constexpr const char* kAttributeNames[kAttributeCount] = {
    "a_Position",  "a_Normal",    "a_Tangent",   "a_Color0",       "a_Color1",     "a_TexCoord0",
    "a_TexCoord1", "a_TexCoord2", "a_TexCoord3", "a_BlendIndices", "a_BlendWeight"};

// A test that passes everything counts as off, so it shares the program without the discard code.
bool AlphaTested(const CDevice::Impl& d) { return d.rs[RS_ALPHATESTENABLE] && d.rs[RS_ALPHAFUNC] != CMP_ALWAYS; }

// How many elements of a uniform array are active (the compiler drops unused
// trailing ones), when they sit at consecutive locations from the first; 0
// when they do not, or the array is not there.
int ConsecutiveLength(GLuint program, const char* name, GLint first, int size)
{
    if (first < 0)
        return 0;
    const auto at = [&](int k) {
        return glGetUniformLocation(program, (std::string(name) + "[" + std::to_string(k) + "]").c_str());
    };
    // With 5 active of 32, the search probes 16, 8, 4, 6 and 5; only 4 is found, so active ends as
    // 5.
    int active = 1; // the active elements are a prefix: find its end
    for (int low = 1, high = size - 1; low <= high;) {
        const int middle = (low + high) / 2;
        if (at(middle) >= 0) {
            active = middle + 1;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    // Only the second and the last active element are compared with their expected places, which
    // saves a query for each one between.
    if (active > 1 && (at(1) != first + 1 || at(active - 1) != first + active - 1))
        return 0;
    return active;
}

} // namespace

// With the alpha test on, vertex shader 3 and pixel shader 7, the key is a|v3|p7. Serials are used
// because GL can hand out a deleted name again. The alpha function and reference stay out, as the
// shader reads them from a uniform.
std::string ProgramKey(const CDevice::Impl& d, bool transformed, detail::StageSetup stages[kMaxStages])
{
    std::string key = AlphaTested(d) ? "a|" : "";
    if (d.vs && !transformed)
        key += "v" + std::to_string(d.vs->serial_);
    else
        key += transformed ? "fT" : "f";
    key += '|';
    if (d.ps) {
        key += "p" + std::to_string(d.ps->serial_);
    } else {
        key += 'f';
        for (int i = 0; i < kMaxStages; ++i) {
            const std::uint32_t* t = d.tss[i];
            stages[i] = {t[TSS_COLOROP],   t[TSS_COLORARG1], t[TSS_COLORARG2],    t[TSS_ALPHAOP],
                         t[TSS_ALPHAARG1], t[TSS_ALPHAARG2], t[TSS_TEXCOORDINDEX]};
            for (std::uint32_t v : {t[TSS_COLOROP], t[TSS_COLORARG1], t[TSS_COLORARG2], t[TSS_ALPHAOP],
                                    t[TSS_ALPHAARG1], t[TSS_ALPHAARG2], t[TSS_TEXCOORDINDEX]})
                key += std::to_string(v) + ',';
            // The disabled stage is still copied, as it is the end mark at which FixedPixelShader
            // stops; entries after it stay unfilled and are not read.
            if (t[TSS_COLOROP] == TOP_DISABLE)
                break;
        }
    }
    return key;
}

Program* Link(CDevice::Impl& d, bool transformed, const detail::StageSetup stages[kMaxStages])
{
    // Pre-transformed vertices skip vertex processing, as on the original
    // device: a bound vertex shader stays bound but does not run for them.
    const auto* boundVs = transformed ? nullptr : d.vs;
    GLuint vs = boundVs
        ? boundVs->name_
        : Compile(GL_VERTEX_SHADER, detail::VertexProgramSource(detail::FixedVertexShader(transformed)));
    const bool alphaTest = AlphaTested(d);
    GLuint ps = 0;
    // Compiled at first need and kept in the shader, so links with other vertex shaders reuse it.
    if (d.ps && alphaTest && !d.ps->alphaTestName_)
        d.ps->alphaTestName_ = Compile(GL_FRAGMENT_SHADER, detail::PixelProgramSource(d.ps->source_, true));
    if (d.ps)
        ps = alphaTest ? d.ps->alphaTestName_ : d.ps->name_;
    else
        ps = Compile(GL_FRAGMENT_SHADER, detail::PixelProgramSource(detail::FixedPixelShader(stages), alphaTest));
    if (!vs || !ps) {
        // Only generated shaders belong to this function; a CShader deletes its own names in
        // FreeGl.
        if (vs && !boundVs)
            glDeleteShader(vs);
        if (ps && !d.ps)
            glDeleteShader(ps);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, ps);
    // Bound locations take effect at the next link, so this must come before glLinkProgram. An
    // attribute has the same index in each program.
    for (int i = 0; i < kAttributeCount; ++i)
        glBindAttribLocation(program, static_cast<GLuint>(i), kAttributeNames[i]);
    glLinkProgram(program);
    glDetachShader(program, vs);
    glDetachShader(program, ps);
    if (!boundVs)
        glDeleteShader(vs);
    if (!d.ps)
        glDeleteShader(ps);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        ReportShaderLog("shader program", InfoLog(program, true));
        glDeleteProgram(program);
        return nullptr;
    }
    Program p;
    p.name = program;
    p.vc = glGetUniformLocation(program, "vc");
    p.pc = glGetUniformLocation(program, "pc");
    p.vcLength = ConsecutiveLength(program, "vc", p.vc, kVertexRegisters);
    p.pcLength = ConsecutiveLength(program, "pc", p.pc, kPixelRegisters);
    p.fixup = glGetUniformLocation(program, "tobin_Fixup");
    p.alphaTest = glGetUniformLocation(program, "tobin_AlphaTest");
    p.wvp = glGetUniformLocation(program, "tobin_Wvp");
    p.viewport = glGetUniformLocation(program, "tobin_Viewport");
    p.tfactor = glGetUniformLocation(program, "tobin_TFactor");
    // FreeGl finds dependent programs by these serials. A vertex shader skipped for transformed
    // vertices is recorded as 0, so destroying it leaves this program alone.
    p.vsSerial = boundVs ? boundVs->serial_ : 0;
    p.psSerial = d.ps ? d.ps->serial_ : 0;
    // glUniform1i writes to the program in use, so it is made current first and stays so on
    // return. Sampler s3 reads texture unit 3.
    glUseProgram(program);
    for (int i = 0; i < kMaxSamplers; ++i) {
        const GLint at = glGetUniformLocation(program, ("s" + std::to_string(i)).c_str());
        if (at >= 0)
            glUniform1i(at, i);
    }
    return new Program(p);
}

} // namespace platform::gfx::detail
