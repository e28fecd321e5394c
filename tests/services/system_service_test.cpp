/*
 * Drives the SystemService script library by function number and checks its answers without a main
 * system, with one service missing, and with all of them there. Most tests go through Call, which
 * hands argument words to the dispatcher, and then look at what the fakes recorded. Screen capture
 * is tested in three steps: a frame painted by hand, the graphics engine read back by a script,
 * and a whole scene drawn by the real parts, sprite and graphics engines. Where a fixture creates
 * the main system registry, it does so before the library and releases it after.
 */
#include "services/system_service.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ctime>
#include <string>
#include <vector>

#include "base/interfaces/i_graph.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/main_system_services.h"
#include "base/interfaces/surface.h"
#include "base/interfaces/volume_valancer.h"
#include "base/interfaces/window_input.h"
#include "base/mainsystem/main_system_registry.h"
#include "parts/engine/library/parts_library.h"
#include "platform/clock/clock.h"
#include "platform/fs/native_path.h"
#include "platform/window/window.h"
#include "render/graph.h"
#include "render/graphics/graph_engine.h"
#include "render/surface_factory.h"
#include "startup/component_manager.h"
#include "tests/data/qvk/qvk_test_archives.h"
#include "tests/render/graphics/engine_fixture.h"
#include "tests/services/input/input_fakes.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/fake_option.h"
#include "tests/support/fake_system_services.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/parts_harness.h"
#include "tests/support/script_machine.h"
#include "tests/support/test_support.h"
#include "tests/support/test_window.h"
#include "tools/flatc/flat_text.h"
#include "vm/image/hll_library_table.h"

using testsupport::FakeArray;
using testsupport::FakeString;

namespace {

// Out-arguments and script objects travel to the library as plain words, so a pointer is passed as
// an integer of its own width.
std::intptr_t Word(void* p) { return reinterpret_cast<std::intptr_t>(p); }

// Creates the library without a main system. A test calls Connect when it wants one, and can take
// services away or set up windows before that.
class SystemServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        services_.Offer(main_);
        CreateMainSystemRegistry();
        ASSERT_TRUE(kSystemServiceComponent.create(ComponentContext{nullptr, nullptr}));
    }
    void TearDown() override
    {
        // The library goes before the registry in which it looks up the main system.
        kSystemServiceComponent.release();
        ReleaseMainSystemRegistry();
    }
    // Until this call the library finds no main system and gives its "unavailable" answers.
    void Connect() { RegisterMainSystemObject(&main_); }

    // One script call; the result word, or -1 when the dispatcher refused it.
    std::intptr_t Call(int number, std::vector<std::intptr_t> args = {})
    {
        // Arguments left out become 0, which a function sees as a null pointer or the number 0.
        // The vector therefore holds six words whatever the test passed.
        args.resize(6);
        // A call that is accepted but sets no result gives -7, so it cannot be mistaken for the -1
        // of a refused number.
        std::intptr_t result = -7;
        return kSystemServiceComponent.library->Call(number, args.data(), &result) ? result : -1;
    }

    testsupport::FakeMainSystem main_;
    testsupport::FakeSystemServices services_;
};

TEST_F(SystemServiceTest, DispatcherServesExactlyTheFunctionNumbers)
{
    // The numbers on both sides of the served range 0 to 45.
    EXPECT_EQ(Call(-1), -1);
    EXPECT_EQ(Call(46), -1);
    // Null out-arguments are ignored, never written through.
    Connect();
    // Called without arguments, so each out-argument is null; the loop passes when every number is
    // accepted and nothing crashes.
    for (int number = 0; number <= 45; ++number)
        EXPECT_NE(Call(number), -1) << number;
}

