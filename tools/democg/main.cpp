// democg: draws the demo game's title pictures (background with a framed
// window for the 3D view, the settings screen's sky without it, menu
// buttons in their normal, hover and pressed states, a draggable gem and its
// slot, a card, the message window, a postcard and its small thumbnail, the
// HP gauge, a strip of score digits and the frames of a flame) and writes
// them as QNT files into a folder, for the demo's CG archive. With --model
// it writes the textures of the demo's 3D models as PNG files instead:
// stone.png (64 x 64, mortared blocks), glass.png (32 x 32, a pale pane
// whose alpha fades towards its middle) and water.png (32 x 32, dark blue
// with light ripples).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "base/filesystem/file_ops.h"
#include "platform/fs/native_path.h"
#include "render/surface_factory.h"
#include "tools/cgconv/picture_writers.h"

namespace {

struct Colour {
    int r, g, b, a;
};

using Painter = std::function<Colour(int x, int y)>;

bool Write(const std::string& folder, const char* name, int width, int height, const Painter& paint)
{
    ISurface* surface = GetSurfaceFactoryComponent()->CreateSurfaceWithAlpha(width, height, 32);
    if (!surface)
        return false;
    for (int y = 0; y < height; ++y) {
        unsigned char* row = surface->GetPixelAddress(0, y);
        unsigned char* alpha = surface->GetAlphaAddress(0, y);
        for (int x = 0; x < width; ++x) {
            const Colour c = paint(x, y);
            row[4 * x] = static_cast<unsigned char>(std::clamp(c.b, 0, 255));
            row[4 * x + 1] = static_cast<unsigned char>(std::clamp(c.g, 0, 255));
            row[4 * x + 2] = static_cast<unsigned char>(std::clamp(c.r, 0, 255));
            row[4 * x + 3] = static_cast<unsigned char>(std::clamp(c.a, 0, 255));
            if (alpha)
                alpha[x] = static_cast<unsigned char>(std::clamp(c.a, 0, 255));
        }
    }
    const cgconv::Bytes bytes = cgconv::EncodeQNT(*surface);
    surface->Release();
    const std::string path = folder + "/" + name + ".qnt";
    if (bytes.empty() || !filesystem::WriteBufferToFile(bytes, platform::fs::FromNativePath(path.c_str()))) {
        std::fprintf(stderr, "democg: %s: cannot write\n", path.c_str());
        return false;
    }
    return true;
}

// Night sky to dusk, with a band of light where the menu sits.
Colour Sky(int x, int y)
{
    const float t = y / 767.0f;
    Colour c{int(20 + 90 * t), int(24 + 40 * t), int(70 + 60 * t), 255};
    if ((unsigned(x) * 73856093u ^ unsigned(y) * 19349663u) % 1400u == 0 && y < 400)
        c = {240, 240, 255, 255}; // stars
    const float band = std::fabs(x - 512.0f) / 512.0f;
    if (y > 300 && y < 620)
        c.r += int(30 * (1 - band)), c.g += int(30 * (1 - band)), c.b += int(40 * (1 - band));
    if (y > 700)
        c = {40, 30, 50, 255}; // the ground
    return c;
}

// The title's sky with a framed window left clear, through which the 3D
// layer below shows.
Colour Background(int x, int y)
{
    if (x >= 368 && x < 584 && y >= 20 && y < 112) {
        if (x >= 372 && x < 580 && y >= 24 && y < 108)
            return {0, 0, 0, 0};
        return {230, 210, 120, 255};
    }
    return Sky(x, y);
}

// A rounded button with a lighter rim; the state sets its colour and a press
// sinks the face by two pixels.
Painter Button(Colour face, int sink)
{
    return [face, sink](int x, int y) {
        const int w = 320, h = 64, r = 14;
        const int cx = std::clamp(x, r, w - 1 - r), cy = std::clamp(y, r, h - 1 - r);
        const float d = std::hypot(float(x - cx), float(y - cy));
        if (d > r)
            return Colour{0, 0, 0, 0};
        const bool rim = d > r - 3 || x < 3 || y < 3 || x > w - 4 || y > h - 4;
        const int shade = (y - sink) * 40 / h;
        if (rim)
            return Colour{face.r + 60, face.g + 60, face.b + 60, 255};
        return Colour{face.r - shade, face.g - shade, face.b - shade, 235};
    };
}

Colour Gem(int x, int y)
{
    const float dx = x - 47.5f, dy = y - 47.5f;
    const float d = std::fabs(dx) + std::fabs(dy);
    if (d > 46)
        return {0, 0, 0, 0};
    const int light = int(80 * (1 - (dx + dy + 96) / 192));
    return {200 + light, 60 + light, 90 + light, 255};
}

Colour Slot(int x, int y)
{
    const bool edge = x < 4 || y < 4 || x > 107 || y > 107;
    return edge ? Colour{230, 210, 120, 255} : Colour{0, 0, 0, 96};
}

// A card with a gold border and a gem sign left of its middle, so its turn
// shows which face is near.
Colour Card(int x, int y)
{
    const int w = 128, h = 176;
    if (x < 4 || y < 4 || x >= w - 4 || y >= h - 4)
        return {230, 210, 120, 255};
    const float dx = x - 48.0f, dy = y - 88.0f;
    if (std::fabs(dx) + std::fabs(dy) < 30)
        return {220, 70, 100, 255};
    return {245 - y / 8, 240 - y / 8, 225, 255};
}

// The message window: a translucent panel with a light rim.
Colour Window(int x, int y)
{
    const int w = 320, h = 200;
    if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2)
        return {200, 210, 240, 255};
    return {10, 16, 48, 200};
}

