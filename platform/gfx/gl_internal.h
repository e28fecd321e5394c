/*
 * Gives the graphics sources one table of GL function pointers and lets them call through it under
 * the ordinary GL names. A single list of name and type pairs produces the declarations here and
 * the definitions and loading code in gl_context.cpp, and the macros at the end turn each plain
 * name into its pointer. The other declarations link the sources together: contexts and swapping,
 * format translation, and shader text for the fixed pipeline. A context must have been made
 * current and the pointers loaded before any of the GL names is used.
 */
#pragma once
#include <GL/glcorearb.h>

#include <cstdint>
#include <string>

#include "platform/gfx/gfx.h"

// Internals of the graphics device shared by its sources.
//
// The GL entry points are pointers filled once a context exists (through
// SDL for a window's context, through EGL for the offscreen one), so the
// program names no GL library and a run that draws nothing maps none.
#define TOBIN_GL_FUNCTIONS(X)                                                                                          \
    X(glActiveTexture, PFNGLACTIVETEXTUREPROC)                                                                         \
    X(glAttachShader, PFNGLATTACHSHADERPROC)                                                                           \
    X(glBindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC)                                                               \
    X(glBindBuffer, PFNGLBINDBUFFERPROC)                                                                               \
    X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                                                                     \
    X(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC)                                                                   \
    X(glBindSampler, PFNGLBINDSAMPLERPROC)                                                                             \
    X(glBindTexture, PFNGLBINDTEXTUREPROC)                                                                             \
    X(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC)                                                                     \
    X(glBlendEquation, PFNGLBLENDEQUATIONPROC)                                                                         \
    X(glBlendFunc, PFNGLBLENDFUNCPROC)                                                                                 \
    X(glBlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC)                                                                     \
    X(glBufferData, PFNGLBUFFERDATAPROC)                                                                               \
    X(glClear, PFNGLCLEARPROC)                                                                                         \
    X(glClearColor, PFNGLCLEARCOLORPROC)                                                                               \
    X(glClearDepth, PFNGLCLEARDEPTHPROC)                                                                               \
    X(glColorMask, PFNGLCOLORMASKPROC)                                                                                 \
    X(glCompileShader, PFNGLCOMPILESHADERPROC)                                                                         \
    X(glCreateProgram, PFNGLCREATEPROGRAMPROC)                                                                         \
    X(glCreateShader, PFNGLCREATESHADERPROC)                                                                           \
    X(glCullFace, PFNGLCULLFACEPROC)                                                                                   \
    X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC)                                                                         \
    X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)                                                               \
    X(glDeleteProgram, PFNGLDELETEPROGRAMPROC)                                                                         \
    X(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC)                                                             \
    X(glDeleteSamplers, PFNGLDELETESAMPLERSPROC)                                                                       \
    X(glDeleteShader, PFNGLDELETESHADERPROC)                                                                           \
    X(glDeleteTextures, PFNGLDELETETEXTURESPROC)                                                                       \
    X(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)                                                               \
    X(glDepthFunc, PFNGLDEPTHFUNCPROC)                                                                                 \
    X(glDepthMask, PFNGLDEPTHMASKPROC)                                                                                 \
    X(glDepthRange, PFNGLDEPTHRANGEPROC)                                                                               \
    X(glDetachShader, PFNGLDETACHSHADERPROC)                                                                           \
    X(glDisable, PFNGLDISABLEPROC)                                                                                     \
    X(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC)                                                   \
    X(glDrawArrays, PFNGLDRAWARRAYSPROC)                                                                               \
    X(glDrawElementsBaseVertex, PFNGLDRAWELEMENTSBASEVERTEXPROC)                                                       \
    X(glEnable, PFNGLENABLEPROC)                                                                                       \
    X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC)                                                     \
    X(glFinish, PFNGLFINISHPROC)                                                                                       \
    X(glFlush, PFNGLFLUSHPROC)                                                                                         \
    X(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC)                                                     \
    X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC)                                                           \
    X(glFrontFace, PFNGLFRONTFACEPROC)                                                                                 \
    X(glGenBuffers, PFNGLGENBUFFERSPROC)                                                                               \
    X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                                                                     \
    X(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC)                                                                   \
    X(glGenSamplers, PFNGLGENSAMPLERSPROC)                                                                             \
    X(glGenTextures, PFNGLGENTEXTURESPROC)                                                                             \
    X(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                                                                     \
    X(glGenerateMipmap, PFNGLGENERATEMIPMAPPROC)                                                                       \
    X(glGetError, PFNGLGETERRORPROC)                                                                                   \
    X(glGetFloatv, PFNGLGETFLOATVPROC)                                                                                 \
    X(glGetIntegerv, PFNGLGETINTEGERVPROC)                                                                             \
    X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)                                                                 \
    X(glGetProgramiv, PFNGLGETPROGRAMIVPROC)                                                                           \
    X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)                                                                   \
    X(glGetShaderiv, PFNGLGETSHADERIVPROC)                                                                             \
    X(glGetString, PFNGLGETSTRINGPROC)                                                                                 \
    X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)                                                               \
    X(glLinkProgram, PFNGLLINKPROGRAMPROC)                                                                             \
    X(glPixelStorei, PFNGLPIXELSTOREIPROC)                                                                             \
    X(glPolygonMode, PFNGLPOLYGONMODEPROC)                                                                             \
    X(glReadPixels, PFNGLREADPIXELSPROC)                                                                               \
    X(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC)                                                             \
    X(glRenderbufferStorageMultisample, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC)                                       \
    X(glSamplerParameterf, PFNGLSAMPLERPARAMETERFPROC)                                                                 \
    X(glSamplerParameterfv, PFNGLSAMPLERPARAMETERFVPROC)                                                               \
    X(glSamplerParameteri, PFNGLSAMPLERPARAMETERIPROC)                                                                 \
    X(glScissor, PFNGLSCISSORPROC)                                                                                     \
    X(glShaderSource, PFNGLSHADERSOURCEPROC)                                                                           \
    X(glTexImage2D, PFNGLTEXIMAGE2DPROC)                                                                               \
    X(glTexParameteri, PFNGLTEXPARAMETERIPROC)                                                                         \
    X(glTexSubImage2D, PFNGLTEXSUBIMAGE2DPROC)                                                                         \
    X(glUniform1i, PFNGLUNIFORM1IPROC)                                                                                 \
    X(glUniform4f, PFNGLUNIFORM4FPROC)                                                                                 \
    X(glUniform4fv, PFNGLUNIFORM4FVPROC)                                                                               \
    X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)                                                                   \
    X(glUseProgram, PFNGLUSEPROGRAMPROC)                                                                               \
    X(glVertexAttrib4f, PFNGLVERTEXATTRIB4FPROC)                                                                       \
    X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)                                                             \
    X(glViewport, PFNGLVIEWPORTPROC)