TEST_F(SystemServiceTest, UnavailableServiceAnswers)
{
    // No main system yet: each function's own "unavailable" answer.
    const struct {
        // The unavailable answer is not 0 throughout. Functions 29 to 32 say 1 here, yet 0 for a
        // number out of range once connected, so their 1 does not prove that a setting was
        // forwarded.
        int number;
        std::intptr_t result;
    } cases[] = {
        {0, 0},  {2, 0},  {6, 0},  {8, 0},  {10, 0}, {14, 0}, {15, 0}, {17, 0}, {19, 0}, {23, 0}, {24, 1},
        {26, 0}, {29, 1}, {30, 1}, {31, 1}, {32, 1}, {36, 1}, {38, 0}, {39, 0}, {40, 0}, {42, 0}, {44, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call(c.number), c.result) << c.number;
    // The two string functions empty the caller's text when there is nothing to tell; they do not
    // leave "old" standing.
    FakeString name("old");
    Call(9, {name.Word()});
    EXPECT_EQ(name.text, "");
    Call(33, {name.Word()});
    EXPECT_EQ(name.text, "");
}

TEST_F(SystemServiceTest, InitializeRetriesUntilEveryServiceIsThere)
{
    // One missing service keeps the whole library unavailable: even the volume group count, which
    // does not come from IReset2, is 0 until function 23 succeeds.
    main_.Answer(guids::IReset2, false);
    Connect();
    EXPECT_EQ(Call(23), 0);
    EXPECT_EQ(Call(24), 1);
    EXPECT_EQ(Call(0), 0);
    // Nothing is registered anew. The next call of function 23 asks again and now finds
    // everything, so an earlier failure is not remembered.
    main_.Answer(guids::IReset2);
    EXPECT_EQ(Call(23), 1);
    // Taken after the successful start, so that any further query made by function 0 would show.
    const int queries = main_.queries;
    EXPECT_EQ(Call(0), 3);
    EXPECT_EQ(main_.queries, queries); // once ready, nothing is asked again
    EXPECT_EQ(GetSystemService()->GetMainWindow(), main_.Service<IMainWindow3>(guids::IMainWindow3));
}

TEST_F(SystemServiceTest, VolumeGroups)
{
    Connect();
    std::int32_t out = -5;
    FakeString name("unchanged");
    // The fake has three groups, 0 to 2. Group 2 still answers; group 3 and group -1 are refused.
    const struct {
        int number, group;
        std::intptr_t result;
        std::int32_t out;
    } reads[] = {
        {2, 0, 1, 80}, {2, 3, 0, -5}, {2, -1, 0, -5}, // the group count itself is out of range
        {3, 2, 1, 12}, {3, 3, 0, -5}, {4, 0, 1, 0},
    };
    for (const auto& c : reads) {
        // Set afresh for every row: a refused read must leave -5, and the value of the row before
        // would hide a write.
        out = -5;
        EXPECT_EQ(Call(c.number, {c.group, Word(&out)}), c.result) << c.number << " " << c.group;
        EXPECT_EQ(out, c.out) << c.number << " " << c.group;
    }
    EXPECT_EQ(Call(1, {0, name.Word()}), 1);
    EXPECT_EQ(name.text, "BGM");
    name.text = "unchanged";
    // Refusal leaves the string as it was, in contrast to functions 9 and 33, which empty it when
    // unavailable.
    EXPECT_EQ(Call(1, {1, name.Word()}), 0); // a group without a name
    EXPECT_EQ(Call(1, {5, name.Word()}), 0);
    EXPECT_EQ(name.text, "unchanged");

    FakeString voice("Voice");
    // A group that has no name yet can be given one.
    EXPECT_EQ(Call(5, {1, voice.Word()}), 1);
    EXPECT_EQ(services_.names[1], "Voice");
    EXPECT_EQ(Call(6, {2, 150}), 1);
    EXPECT_EQ(services_.volumes[2], 150); // the volume manager clamps, not the library
    EXPECT_EQ(Call(6, {3, 50}), 0);
    // Looked up with count, because [] would itself add the missing key and hide whether the
    // library did.
    EXPECT_EQ(services_.volumes.count(3), 0u);
    EXPECT_EQ(Call(7, {0, 1}), 1);
    // Function 4 gave 0 for group 0 in the table above, so the 1 comes from the call of function
    // 7.
    EXPECT_EQ(Call(4, {0, Word(&out)}), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(Call(7, {-1, 1}), 0);
}

TEST_F(SystemServiceTest, NumberedSettingsAreForwardedWithinTheirRange)
{
    Connect();
    std::int32_t out = -5;
    // Functions 29 and 30 take the numbers 0 to 6, functions 31 and 32 take 0 to 2. Each range is
    // tried at both ends and one step outside them.
    const struct {
        int set, get, type;
        std::intptr_t result;
    } cases[] = {
        {29, 30, 0, 1}, {29, 30, 6, 1}, {29, 30, 7, 0}, {29, 30, -1, 0},
        {31, 32, 0, 1}, {31, 32, 2, 1}, {31, 32, 3, 0}, {31, 32, -1, 0},
    };
    for (const auto& c : cases) {
        out = -5;
        EXPECT_EQ(Call(c.set, {c.type, 1}), c.result) << c.set << " " << c.type;
        EXPECT_EQ(Call(c.get, {c.type, Word(&out)}), c.result) << c.get << " " << c.type;
        // The value set is 1, so a read that succeeds gives 1 and a refused one leaves -5.
        EXPECT_EQ(out, c.result ? 1 : -5) << c.get << " " << c.type;
    }
    // The refused numbers did not reach the fakes either, so the library checks the range before
    // it forwards.
    EXPECT_EQ(services_.settings.count(7), 0u);
    EXPECT_EQ(services_.cursorConfig.options.count(3), 0u);
}

TEST_F(SystemServiceTest, PresentationOptionsAndGraphicsFiguresComeFromTheMainSystem)
{
    Connect();
    // Without the options or the engine: false and 0.
    for (int number : {25, 26, 27, 28, 42, 44})
        EXPECT_EQ(Call(number, {1}), 0) << number;
    // Set after Connect and after calls that found no options: the library must look for them on
    // each call and not keep the first answer.
    main_.option = &services_.options;
    const struct {
        int set, get, value;
    } cases[] = {{25, 26, 3}, {27, 28, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Call(c.set, {c.value}), 1) << c.set;
        EXPECT_EQ(Call(c.get), c.value) << c.get;
    }
    EXPECT_EQ(services_.options.values[0], 3);

    // Starts with one reference, which belongs to this test; main_ only borrows the pointer.
    auto* engine = new graphengine::CGraphEngine(64, 32);
    main_.graphEngine = engine;
    EXPECT_EQ(Call(42), 0); // nothing made yet
    EXPECT_EQ(Call(44), 0);
    Call(43, {1});
    EXPECT_TRUE(engine->IsMipmapColoring());
    EXPECT_EQ(Call(44), 1);
    // Each call gives back the reference it was handed.
    EXPECT_EQ(engine->AddRef(), 2);
    EXPECT_EQ(engine->Release(), 1);
    // Cleared before the last Release, so that main_ does not keep a pointer to a deleted engine.
    main_.graphEngine = nullptr;
    engine->Release();
}

TEST_F(SystemServiceTest, WindowAndScreen)
{
    inputtest::FrontWindow window;
    main_.window = window.Get();
    Connect();
    // The order of the rows matters: function 10 reads the state that 12 switches on and 11
    // switches off, giving 0, then 1, then 0 again.
    const struct {
        int number;
        std::intptr_t result;
    } cases[] = {{8, 123}, {15, 800}, {16, 600}, {17, 640}, {18, 480}, {10, 0}, {12, 1}, {10, 1}, {11, 1}, {10, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Call(c.number), c.result) << c.number;
    EXPECT_EQ(Call(14), 1);
    EXPECT_EQ(main_.presents, 1);

    // Activate: restored from minimised, out of full screen, then fitted.
    platform::window::Show(window.Get(), platform::window::ShowCommand::Minimize);
    services_.fullScreen = true;
    EXPECT_EQ(Call(13), 1);
    EXPECT_FALSE(platform::window::IsMinimized(window.Get()));
    // Two in all: one switch back to the window from function 11 in the table and one from this
    // activation.
    EXPECT_EQ(services_.toWindow, 2);
    EXPECT_EQ(main_.placements, 1);
    // A failing step stops the later ones, and the answer stays true.
    services_.fullScreen = true;
    // With the switch out of full screen failing, the window is not fitted, so the placements stay
    // at 1.
    services_.switchWorks = false;
    EXPECT_EQ(Call(13), 1);
    EXPECT_EQ(main_.placements, 1);

    FakeString text;
    Call(9, {text.Word()});
    EXPECT_EQ(text.text, "Game Name");
    Call(45, {text.Word()});
    EXPECT_EQ(text.text.size(), 23u);
    Call(41);
    EXPECT_EQ(services_.screensaverCalls, 1);
    main_.resetRequested = true;
    EXPECT_EQ(Call(36), 1);
    main_.resetRequested = false;
    EXPECT_EQ(Call(36), 0);
}

TEST_F(SystemServiceTest, CaptureRefusesBadDivisorsAndNeedsTheGraphicsEngine)
{
    inputtest::FrontWindow window;
    main_.window = window.Get();
    Connect();
    FakeArray<FakeString> pixels;
    // The divisors 1 and 4 are in the list although 4 works in the test with a frame: here it is
    // the missing graphics engine that refuses them.
    for (int divisor : {0, 3, -2, 6, 1024, 1, 4})
        EXPECT_EQ(Call(20, {pixels.Word(), divisor}), 0) << divisor;
    EXPECT_EQ(Call(19, {pixels.Word()}), 0);
    // A null array is refused as well.
    EXPECT_EQ(Call(19, {0}), 0);
    EXPECT_EQ(pixels.allocations, 0); // the array is left as it was
}

// The service with a frame read back by hand, as the graphics engine will do it.
class CapturingService final : public systemservice::CApp {
public:
    using CApp::CApp;
    // Set to false to play a frame that cannot be read, with everything else in order.
    bool works = true;
    std::function<std::uint32_t(int x, int y)> colour;

protected:
    // CaptureScreen and CaptureScreenReduced get their picture through this hook, so the test
    // covers the copying, reducing and array handling without a graphics device.
    bool CaptureFrame(ISurface* target) override
    {
        if (!works)
            return false;
        for (int y = 0; y < target->GetHeight(); ++y)
            for (int x = 0; x < target->GetWidth(); ++x) {
                unsigned char* p = target->GetPixelAddress(x, y);
                const std::uint32_t c = colour(x, y);
                // Bytes lie in the order blue, green, red: 0x123456 is stored as 56, 34, 12 in
                // hexadecimal. The byte for alpha is not touched.
                p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF;
            }
        return true;
    }
};

// Hands out the real surface factory and pixel operations.
struct Supplier final : IComponentSupplier {
    // No count is kept: the object is a local or a fixture member and outlives its users.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    IMainSystem* GetMainSystem() override { return nullptr; }
    void* QueryInterface(const GUID& id) override
    {
        // Cast to the interface before it becomes a void pointer, since the receiver casts it back
        // to exactly that type. Other ids get null.
        if (EqualGUID(id, guids::SurfaceFactory))
            return static_cast<ISurfaceFactory*>(GetSurfaceFactory());
        if (EqualGUID(id, guids::IGraph))
            return static_cast<IGraph*>(GetGraphComponent());
        return nullptr;
    }
};

TEST_F(SystemServiceTest, CaptureCopiesTheFrameAtFullSizeAndReduced)
{
    // The supplier hands out these two components, so they must exist before the first capture and
    // are released after the last.
    ASSERT_TRUE(kSurfaceFactoryComponent.create(ComponentContext{nullptr, nullptr}));
    ASSERT_TRUE(kGraphComponent.create(ComponentContext{nullptr, nullptr}));
    platform::window::Handle window = testsupport::OpenWindow(1024, 768);
    main_.window = window;
    Connect();
    Supplier supplier;
    CapturingService service(&supplier);
    // Makes each pixel tell its place: red is fixed, green is the low byte of y, blue that of x. A
    // swap of axes or colours, or a wrong row length, would show.
    service.colour = [](int x, int y) { return 0x800000u | std::uint32_t(y & 0xFF) << 8 | std::uint32_t(x & 0xFF); };

    // Starts with one element, so the size checked below shows that the capture makes the array
    // anew.
    FakeArray<int> pixels({7});
    ASSERT_TRUE(service.CaptureScreen(&pixels));
    ASSERT_EQ(pixels.values.size(), 1024u * 768u);
    // Alpha stays 0 in the top byte; red, green and blue below it.
    EXPECT_EQ(std::uint32_t(pixels.values[0]), 0x00800000u);
    EXPECT_EQ(std::uint32_t(pixels.values[767 * 1024 + 1023]), 0x0080FFFFu);
    // Pixels are stored row by row, at y * 1024 + x. For x = 300 and y = 5, blue is 300 - 256 = 44
    // = 0x2C and green is 5.
    EXPECT_EQ(std::uint32_t(pixels.values[5 * 1024 + 300]), 0x0080052Cu);

    // One colour all over, so the result does not depend on how the reduction picks or mixes
    // pixels. With divisor 4 the size is 1024 / 4 by 768 / 4, or 256 x 192.
    service.colour = [](int, int) { return 0x123456u; };
    ASSERT_TRUE(service.CaptureScreenReduced(&pixels, 4));
    ASSERT_EQ(pixels.values.size(), 256u * 192u);
    EXPECT_EQ(std::uint32_t(pixels.values[0]), 0x00123456u);
    EXPECT_EQ(std::uint32_t(pixels.values.back()), 0x00123456u);

    // A bad divisor or a frame that cannot be read leaves the array as it was.
    for (int divisor : {0, 3, -4, 6})
        EXPECT_FALSE(service.CaptureScreenReduced(&pixels, divisor)) << divisor;
    // Divisor 2 would be accepted, so the refusal comes from the unreadable frame. The array keeps
    // the size of the last good capture.
    service.works = false;
    EXPECT_FALSE(service.CaptureScreenReduced(&pixels, 2));
    EXPECT_EQ(pixels.values.size(), 256u * 192u);

    platform::window::Destroy(window);
    kGraphComponent.release();
    kSurfaceFactoryComponent.release();
}

TEST_F(SystemServiceTest, QueueIsAlwaysEmpty)
{
    // Still 9 at the end: function 40 has nothing to deliver and does not write through the
    // pointer, connected or not.
    std::int32_t out = 9;
    EXPECT_EQ(Call(39), 0);
    EXPECT_EQ(Call(40, {Word(&out)}), 0);
    Connect();
    EXPECT_EQ(Call(39), 0);
    EXPECT_EQ(Call(40, {Word(&out)}), 0);
    EXPECT_EQ(out, 9);
}

TEST_F(SystemServiceTest, ManualIsTheIndexPageInTheBaseFolder)
{
    testsupport::TempFolder folder;
    main_.folder = platform::fs::FromNativePath(folder.Join(""));
    // The base folder must end in a backslash, because the expected page path is formed by
    // appending to it directly.
    if (main_.folder.back() != '\\')
        main_.folder += '\\';
    Connect();
    FakeString base;
    Call(33, {base.Word()});
    EXPECT_EQ(base.text, main_.folder);

    EXPECT_EQ(Call(38), 0);
    // With no page there, the call must open nothing; the fake main system lists what it was asked
    // to open.
    Call(37);
    EXPECT_TRUE(main_.opened.empty());
    // Shows that the check is for a file and not merely for an existing name. It is removed again
    // so that the real page can take its place.
    std::filesystem::create_directories(folder.Join("Manual/index.html")); // a folder of that name is no page
    EXPECT_EQ(Call(38), 0);
    std::filesystem::remove(folder.Join("Manual/index.html"));
    folder.Write("Manual/index.html", "<html></html>");
    EXPECT_EQ(Call(38), 1);
    Call(37);
    ASSERT_EQ(main_.opened.size(), 1u);
    EXPECT_EQ(main_.opened[0], main_.folder + "Manual\\index.html");
}

TEST(SystemServiceClock, LocalDateAndTime)
{
    // Fixes the time zone so that the expected values hold on any machine. It is an optional so
    // that the old value can be put back before the last tzset, which makes the C library read it
    // again.
    std::optional<testsupport::ScopedEnv> tz(std::in_place, "TZ", "UTC");
    tzset();
    const struct {
        std::int64_t seconds;
        // The weekday stands between day and hour, and Sunday is 0. The second case is the last
        // second of 29 February, so one second more would be 1 March.
        platform::clock::LocalTime expected;
    } cases[] = {
        {1672531200, {2023, 1, 1, 0, 0, 0, 0}},     // 1 January, a Sunday
        {1709251199, {2024, 2, 29, 4, 23, 59, 59}}, // a leap day, Thursday
    };
    for (const auto& c : cases) {
        platform::clock::LocalTime t;
        ASSERT_TRUE(platform::clock::LocalTimeAt(c.seconds, t));
        EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.weekday, t.hour, t.minute, t.second}),
                  std::vector<int>({c.expected.year, c.expected.month, c.expected.day, c.expected.weekday,
                                    c.expected.hour, c.expected.minute, c.expected.second}));
    }
    tz.reset();
    tzset();
}

