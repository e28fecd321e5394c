// fnapack: writes a font pack of glyphs rendered from the system's faces.
//   fnapack <output.fnl> <characters> <face>=<size>[,<size>...] ...
// The characters are UTF-8 text; each face argument is one font of the pack
// ("gothic", "mincho" or a face name), with the nominal sizes it holds.
// Glyphs are stored at 4 x the size, as wide as the character's cell.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/font/font_face.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"
#include "render/sprites/font_pack.h"
#include "tools/fnapack/fna_writer.h"

namespace {

// The two short names stand for the Japanese names of the system faces; other names pass through
// as typed. Each result is Shift-JIS.
std::string FaceName(const std::string& face)
{
    if (face == "gothic")
        return platform::text::Sjis("ＭＳ ゴシック");
    if (face == "mincho")
        return platform::text::Sjis("ＭＳ 明朝");
    return platform::text::UTF8ToCP932(face);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: fnapack <output.fnl> <characters> <face>=<size>[,<size>...] ...\n");
        return 2;
    }
    // Converted once here, because the cursor below walks Shift-JIS bytes and the glyph codes are
    // built from them.
    const std::string characters = platform::text::UTF8ToCP932(argv[2]);
    fnapack::Pack pack;
    for (int a = 3; a < argc; ++a) {
        const std::string spec = argv[a];
        // The first equals sign splits the argument, so a face name cannot contain one.
        const std::size_t equals = spec.find('=');
        if (equals == std::string::npos) {
            std::fprintf(stderr, "fnapack: expected <face>=<sizes>, got %s\n", argv[a]);
            return 2;
        }
        fnapack::Font font;
        std::size_t at = equals + 1;
        // Takes one comma-separated size per turn: "gothic=16,24" gives 16, then 24. With nothing
        // after the equals sign the loop does not run and the font has no sizes.
        while (at < spec.size()) {
            std::size_t comma = spec.find(',', at);
            if (comma == std::string::npos)
                comma = spec.size();
            const int size = std::atoi(spec.substr(at, comma - at).c_str());
            at = comma + 1;
            // atoi gives 0 for an empty item or a word, so the lower bound refuses those too.
            if (size < 1 || size > 512) {
                std::fprintf(stderr, "fnapack: sizes are 1 to 512\n");
                return 2;
            }
            const int em = chipmunk::kFontPackScale * size;
            // A face is opened for one em height, so each size opens its own. Size 16 is drawn at
            // 64 pixels, the 4 x scale at which the pack stores it.
            auto face = platform::font::CFontFace::Open(FaceName(spec.substr(0, equals)), em);
            if (!face) {
                std::fprintf(stderr, "fnapack: no face for %s\n", argv[a]);
                return 1;
            }
            fnapack::Size packed;
            packed.sizeKey = em;
            // A character repeated in the argument is drawn again each time; WriteFontPack keeps
            // only one glyph for a slot.
            for (platform::text::CSjisCursor c(characters); !c.AtEnd(); c.Next()) {
                const std::string text = characters.substr(c.Offset(), c.Length());
                fnapack::Glyph glyph;
                glyph.code = chipmunk::GetFontPackCharacterCode(text);
                // The width is the character's cell, not the extent of its ink: at size 16 a
                // two-byte character is 64 wide and a one-byte one 32.
                glyph.width = c.IsDoubleByte() ? em : em / 2;
                // The buffer is cleared and sized before drawing, one byte for each pixel of the
                // cell, as Glyph::ink expects.
                glyph.ink.assign(std::size_t(glyph.width) * std::size_t(em), 0);
                face->DrawText(glyph.ink.data(), glyph.width, em, glyph.width, 0, 0, text);
                packed.glyphs.push_back(std::move(glyph));
            }
            font.sizes.push_back(std::move(packed));
        }
        pack.fonts.push_back(std::move(font));
    }
    // The output is opened only after every face argument has been handled, so a bad size or an
    // absent face leaves an existing pack as it was.
    const std::vector<unsigned char> bytes = fnapack::WriteFontPack(pack);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fnapack: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