// A postcard: a sun over the sea, drawn to a width (its thumbnail is the
// same picture, small).
Painter Postcard(int width)
{
    return [width](int x, int y) {
        const float u = x * 96.0f / width, v = y * 96.0f / width;
        if (std::hypot(u - 48, v - 48) < 22)
            return Colour{250, 200, 60, 255};
        if (v > 80)
            return Colour{30, 90, 170, 255};
        return Colour{120, int(160 + v / 2), 230, 255};
    };
}

// The HP gauge at full: red on the left to green on the right, with a light
// line along its top.
Colour Gauge(int x, int y)
{
    const float t = x / 239.0f;
    Colour c{int(230 - 170 * t), int(60 + 160 * t), 60, 255};
    if (y < 3)
        c.r += 25, c.g += 25, c.b += 40;
    return c;
}

// The score's glyphs side by side as seven-segment figures: 0-9 and the minus
// sign 14 pixels wide each, then the separator 8 wide; all 22 high.
constexpr int kDigitWidth = 14, kCommaWidth = 8, kDigitHeight = 22;

Colour Digits(int x, int y)
{
    constexpr Colour ink{250, 240, 200, 255}, none{0, 0, 0, 0};
    const int glyph = x / kDigitWidth, u = x % kDigitWidth;
    if (glyph >= 11) {
        // A dot with a tail down to the left.
        const int v = x - 11 * kDigitWidth;
        const bool lit = (v >= 3 && v < 6 && y >= 15 && y < 19) || (v >= 2 && v < 5 && y >= 19 && y < 21) ||
            (v >= 1 && v < 3 && y >= 21);
        return lit ? ink : none;
    }
    // Segments a-g as bits 0-6; the minus sign lights g alone.
    static constexpr int kSegments[11] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F, 0x40};
    const int on = kSegments[glyph];
    const bool left = u >= 1 && u < 4, right = u >= 10 && u < 13, across = u >= 2 && u < 12;
    const bool upper = y >= 2 && y < 11, lower = y >= 11 && y < 20;
    const bool lit = (on & 1 && across && y < 3) || (on & 2 && right && upper) || (on & 4 && right && lower) ||
        (on & 8 && across && y >= 19 && y < 22) || (on & 16 && left && lower) || (on & 32 && left && upper) ||
        (on & 64 && across && y >= 10 && y < 13);
    return lit ? ink : none;
}

