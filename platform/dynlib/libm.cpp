/*
 * Stands in for the math library's functions with entries that load it on demand. A call such as
 * sinf lands in its entry and jumps through its slot; while the slot is null, the shared lazy
 * entry has the library opened, looks the name up with dlsym, stores the address in the slot and
 * continues there with the caller's arguments. Later calls jump straight to the stored address. If
 * the library or the name cannot be found, the process ends with a message, since a math function
 * has no way to report that to its caller.
 */
#include "platform/dynlib/lazy_library.h"

// Every function of the math library the program calls (ours and the static
// libraries linked in) is an entry here, filled at its first call: a run
// that computes nothing with them (a start, a script without graphics) does
// not map the library, nor run its relocations and start-up code. A
// function missing from this list binds the library at start again:
// tests/app/tobin_run_test.cpp sees it in a build without the sanitizers.
#define TOBIN_MATH_FUNCTIONS(X)                                                                                        \
    X(acos)                                                                                                            \
    X(acosf)                                                                                                           \
    X(asinf)                                                                                                           \
    X(atan)                                                                                                            \
    X(atan2)                                                                                                           \
    X(atan2f)                                                                                                          \
    X(atanf)                                                                                                           \
    X(cos)                                                                                                             \
    X(cosf)                                                                                                            \
    X(exp)                                                                                                             \
    X(expf)                                                                                                            \
    X(floor)                                                                                                           \
    X(fmaxf)                                                                                                           \
    X(fminf)                                                                                                           \
    X(fmod)                                                                                                            \
    X(fmodf)                                                                                                           \
    X(frexp)                                                                                                           \
    X(ldexp)                                                                                                           \
    X(log)                                                                                                             \
    X(log10)                                                                                                           \
    X(log10f)                                                                                                          \
    X(logf)                                                                                                            \
    X(lround)                                                                                                          \
    X(modf)                                                                                                            \
    X(pow)                                                                                                             \
    X(powf)                                                                                                            \
    X(sin)                                                                                                             \
    X(sincos)                                                                                                          \
    X(sincosf)                                                                                                         \
    X(sinf)                                                                                                            \
    X(sqrt)                                                                                                            \
    X(sqrtf)                                                                                                           \
    X(tan)                                                                                                             \
    X(tanf)

namespace {

// The names are tried in order until one loads, and the null ends the walk, so it must stay last.
// A bare name without a slash makes dlopen use the system's library search.
const char* const kLibraryFiles[] = {"libm.so.6", nullptr};
// All the slots below share this object, so its once flag covers the whole list and the library is
// opened by one call only. constinit makes the compiler prove that it is set up before any code
// runs; otherwise a static initializer elsewhere that calls a math function could reach it too
// early.
constinit platform::dynlib::LazyLibrary g_math{kLibraryFiles, "math library"};

} // namespace

// The list hands its macro a single name, while a slot also needs its library; this wrapper
// supplies g_math.
#define TOBIN_MATH_SLOT(name) TOBIN_LAZY_SLOT(g_math, name)
// For sinf this defines tobin_lazy_slot_sinf as {nullptr, "sinf", &g_math}. The entries made from
// the same list refer to the slots by exactly these names, so a function added to the list gets
// both halves, and one without the other would not link.
TOBIN_MATH_FUNCTIONS(TOBIN_MATH_SLOT)
#undef TOBIN_MATH_SLOT
TOBIN_MATH_FUNCTIONS(TOBIN_LAZY_ENTRY)
