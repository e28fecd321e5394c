// Arbitrary bytes through the parts monitor's models: the pixel copy and
// the pictures made from it, on surfaces whose depth, size and pitch are what
// the bytes say; the tree over any part and parent numbers; list and sprite
// rows and construction steps holding any values; and the line clicked on the
// detail page.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/interfaces/surface.h"
#include "base/win32only/dib_surface.h"
#include "devtools/monitors/parts/parts_detail.h"
#include "devtools/monitors/parts/parts_list.h"
#include "devtools/monitors/parts/parts_page.h"
#include "devtools/monitors/parts/pixel_view.h"
#include "devtools/monitors/parts/sprite_list.h"

namespace {

// Bytes taken one field at a time; zeros once they run out.
struct Reader {
    // The pointer and the count move together, so they describe the unread rest at any moment;
    // Clicked takes that rest directly.
    const std::uint8_t* data;
    std::size_t size;
    std::int32_t Int()
    {
        // First byte is the highest: 00 00 01 02 gives 258. Shifting an unsigned value keeps a set
        // top bit out of signed arithmetic until the final conversion.
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        return std::int32_t(v);
    }
    std::uint8_t Byte()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
};

// A surface whose pixel bytes are exactly pitch x height, as its claims say.
struct ClaimedSurface final : ISurface {
    // Stays empty when the pitch or the height is not positive; the surface then reports no pixels
    // and hands out null addresses.
    std::vector<unsigned char> bytes;
    int width = 0, height = 0, depth = 0, pitch = 0;
    // The counts are constants because the surface is a local of Pixels: a caller's Release must
    // not destroy it.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    unsigned char* GetPixelAddress(int x, int y) override
    {
        // With depth 24 and pitch 100, pixel (2, 3) lies at 3 * 100 + 2 * 3 = 306.
        return bytes.empty() ? nullptr : bytes.data() + std::ptrdiff_t(y) * pitch + std::ptrdiff_t(x) * (depth / 8);
    }
    unsigned char* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    int GetBitsPerPixel() override { return depth; }
    int GetPitch() override { return pitch; }
    int GetAlphaPitch() override { return 0; }
    bool HasPixel() override { return !bytes.empty(); }
    bool HasAlpha() override { return depth == 32; }
};

void Pixels(Reader& r)
{
    static const int depths[] = {0, 8, 16, 24, 32, 48};
    ClaimedSurface surface;
    // Both sides run from -2 to 37, so empty and negative sizes occur too.
    surface.width = int(r.Byte() % 40) - 2;
    surface.height = int(r.Byte() % 40) - 2;
    surface.depth = depths[r.Byte() % 6];
    // Chosen apart from width and depth, so a row may claim more pixels than it has bytes: 37
    // pixels at depth 32 need 148, while the pitch can be 10.
    surface.pitch = int(r.Byte() % 200);
    // The fill byte is taken only when there is a buffer to fill, so what later fields read
    // depends on this test.
    if (surface.pitch > 0 && surface.height > 0)
        surface.bytes.resize(std::size_t(surface.pitch) * std::size_t(surface.height), r.Byte());
    dpparts::CPixelController copy;
    copy.CopyFromSurface(&surface);
    win32only::CDIBSurface picture;
    for (int type = 0; type < 4; ++type)
        dpparts::BuildPicture(copy, type, std::uint32_t(r.Int()), picture);
    // A picture of another size is left alone.
    win32only::CDIBSurface other;
    if (other.Create(1 + r.Byte() % 8, 1 + r.Byte() % 8, 32))
        copy.BlendOnto(other);
    // Dividing gives fractions as well as huge and negative zooms: 6144 becomes 1.5, and the
    // extremes lie near 524288 either way. The calls below get the clamped value.
    const float zoom = dpparts::ClampZoom(float(r.Int()) / 4096.0f);
    // The remainder keeps its sign, so both positions run from -4095 to 4095.
    dpparts::ReadOut(copy, r.Int() % 4096, r.Int() % 4096, r.Byte(), r.Byte(), zoom, r.Byte() & 1, r.Int(), r.Int());
    dpparts::ThumbnailPlacement(r.Int(), r.Int(), int(copy.Width()), int(copy.Height()));
    dpparts::ScreenLayout(int(copy.Width()), int(copy.Height()), zoom, r.Int(), r.Int(), r.Int(), r.Int(), r.Int(),
                          r.Int());
}

void Tree(Reader& r)
{
    // Up to 23 nodes share the numbers 0 to 7, so duplicates are certain from nine nodes on, and
    // nodes that are their own parent, loops and parents that do not exist turn up easily.
    std::vector<dpparts::SPartsTreeNode> nodes(r.Byte() % 24);
    for (dpparts::SPartsTreeNode& node : nodes) {
        node.number = r.Byte() % 8;
        node.parent = r.Byte() % 8;
    }
    dpparts::CPartsTree tree;
    tree.Link(std::move(nodes));
    tree.BuildTreeLines();
}

void Rows(Reader& r)
{
    dpparts::CPartsListModel list;
    for (std::size_t c = 0; c < list.columns.switches.size(); ++c)
        list.columns.switches[c] = r.Byte() & 1;
    dpparts::SPartsListRow row;
    std::int32_t* ints[] = {&row.number,       &row.type,      &row.x,      &row.y,      &row.width,     &row.height,
                            &row.alpha,        &row.z,         &row.filter, &row.origin, &row.alphaClip, &row.speedRate,
                            &row.linkOnCursor, &row.clickSound};
    for (std::int32_t* v : ints)
        *v = r.Int();
    // Copying the bits, not converting the number, lets NaN, infinities and denormals through:
    // 0x7FC00000 arrives as a NaN.
    for (float* f : {&row.scaleX, &row.scaleY, &row.rotateX, &row.rotateY, &row.rotateZ}) {
        const std::int32_t bits = r.Int();
        std::memcpy(f, &bits, sizeof bits);
    }
    list.FormatRow(row);
    list.rows.push_back(row);
    // With a single row there is no order to check; what is tried is an arbitrary argument.
    list.SortRows(r.Int());
    dpparts::SSpriteListRow sprite;
    sprite.number = r.Int();
    sprite.blend = r.Int();
    sprite.width = r.Int();
    sprite.height = r.Int();
    dpparts::CSpriteListModel::FormatRow(sprite);
    dpparts::TextureSide(r.Int());
}

void Steps(Reader& r)
{
    partsengine::CConstructionProcess step;
    for (int& v : step.values)
        v = r.Int();
    step.style.fontType = r.Int();
    step.final = r.Byte() & 1;
    std::vector<std::string> lines;
    dpparts::AppendStepLines(step, lines);
}

void Clicked(Reader& r)
{
    dpparts::CPartsDetailModel model;
    // Braces evaluate left to right, so the byte is read before the four bytes of the number.
    model.pictures = {r.Byte() % 3, r.Int()};
    const std::size_t length = r.size;
    // Takes the whole rest of the input without advancing the reader, so the next Byte call reads
    // the first character again: a line starting with 'a' (0x61, odd) gets the prefix below, one
    // starting with 'b' does not.
    model.clickedLine.assign(reinterpret_cast<const char*>(r.data), length);
    if (r.Byte() & 1)
        model.clickedLine.insert(0, "\x83\x58\x83\x76\x83\x89\x83\x43\x83\x67\x94\xd4\x8d\x86");
    model.GetViewSprite();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader r{data, size};
    // The first byte picks the model and the rest feeds it: 7 % 5 is 2, which runs Rows. Changing
    // the divisor sends existing corpus inputs to other cases.
    switch (r.Byte() % 5) {
    case 0: Pixels(r); break;
    case 1: Tree(r); break;
    case 2: Rows(r); break;
    case 3: Steps(r); break;
    default: Clicked(r); break;
    }
    return 0;
}