TEST_F(SystemServiceTest, DateAndTimeReachTheScript)
{
    // Each start value is outside its valid range, so a field that was not written fails the
    // checks. Weekday, hour, minute and second start at -1 because 0 is valid for them.
    std::int32_t y = 0, mo = 0, d = 0, wd = -1, h = -1, mi = -1, s = -1;
    Call(34, {Word(&y), Word(&mo), Word(&d), Word(&wd)});
    Call(35, {Word(&h), Word(&mi), Word(&s)});
    EXPECT_GE(y, 2024);
    EXPECT_TRUE(mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && wd >= 0 && wd <= 6);
    EXPECT_TRUE(h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s <= 59);
}

// The graphics engine on the offscreen device reads the frame back for a
// script; its window is the game window, 64 × 32.
// gl-tests: SystemServiceFrameTest.*
class SystemServiceFrameTest : public enginetest::EngineTest {
protected:
    void SetUp() override
    {
        // Goes first, because it makes the window and the engine that main_ is given below.
        EngineTest::SetUp();
        CreateMainSystemRegistry();
        ASSERT_TRUE(kSurfaceFactoryComponent.create(ComponentContext{nullptr, nullptr}));
        ASSERT_TRUE(kGraphComponent.create(ComponentContext{nullptr, nullptr}));
        ASSERT_TRUE(kSystemServiceComponent.create(ComponentContext{nullptr, &supplier_}));
        services_.Offer(main_);
        main_.window = window_;
        main_.graphEngine = engine_;
        RegisterMainSystemObject(&main_);
        // Lets CALLHLL in a script find the library by its name among the components.
        kelp3vm::SetScriptLibraryResolver(&kelp0::CComponentManager::FindScriptLibrary);
    }
    void TearDown() override
    {
        // Taken away first, so that no script can look up a library that is about to be released;
        // the rest goes in the reverse order of SetUp.
        kelp3vm::SetScriptLibraryResolver(nullptr);
        kSystemServiceComponent.release();
        kGraphComponent.release();
        kSurfaceFactoryComponent.release();
        ReleaseMainSystemRegistry();
        EngineTest::TearDown();
    }

