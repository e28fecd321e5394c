#include <dlfcn.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/dynlib/lazy_library.h"

namespace dl = platform::dynlib;

// A function of the math library the program itself does not list, entered
// lazily through a library of this test alone: its first call happens here.
namespace {
const char* const kMathFiles[] = {"libm.so.6", nullptr};
dl::LazyLibrary g_testMath{kMathFiles, "math library"};
const char* const kMissingFiles[] = {"libtobin-no-such-library.so.0", nullptr};
dl::LazyLibrary g_missing{kMissingFiles, "test library"};
} // namespace
TOBIN_LAZY_SLOT(g_testMath, remquo)
TOBIN_LAZY_ENTRY(remquo)
extern "C" int tobin_test_absent(int);
TOBIN_LAZY_SLOT(g_missing, tobin_test_absent)
TOBIN_LAZY_ENTRY(tobin_test_absent)

namespace {

void* MathLibrary()
{
    static void* handle = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    return handle;
}

template <class Function>
Function* LibraryOwn(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(MathLibrary(), name));
}

// The first call resolves through the shared lazy entry, which must hand the
// function every argument register as the caller set it (two doubles, a
// pointer) and leave errno as it was.
TEST(LazyLibrary, TheFirstCallArrivesAsMadeAndKeepsErrno)
{
    ASSERT_NE(MathLibrary(), nullptr);
    // Through a volatile pointer: the compiler would compute a call it recognises.
    double (*volatile entry)(double, double, int*) = &::remquo;
    ASSERT_NE(reinterpret_cast<void*>(entry), dlsym(MathLibrary(), "remquo")) << "not the lazy entry";

    int quotient = 0;
    errno = 1234;
    const double rest = entry(29.0, 3.0, &quotient);
    EXPECT_EQ(errno, 1234);
    int expectedQuotient = 0;
    EXPECT_EQ(rest, LibraryOwn<double(double, double, int*)>("remquo")(29.0, 3.0, &expectedQuotient));
    EXPECT_EQ(quotient, expectedQuotient);
    EXPECT_EQ(entry(-7.5, 2.0, &quotient),
              LibraryOwn<double(double, double, int*)>("remquo")(-7.5, 2.0, &expectedQuotient));
    EXPECT_EQ(quotient, expectedQuotient);
}

// An entry whose library does not load has nothing sound to return: the
// process ends with the load's one message.
TEST(LazyLibraryDeathTest, AnEntryWithoutItsLibraryEndsTheProcessSayingWhy)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(tobin_test_absent(1), "cannot load the test library");
}

TEST(LazyLibrary, ALibraryThatDoesNotLoadGivesNull)
{
    const char* const files[] = {"libtobin-no-such-library.so.0", nullptr};
    dl::LazyLibrary missing{files, "test library"};
    EXPECT_EQ(dl::LoadLazyLibrary(missing), nullptr);
    EXPECT_FALSE(dl::IsLazyLibraryLoaded(missing));
}

