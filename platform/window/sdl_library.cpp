#include "platform/window/sdl_library.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

// Every SDL function the program calls (ours and the UI toolkit's back end)
// is defined here as a small entry that jumps through a slot filled from the
// library at its first call, so the executable does not name the library and
// the loader maps it only when a display is used. A call of an SDL function
// missing from this list fails to link: add it here.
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
    X(SDL_GetWindowData)                                                                                               \
    X(SDL_GetWindowFlags)                                                                                              \
    X(SDL_GetWindowFromID)                                                                                             \
    X(SDL_GetWindowID)                                                                                                 \
    X(SDL_GetWindowPosition)                                                                                           \
    X(SDL_GetWindowSize)                                                                                               \
    X(SDL_GetWindowSurface)                                                                                            \
    X(SDL_GetWindowTitle)                                                                                              \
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

const char* const kLibraryNames[] = {"libSDL2-2.0.so.0", "libSDL2-2.0.so", "libSDL2.so"};

std::once_flag g_loadOnce;
std::atomic<void*> g_library{nullptr};

void* Library()
{
    std::call_once(g_loadOnce, [] {
        std::string errors;
        for (const char* name : kLibraryNames) {
            if (void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
                g_library.store(library, std::memory_order_release);
                return;
            }
            if (const char* error = dlerror()) {
                errors += errors.empty() ? "" : "; ";
                errors += error;
            }
        }
        std::fprintf(stderr, "TobinRun: cannot load the display library (%s)\n", errors.c_str());
    });
    return g_library.load(std::memory_order_acquire);
}

} // namespace

// A function's slot: where its entry jumps once resolved (null before), and its name.
struct TobinSdlSlot {
    void* target;
    const char* name;
};

extern "C" {

#define TOBIN_SDL_SLOT(name)                                                                                           \
    __attribute__((visibility("hidden"))) TobinSdlSlot tobin_sdl_slot_##name = {nullptr, #name};
TOBIN_SDL_FUNCTIONS(TOBIN_SDL_SLOT)
#undef TOBIN_SDL_SLOT

// Called by the shared lazy entry below with the caller's arguments saved: the
// address to continue at. An entry reached without the library has nothing
// sound to return, so the process ends; the display paths check first.
__attribute__((visibility("hidden"), used)) void* tobin_sdl_resolve(TobinSdlSlot* slot)
{
    void* library = Library();
    void* target = library ? dlsym(library, slot->name) : nullptr;
    if (!target) {
        std::fprintf(stderr, "TobinRun: the display library gives no %s\n", slot->name);
        std::abort();
    }
    __atomic_store_n(&slot->target, target, __ATOMIC_RELEASE);
    return target;
}

} // extern "C"

#if defined(__x86_64__)
// Each entry jumps through its slot; an empty slot goes to the lazy entry with
// the slot in r11 (a scratch register no call passes arguments in). The lazy
// entry keeps every argument register (and al, the vector count of a variadic
// call), resolves, restores them and jumps on, so the callee sees the call as made.
#define TOBIN_SDL_ENTRY(name)                                                                                          \
    asm(".text\n"                                                                                                      \
        ".globl " #name "\n"                                                                                           \
        ".type " #name ", @function\n"                                                                                 \
        ".p2align 4\n" #name ":\n"                                                                                     \
        ".cfi_startproc\n"                                                                                             \
        "    movq tobin_sdl_slot_" #name "(%rip), %r11\n"                                                              \
        "    testq %r11, %r11\n"                                                                                       \
        "    jz 1f\n"                                                                                                  \
        "    jmp *%r11\n"                                                                                              \
        "1:  leaq tobin_sdl_slot_" #name "(%rip), %r11\n"                                                              \
        "    jmp tobin_sdl_lazy\n"                                                                                     \
        ".cfi_endproc\n"                                                                                               \
        ".size " #name ", .-" #name "\n");
TOBIN_SDL_FUNCTIONS(TOBIN_SDL_ENTRY)
#undef TOBIN_SDL_ENTRY

asm(".text\n"
    ".p2align 4\n"
    ".type tobin_sdl_lazy, @function\n"
    "tobin_sdl_lazy:\n"
    ".cfi_startproc\n"
    "    pushq %rbp\n"
    ".cfi_def_cfa_offset 16\n"
    ".cfi_offset %rbp, -16\n"
    "    movq %rsp, %rbp\n"
    ".cfi_def_cfa_register %rbp\n"
    "    subq $192, %rsp\n"
    "    movq %rdi, 0(%rsp)\n"
    "    movq %rsi, 8(%rsp)\n"
    "    movq %rdx, 16(%rsp)\n"
    "    movq %rcx, 24(%rsp)\n"
    "    movq %r8, 32(%rsp)\n"
    "    movq %r9, 40(%rsp)\n"
    "    movq %rax, 48(%rsp)\n"
    "    movaps %xmm0, 64(%rsp)\n"
    "    movaps %xmm1, 80(%rsp)\n"
    "    movaps %xmm2, 96(%rsp)\n"
    "    movaps %xmm3, 112(%rsp)\n"
    "    movaps %xmm4, 128(%rsp)\n"
    "    movaps %xmm5, 144(%rsp)\n"
    "    movaps %xmm6, 160(%rsp)\n"
    "    movaps %xmm7, 176(%rsp)\n"
    "    movq %r11, %rdi\n"
    "    call tobin_sdl_resolve\n"
    "    movq %rax, %r11\n"
    "    movq 0(%rsp), %rdi\n"
    "    movq 8(%rsp), %rsi\n"
    "    movq 16(%rsp), %rdx\n"
    "    movq 24(%rsp), %rcx\n"
    "    movq 32(%rsp), %r8\n"
    "    movq 40(%rsp), %r9\n"
    "    movq 48(%rsp), %rax\n"
    "    movaps 64(%rsp), %xmm0\n"
    "    movaps 80(%rsp), %xmm1\n"
    "    movaps 96(%rsp), %xmm2\n"
    "    movaps 112(%rsp), %xmm3\n"
    "    movaps 128(%rsp), %xmm4\n"
    "    movaps 144(%rsp), %xmm5\n"
    "    movaps 160(%rsp), %xmm6\n"
    "    movaps 176(%rsp), %xmm7\n"
    "    leave\n"
    ".cfi_def_cfa %rsp, 8\n"
    "    jmp *%r11\n"
    ".cfi_endproc\n"
    ".size tobin_sdl_lazy, .-tobin_sdl_lazy\n");
#else
#error "the display library's lazy entries are written for x86-64"
#endif

namespace platform::window {

bool LoadSdlLibrary() { return Library() != nullptr; }

bool IsSdlLibraryLoaded() { return g_library.load(std::memory_order_acquire) != nullptr; }

bool ReplaceSdlFunctionForTesting(const char* name, void* replacement, void** previous)
{
#define TOBIN_SDL_SLOT_ADDRESS(function) &tobin_sdl_slot_##function,
    TobinSdlSlot* const slots[] = {TOBIN_SDL_FUNCTIONS(TOBIN_SDL_SLOT_ADDRESS)};
#undef TOBIN_SDL_SLOT_ADDRESS
    for (TobinSdlSlot* slot : slots)
        if (std::strcmp(slot->name, name) == 0) {
            *previous = __atomic_exchange_n(&slot->target, replacement, __ATOMIC_ACQ_REL);
            return true;
        }
    return false;
}

} // namespace platform::window
