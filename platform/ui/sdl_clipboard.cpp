/*
 * Passes clipboard text between CP932 callers and SDL's UTF-8 clipboard, and offers itself only
 * while SDL's video subsystem runs.
 */
#include <SDL.h>

#include "platform/text/sjis.h"
#include "platform/ui/clipboard_backend.h"
#include "platform/window/sdl_library.h"

namespace platform::ui {

namespace {
class CSdlClipboard final : public IClipboardBackend {
public:
    bool SetText(const std::string& cp932) override
    {
        return SDL_SetClipboardText(text::CP932ToUTF8(cp932).c_str()) == 0;
    }

    std::string GetText() override
    {
        // SDL's string is the caller's to free with SDL_free; a null one gives an empty result.
        char* utf8 = SDL_GetClipboardText();
        std::string result = utf8 ? text::UTF8ToCP932(utf8) : std::string();
        SDL_free(utf8);
        return result;
    }
};
} // namespace

IClipboardBackend* SdlClipboardBackend()
{
    static CSdlClipboard backend;
    // The library check comes first, so that no SDL function is called without it.
    return window::IsSdlLibraryLoaded() && SDL_WasInit(SDL_INIT_VIDEO) != 0 ? &backend : nullptr;
}

} // namespace platform::ui