// One frame of a campfire, 48 x 64: a tongue of flame whose tip sways and
// whose width breathes with the frame, yellow at its heart and orange at its
// rim, over two crossed logs.
Painter Flame(int frame)
{
    return [frame](int x, int y) {
        const float u = x - 23.5f;
        if (y >= 52) {
            // Each log is a band 6 pixels thick about a line from one lower
            // corner to the opposite upper one.
            const float t = (y - 58.0f) / 20.0f;
            if (std::fabs(u) < 22.0f &&
                (std::fabs(u * 0.25f - t * 20.0f) < 3.0f || std::fabs(u * 0.25f + t * 20.0f) < 3.0f))
                return Colour{110, 70, 40, 255};
            return Colour{0, 0, 0, 0};
        }
        const float v = y / 56.0f; // 0 at the tip, 1 at the base
        const float sway = std::sin(frame * 1.5708f) * 5.0f * (1.0f - v);
        const float lick = 1.0f + 0.12f * std::sin(y * 0.45f + frame * 1.5708f);
        const float half = 18.0f * std::sqrt(v) * (1.0f - 0.3f * v * v) * (frame % 2 ? 0.9f : 1.0f) * lick;
        const float d = std::fabs(u - sway);
        if (d >= half)
            return Colour{0, 0, 0, 0};
        const float core = 1.0f - d / half;
        return Colour{250, int(110 + 130 * core * v), int(30 + 100 * core * core * v), 255};
    };
}

} // namespace

bool WritePNG(const std::string& folder, const std::string& name, int width, int height, const Painter& paint)
{
    ISurface* surface = GetSurfaceFactoryComponent()->CreateSurfaceWithAlpha(width, height, 32);
    if (!surface)
        return false;
    for (int y = 0; y < height; ++y) {
        unsigned char* row = surface->GetPixelAddress(0, y);
        unsigned char* alpha = surface->GetAlphaAddress(0, y);
        for (int x = 0; x < width; ++x) {
            const Colour c = paint(x, y);
            row[4 * x] = static_cast<unsigned char>(std::clamp(c.b, 0, 255));
            row[4 * x + 1] = static_cast<unsigned char>(std::clamp(c.g, 0, 255));
            row[4 * x + 2] = static_cast<unsigned char>(std::clamp(c.r, 0, 255));
            row[4 * x + 3] = static_cast<unsigned char>(std::clamp(c.a, 0, 255));
            if (alpha)
                alpha[x] = static_cast<unsigned char>(std::clamp(c.a, 0, 255));
        }
    }
    const cgconv::Bytes bytes = cgconv::EncodePNG(*surface);
    surface->Release();
    const std::string path = folder + "/" + name;
    if (bytes.empty() || !filesystem::WriteBufferToFile(bytes, platform::fs::FromNativePath(path.c_str()))) {
        std::fprintf(stderr, "democg: %s: cannot write\n", path.c_str());
        return false;
    }
    return true;
}

Colour Stone(int x, int y)
{
    const int row = y / 16, shifted = (x + (row % 2) * 16) % 32;
    if (y % 16 == 0 || shifted == 0)
        return {90, 85, 80, 255}; // mortar
    const int speckle = int((unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) % 24u);
    return {150 + speckle, 140 + speckle, 120 + speckle, 255};
}

Colour Glass(int x, int y)
{
    const float dx = x - 15.5f, dy = y - 15.5f;
    const float edge = std::min(1.0f, std::sqrt(dx * dx + dy * dy) / 16.0f);
    return {170, 220, 255, int(80 + 175 * edge)};
}

// The 3D window's backdrop, 208 x 84: a sky paling towards the horizon (the
// fog's hazy blue) over a ridge of far hills.
Colour Backdrop(int x, int y)
{
    const float ridge = 46.0f + 6.0f * std::sin(x * 0.05f) + 3.0f * std::sin(x * 0.17f + 1.0f);
    if (y > ridge)
        return {90, 115, 130, 255};
    const int t = y * 255 / 83;
    return {60 + t * 80 / 255, 110 + t * 48 / 255, 220 - t * 30 / 255, 255};
}

Colour Water(int x, int y)
{
    const float wave = std::sin(x * 0.39f + std::sin(y * 0.2f) * 2.0f);
    const int light = wave > 0.8f ? 70 : 0;
    return {20 + light, 60 + light, 120 + light, 255};
}