    // Captures into the globals full, half and refused; the results stay on the stack.
    static std::string Program()
    {
        // A script's library functions are numbered by their place in the declaration. Nineteen
        // unused entries, 0 to 18, put CaptureScreen at 19 and CaptureScreenReduced at 20, the
        // numbers used with Call above.
        std::string declaration = "library SystemService\n";
        for (int number = 0; number < 19; ++number)
            declaration += "  function int Unused" + std::to_string(number) + "\n";
        declaration += "  function bool CaptureScreen ref_array_int\n"
                       "  function bool CaptureScreenReduced ref_array_int int\nend\n";
        // The spin stands before the final PUSH 0 and RETURN, so main is still active when the
        // test looks and its stack holds just the three results. Divisor 2 is good and 3 is
        // refused.
        return "main main\nglobal array_int full\nglobal array_int half\nglobal array_int refused\n" + declaration +
            testsupport::Lines("func main int; SH_GLOBALREF full; CALLHLL SystemService CaptureScreen; "
                               "SH_GLOBALREF half; PUSH 2; CALLHLL SystemService CaptureScreenReduced; "
                               "SH_GLOBALREF refused; PUSH 3; CALLHLL SystemService CaptureScreenReduced; " +
                               std::string(testsupport::kSpin) + "; PUSH 0; RETURN; end");
    }

