/*
 * Finds a font file for a Shift-JIS face name through fontconfig, opens it with FreeType and draws
 * text into an 8-bit pixel buffer. Open checks the size, asks FindFaceFile for the file, loads the
 * face and fixes the ascent that DrawText later adds to y to reach the baseline. Both text inputs
 * are turned from CP932 into UTF-8 first. The mutex covers the shared library objects and is not
 * recursive, so FindFaceFile, which locks it, must be called without holding it.
 */
#include "platform/font/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/text/sjis.h"

namespace platform::font {

namespace {

std::mutex g_mutex; // FreeType's library object and fontconfig's configuration are shared
FT_Library g_library = nullptr;
bool g_fontconfigReady = false;

// Fontconfig keeps caches until it is finished; the process finishes it at exit.
bool InitFontconfig()
{
    // A failed FcInit leaves the flag false, so the next lookup tries again, and the exit handler
    // is registered once only.
    if (!g_fontconfigReady && FcInit()) {
        g_fontconfigReady = true;
        std::atexit([] {
            std::lock_guard lock(g_mutex);
            FcFini();
        });
    }
    return g_fontconfigReady;
}

FT_Library Library()
{
    if (!g_library && FT_Init_FreeType(&g_library) != 0)
        g_library = nullptr;
    return g_library;
}

// Families tried in order for a face name; fontconfig adds its own fallbacks for Japanese.
std::vector<std::string> FamiliesFor(const std::string& nameUtf8)
{
    static const char* const kMincho[] = {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "serif"};
    static const char* const kGothic[] = {"IPAGothic", "IPAexGothic", "Noto Sans Mono CJK JP", "monospace"};
    std::vector<std::string> families;
    // A name containing 明朝 gets the serif list and one containing ゴシック the gothic list, without
    // the name itself. Another name is tried first, then the gothic list; an empty one gets that
    // list alone.
    const bool mincho = nameUtf8.find("明朝") != std::string::npos;
    const bool gothic = nameUtf8.find("ゴシック") != std::string::npos;
    if (!mincho && !gothic && !nameUtf8.empty())
        families.push_back(nameUtf8);
    for (const char* family : mincho ? kMincho : kGothic)
        families.emplace_back(family);
    return families;
}

// The Unicode scalar values of a UTF-8 text; a malformed byte gives U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view text)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the length: 0xE3 >> 4 is 14, so three bytes. Zero marks a
        // byte that cannot start a sequence.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        char32_t value = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        if (length == 0 || i + std::size_t(length) > text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool good = true;
        for (int k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + std::size_t(k)]);
            good = good && (c & 0xC0) == 0x80;
            value = (value << 6) | (c & 0x3F);
        }
        out.push_back(good ? value : 0xFFFD);
        // A broken sequence skips just its lead byte, so the bytes after it are read afresh: E3 41
        // 42 gives U+FFFD, A, B.
        i += good ? std::size_t(length) : 1;
    }
    return out;
}

} // namespace

struct CFontFace::Face {
    FT_Face face = nullptr;
};

FaceFile FindFaceFile(std::string_view faceNameSjis)
{
    std::lock_guard lock(g_mutex);
    FaceFile found;
    if (!InitFontconfig())
        return found;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return found;
    for (const std::string& family : FamiliesFor(platform::text::CP932ToUTF8(faceNameSjis)))
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Fontconfig expects both substitutions on a pattern before it is matched.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            // The string belongs to match, so it is copied before the pattern is destroyed.
            found.path = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
                found.index = index;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

CFontFace::~CFontFace()
{
    if (face_ && face_->face) {
        std::lock_guard lock(g_mutex);
        FT_Done_Face(face_->face);
    }
}

std::unique_ptr<CFontFace> CFontFace::Open(std::string_view faceNameSjis, int emHeight)
{
    if (emHeight < 1 || emHeight > kMaxEmHeight)
        return nullptr;
    FaceFile file = FindFaceFile(faceNameSjis);
    if (file.path.empty())
        return nullptr;
    std::unique_ptr<CFontFace> font(new CFontFace);
    font->face_ = std::make_unique<Face>();
    {
        std::lock_guard lock(g_mutex);
        FT_Library library = Library();
        if (!library || FT_New_Face(library, file.path.c_str(), file.index, &font->face_->face) != 0) {
            // A null face tells the destructor that there is nothing to release.
            font->face_->face = nullptr;
            return nullptr;
        }
    }
    FT_Face face = font->face_->face;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(emHeight)) != 0)
        return nullptr;
    // A cell's top lies the face's Windows ascent above the baseline, as the
    // em-height fonts of the platform being replaced place it.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && face->units_per_EM > 0 && os2->usWinAscent > 0)
        font->ascent_ = int((std::int64_t(os2->usWinAscent) * emHeight + face->units_per_EM / 2) / face->units_per_EM);
    else
        font->ascent_ = int((face->size->metrics.ascender + 32) >> 6);
    font->emHeight_ = emHeight;
    font->file_ = std::move(file);
    return font;
}

// Sets inked pixels to 255 and leaves the others as they were, clipping at all four edges. Each
// character overwrites the face's one glyph slot, so two threads must not draw with the same face
// at once.
void CFontFace::DrawText(unsigned char* bits, int width, int height, int pitch, int x, int y,
                         std::string_view textSjis) const
{
    if (!bits || width <= 0 || height <= 0 || pitch < width)
        return;
    FT_Face face = face_->face;
    // 64-bit, so that an x near the int limit cannot overflow as the pen advances.
    std::int64_t penX = x;
    const std::int64_t baseline = std::int64_t(y) + ascent_;
    for (char32_t c : DecodeUtf8(platform::text::CP932ToUTF8(textSjis))) {
        if (penX >= width)
            break;
        if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const std::int64_t left = penX + slot->bitmap_left;
        const std::int64_t top = baseline - slot->bitmap_top;
        // The pen moves before the bitmap is checked, because a space has an advance but no
        // pixels.
        penX += (slot->advance.x + 32) >> 6;
        if (!bitmap.buffer || bitmap.pitch <= 0)
            continue;
        const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            continue;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const std::int64_t ty = top + row;
            if (ty < 0 || ty >= height)
                continue;
            const unsigned char* source = bitmap.buffer + std::size_t(row) * std::size_t(bitmap.pitch);
            unsigned char* target = bits + std::size_t(ty) * std::size_t(pitch);
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const std::int64_t tx = left + column;
                if (tx < 0 || tx >= width)
                    continue;
                // Mono rows pack eight pixels to a byte, leftmost in the top bit: column 10 is
                // byte 1 shifted right by 5. In a gray bitmap any coverage counts as ink.
                const bool ink = mono ? (source[column >> 3] >> (7 - (column & 7))) & 1 : source[column] != 0;
                if (ink)
                    target[tx] = 255;
            }
        }
    }
}

} // namespace platform::font
