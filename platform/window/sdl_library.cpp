/*
 * Lets the program call SDL by its ordinary function names while one shared library object decides
 * when SDL is mapped. A single list of names is expanded three times: into slots, into the entries
 * callers link to, and into a table of slot addresses for tests. A call runs from its entry
 * through its slot to the library, or to a replacement a test has put there. Loading and asking
 * whether it is loaded go through the same library object, so both answer for the mapping the
 * slots use. A display path must load first and make SDL calls only if that succeeded.
 */
#include "platform/window/sdl_library.h"

#include <cstring>

#include "platform/dynlib/lazy_library.h"

// Every SDL function the program calls (ours and the UI toolkit's back end)
// is an entry here that jumps through a slot filled from the library at its
// first call (platform/dynlib/lazy_library.h), so the executable does not name
// the library and the loader maps it only when a display is used. A call of an
// SDL function missing from this list fails to link: add it here.
#define TOBIN_SDL_FUNCTIONS(X)                                                                                         \
    X(SDL_CaptureMouse)                                                                                                \
    X(SDL_ClearComposition)                                                                                            \
    X(SDL_CloseAudioDevice)                                                                                            \
    X(SDL_CreateSystemCursor)                                                                                          \
    X(SDL_CreateWindow)                                                                                                \
    X(SDL_DestroyWindow)                                                                                               \
    X(SDL_DisableScreenSaver)                                                                                          \
    X(SDL_EnableScreenSaver)                                                                                           \
    X(SDL_FillRect)                                                                                                    \
    X(SDL_FreeCursor)                                                                                                  \
    X(SDL_GL_CreateContext)                                                                                            \
    X(SDL_GL_DeleteContext)                                                                                            \
    X(SDL_GL_GetCurrentContext)                                                                                        \
    X(SDL_GL_GetCurrentWindow)                                                                                         \
    X(SDL_GL_GetDrawableSize)                                                                                          \
    X(SDL_GL_GetProcAddress)                                                                                           \
    X(SDL_GL_GetSwapInterval)                                                                                          \
    X(SDL_GL_MakeCurrent)                                                                                              \
    X(SDL_GL_SetAttribute)                                                                                             \
    X(SDL_GL_SetSwapInterval)                                                                                          \
    X(SDL_GL_SwapWindow)                                                                                               \
    X(SDL_GameControllerGetAxis)                                                                                       \
    X(SDL_GameControllerGetButton)                                                                                     \
    X(SDL_GameControllerOpen)                                                                                          \
    X(SDL_GetClipboardText)                                                                                            \
    X(SDL_GetCurrentVideoDriver)                                                                                       \
    X(SDL_GetDesktopDisplayMode)                                                                                       \
    X(SDL_GetDisplayBounds)                                                                                            \
    X(SDL_GetDisplayUsableBounds)                                                                                      \
    X(SDL_GetDisplayMode)                                                                                              \
    X(SDL_GetError)                                                                                                    \
    X(SDL_GetGlobalMouseState)                                                                                         \
    X(SDL_GetKeyFromScancode)                                                                                          \
    X(SDL_GetKeyboardFocus)                                                                                            \
    X(SDL_GetKeyboardState)                                                                                            \
    X(SDL_GetModState)                                                                                                 \
    X(SDL_GetMouseFocus)                                                                                               \
    X(SDL_GetMouseState)                                                                                               \
    X(SDL_GetNumDisplayModes)                                                                                          \
    X(SDL_GetPerformanceCounter)                                                                                       \
    X(SDL_GetPerformanceFrequency)                                                                                     \
    X(SDL_GetScancodeName)                                                                                             \
    X(SDL_GetWindowBordersSize)                                                                                        \
    X(SDL_GetWindowData)                                                                                               \
    X(SDL_GetWindowDisplayIndex)                                                                                       \
    X(SDL_GetWindowFlags)                                                                                              \
    X(SDL_GetWindowFromID)                                                                                             \
    X(SDL_GetWindowID)                                                                                                 \
    X(SDL_GetWindowPosition)                                                                                           \
    X(SDL_GetWindowSize)                                                                                               \
    X(SDL_GetWindowSurface)                                                                                            \
    X(SDL_GetWindowTitle)                                                                                              \
    X(SDL_GetWindowWMInfo)                                                                                             \
    X(SDL_HideWindow)                                                                                                  \
    X(SDL_InitSubSystem)                                                                                               \
    X(SDL_JoystickClose)                                                                                               \
    X(SDL_JoystickEventState)                                                                                          \
    X(SDL_JoystickGetAttached)                                                                                         \
    X(SDL_JoystickGetAxis)                                                                                             \
    X(SDL_JoystickGetButton)                                                                                           \
    X(SDL_JoystickNumAxes)                                                                                             \
    X(SDL_JoystickNumButtons)                                                                                          \
    X(SDL_JoystickOpen)                                                                                                \
    X(SDL_JoystickUpdate)                                                                                              \
    X(SDL_MapRGB)                                                                                                      \
    X(SDL_MaximizeWindow)                                                                                              \
    X(SDL_MinimizeWindow)                                                                                              \
    X(SDL_NumJoysticks)                                                                                                \
    X(SDL_OpenAudioDevice)                                                                                             \
    X(SDL_PauseAudioDevice)                                                                                            \
    X(SDL_PollEvent)                                                                                                   \
    X(SDL_PumpEvents)                                                                                                  \
    X(SDL_PushEvent)                                                                                                   \
    X(SDL_QuitSubSystem)                                                                                               \
    X(SDL_RaiseWindow)                                                                                                 \
    X(SDL_RestoreWindow)                                                                                               \
    X(SDL_SetClipboardText)                                                                                            \
    X(SDL_SetCursor)                                                                                                   \
    X(SDL_SetHint)                                                                                                     \
    X(SDL_SetTextInputRect)                                                                                            \
    X(SDL_SetWindowData)                                                                                               \
    X(SDL_SetWindowDisplayMode)                                                                                        \
    X(SDL_SetWindowFullscreen)                                                                                         \
    X(SDL_SetWindowInputFocus)                                                                                         \
    X(SDL_SetWindowModalFor)                                                                                           \
    X(SDL_SetWindowPosition)                                                                                           \
    X(SDL_SetWindowSize)                                                                                               \
    X(SDL_SetWindowTitle)                                                                                              \
    X(SDL_ShowCursor)                                                                                                  \
    X(SDL_ShowMessageBox)                                                                                              \
    X(SDL_ShowWindow)                                                                                                  \
    X(SDL_StartTextInput)                                                                                              \
    X(SDL_StopTextInput)                                                                                               \
    X(SDL_UpdateWindowSurface)                                                                                         \
    X(SDL_WarpMouseInWindow)                                                                                           \
    X(SDL_WasInit)                                                                                                     \
    X(SDL_free)

