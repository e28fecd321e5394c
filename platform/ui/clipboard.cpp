#include "platform/ui/clipboard.h"

#include <SDL.h>

#include <mutex>

#include "platform/text/sjis.h"
#include "platform/ui/display_mode.h"

namespace platform::ui {

namespace {
std::mutex g_mutex;
std::string g_text;

bool UseSystemClipboard() { return !IsHeadless() && SDL_WasInit(SDL_INIT_VIDEO) != 0; }
} // namespace

bool SetClipboardText(const std::string& cp932)
{
    if (UseSystemClipboard())
        return SDL_SetClipboardText(text::CP932ToUTF8(cp932).c_str()) == 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_text = cp932;
    return true;
}

std::string GetClipboardText()
{
    if (UseSystemClipboard()) {
        char* utf8 = SDL_GetClipboardText();
        std::string result = utf8 ? text::UTF8ToCP932(utf8) : std::string();
        SDL_free(utf8);
        return result;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_text;
}

} // namespace platform::ui