namespace platform::gfx::detail {

// The list pastes each name onto tobin_, so glClear becomes tobin_glClear. The prefix keeps the
// variables apart from the functions a GL library exports under the plain names.
#define TOBIN_GL_DECLARE(name, type) extern type tobin_##name;
// These are null until LoadGlFunctions has run, and a call through one before that jumps to
// address zero. There is one set for the whole program, not one per context.
TOBIN_GL_FUNCTIONS(TOBIN_GL_DECLARE)
#undef TOBIN_GL_DECLARE

// Fills the entry points from a context's loader; false when one is missing.
bool LoadGlFunctions(void* (*getProcAddress)(const char*));

// Makes the window's context current, or the shared offscreen one when the window has no GL.
bool MakeContextCurrent(window::Handle window, bool& offscreen);
// Some context to read the adapter's limits in: the current window context, else the offscreen one.
bool MakeAdapterContextCurrent();
// The client size and the height of the window's whole drawable (menu strip included).
bool ClientArea(window::Handle window, int& width, int& height, int& drawableHeight);
// Draws the window's menu strip over the frame and swaps.
void Swap(window::Handle window);

// GL formats of a texture or target format.
struct GlFormat {
    // GL takes these as separate arguments when a texture is created: the first chooses how the
    // texels are stored, the other two describe the pixels in the caller's memory. All three have
    // to agree for an upload to be accepted.
    GLenum internal = 0, format = 0, type = 0;
    // GL by itself samples a missing blue as 0 and a missing alpha as 1, so a two-channel texel
    // reads as (r, g, 0, 1) unless blue is replaced.
    bool fillBlueAlphaWithOne = false; // two- and one-channel formats sample 1 for missing channels
};
// The result comes back in two parts, the success flag as the return value and the translation in
// gl, so callers should test the flag before they use the three enums.
bool ToGl(Format format, GlFormat& gl);

// The fixed-function stage combiner of the stages' states, as GLSL for a pixel shader.
struct StageSetup {
    // The fields have no initializers, so an array declared without braces holds indeterminate
    // values. Prepare writes = {} to start all stages at zero before it passes them to ProgramKey
    // and Link.
    std::uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2, texCoordIndex;
};
// The array parameter is really a pointer and its bound is not checked by the compiler, so the
// caller must supply kMaxStages entries, as Prepare does.
std::string FixedPixelShader(const StageSetup stages[kMaxStages]);
// Prepare works out its own transformed flag from the vertex elements with IsTransformed, and
// passes it to ProgramKey as well as to Link, so the two kinds of vertices can have separate
// programs.
std::string FixedVertexShader(bool transformed);
// Wrap a shader body with the device's declarations and the conversions after it.
std::string VertexProgramSource(const std::string& body);
// With alphaTest the alpha test (function and reference from uniforms) follows the body; the
// variant without it costs nothing per pixel where the test is off.
std::string PixelProgramSource(const std::string& body, bool alphaTest);

} // namespace platform::gfx::detail