    Supplier supplier_;
    testsupport::FakeMainSystem main_;
    testsupport::FakeSystemServices services_;
};

// Draws one opaque quad over the left half of the frame.
class LeftHalfPainter final : public IDXPlugin {
public:
    explicit LeftHalfPainter(IVertexBuffer* quad, IGraphEngine* engine) : quad_(quad), engine_(engine) {}
    // A fixed answer, as the painter is a local of the test and is not deleted through its count.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Build() override { return true; }
    bool Draw() override
    {
        engine_->SetColorOperation(0, 2); // the diffuse colour
        engine_->SetAlphaOperation(0, 2);
        return quad_->SetStream() && quad_->DrawStrip();
    }
    void Detach() override {}
    bool NeedsDirect3D() override { return true; }

private:
    IVertexBuffer* quad_;
    IGraphEngine* engine_;
};

TEST_F(SystemServiceFrameTest, AScriptReadsAnEmptyFrameWholeAndReduced)
{
    testsupport::ScriptMachine machine(Program());
    machine.RunSteps();
    // Full capture and divisor 2 succeed, divisor 3 fails. Words(n) then reads the globals in the
    // order they were declared.
    EXPECT_EQ(machine.Stack(), (std::vector<std::int32_t>{1, 1, 0})) << machine.errors;
    // Nothing draws in this test, so all 64 x 32 pixels are 0, alpha included.
    EXPECT_EQ(machine.Words(0), std::vector<std::int32_t>(64 * 32, 0));
    EXPECT_EQ(machine.Words(1), std::vector<std::int32_t>(32 * 16, 0));
    EXPECT_TRUE(machine.Words(2).empty());
}

