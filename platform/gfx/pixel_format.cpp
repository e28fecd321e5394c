/*
 * Two switches over the same six formats, one giving the GL description and the other the size in
 * bytes, so a new format needs a case in both.
 */
#include "platform/gfx/gl_internal.h"

// Pixel formats: their sizes and their GL forms.
namespace platform::gfx {

namespace detail {

bool ToGl(Format format, GlFormat& gl)
{
    switch (format) {
    case Format::A8R8G8B8: gl = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false}; return true;
    // The fourth byte is transferred, but GL_RGB8 stores no alpha, so sampling reads alpha as 1.
    case Format::X8R8G8B8: gl = {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, false}; return true;
    case Format::A16B16G16R16F: gl = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, false}; return true;
    case Format::G16R16F: gl = {GL_RG16F, GL_RG, GL_HALF_FLOAT, true}; return true;
    case Format::R32F: gl = {GL_R32F, GL_RED, GL_FLOAT, true}; return true;
    case Format::D16: gl = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false}; return true;
    // gl is left as it was, so callers must test the result first.
    default: return false;
    }
}

} // namespace detail

int BytesPerPixel(Format format)
{
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::G16R16F:
    case Format::R32F: return 4;
    case Format::A16B16G16R16F: return 8;
    case Format::D16: return 2;
    default: return 0;
    }
}

} // namespace platform::gfx