int main(int argc, char** argv)
{
    const bool model = argc == 3 && std::string(argv[1]) == "--model";
    const bool effects = argc == 3 && std::string(argv[1]) == "--effects";
    if (argc != 2 && !model && !effects) {
        std::fprintf(stderr, "usage: democg <folder> | democg --model <folder> | democg --effects <folder>\n");
        return 2;
    }
    kSurfaceFactoryComponent.create(ComponentContext{});
    if (effects) {
        // The 3D archive's names: the fire billboard's flip-book and game CG 1.
        const std::string root = argv[2];
        bool ok = WritePNG(root + "/CG", "CG00001.png", 208, 84, Backdrop);
        const char* fire[] = {"Fire.png", "Fire[1].png", "Fire[2].png", "Fire[3].png"};
        // Textures are loaded with the power-of-two warning: the 48-wide
        // flame stands in the middle of a 64 x 64 picture.
        for (int i = 0; i < 4; ++i) {
            const Painter flame = Flame(i);
            ok = ok && WritePNG(root + "/Fx/Fire", fire[i], 64, 64, [&flame](int x, int y) {
                     return x >= 8 && x < 56 ? flame(x - 8, y) : Colour{0, 0, 0, 0};
                 });
        }
        // The spark fountain's textures: a glow that cools from white to
        // orange over its numbered frames, and a soft grey puff of smoke.
        const struct {
            const char* name;
            Colour colour;
        } sparks[] = {{"spark.png", {255, 250, 220, 255}},
                      {"spark_01.png", {255, 250, 220, 255}},
                      {"spark_02.png", {255, 210, 90, 255}},
                      {"spark_03.png", {255, 140, 40, 255}},
                      {"smoke.png", {200, 200, 205, 150}}};
        for (const auto& spark : sparks) {
            const Colour c = spark.colour;
            ok = ok && WritePNG(root + "/Fx/Sparks", spark.name, 32, 32, [c](int x, int y) {
                     const float r = std::hypot(x - 15.5f, y - 15.5f) / 15.5f;
                     const float fade = r >= 1 ? 0.0f : (1 - r) * (1 - r);
                     return Colour{c.r, c.g, c.b, int(float(c.a) * fade)};
                 });
        }
        kSurfaceFactoryComponent.release();
        return ok ? 0 : 1;
    }
    if (model) {
        const std::string folder = argv[2];
        const bool ok = WritePNG(folder, "stone.png", 64, 64, Stone) && WritePNG(folder, "glass.png", 32, 32, Glass) &&
            WritePNG(folder, "water.png", 32, 32, Water);
        kSurfaceFactoryComponent.release();
        return ok ? 0 : 1;
    }
    const std::string folder = argv[1];
    bool ok = Write(folder, "title_bg", 1024, 768, Background);
    ok = ok && Write(folder, "settings_bg", 1024, 768, Sky);
    ok = ok && Write(folder, "menu_normal", 320, 64, Button({50, 70, 140, 0}, 0));
    ok = ok && Write(folder, "menu_hover", 320, 64, Button({70, 120, 200, 0}, 0));
    ok = ok && Write(folder, "menu_press", 320, 64, Button({40, 50, 100, 0}, 2));
    ok = ok && Write(folder, "gem", 96, 96, Gem);
    ok = ok && Write(folder, "gem_slot", 112, 112, Slot);
    ok = ok && Write(folder, "card", 128, 176, Card);
    ok = ok && Write(folder, "message_window", 320, 200, Window);
    ok = ok && Write(folder, "postcard", 120, 160, Postcard(120));
    ok = ok && Write(folder, "サムネ／postcard", 24, 32, Postcard(24));
    ok = ok && Write(folder, "hp_gauge", 240, 12, Gauge);
    ok = ok && Write(folder, "score_digits", 11 * kDigitWidth + kCommaWidth, kDigitHeight, Digits);
    const char* flames[] = {"flame0", "flame1", "flame2", "flame3"};
    for (int i = 0; i < 4; ++i)
        ok = ok && Write(folder, flames[i], 48, 64, Flame(i));
    kSurfaceFactoryComponent.release();
    return ok ? 0 : 1;
}