TEST_F(SystemServiceFrameTest, TheDrawnFrameComesBackWithoutAlpha)
{
    // Covers x from 0 to 31 of the 64 columns over the full height. The alpha byte 0xFF makes it
    // opaque and must be 0 in what the script gets.
    IVertexBuffer* quad = ScreenQuad(0, 0, 32, 32, 1, 1, 0xFF20C040);
    LeftHalfPainter painter(quad, engine_);
    engine_->AddListener(&painter);
    testsupport::ScriptMachine machine(Program());
    machine.RunSteps();
    EXPECT_EQ(machine.Stack(), (std::vector<std::int32_t>{1, 1, 0})) << machine.errors;
    const std::vector<std::int32_t> full = machine.Words(0), half = machine.Words(1);
    ASSERT_EQ(full.size(), 64u * 32u);
    ASSERT_EQ(half.size(), 32u * 16u);
    // The first and last rows catch a picture that is shifted or cut. In each, column 31 is the
    // last inside the quad and column 32 the first outside.
    for (const int y : {0, 31}) {
        EXPECT_EQ(std::uint32_t(full[std::size_t(y * 64)]), 0x0020C040u) << y;
        EXPECT_EQ(std::uint32_t(full[std::size_t(y * 64 + 31)]), 0x0020C040u) << y;
        EXPECT_EQ(full[std::size_t(y * 64 + 32)], 0) << y;
    }
    // At half size the quad covers columns 0 to 15 of 32. Index 31 is thus the empty end of the
    // first row, and 15 * 32 + 8 lies inside the quad in the last row.
    EXPECT_EQ(std::uint32_t(half[0]), 0x0020C040u);
    EXPECT_EQ(half[31], 0);
    EXPECT_EQ(std::uint32_t(half[15 * 32 + 8]), 0x0020C040u);

    // A game window without a client area gives nothing to read back.
    platform::window::Handle empty = testsupport::OpenWindow(16, 16);
    ASSERT_TRUE(platform::window::SetClientSize(empty, 0, 0));
    main_.window = empty;
    testsupport::ScriptMachine again(Program());
    // A second machine with arrays of its own, so empty arrays mean that these captures wrote
    // nothing.
    again.RunSteps();
    EXPECT_EQ(again.Stack(), (std::vector<std::int32_t>{0, 0, 0})) << again.errors;
    EXPECT_TRUE(again.Words(0).empty());
    platform::window::Destroy(empty);
    // The painter is a local, so the engine must forget it before the test ends; the quad goes
    // after that because the painter draws with it.
    engine_->RemoveListener(&painter);
    quad->Release();
}

