#include "platform/dynlib/lazy_library.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::dynlib {

void* LoadLazyLibrary(LazyLibrary& library)
{
    std::call_once(library.once, [&] {
        std::string errors;
        for (const char* const* file = library.files; *file; ++file) {
            if (void* handle = dlopen(*file, RTLD_NOW | RTLD_LOCAL)) {
                library.handle.store(handle, std::memory_order_release);
                return;
            }
            if (const char* error = dlerror()) {
                errors += errors.empty() ? "" : "; ";
                errors += error;
            }
        }
        std::fprintf(stderr, "TobinRun: cannot load the %s (%s)\n", library.what, errors.c_str());
    });
    return library.handle.load(std::memory_order_acquire);
}

} // namespace platform::dynlib

extern "C" {

// Called by the lazy entry below with the caller's arguments saved: the
// address to continue at. An entry reached without the library has nothing
// sound to return, so the process ends. errno stays as the caller left it: a
// caller that clears it before a call reads what the function set.
__attribute__((visibility("hidden"), used)) void* tobin_lazy_resolve(platform::dynlib::LazySlot* slot)
{
    const int savedErrno = errno;
    void* library = platform::dynlib::LoadLazyLibrary(*slot->library);
    if (!library)
        std::abort(); // the load has said why
    void* target = dlsym(library, slot->name);
    if (!target) {
        std::fprintf(stderr, "TobinRun: the %s gives no %s\n", slot->library->what, slot->name);
        std::abort();
    }
    __atomic_store_n(&slot->target, target, __ATOMIC_RELEASE);
    errno = savedErrno;
    return target;
}

} // extern "C"

#if defined(__x86_64__)
// The lazy entry keeps every argument register (and al, the vector count of a
// variadic call), resolves, restores them and jumps on, so the callee sees the
// call as made.
asm(".text\n"
    ".p2align 4\n"
    ".globl tobin_lazy_entry\n"
    ".hidden tobin_lazy_entry\n"
    ".type tobin_lazy_entry, @function\n"
    "tobin_lazy_entry:\n"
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
    "    call tobin_lazy_resolve\n"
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
    ".size tobin_lazy_entry, .-tobin_lazy_entry\n");
#endif
