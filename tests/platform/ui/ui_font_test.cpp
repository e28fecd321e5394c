// The drawn UI's font (boxes, drawn dialogs, developer windows, menu strip)
// draws every character of Shift-JIS that its face has, never the fallback
// "?" for one: kana, both levels of kanji, the NEC and IBM rows, the symbols.
// The face is the IPA gothic the project's dependencies install.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

#include <SDL.h>
#include <imgui.h>

#include "platform/text/sjis.h"
#include "platform/ui/imgui_surface.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_layers.h"
#include "platform/window/gl_window.h"
#include "platform/window/sdl_hooks.h"
#include "tests/support/test_window.h"

namespace ui = platform::ui;
namespace win = platform::window;

namespace {

// The characters of a well-formed UTF-8 text of the Basic Multilingual Plane.
std::vector<ImWchar> CharactersOf(const std::string& utf8)
{
    std::vector<ImWchar> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
        unsigned int c = length == 1 ? b : length == 2 ? b & 0x1F : b & 0x0F;
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(ImWchar(c));
        i += length;
    }
    return out;
}

std::string Utf8Of(ImWchar c)
{
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// The UI font's own face file, as the atlas holds it, opened in FreeType.
struct UiFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    UiFace()
    {
        const ImFont* font = ui::UiFont();
        if (!font || !font->ConfigData || FT_Init_FreeType(&library) != 0)
            return;
        const ImFontConfig& config = *font->ConfigData;
        if (FT_New_Memory_Face(library, static_cast<const FT_Byte*>(config.FontData), config.FontDataSize, 0, &face) !=
            0)
            face = nullptr;
    }
    ~UiFace()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    bool Has(ImWchar c) const { return FT_Get_Char_Index(face, c) != 0; }
};

} // namespace

// One text a range, each character drawn from a glyph of its own.
TEST(UiFont, EachRangeOfShiftJisHasItsGlyphs)
{
    const ImFont* font = ui::UiFont();
    ASSERT_NE(font, nullptr);
    const UiFace face;
    ASSERT_NE(face.face, nullptr) << "the UI font is no face file (the IPA gothic of scripts/install-deps.sh)";
    using platform::text::Sjis;
    // Shift-JIS, as the system's texts come; the IBM rows repeat characters of
    // the NEC-selected ones under other bytes, so these two are written as bytes.
    const struct {
        const char* range;
        std::string sjis;
    } table[] = {
        {"kana", Sjis("ぁあゐゑをんァヰヱヲヴヵヶーゝゞヽヾｦｱﾝﾞﾟ")},
        {"JIS first level", Sjis("亜唖嘘叩噛腕")},
        {"JIS second level", Sjis("弌丐呟錙黹熙")},
        {"NEC row 13", Sjis("①⑳ⅠⅩ㍉㌔㈱№℡∮∟⊿")},
        // 纊褜鍈銈 黑 ⅰⅹ ￤＇＂
        {"NEC-selected IBM extensions (rows 89-92)",
         "\xED\x40\xED\x41\xED\x42\xED\x43\xEE\xEC\xEE\xEF\xEE\xF8\xEE\xFA\xEE\xFB\xEE\xFC"},
        // ⅰⅹⅠⅩ ￢￤＇＂ ㈱№℡∵ 纊褜 涖 髙 髜 黑
        {"IBM extensions (rows 115-119)",
         "\xFA\x40\xFA\x49\xFA\x4A\xFA\x53\xFA\x54\xFA\x55\xFA\x56\xFA\x57"
         "\xFA\x58\xFA\x59\xFA\x5A\xFA\x5B\xFA\x5C\xFA\x5D\xFB\x40\xFB\xFC"
         "\xFC\x40\xFC\x4B"},
        {"symbols", Sjis("、。・゛※→〓∈∧∀≒♪■◆Αω")},
    };
    for (const auto& row : table) {
        const std::vector<ImWchar> characters = CharactersOf(platform::text::CP932ToUTF8(row.sjis));
        std::string missing;
        for (const ImWchar c : characters) {
            ASSERT_NE(c, 0xFFFD) << row.range << ": a pair without a character";
            EXPECT_TRUE(face.Has(c)) << row.range << ": the face itself lacks " << Utf8Of(c);
            if (!font->FindGlyphNoFallback(c))
                missing += Utf8Of(c);
        }
        EXPECT_EQ(missing, "") << row.range << ": these show as the fallback";
    }
}