// From here on a plain GL name is a macro for the qualified pointer, which works from any
// namespace. A macro handed to TOBIN_GL_FUNCTIONS may therefore use its name argument only next to
// # or ##, where it is not expanded: #name gives "glActiveTexture", while a bare name would give
// the qualified pointer. A new function needs both a line in the list and a line here; with the
// second alone, its uses name an undeclared variable.
#define glActiveTexture platform::gfx::detail::tobin_glActiveTexture
#define glAttachShader platform::gfx::detail::tobin_glAttachShader
// A number chosen here takes effect at the next glLinkProgram, so it has to be set before linking.
// Prepare addresses attributes by fixed numbers for all programs, which works as long as each
// program was linked with the same numbering.
#define glBindAttribLocation platform::gfx::detail::tobin_glBindAttribLocation
#define glBindBuffer platform::gfx::detail::tobin_glBindBuffer
// Framebuffer 0 is the window's own. The offscreen context has no surface and so nothing to draw
// into there, which is why drawing has to go to a framebuffer object.
#define glBindFramebuffer platform::gfx::detail::tobin_glBindFramebuffer
#define glBindRenderbuffer platform::gfx::detail::tobin_glBindRenderbuffer
// Takes the bare unit number, 0 for the first, and not GL_TEXTURE0 plus the number as
// glActiveTexture does. A bound sampler overrides the filter and wrap settings of the texture on
// that unit.
#define glBindSampler platform::gfx::detail::tobin_glBindSampler
// Acts on the unit chosen last by glActiveTexture, so Prepare selects the unit before each bind
// and goes back to unit 0 after its loop.
#define glBindTexture platform::gfx::detail::tobin_glBindTexture
// The core profile requested for the offscreen context has no default vertex array, so one must be
// bound before attributes are enabled or pointed at a buffer.
#define glBindVertexArray platform::gfx::detail::tobin_glBindVertexArray
// With GL_MIN or GL_MAX the factors given to glBlendFunc have no effect.
#define glBlendEquation platform::gfx::detail::tobin_glBlendEquation
#define glBlendFunc platform::gfx::detail::tobin_glBlendFunc
// Copies from the read binding to the draw binding, which is why AttachColor takes the binding as
// a parameter. Where multisampled pixels are resolved, both rectangles must have the same size.
#define glBlitFramebuffer platform::gfx::detail::tobin_glBlitFramebuffer
#define glBufferData platform::gfx::detail::tobin_glBufferData
// Obeys the scissor box and the colour and depth masks but not the viewport. A depth clear while
// ApplyStates has depth writes off leaves the buffer as it was, so the masks must be opened first
// and sent again afterwards.
#define glClear platform::gfx::detail::tobin_glClear
#define glClearColor platform::gfx::detail::tobin_glClearColor
#define glClearDepth platform::gfx::detail::tobin_glClearDepth
#define glColorMask platform::gfx::detail::tobin_glColorMask
// Reports no failure by itself; the outcome has to be asked for with glGetShaderiv, and the text
// with glGetShaderInfoLog.
#define glCompileShader platform::gfx::detail::tobin_glCompileShader
#define glCreateProgram platform::gfx::detail::tobin_glCreateProgram
#define glCreateShader platform::gfx::detail::tobin_glCreateShader
#define glCullFace platform::gfx::detail::tobin_glCullFace
// Like the other delete calls for lists of names, this ignores 0. A deleted name may be handed out
// again by a later glGen call, so a cached name must not outlive its object.
#define glDeleteBuffers platform::gfx::detail::tobin_glDeleteBuffers
#define glDeleteFramebuffers platform::gfx::detail::tobin_glDeleteFramebuffers
#define glDeleteProgram platform::gfx::detail::tobin_glDeleteProgram
#define glDeleteRenderbuffers platform::gfx::detail::tobin_glDeleteRenderbuffers
#define glDeleteSamplers platform::gfx::detail::tobin_glDeleteSamplers
// A shader still attached to a program is only marked and lives on until it is detached or the
// program goes.
#define glDeleteShader platform::gfx::detail::tobin_glDeleteShader
#define glDeleteTextures platform::gfx::detail::tobin_glDeleteTextures
#define glDeleteVertexArrays platform::gfx::detail::tobin_glDeleteVertexArrays
#define glDepthFunc platform::gfx::detail::tobin_glDepthFunc
#define glDepthMask platform::gfx::detail::tobin_glDepthMask
// Takes doubles, so the near and far values of a viewport are widened on the way in.
#define glDepthRange platform::gfx::detail::tobin_glDepthRange
#define glDetachShader platform::gfx::detail::tobin_glDetachShader
#define glDisable platform::gfx::detail::tobin_glDisable
#define glDisableVertexAttribArray platform::gfx::detail::tobin_glDisableVertexAttribArray
#define glDrawArrays platform::gfx::detail::tobin_glDrawArrays
// The base is added to each index after it is read, so index 5 with base 100 fetches vertex 105.
// This lets a draw start elsewhere in the vertex buffer without new attribute pointers.
#define glDrawElementsBaseVertex platform::gfx::detail::tobin_glDrawElementsBaseVertex
#define glEnable platform::gfx::detail::tobin_glEnable
// The enabled state is kept in the bound vertex array, so it lasts from draw to draw until
// changed. Prepare therefore disables the attributes its layout leaves out.
#define glEnableVertexAttribArray platform::gfx::detail::tobin_glEnableVertexAttribArray
// Waits until the GPU has completed all earlier work, whereas glFlush only sees that the work is
// submitted.
#define glFinish platform::gfx::detail::tobin_glFinish
#define glFlush platform::gfx::detail::tobin_glFlush
#define glFramebufferRenderbuffer platform::gfx::detail::tobin_glFramebufferRenderbuffer
// The attachment is stored in the framebuffer object, not in the context, so it survives binding
// another framebuffer. PrepareTarget relies on this when it rebinds without attaching again.
#define glFramebufferTexture2D platform::gfx::detail::tobin_glFramebufferTexture2D
#define glFrontFace platform::gfx::detail::tobin_glFrontFace
#define glGenBuffers platform::gfx::detail::tobin_glGenBuffers
#define glGenFramebuffers platform::gfx::detail::tobin_glGenFramebuffers
#define glGenRenderbuffers platform::gfx::detail::tobin_glGenRenderbuffers
#define glGenSamplers platform::gfx::detail::tobin_glGenSamplers
#define glGenTextures platform::gfx::detail::tobin_glGenTextures
#define glGenVertexArrays platform::gfx::detail::tobin_glGenVertexArrays
// Rebuilds the smaller levels from the base level of the texture bound to the active unit, and so
// overwrites anything uploaded to them earlier.
#define glGenerateMipmap platform::gfx::detail::tobin_glGenerateMipmap
// Reading an error clears it, and an error may stem from a much earlier call, so it has to be read
// beforehand to blame one particular call.
#define glGetError platform::gfx::detail::tobin_glGetError
#define glGetFloatv platform::gfx::detail::tobin_glGetFloatv
#define glGetIntegerv platform::gfx::detail::tobin_glGetIntegerv
#define glGetProgramInfoLog platform::gfx::detail::tobin_glGetProgramInfoLog
#define glGetProgramiv platform::gfx::detail::tobin_glGetProgramiv
#define glGetShaderInfoLog platform::gfx::detail::tobin_glGetShaderInfoLog
#define glGetShaderiv platform::gfx::detail::tobin_glGetShaderiv
#define glGetString platform::gfx::detail::tobin_glGetString
// Gives -1 for a uniform the linked program does not use. Prepare tests for negative locations to
// skip the work of computing such values; GL itself ignores a glUniform call to -1.
#define glGetUniformLocation platform::gfx::detail::tobin_glGetUniformLocation
#define glLinkProgram platform::gfx::detail::tobin_glLinkProgram
// Rows are taken as starting on 4-byte boundaries by default. A row of 5 texels of 3 bytes is 15
// bytes but is stepped over as 16, so tightly packed data needs another alignment.
#define glPixelStorei platform::gfx::detail::tobin_glPixelStorei
#define glPolygonMode platform::gfx::detail::tobin_glPolygonMode
// Starts at GL's row 0, which is the top row here because images are stored top first. A
// multisampled framebuffer cannot be read directly and must be resolved with glBlitFramebuffer
// first.
#define glReadPixels platform::gfx::detail::tobin_glReadPixels
#define glRenderbufferStorage platform::gfx::detail::tobin_glRenderbufferStorage
// Colour and depth attachments need the same sample count, or the framebuffer is incomplete and
// draws into it fail.
#define glRenderbufferStorageMultisample platform::gfx::detail::tobin_glRenderbufferStorageMultisample
#define glSamplerParameterf platform::gfx::detail::tobin_glSamplerParameterf
#define glSamplerParameterfv platform::gfx::detail::tobin_glSamplerParameterfv
#define glSamplerParameteri platform::gfx::detail::tobin_glSamplerParameteri
#define glScissor platform::gfx::detail::tobin_glScissor
#define glShaderSource platform::gfx::detail::tobin_glShaderSource
// Allocates the level anew, while glTexSubImage2D writes into storage that must already exist.
#define glTexImage2D platform::gfx::detail::tobin_glTexImage2D
#define glTexParameteri platform::gfx::detail::tobin_glTexParameteri
#define glTexSubImage2D platform::gfx::detail::tobin_glTexSubImage2D
// Sampler uniforms are set with this call, and the value is a unit number such as 0 or 1, not a
// texture name.
#define glUniform1i platform::gfx::detail::tobin_glUniform1i
#define glUniform4f platform::gfx::detail::tobin_glUniform4f
// The count is in vectors of four floats, not in floats. Values go to the program in use and stay
// with it, so Prepare calls glUseProgram first and tracks generations per program.
#define glUniform4fv platform::gfx::detail::tobin_glUniform4fv
#define glUniformMatrix4fv platform::gfx::detail::tobin_glUniformMatrix4fv
#define glUseProgram platform::gfx::detail::tobin_glUseProgram
// Supplies the constant an attribute has while its array is disabled; Prepare uses it for vertex
// data the layout lacks.
#define glVertexAttrib4f platform::gfx::detail::tobin_glVertexAttrib4f
// Records the buffer bound to GL_ARRAY_BUFFER at the time of the call, so the pointer argument is
// a byte offset into that buffer, and binding another buffer later does not change the attribute.
#define glVertexAttribPointer platform::gfx::detail::tobin_glVertexAttribPointer
#define glViewport platform::gfx::detail::tobin_glViewport
