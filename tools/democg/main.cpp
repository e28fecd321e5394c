// democg: draws the demo game's title pictures (background, menu buttons in
// their normal, hover and pressed states, a draggable gem and its slot, a
// card, the message window, a postcard and its small thumbnail) and writes
// them as QNT files into a folder, for the demo's CG archive.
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
Colour Background(int x, int y)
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: democg <folder>\n");
        return 2;
    }
    kSurfaceFactoryComponent.create(ComponentContext{});
    const std::string folder = argv[1];
    bool ok = Write(folder, "title_bg", 1024, 768, Background);
    ok = ok && Write(folder, "menu_normal", 320, 64, Button({50, 70, 140, 0}, 0));
    ok = ok && Write(folder, "menu_hover", 320, 64, Button({70, 120, 200, 0}, 0));
    ok = ok && Write(folder, "menu_press", 320, 64, Button({40, 50, 100, 0}, 2));
    ok = ok && Write(folder, "gem", 96, 96, Gem);
    ok = ok && Write(folder, "gem_slot", 112, 112, Slot);
    ok = ok && Write(folder, "card", 128, 176, Card);
    ok = ok && Write(folder, "message_window", 320, 200, Window);
    ok = ok && Write(folder, "postcard", 120, 160, Postcard(120));
    ok = ok && Write(folder, "サムネ／postcard", 24, 32, Postcard(24));
    kSurfaceFactoryComponent.release();
    return ok ? 0 : 1;
}