namespace {

// The names run from the versioned one, which a plain runtime install provides, to the bare
// libSDL2.so, which usually comes with development packages. The null pointer marks the end, so a
// new name goes before it. Each name must stand for SDL 2: callers are compiled against its
// headers, and another major version has different signatures and structures behind the same
// function names.
const char* const kLibraryFiles[] = {"libSDL2-2.0.so.0", "libSDL2-2.0.so", "libSDL2.so", nullptr};
// Every slot is tied to this one object, and the two functions below ask it as well, so there is
// one loaded state for the whole program. With constinit it is initialised at compile time, or the
// build fails. An SDL call made from a static constructor in another source therefore can't meet
// it before its own constructor has run. It refers to names with static storage, which last as
// long as it does.
constinit platform::dynlib::LazyLibrary g_sdl{kLibraryFiles, "display library"};

} // namespace

// The list hands its macro one argument, the function name, but a slot also needs its library, so
// this wrapper supplies g_sdl: X(SDL_free) becomes TOBIN_LAZY_SLOT(g_sdl, SDL_free). The entry
// macro takes the name alone and is passed to the list directly.
#define TOBIN_SDL_SLOT(name) TOBIN_LAZY_SLOT(g_sdl, name)
// Makes one slot for each name, then the entries follow from the same list, so neither can exist
// without the other. Both expansions stand outside the namespaces because callers link to the
// plain global names that SDL's headers declare. A name listed twice would define its slot twice
// and stop the build.
TOBIN_SDL_FUNCTIONS(TOBIN_SDL_SLOT)
#undef TOBIN_SDL_SLOT
TOBIN_SDL_FUNCTIONS(TOBIN_LAZY_ENTRY)

namespace platform::window {

// The handle is reduced to yes or no; callers reach SDL through the entries and never need it.
// InitSdlVideo asks this before its first SDL_WasInit, since even that harmless query is a call
// through an entry and would end the process where the library can't be loaded. On false it gives
// up, and SdlWindowBackend returns null.
bool LoadSdlLibrary() { return dynlib::LoadLazyLibrary(g_sdl) != nullptr; }

// The question goes to the library object and not to an SDL function, because any SDL call would
// itself map the library. FromSdlWindowId relies on this: it tests here first and, by
// short-circuit, reaches SDL_WasInit only when the library is already in.
bool IsSdlLibraryLoaded() { return dynlib::IsLazyLibraryLoaded(g_sdl); }

// Works on the slot, so the change reaches every caller that goes through the entry, the UI
// toolkit's back end included. The replacement arrives as a bare pointer and the compiler can't
// check it: it must have the exact signature of the function it stands in for. Both `name` and
// `previous` must be non-null.
bool ReplaceSdlFunctionForTesting(const char* name, void* replacement, void** previous)
{
// Builds the slot's variable name by pasting, so the prefix must match the one TOBIN_LAZY_SLOT
// gives. SDL_PollEvent becomes &tobin_lazy_slot_SDL_PollEvent with a comma after it, and the comma
// left after the last item is allowed in a braced list.
#define TOBIN_SDL_SLOT_ADDRESS(function) &tobin_lazy_slot_##function,
    // Taken from the same list, so a function added there can be replaced here with no second
    // edit. The table holds addresses, not copies: a replacement has to land in the very slot the
    // entry jumps through. The const covers the pointers only, and the slots stay writable.
    dynlib::LazySlot* const slots[] = {TOBIN_SDL_FUNCTIONS(TOBIN_SDL_SLOT_ADDRESS)};
#undef TOBIN_SDL_SLOT_ADDRESS
    // Names are compared whole and with case, so "SDL_GetWindow" finds nothing although
    // SDL_GetWindowData and SDL_GetWindowSize are listed. Names in the list are unique, so the
    // first match is the only one.
    for (dynlib::LazySlot* slot : slots)
        if (std::strcmp(slot->name, name) == 0) {
            *previous = dynlib::ReplaceLazyTarget(*slot, replacement);
            // By now `previous` holds the old target, and passing that back as the replacement
            // undoes the change.
            return true;
        }
    // No slot was changed and `previous` was not written, so a caller must check the result before
    // reading it. SDL_Delay, for one, ends here: SDL has it, but the list does not.
    return false;
}

} // namespace platform::window