// A game's first frames through the script machine: the real parts, sprite
// and graphics engines draw a backdrop, a turned card and a flat animation's
// picture, and the library captures the frame before anything was presented.
// gl-tests: SystemServicePartsFrameTest.*
class SystemServicePartsFrameTest : public ::testing::Test {
protected:
    // The view, the client area, the window and the engine all get this one size, so a captured
    // pixel has the coordinates at which the parts were placed.
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 96;

    void SetUp() override
    {
        h_.main.viewWidth = h_.main.clientWidth = kWidth;
        h_.main.viewHeight = h_.main.clientHeight = kHeight;
        services_.OfferServices(h_.main);
        window_ = testsupport::OpenWindow(kWidth, kHeight);
        ASSERT_NE(window_, nullptr);
        engine_ = new graphengine::CGraphEngine(kWidth, kHeight);
        engine_->SetWindow(window_);
        h_.main.window = window_;
        h_.main.graphEngine = engine_;
        ASSERT_TRUE(kSystemServiceComponent.create(ComponentContext{nullptr, &supplier_}));
        kelp3vm::SetScriptLibraryResolver(&kelp0::CComponentManager::FindScriptLibrary);

        // The last three numbers are red, green and blue. The backdrop's blue of 200 comes back as
        // 0xC8, the card's 240, 160, 40 as 0xF0A028.
        h_.sprites.AddCG({"back", kWidth, kHeight, true, 0, 0, 200});
        h_.sprites.AddCG({"card", 32, 24, true, 240, 160, 40});
        // One 8 x 8 picture (red 128, blue x, green y) at (10, 10) of the animation.
        std::vector<unsigned char> flat;
        std::string error;
        ASSERT_TRUE(flatc::CompileFlat("header short fps 30 part 40 40\ntimeline\n"
                                       " layer \"a\" \"pic\" kind 3\n  key pos 10 10 repeat 5\nend\n"
                                       "library\n picture \"pic\" png 8 8\nend",
                                       flat, error))
            << error;
        // Written before the flat engine is initialised below, so that the archive is already
        // there; the script plays the animation by the entry name "spark".
        h_.sprites.WriteFile("codeFlat.qvk",
                             qvktest::Bytes(qvktest::Archive({{"spark", std::string(flat.begin(), flat.end())}})));
        ASSERT_TRUE(h_.engine().Flat().Init());
    }
    void TearDown() override
    {
        kelp3vm::SetScriptLibraryResolver(nullptr);
        kSystemServiceComponent.release();
        // Null when SetUp stopped early. Otherwise the listeners are detached and the pointer in
        // main cleared before the reference goes, so nothing still points at the engine.
        if (engine_) {
            engine_->DetachListeners();
            h_.main.graphEngine = nullptr;
            engine_->Release();
        }
        platform::window::Destroy(window_);
    }