// Every listed math function, called through the program's entry (its
// address), gives the library's
// own result: scalar arguments in vector registers, pointer and integer
// arguments, results in either kind of register.
TEST(MathLibrary, EveryEntryGivesTheLibrarysResult)
{
    ASSERT_NE(MathLibrary(), nullptr);
    struct Case {
        const char* name;
        void* entry;
        std::function<bool(void* entry, void* own)> same;
    };
    const auto unary = [](double x) {
        return [x](void* e, void* o) {
            return reinterpret_cast<double (*)(double)>(e)(x) == reinterpret_cast<double (*)(double)>(o)(x);
        };
    };
    const auto unaryf = [](float x) {
        return [x](void* e, void* o) {
            return reinterpret_cast<float (*)(float)>(e)(x) == reinterpret_cast<float (*)(float)>(o)(x);
        };
    };
    const auto binary = [](double x, double y) {
        return [x, y](void* e, void* o) {
            return reinterpret_cast<double (*)(double, double)>(e)(x, y) ==
                reinterpret_cast<double (*)(double, double)>(o)(x, y);
        };
    };
    const auto binaryf = [](float x, float y) {
        return [x, y](void* e, void* o) {
            return reinterpret_cast<float (*)(float, float)>(e)(x, y) ==
                reinterpret_cast<float (*)(float, float)>(o)(x, y);
        };
    };
#define TOBIN_ENTRY(name) #name, reinterpret_cast < void*>(static_cast <decltype(&::name)>(&::name))
    const Case cases[] = {
        {TOBIN_ENTRY(acos), unary(0.3)},
        {TOBIN_ENTRY(acosf), unaryf(-0.7f)},
        {TOBIN_ENTRY(asinf), unaryf(0.25f)},
        {TOBIN_ENTRY(atan), unary(7.0)},
        {TOBIN_ENTRY(atan2), binary(-1.0, 3.0)},
        {TOBIN_ENTRY(atan2f), binaryf(2.0f, -5.0f)},
        {TOBIN_ENTRY(atanf), unaryf(0.5f)},
        {TOBIN_ENTRY(cos), unary(1.3)},
        {TOBIN_ENTRY(cosf), unaryf(2.1f)},
        {TOBIN_ENTRY(exp), unary(3.7)},
        {TOBIN_ENTRY(floor), unary(-2.5)},
        {TOBIN_ENTRY(fmod), binary(10.5, 3.0)},
        {TOBIN_ENTRY(fmodf), binaryf(-7.25f, 2.0f)},
        {TOBIN_ENTRY(log), unary(12.0)},
        {TOBIN_ENTRY(log10), unary(2000.0)},
        {TOBIN_ENTRY(log10f), unaryf(0.01f)},
        {TOBIN_ENTRY(logf), unaryf(5.5f)},
        {TOBIN_ENTRY(pow), binary(1.7, 2.3)},
        {TOBIN_ENTRY(powf), binaryf(3.0f, -0.5f)},
        {TOBIN_ENTRY(sin), unary(-0.4)},
        {TOBIN_ENTRY(sinf), unaryf(1.0f)},
        {TOBIN_ENTRY(sqrt), unary(2.0)},
        {TOBIN_ENTRY(sqrtf), unaryf(8.0f)},
        {TOBIN_ENTRY(tanf), unaryf(0.75f)},
        {TOBIN_ENTRY(frexp),
         [](void* e, void* o) {
             int a = 0, b = 0;
             const double x = reinterpret_cast<double (*)(double, int*)>(e)(-48.0, &a);
             return x == reinterpret_cast<double (*)(double, int*)>(o)(-48.0, &b) && a == b;
         }},
        {TOBIN_ENTRY(ldexp),
         [](void* e, void* o) {
             return reinterpret_cast<double (*)(double, int)>(e)(0.75, 9) ==
                 reinterpret_cast<double (*)(double, int)>(o)(0.75, 9);
         }},
        {TOBIN_ENTRY(lround),
         [](void* e, void* o) {
             return reinterpret_cast<long (*)(double)>(e)(-3.5) == reinterpret_cast<long (*)(double)>(o)(-3.5);
         }},
        {TOBIN_ENTRY(modf),
         [](void* e, void* o) {
             double a = 0, b = 0;
             const double x = reinterpret_cast<double (*)(double, double*)>(e)(-6.25, &a);
             return x == reinterpret_cast<double (*)(double, double*)>(o)(-6.25, &b) && a == b;
         }},
        {TOBIN_ENTRY(sincos),
         [](void* e, void* o) {
             double s1 = 0, c1 = 0, s2 = 0, c2 = 0;
             reinterpret_cast<void (*)(double, double*, double*)>(e)(0.9, &s1, &c1);
             reinterpret_cast<void (*)(double, double*, double*)>(o)(0.9, &s2, &c2);
             return s1 == s2 && c1 == c2;
         }},
        {TOBIN_ENTRY(sincosf),
         [](void* e, void* o) {
             float s1 = 0, c1 = 0, s2 = 0, c2 = 0;
             reinterpret_cast<void (*)(float, float*, float*)>(e)(-2.2f, &s1, &c1);
             reinterpret_cast<void (*)(float, float*, float*)>(o)(-2.2f, &s2, &c2);
             return s1 == s2 && c1 == c2;
         }},
    };
#undef TOBIN_ENTRY
    for (const Case& c : cases) {
        // Laundered: the compiler would compute a call of a function it recognises.
        void* volatile entry = c.entry;
        void* own = dlsym(MathLibrary(), c.name);
        ASSERT_NE(own, nullptr) << c.name;
        EXPECT_NE(entry, own) << c.name << ": not the lazy entry";
        EXPECT_TRUE(c.same(entry, own)) << c.name;
    }
}

} // namespace
