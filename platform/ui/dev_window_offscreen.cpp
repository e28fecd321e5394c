/*
 * Draws a window's panes into an offscreen framebuffer and hands the result back as top-down ARGB
 * pixels. DrawDevWindowOffscreen makes the shared context current, saves its GL state, renders
 * through textures made for this one picture, and reads the pixels back. The order of the scopes
 * matters: the textures go first, then the framebuffer and renderbuffer, and last the saved state
 * is put back.
 */
#include <map>

#include "platform/gfx/gl_internal.h"
#include "platform/ui/dev_window.h"
#include "platform/ui/dev_window_internal.h"
#include "platform/ui/imgui_surface.h"

namespace platform::ui {

namespace {

// The GL state this drawing changes beside what the toolkit's renderer keeps,
// put back afterwards: the graphics layer's devices share the offscreen context
// and trust their own record of it.
struct SavedState {
    GLint drawFramebuffer = 0, readFramebuffer = 0, renderbuffer = 0, texture = 0, packAlignment = 4;
    GLint unpackAlignment = 4, unpackRowLength = 0;
    GLint viewport[4] = {};
    GLfloat clearColour[4] = {};
    GLboolean colourMask[4] = {};
    GLboolean scissor = GL_FALSE;

    SavedState()
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &unpackRowLength);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        // The mask is read as integers and turned into the GLboolean values that glColorMask
        // takes.
        GLint mask[4] = {};
        glGetIntegerv(GL_COLOR_WRITEMASK, mask);
        for (int i = 0; i < 4; ++i)
            colourMask[i] = mask[i] ? GL_TRUE : GL_FALSE;
        GLint enabled = 0;
        glGetIntegerv(GL_SCISSOR_TEST, &enabled);
        scissor = enabled ? GL_TRUE : GL_FALSE;
    }
    ~SavedState()
    {
        // The two bindings are put back one by one, because binding GL_FRAMEBUFFER, as the drawing
        // does, replaces both.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
        glBindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, unpackRowLength);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
        if (scissor)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
    }
};

// The panes' pictures as textures, as the window's drawing layer makes them.
class PaneTextures {
public:
    // Needs the context the textures were made in to be current still.
    ~PaneTextures()
    {
        for (auto& [id, name] : names_)
            glDeleteTextures(1, &name);
    }

    // Uploads a pane's picture at its first use only. No serial is compared, as the object lives
    // for a single frame.
    void* Of(const devwindow::PaneView& pane)
    {
        GLuint& name = names_[pane.pane.id];
        if (name == 0) {
            const devwindow::Picture& picture = *pane.picture;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // The pictures' fourth bytes are not kept: every pixel shows opaque.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         picture.bits.data());
        }
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(name));
    }

private:
    std::map<int, GLuint> names_;
};

} // namespace

// On failure answers false and leaves pixels, width and height as they were.
bool DrawDevWindowOffscreen(window::Handle window, std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    devwindow::WindowView view;
    if (!devwindow::ViewOf(window, view) || view.width <= 0 || view.height <= 0)
        return false;
    bool offscreen = false;
    if (!gfx::detail::MakeContextCurrent(nullptr, offscreen))
        return false;
    // Must follow MakeContextCurrent, since the constructor queries GL. Its destructor runs at the
    // return, after the deletions below.
    const SavedState saved;
    GLuint target = 0, framebuffer = 0;
    // A renderbuffer is enough: the result is only read back, never sampled as a texture.
    glGenRenderbuffers(1, &target);
    glBindRenderbuffer(GL_RENDERBUFFER, target);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, view.width, view.height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target);
    glViewport(0, 0, view.width, view.height);
    // Scissor and colour mask also limit glClear, so both are opened up before it.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    bool drawn = false;
    {
        // Lives in a block of its own around the rendering, so the textures last through the frame
        // and are deleted before the state is restored.
        PaneTextures textures;
        // The panes start at 0, where the window's layer passes the menu strip's height: the strip
        // is not in this picture.
        drawn = RenderOffscreenFrame(view.width, view.height, [&] {
            devwindow::DrawDevWindowFrame(window, 0,
                                          [&](const devwindow::PaneView& pane) { return textures.Of(pane); });
        });
    }
    if (drawn) {
        // Widened before multiplying, so the byte count is not computed in int.
        std::vector<std::uint8_t> bytes(std::size_t(view.width) * std::size_t(view.height) * 4);
        // Rows are whole 4-byte pixels, so this alignment adds no padding and the buffer's size is
        // exact.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, view.width, view.height, GL_BGRA, GL_UNSIGNED_BYTE, bytes.data());
        width = view.width;
        height = view.height;
        pixels.resize(bytes.size() / 4);
        // GL's rows run from the bottom.
        for (int y = 0; y < height; ++y) {
            // With a height of 3, output row 0 comes from GL row 2 and output row 2 from GL row 0.
            const std::uint8_t* row = &bytes[std::size_t(height - 1 - y) * std::size_t(width) * 4];
            std::uint32_t* out = &pixels[std::size_t(y) * std::size_t(width)];
            // Bytes arrive as blue, green, red, alpha: 0x30, 0x20, 0x10 give 0xFF102030. The alpha
            // read is dropped for full opacity.
            for (int x = 0; x < width; ++x, row += 4)
                out[x] = 0xFF000000u | std::uint32_t(row[2]) << 16 | std::uint32_t(row[1]) << 8 | row[0];
        }
    }
    // Both are still bound; GL resets the binding of a deleted object to 0, and the saved state
    // then binds the earlier ones.
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &target);
    return drawn;
}

} // namespace platform::ui