// Every character that Shift-JIS encodes and the face has, one pair of bytes at a time.
TEST(UiFont, EveryShiftJisCharacterTheFaceHasIsDrawn)
{
    const ImFont* font = ui::UiFont();
    ASSERT_NE(font, nullptr);
    const UiFace face;
    ASSERT_NE(face.face, nullptr);
    int checked = 0, lacking = 0;
    std::string missing;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const std::vector<ImWchar> c =
                CharactersOf(platform::text::CP932ToUTF8(std::string{char(lead), char(trail)}));
            if (c.size() != 1 || c[0] == 0xFFFD || !face.Has(c[0]))
                continue;
            ++checked;
            if (!font->FindGlyphNoFallback(c[0])) {
                ++lacking;
                missing += Utf8Of(c[0]);
            }
        }
    }
    EXPECT_GT(checked, 7000);
    EXPECT_EQ(lacking, 0) << "of " << checked << " show as the fallback, as " << missing.substr(0, 60) << "...";
}

namespace {

// A box up over the owner: its frames read back as drawn, until two in a row
// are alike; then Return closes it.
struct BoxShots {
    std::vector<unsigned char> last, settled;
    int width = 0, height = 0;
};
BoxShots g_shots;

std::intptr_t ShotOwnerProcedure(win::Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    const win::Handle box = ui::ModalWindow();
    if (message != win::WM_TIMER || !box || box == window)
        return message == win::WM_TIMER ? 0 : win::DefaultProcedure(window, message, wparam, lparam);
    if (g_shots.settled.empty()) {
        win::Invalidate(box);
        return 0;
    }
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLK_RETURN;
    event.key.keysym.scancode = SDL_SCANCODE_RETURN;
    event.key.windowID = SDL_GetWindowID(win::GetSdlWindow(box));
    SDL_PushEvent(&event);
    return 0;
}

} // namespace

// On the screen: a box asked with kanji outside the toolkit's common set
// draws other pixels than one asked with as many "?".
TEST(UiFontSmoke, ABoxDrawsItsKanjiNotTheFallback)
{
    if (const std::string why = testsupport::WhyNoXDisplay(false); !why.empty())
        GTEST_SKIP() << why;
    win::CreateParams params;
    params.title = "owner";
    params.clientWidth = 320;
    params.clientHeight = 240;
    params.procedure = ShotOwnerProcedure;
    const win::Handle owner = win::Create(params);
    ASSERT_NE(owner, nullptr);
    win::Show(owner, win::ShowCommand::Show);
    ASSERT_TRUE(win::SetTimer(owner, 1, 40));
    ui::InstallUiHooks();
    win::SetChromeDrawer([](win::Handle painted) {
        const bool drawn = ui::DrawWindowChrome(painted);
        if (!drawn || painted != ui::ModalWindow() || !g_shots.settled.empty())
            return drawn;
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(win::GetSdlWindow(painted), &width, &height);
        std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (pixels == g_shots.last && width == g_shots.width && height == g_shots.height)
            g_shots.settled = pixels;
        g_shots.last = std::move(pixels);
        g_shots.width = width;
        g_shots.height = height;
        return drawn;
    });
    // As many characters each, all kanji outside the toolkit's common set.
    const char* const texts[] = {"嘘呟叩噛", "????"};
    BoxShots shots[2];
    for (int i = 0; i < 2; ++i) {
        g_shots = BoxShots{};
        ui::DrawnMessageBoxBackend().Show({owner, "font", texts[i], ui::MessageButtons::Ok});
        shots[i] = g_shots;
        ASSERT_FALSE(shots[i].settled.empty()) << texts[i] << ": the box was never drawn alike twice";
    }
    win::SetChromeDrawer(ui::DrawWindowChrome);
    win::Destroy(owner);
    ASSERT_EQ(shots[0].width, shots[1].width);
    ASSERT_EQ(shots[0].height, shots[1].height);
    int differing = 0;
    for (std::size_t i = 0; i < shots[0].settled.size(); i += 4)
        differing += shots[0].settled[i] != shots[1].settled[i] || shots[0].settled[i + 1] != shots[1].settled[i + 1];
    // A kanji's strokes cover far more pixels than the question mark's.
    EXPECT_GT(differing, 4 * 20) << "the kanji came out as the fallback \"?\"";
}
