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
// are alike; then Return closes it. With the last frame, the box's font
// texture as its GL holds it.
struct BoxShots {
    std::vector<unsigned char> last, settled;
    int width = 0, height = 0;
    GLint textureFormat = 0, textureHeight = 0;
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

// The font texture of the UI context that drew last, in the current GL context.
void ReadFontTexture(BoxShots& shots)
{
    const auto texture = GLuint(reinterpret_cast<std::uintptr_t>(ImGui::GetIO().Fonts->TexID));
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &shots.textureFormat);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &shots.textureHeight);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
}

// Pixels, of the red and green channels, where two shots of one size differ.
int Differing(const BoxShots& a, const BoxShots& b)
{
    int differing = 0;
    for (std::size_t i = 0; i < a.settled.size() && i < b.settled.size(); i += 4)
        differing += a.settled[i] != b.settled[i] || a.settled[i + 1] != b.settled[i + 1];
    return differing;
}

bool InToolkitSet(ImWchar c)
{
    ImFontAtlas atlas;
    for (const ImWchar* r = atlas.GetGlyphRangesJapanese(); r[0]; r += 2)
        if (c >= r[0] && c <= r[1])
            return true;
    return false;
}

} // namespace

// On the screen: a box asked with kanji outside the toolkit's common set, of
// the first level, the second and the IBM rows, draws other pixels than one
// asked with as many "?": no range is cut. A GL that cannot hold the font's
// texture (here a limit below its height) gets the common characters alone,
// says so, and still draws their kanji. The texture is one channel.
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
        if (pixels == g_shots.last && width == g_shots.width && height == g_shots.height) {
            g_shots.settled = pixels;
            ReadFontTexture(g_shots);
        }
        g_shots.last = std::move(pixels);
        g_shots.width = width;
        g_shots.height = height;
        return drawn;
    });
    const auto shoot = [&](const std::string& utf8) {
        g_shots = BoxShots{};
        ui::DrawnMessageBoxBackend().Show({owner, "font", utf8, ui::MessageButtons::Ok});
        EXPECT_FALSE(g_shots.settled.empty()) << utf8 << ": the box was never drawn alike twice";
        return g_shots;
    };
    // Four characters each, as many as "????"; the last are in the toolkit's set.
    const struct {
        const char* range;
        std::string sjis;
    } texts[] = {
        {"JIS first level", platform::text::Sjis("嘘叩噛唖")},
        {"JIS second level", platform::text::Sjis("弌丐呟錙")},
        {"IBM rows", "\xFA\x5C\xFA\x5D\xFA\x5E\xFA\x5F"},
        {"common", platform::text::Sjis("漢字表示")},
    };
    const BoxShots fallback = shoot("????");
    const ImFont* font = ui::UiFont();
    ASSERT_NE(font, nullptr);
    const int fullHeight = font->ContainerAtlas->TexHeight;
    EXPECT_EQ(fallback.textureFormat, GL_R8) << "the font texture is not one channel";
    EXPECT_EQ(fallback.textureHeight, fullHeight);
    for (const auto& text : texts) {
        const std::string utf8 = platform::text::CP932ToUTF8(text.sjis);
        const bool common = std::string(text.range) == "common";
        for (const ImWchar c : CharactersOf(utf8))
            ASSERT_EQ(InToolkitSet(c), common) << text.range << ": " << Utf8Of(c);
        const BoxShots drawn = shoot(utf8);
        ASSERT_EQ(drawn.width, fallback.width) << text.range;
        ASSERT_EQ(drawn.height, fallback.height) << text.range;
        // A kanji's strokes cover far more pixels than the question mark's.
        EXPECT_GT(Differing(drawn, fallback), 4 * 20) << text.range << ": the kanji came out as the fallback \"?\"";
    }

    // Where the shared texture is too tall, a new box draws the common set.
    ui::LimitFontTexture(fullHeight - 1);
    testing::internal::CaptureStderr();
    const BoxShots common = shoot(platform::text::CP932ToUTF8(texts[3].sjis));
    const BoxShots cut = shoot(platform::text::CP932ToUTF8(texts[1].sjis));
    const std::string said = testing::internal::GetCapturedStderr();
    ui::LimitFontTexture(0);
    EXPECT_NE(said.find("the UI font with every character cannot be drawn: its texture (1024 x " +
                        std::to_string(fullHeight) + ") is larger than this GL allows"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("drawing with the common characters"), std::string::npos) << said;
    EXPECT_EQ(common.textureFormat, GL_R8);
    EXPECT_GT(common.textureHeight, 0);
    EXPECT_LT(common.textureHeight, fullHeight);
    EXPECT_GT(Differing(common, fallback), 4 * 20) << "the common kanji came out as the fallback";
    EXPECT_LT(Differing(cut, fallback), 4 * 20) << "the second level drawn without its glyphs";
    win::SetChromeDrawer(ui::DrawWindowChrome);
    win::Destroy(owner);
}
