#include <cstring>

#include "platform/gfx/device_impl.h"

// Shaders: our blobs, compiled one stage at a time; programs link them at the first draw.
namespace platform::gfx {

std::vector<unsigned char> MakeShaderBlob(ShaderStage stage, const std::string& glsl)
{
    std::vector<unsigned char> blob = {'T', 'S', 'P', '1', static_cast<unsigned char>(stage), 0, 0, 0};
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
    return glsl.find('\0') == std::string::npos;
}

} // namespace

namespace detail {

GLuint Compile(GLenum kind, const std::string& source)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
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
    const GLuint name = detail::Compile(GL_FRAGMENT_SHADER, detail::PixelProgramSource(glsl, false));
    if (!name)
        return Result::InvalidCall;
    *out = new CShader(this, ShaderStage::Pixel, name, impl_->nextSerial++);
    (*out)->source_ = std::move(glsl);
    return Result::Ok;
}

CShader::~CShader()
{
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
            if (device_->impl_->current == &it->second)
                device_->impl_->current = nullptr;
            glDeleteProgram(it->second.name);
            it = programs.erase(it);
        } else {
            ++it;
        }
    }
    glDeleteShader(name_);
    glDeleteShader(alphaTestName_);
    name_ = alphaTestName_ = 0;
}

} // namespace platform::gfx