    // Switches to drawing through the graphics engine, puts the parts up,
    // runs a frame and captures it into `first`, then another into `later`.
    static std::string Program()
    {
        // Fillers give each function its number by place: CaptureScreen is 19, ChipmunkUpdate 10
        // and, after one more filler, ChipmunkSetDrawMode 12.
        std::string declaration = "library SystemService\n";
        for (int number = 0; number < 19; ++number)
            declaration += "  function int Unused" + std::to_string(number) + "\n";
        declaration += "  function bool CaptureScreen ref_array_int\nend\nlibrary ChipmunkSpriteEngine\n";
        for (int number = 0; number < 10; ++number)
            declaration += "  function int Unused" + std::to_string(number) + "\n";
        declaration += "  function bool ChipmunkUpdate float\n  function int Unused11\n"
                       "  function bool ChipmunkSetDrawMode int\nend\n";
        // The draw mode is chosen before any part is made. The frame function drops the result of
        // ChipmunkUpdate, so main's stack keeps only the results of its own calls. The card is
        // placed at (40, 48) and turned by 30 degrees; the animation goes to (80, 20). Both get Z
        // 10 to lie in front of the backdrop.
        return "main main\nglobal array_int first\nglobal array_int later\n" + declaration +
            partsengine::PartsEngineDeclaration() +
            testsupport::Lines("func frame void; PUSH 16; PUSH 0; PUSH 0; CALLHLL PartsEngine PartsUpdate; "
                               "F_PUSH 1.0; CALLHLL ChipmunkSpriteEngine ChipmunkUpdate; POP; RETURN; end; "
                               "func main int; PUSH 1; CALLHLL ChipmunkSpriteEngine ChipmunkSetDrawMode; "
                               "PUSH 1; S_PUSH \"back\"; PUSH 1; PUSH 1; CALLHLL PartsEngine PartsSetCG; "
                               "PUSH 2; S_PUSH \"card\"; PUSH 1; PUSH 1; CALLHLL PartsEngine PartsSetCG; "
                               "PUSH 2; F_PUSH 40.0; F_PUSH 48.0; CALLHLL PartsEngine PartsSetPos; "
                               "PUSH 2; PUSH 5; CALLHLL PartsEngine PartsSetOriginMode; "
                               "PUSH 2; F_PUSH 30.0; CALLHLL PartsEngine PartsSetRotateZ; "
                               "PUSH 2; PUSH 10; CALLHLL PartsEngine PartsSetZ; "
                               "PUSH 3; S_PUSH \"spark\"; PUSH 1; CALLHLL PartsEngine PartsSetFlatAndPlay; "
                               "PUSH 3; F_PUSH 80.0; F_PUSH 20.0; CALLHLL PartsEngine PartsSetPos; "
                               "PUSH 3; PUSH 10; CALLHLL PartsEngine PartsSetZ; "
                               "CALLFUNC frame; SH_GLOBALREF first; CALLHLL SystemService CaptureScreen; "
                               "CALLFUNC frame; SH_GLOBALREF later; CALLHLL SystemService CaptureScreen; " +
                               std::string(testsupport::kSpin) + "; PUSH 0; RETURN; end");
    }

    partstest::EngineHarness h_;
    testsupport::FakeSystemServices services_;
    Supplier supplier_;
    platform::window::Handle window_ = nullptr;
    // Null until SetUp has made it, which TearDown relies on when an earlier ASSERT failed.
    graphengine::CGraphEngine* engine_ = nullptr;
};

TEST_F(SystemServicePartsFrameTest, TheFirstCaptureHoldsTheTurnedAndFlatPictures)
{
    testsupport::ScriptMachine machine(Program());
    machine.RunSteps();
    // The draw mode, both CGs, the animation and both captures succeeded.
    ASSERT_EQ(machine.Stack(), (std::vector<std::int32_t>(6, 1))) << machine.errors;
    const std::vector<std::int32_t> first = machine.Words(0), later = machine.Words(1);
    ASSERT_EQ(first.size(), std::size_t(kWidth * kHeight));
    auto at = [&](int x, int y) { return std::uint32_t(first[std::size_t(y * kWidth + x)]); };
    EXPECT_EQ(at(2, 2), 0x000000C8u) << "the backdrop";
    // The card is set by its centre, so its turn leaves the middle at (40, 48).
    EXPECT_EQ(at(40, 48), 0x00F0A028u) << "the turned card's centre";
    // The animation at (80, 20) holds its picture at (10, 10), so the picture starts at (90, 30)
    // and this is its pixel (4, 4). Only red is compared, since green and blue change from pixel
    // to pixel.
    EXPECT_EQ(at(94, 34) >> 16, 0x80u) << "the flat picture";
    // The script changes no part between the two frames, so a difference would mean that the first
    // capture was taken from an unfinished picture. Counting gives one message instead of one for
    // each pixel.
    int differing = 0;
    for (std::size_t i = 0; i < first.size(); ++i)
        differing += first[i] != later[i];
    EXPECT_EQ(differing, 0) << "pixels of the first capture unlike the later one";
}

} // namespace
