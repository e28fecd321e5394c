/*
 * Packs GLSL text into tagged blobs and turns such blobs into compiled shader objects. The create
 * methods parse the blob, wrap its text with the shared declarations and compile it; a bad blob or
 * a failed compile gives InvalidCall and a null out pointer, and compile logs go to the sink and
 * to LastShaderLog. Each shader takes a new serial, by which its destructor finds the cached
 * programs that use it.
 */
#include <cstring>

#include "platform/gfx/device_impl.h"

// Shaders: our blobs, compiled one stage at a time; programs link them at the first draw.
namespace platform::gfx {

std::vector<unsigned char> MakeShaderBlob(ShaderStage stage, const std::string& glsl)
{
    // The header is eight bytes: four of tag, the stage, three zeros. The text follows without a
    // terminator, so 100 characters make a blob of 108 bytes.
    std::vector<unsigned char> blob = {'T', 'S', 'P', '1', static_cast<unsigned char>(stage), 0, 0, 0};
    blob.reserve(blob.size() + glsl.size());
    blob.insert(blob.end(), glsl.begin(), glsl.end());
    return blob;
}

namespace {

bool ParseBlob(const void* code, std::size_t size, ShaderStage stage, std::string& glsl)
{
    const auto* bytes = static_cast<const unsigned char*>(code);
    if (!code || size < 8 || std::memcmp(bytes, "TSP1", 4) != 0 || bytes[4] != static_cast<unsigned char>(stage))
        return false;
    glsl.assign(reinterpret_cast<const char*>(bytes + 8), size - 8);
    // Compile passes the text as a C string, which a zero byte would cut short. A blob of just the
    // header passes, with empty text.
    return glsl.find('\0') == std::string::npos;
}

ShaderLogSink g_shaderLogSink = nullptr;
std::string g_lastShaderLog;

} // namespace

void SetShaderLogSink(ShaderLogSink sink) { g_shaderLogSink = sink; }

std::string LastShaderLog() { return g_lastShaderLog; }

namespace detail {

void ReportShaderLog(const char* what, const std::string& log)
{
    // Stored before the sink runs, so the pointer handed to it holds until the next report.
    g_lastShaderLog = std::string(what) + ": " + log;
    if (g_shaderLogSink)
        g_shaderLogSink(g_lastShaderLog.c_str());
}

std::string InfoLog(GLuint object, bool program)
{
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    GLsizei written = 0;
    if (length > 0) {
        if (program)
            glGetProgramInfoLog(object, length, &written, log.data());
        else
            glGetShaderInfoLog(object, length, &written, log.data());
    }
    // length counts the terminating zero and written does not: a log of 20 characters gives 21 and
    // 20, and the resize drops the extra byte.
    log.resize(static_cast<std::size_t>(written > 0 ? written : 0));
    return log;
}

GLuint Compile(GLenum kind, const std::string& source)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        ReportShaderLog(kind == GL_VERTEX_SHADER ? "vertex shader" : "pixel shader", InfoLog(shader, false));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace detail

Result CDevice::CreateVertexShader(const void* code, std::size_t size, CShader** out)
{
    *out = nullptr;
    std::string glsl;
    if (!ParseBlob(code, size, ShaderStage::Vertex, glsl))
        return Result::InvalidCall;
    const GLuint name = detail::Compile(GL_VERTEX_SHADER, detail::VertexProgramSource(glsl));
    if (!name)
        return Result::InvalidCall;
    *out = new CShader(this, ShaderStage::Vertex, name, impl_->nextSerial++);
    return Result::Ok;
}

Result CDevice::CreatePixelShader(const void* code, std::size_t size, CShader** out)
{
    *out = nullptr;
    std::string glsl;
    if (!ParseBlob(code, size, ShaderStage::Pixel, glsl))
        return Result::InvalidCall;
    // Link may later build the alpha-test variant from source_, so that keeps the bare text, which
    // is wrapped afresh then.
    const GLuint name = detail::Compile(GL_FRAGMENT_SHADER, detail::PixelProgramSource(glsl, false));
    if (!name)
        return Result::InvalidCall;
    *out = new CShader(this, ShaderStage::Pixel, name, impl_->nextSerial++);
    (*out)->source_ = std::move(glsl);
    return Result::Ok;
}

CShader::~CShader()
{
    // FreeGl works through device_, so it cannot run without one.
    if (device_)
        FreeGl();
}

void CShader::FreeGl()
{
    // Programs made with this shader go with it.
    auto& programs = device_->impl_->programs;
    for (auto it = programs.begin(); it != programs.end();) {
        const bool uses =
            stage_ == ShaderStage::Vertex ? it->second.vsSerial == serial_ : it->second.psSerial == serial_;
        if (uses) {
            // current points at an entry of the map, so it must be cleared before the erase would
            // leave it dangling.
            if (device_->impl_->current == &it->second)
                device_->impl_->current = nullptr;
            glDeleteProgram(it->second.name);
            it = programs.erase(it);
        } else {
            ++it;
        }
    }
    // alphaTestName_ is 0 if the variant was not needed; glDeleteShader ignores 0.
    glDeleteShader(name_);
    glDeleteShader(alphaTestName_);
    name_ = alphaTestName_ = 0;
}

} // namespace platform::gfx
