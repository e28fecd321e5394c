#pragma once
#include <atomic>
#include <mutex>

// Functions of a shared library that the executable does not name: each is a
// small entry that jumps through a slot filled from the library (dlopen, then
// dlsym) at its first call, so the loader maps the library only when a run
// calls into it. Calls keep their arguments and results as made, so an entry
// stands in for the library's function in every caller, the static libraries
// linked in included. Platform-internal.
//
// A library file lists its functions once in an X-macro, defines a slot for
// each with TOBIN_LAZY_SLOT(library, name) and an entry with
// TOBIN_LAZY_ENTRY(name), at namespace scope. A call of a function missing
// from the list fails to link (or, for a library the link still names, binds
// to it at start again).
namespace platform::dynlib {

struct LazyLibrary {
    constexpr LazyLibrary(const char* const* files_, const char* what_) : files(files_), what(what_) {}

    const char* const* files; // tried in order, null-terminated
    const char* what;         // for messages: "display library"
    std::once_flag once;
    std::atomic<void*> handle{nullptr};
};

// A function's slot: where its entry jumps once resolved (null before), and its name.
struct LazySlot {
    void* target;
    const char* name;
    LazyLibrary* library;
};

// Maps the library once; null, after a message on standard error, when none
// of its files loads.
void* LoadLazyLibrary(LazyLibrary& library);

inline bool IsLazyLibraryLoaded(const LazyLibrary& library)
{
    return library.handle.load(std::memory_order_acquire) != nullptr;
}

// Test seam: calls through slot go to replacement (null: back to the library's
// on the next call); returns what they went to.
inline void* ReplaceLazyTarget(LazySlot& slot, void* replacement)
{
    return __atomic_exchange_n(&slot.target, replacement, __ATOMIC_ACQ_REL);
}

} // namespace platform::dynlib

#define TOBIN_LAZY_SLOT(library, name)                                                                                 \
    extern "C" {                                                                                                       \
    __attribute__((visibility("hidden"))) ::platform::dynlib::LazySlot tobin_lazy_slot_##name = {nullptr, #name,       \
                                                                                                 &library};            \
    }

#if defined(__x86_64__)
// Each entry jumps through its slot; an empty slot goes to the shared lazy
// entry (lazy_library.cpp) with the slot in r11, a scratch register no call
// passes arguments in.
#define TOBIN_LAZY_ENTRY(name)                                                                                         \
    asm(".text\n"                                                                                                      \
        ".globl " #name "\n"                                                                                           \
        ".type " #name ", @function\n"                                                                                 \
        ".p2align 4\n" #name ":\n"                                                                                     \
        ".cfi_startproc\n"                                                                                             \
        "    movq tobin_lazy_slot_" #name "(%rip), %r11\n"                                                             \
        "    testq %r11, %r11\n"                                                                                       \
        "    jz 1f\n"                                                                                                  \
        "    jmp *%r11\n"                                                                                              \
        "1:  leaq tobin_lazy_slot_" #name "(%rip), %r11\n"                                                             \
        "    jmp tobin_lazy_entry\n"                                                                                   \
        ".cfi_endproc\n"                                                                                               \
        ".size " #name ", .-" #name "\n");
#else
#error "the lazy library entries are written for x86-64"
#endif
