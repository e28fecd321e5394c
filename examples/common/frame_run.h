#pragma once
// What the 3D examples share: calls of the SealEngine library as a script
// makes them, and frames captured from the sprite engine, written as PNG,
// compared with golden pictures or shown in the window.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "base/common/string_wrapper.h"
#include "base/component/ref_ptr.h"
#include "base/component/script_library.h"
#include "base/math/vector_math.h"
#include "engine3d/core/marmot_model_engine.h"
#include "engine3d/core/seal_engine_library.h"
#include "examples/common/example_main_system.h"
#include "examples/common/example_options.h"
#include "examples/common/pictures.h"
#include "examples/common/sprite_screen.h"
#include "platform/clock/clock.h"
#include "platform/fs/native_path.h"
#include "platform/window/window.h"
#include "render/cg_manager.h"
#include "render/graphics/graph_engine.h"
#include "render/sact_engine.h"

namespace examples {

struct Colour {
    int r, g, b;
    bool operator==(const Colour&) const = default;
};

// A captured frame, RGB, top row first.
struct Frame {
    int width = 0, height = 0;
    std::vector<Colour> pixels;
    Colour At(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
    bool operator==(const Frame&) const = default;
};

inline Frame FromSurface(ISurface& surface)
{
    Frame frame{surface.GetWidth(), surface.GetHeight(), {}};
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const unsigned char* p = surface.GetPixelAddress(x, y);
            frame.pixels.push_back({p[2], p[1], p[0]});
        }
    return frame;
}

inline void WritePng(const Frame& frame, const std::string& path)
{
    const RefPtr<ISurface> surface = PaintSurface(frame.width, frame.height, false, [&](int x, int y) {
        const Colour c = frame.At(x, y);
        return Rgba{c.r, c.g, c.b};
    });
    if (surface)
        WritePng(*surface.Get(), path);
}

// A string argument of a library call, as a script passes it.
struct Text {
    explicit Text(const char* text) : value(text) {}
    std::intptr_t Word() { return reinterpret_cast<std::intptr_t>(static_cast<IString*>(&value)); }
    common::CStringWrapper value;
};

// A frame's name: a format with one number.
inline std::string Name(const char* format, int number)
{
    char name[48];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// One call of the SealEngine library, as a script makes it: argument words
// in, the result word out.
inline std::intptr_t Seal(int number, std::initializer_list<std::intptr_t> args)
{
    // Enough for the longest rows (a move: the plug-in, two points, a radius, three references).
    std::intptr_t words[12] = {};
    if (args.size() > std::size(words))
        return 0;
    std::size_t i = 0;
    for (std::intptr_t word : args)
        words[i++] = word;
    std::intptr_t result = 0;
    return sealengine::CallSealEngineFunction(std::uint32_t(number), words, &result) ? result : 0;
}

// Object kinds of a scene, as NewObject takes them: a poly object and a
// motion object.
constexpr int kPolyKind = 1;
constexpr int kMotionKind = 2;
// Model files hold inches, scenes metres.
constexpr float kInch = 0.0254f;

// A run that captures frames and checks them: failures are counted, frames
// are written into the output folder (or shown in a window) and, when
// checking, compared with the golden pictures.
class FrameRun : protected SpriteScreen {
public:
    struct Setup {
        const char* program; // names the messages
        int width, height;   // of the captured frames
        int captureSprite;   // the hidden sprite the frames are captured into
        std::string golden;  // the folder of the golden pictures
        ExampleOptions options;
    };

    FrameRun(chipmunk::CSactEngine& engine, ExampleMainSystem& system, Setup setup)
        : SpriteScreen(engine),
          system_(system),
          program_(setup.program),
          width_(setup.width),
          height_(setup.height),
          capture_(setup.captureSprite),
          out_(std::move(setup.options.out)),
          golden_(std::move(setup.golden)),
          window_(setup.options.window),
          check_(setup.options.check)
    {}

protected:
    int Fail(const std::string& what)
    {
        std::fprintf(stderr, "%s: %s\n", program_, what.c_str());
        return 1;
    }
    void Expect(const std::string& what, bool holds)
    {
        if (check_ && !holds)
            Fail("not so: " + what), ++failures_;
    }

    // One frame as the script runs it: the models advance, then the screen
    // is built and drawn, here into the hidden capture sprite. Without the
    // update the screen shows the models where the last one left them.
    Frame Capture(const std::string& name, bool update = true)
    {
        if (update)
            GetMarmotModelEngineComponent()->UpdateAll();
        ISurface* screen = CaptureInto(capture_, width_, height_);
        if (!screen) {
            Fail("frame " + name + " cannot be captured"), ++failures_;
            return {};
        }
        return FromSurface(*screen);
    }
    // Frames are drawn until the scene has nothing loading: the drawables are
    // finished at a frame's sync on this thread, so a frame is built before
    // each question (a load that has just ended starts its drawable's build
    // at the next frame).
    bool WaitLoaded(int plugin)
    {
        for (int tries = 0; tries < 500; ++tries) {
            Capture("loading");
            if (!Seal(297, {plugin}))
                return true;
            platform::clock::SleepMilliseconds(10);
        }
        return false;
    }
    // A new scene object of the kind, its model loaded by name; -1 when it fails.
    int NewObject(int plugin, int kind, const char* model)
    {
        const int object = int(Seal(8, {plugin}));
        Text name(model);
        if (object < 0 || !Seal(14, {plugin, object, kind}) || !Seal(10, {plugin, object, name.Word()}) ||
            !WaitLoaded(plugin))
            return -1;
        return object;
    }

    // The scene's camera, set through the library, at the yaw (degrees) about
    // the point it looks at, from the distance and height above that point.
    void OrbitCamera(int plugin, const math::Vector3& look, int yaw, float distance, float height)
    {
        const double turn = yaw * M_PI / 180.0;
        const float pitch = -float(std::atan2(height, distance) * 180.0 / M_PI);
        const float x = look.x + float(distance * std::sin(turn));
        const float z = look.z - float(distance * std::cos(turn));
        Expect("the camera takes its place at " + std::to_string(yaw) + " degrees",
               Seal(167, {plugin, FloatWord(x), FloatWord(look.y + height), FloatWord(z)}) &&
                   Seal(168, {plugin, FloatWord(float(yaw))}) && Seal(169, {plugin, FloatWord(pitch)}));
    }

    // A frame written (or shown) and, checking, compared with its golden picture.
    Frame Show(const std::string& name, bool update = true)
    {
        const Frame frame = Capture(name, update);
        if (window_) {
            Present();
            return frame;
        }
        if (frame.pixels.empty())
            return frame;
        const std::string path = (std::filesystem::path(out_) / (name + ".png")).string();
        WritePng(frame, path);
        std::printf("%s\n", path.c_str());
        const std::string golden = (std::filesystem::path(golden_) / (name + ".png")).string();
        if (const char* write = std::getenv("TOBIN_WRITE_GOLDEN"); write && std::string(write) == "1") {
            std::filesystem::create_directories(golden_);
            WritePng(frame, golden);
        } else if (check_)
            CompareGolden(frame, name, golden);
        return frame;
    }
    void CompareGolden(const Frame& frame, const std::string& name, const std::string& path)
    {
        auto picture =
            RefPtr<ISurface>::Adopt(GetCGManagerComponent()->LoadCGFile(platform::fs::FromNativePath(path).c_str()));
        if (!picture) {
            Fail(path + " is missing: run with TOBIN_WRITE_GOLDEN=1 to make it"), ++failures_;
            return;
        }
        const Frame want = FromSurface(*picture.Get());
        if (want.width != frame.width || want.height != frame.height) {
            Fail(name + ": the golden picture has another size"), ++failures_;
            return;
        }
        constexpr int kTolerance = 2;
        int differing = 0;
        for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
            const Colour a = frame.pixels[i], b = want.pixels[i];
            differing += std::abs(a.r - b.r) > kTolerance || std::abs(a.g - b.g) > kTolerance ||
                std::abs(a.b - b.b) > kTolerance;
        }
        if (differing > 0)
            Fail(name + ": " + std::to_string(differing) + " pixels differ from " + path), ++failures_;
    }
    // Presents the built frame in the window for a second.
    void Present() { ShowForASecond(*system_.engine.Get()); }

    ExampleMainSystem& system_;
    const char* program_;
    int width_, height_, capture_;
    std::string out_;
    std::string golden_;
    bool window_;
    bool check_;
    int failures_ = 0;
};

} // namespace examples
