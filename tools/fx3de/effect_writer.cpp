/*
 * Makes particle-effect fixtures: effect files, texture frames and a sound. Effect texts are
 * written in UTF-8 and turned into Shift-JIS by RawFile; Compile and CompileFile then load them
 * into a CParticleEffect and let the engine write them out, while Dump goes the other way. The
 * case tables and the sample are plain UTF-8 texts meant as input to those functions. WriteFrames
 * makes numbered pictures through WriteFrame, which encodes PNG in the process and hands BMP and
 * TGA to an external converter.
 */
#include "tools/fx3de/effect_writer.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "base/component/component_descriptor.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/surface.h"
#include "engine3d/model/particle_effect.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "render/surface_factory.h"
#include "tools/cgconv/picture_writers.h"
#include "tools/wavgen/wav_writer.h"

namespace fx3de {

Bytes RawFile(const std::string& utf8)
{
    const std::string sjis = platform::text::UTF8ToCP932(utf8);
    return Bytes(sjis.begin(), sjis.end());
}

// The engine writes the text only if the load succeeded. The file is replaced either way, and is
// empty after a refused load, so callers must go by the result.
bool Compile(const std::string& utf8, const std::string& effectName, Bytes& file)
{
    const Bytes raw = RawFile(utf8);
    auto* effect = new sealengine::CParticleEffect(effectName, std::string());
    std::string text;
    const bool made =
        effect->Load(raw.data(), static_cast<int>(raw.size())) && sealengine::CParticleEffect::MakeText(*effect, text);
    // The effect is reference counted: it is given up by releasing the reference from new, not by
    // delete, and on the failure path as well.
    effect->ReleaseReference();
    file.assign(text.begin(), text.end());
    return made;
}

// Save is handed only the effect, so the path goes in through the constructor, where Compile and
// Dump pass an empty one.
bool CompileFile(const std::string& utf8, const std::string& effectName, const std::string& path)
{
    const Bytes raw = RawFile(utf8);
    auto* effect = new sealengine::CParticleEffect(effectName, path);
    const bool made =
        effect->Load(raw.data(), static_cast<int>(raw.size())) && sealengine::CParticleEffect::Save(*effect);
    effect->ReleaseReference();
    return made;
}

// The bytes are loaded as they are, already in Shift-JIS; only the engine's output is converted.
// After a refused load the output text is empty.
bool Dump(const Bytes& file, const std::string& effectName, std::string& utf8)
{
    auto* effect = new sealengine::CParticleEffect(effectName, std::string());
    std::string text;
    const bool made = effect->Load(file.data(), static_cast<int>(file.size())) &&
        sealengine::CParticleEffect::MakeText(*effect, text);
    effect->ReleaseReference();
    utf8 = platform::text::CP932ToUTF8(text);
    return made;
}

namespace {

// The message that closes the list wherever a failure inside an object makes the load fail. Cases
// that report a problem and still load do not have it.
const char* const kObjectFailed = "オブジェクトの読み込みに失敗しました";

// Wraps key lines in one object, so that the only thing wrong with the text is the key under test.
std::string InObject(const std::string& keys) { return "オブジェクト a = {\n" + keys + "\n}\n"; }

} // namespace

// Built on the first call and kept until the program ends, so the pointers FindBrokenCase returns
// stay valid.
const std::vector<BrokenCase>& BrokenCases()
{
    // Each entry is kind, text and expected messages in order; a trailing true means the load
    // still succeeds. The limits are crossed narrowly where that matters: 2147483648 is one more
    // than a 32-bit integer holds. The real beyond a float is a 1 with 40 zeros, against a float
    // maximum of about 3.4e38.
    static const std::vector<BrokenCase> cases = {
        // One for each message of the reader.
        {"missing-token", "オブジェクト a { }", {"トークン【 = 】がありません", kObjectFailed}},
        {"unreadable-top", "ループ開始フレーム = 1\n#", {"トークン取得エラー"}},
        {"open-string", "\"effect", {"トークン取得エラー"}},
        {"unknown-top", "効果 = 1", {"解析不能な先頭トークン【 効果 】が現れました"}},
        {"loop-start-real", "ループ開始フレーム = 1.5", {"ループ開始フレームの読み込みに失敗しました"}},
        {"loop-end-word", "ループ終了フレーム = x", {"ループ終了フレームの読み込みに失敗しました"}},
        {"unknown-key", InObject("謎 = 1"), {"解析不能なオブジェクトトークン【 謎 】が現れました", kObjectFailed}},
        {"unknown-kind", InObject("種類 = 球"), {"解析不能な種類【 球 】が現れました", kObjectFailed}},
        {"unknown-move", InObject("移動タイプ = 球"), {"解析不能な移動タイプ【 球 】が現れました", kObjectFailed}},
        {"unknown-spawn",
         InObject("生成位置タイプ = 直線"),
         {"解析不能な生成位置タイプ【 直線 】が現れました", kObjectFailed}},
        {"unknown-interpolation",
         InObject("位置リスト = { 0, 1, 2, 3, 曲線 }"),
         {"解析不能な補間タイプ【 曲線 】が現れました", kObjectFailed}},
        {"unknown-blend", InObject("ブレンドタイプ = 乗算"), {"解釈不能なブレンドタイプ【 乗算 】です", kObjectFailed}},
        {"unknown-direction", InObject("方向タイプ = 上"), {"解釈不能な方向タイプ【 上 】です"}, true},
        {"unknown-attitude", InObject("姿勢タイプ = 上"), {"解釈不能な方向タイプ【 上 】です"}, true},
        {"rotation-without-interpolation",
         InObject("回転リスト = { 0, 1, 2, 3 }"),
         {"トークン【 , 】がありません", kObjectFailed}},
        {"position-half-weights",
         InObject("位置リスト = { 0, 1, 2, 3, なし, 4 }"),
         {"トークン【 , 】がありません", kObjectFailed}},
        // The failures without a message of their own.
        {"end-in-object", "オブジェクト a = {\n個数 = 1\n", {kObjectFailed}},
        {"unreadable-in-object", InObject("#"), {kObjectFailed}},
        {"real-for-integer", InObject("個数 = 2.0"), {kObjectFailed}},
        {"word-for-float", InObject("質量 = abc"), {kObjectFailed}},
        {"target-name-not-string", InObject("ターゲット名 = abc"), {kObjectFailed}},
        {"unknown-frame-reference", InObject("フレーム参照 = 他"), {kObjectFailed}},
        // Values the engine refuses though the format would take them.
        {"count-above-cap", InObject("個数 = 100001"), {kObjectFailed}},
        {"integer-outside-int32", InObject("子フレーム = 2147483648"), {kObjectFailed}},
        // Read without a word, but beyond a float: the writer refuses it.
        {"real-beyond-float", InObject("質量 = 1" + std::string(40, '0') + ".0"), {}, true},
    };
    return cases;
}

// Compares kinds exactly and returns the first match, so a second entry with the same kind would
// never be found.
const BrokenCase* FindBrokenCase(const std::string& kind)
{
    for (const BrokenCase& c : BrokenCases())
        if (c.kind == kind)
            return &c;
    return nullptr;
}

const std::vector<EffectCase>& EffectCases()
{
    // The two edit cases belong together: the glow object has the same text in both, and the later
    // one lacks the cam and more objects. Keep glow alike in both when changing either, so that
    // the dropped objects remain the only difference.
    static const std::vector<EffectCase> cases = {
        {"one-glow", "オブジェクト glow = {\n\tテクスチャ = glow\n}\n"},
        {"edit-before",
         "オブジェクト glow = {\n\tテクスチャ = glow\n\t個数 = 2\n}\n"
         "オブジェクト cam = {\n\t種類 = カメラ\n\t位置リスト = { 0, 1.0, 2.0, 3.0 }\n}\n"
         "オブジェクト more = {\n\tテクスチャ = glow\n}\n"},
        {"edit-after", "オブジェクト glow = {\n\tテクスチャ = glow\n\t個数 = 2\n}\n"},
    };
    return cases;
}

const EffectCase* FindEffectCase(const std::string& kind)
{
    for (const EffectCase& c : EffectCases())
        if (c.kind == kind)
            return &c;
    return nullptr;
}

// The text is UTF-8 and has to pass through RawFile or Compile to become a file. The camera object
// names "sparks" as its target, so renaming that object means changing both places.
const char* SampleText()
{
    return R"(// A sample effect: sparks on a curve, smoke that fades, a camera.
ループ開始フレーム = 0
ループ終了フレーム = 60

オブジェクト "sparks" = {
	種類 = ビルボード
	移動タイプ = ベジェ
	位置リスト = { 0, 0.0, 0.0, 0.0 }, { 10, 1.0, 2.0, 0.0 }, { 20, 2.0, 2.0, 1.0 }, { 30, 3.0, 0.0, 1.0, 線形, 0.5, 90.0 }
	個数 = 40
	子フレーム = 20
	開始サイズ = 0.2, 0.1
	終了サイズ = 0.05
	速度 = 0.1, 0.05
	加速度 = -0.002
	方向タイプ = ランダム
	テクスチャ = "spark"
	テクスチャアニメフレーム = 2.0
	ブレンドタイプ = 加算
	アルファリスト = { 0, 1.0 }, { 20, 0.0, 線形 }
	乗算カラーリスト = { 0, 1.0, 0.8, 0.2, 線形 }, { 20, 1.0, 0.2, 0.0, なし }
	加算カラーリスト = { 0, 0.1, 0.1, 0.1, 線形 }
	サイズリスト = { 0, 1.0 }, { 20, 2.0 }
	回転リスト = { 0, 0.0, 0.0, 0.0, 球面線形 }, { 20, 0.0, 0.0, 350.0, 線形 }
	Ｚ軸自転角度 = 0.0, 360.0
	ダメージ = 3, 4
}

オブジェクト smoke = {
	種類 = ビルボード
	位置 = { 0, 0.0, 0.5, 0.0 }
	個数 = 8
	子フレーム = 40
	生成位置タイプ = 球
	生成距離 = 0.3
	アルファフェードイン時間 = 200
	アルファフェードアウトフレーム = 10, 2
	ブレンドタイプ = 標準
	テクスチャ = "smoke", "unused"
	姿勢タイプ = 0
	ソフトフォグエッジ = 0
	自由落下 = 1
	質量 = 0.5
	空気抵抗係数 = 0.1
}

オブジェクト eye = {
	種類 = カメラ
	位置リスト = { 0, 0.0, 1.0, -5.0 }, { 60, 0.0, 2.0, -4.0 }
	ターゲット名 = "sparks"
	フレーム参照 = ターゲット [ 0 ]
	姿勢タイプ = ターゲット
	アップベクトルタイプ = 1
}
)";
}

namespace {

// PAM (RGBA) for ImageMagick to convert.
Bytes Pam(int w, int h, unsigned colour)
{
    // The header must give the exact size and depth, since the pixels follow ENDHDR as bare bytes
    // with no row padding.
    const std::string header = "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) +
        "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    Bytes out(header.begin(), header.end());
    // The colour is 0xAARRGGBB but PAM wants red, green, blue, alpha: 0xFF408040 becomes 40 80 40
    // FF.
    for (int i = 0; i < w * h; ++i)
        out.insert(out.end(),
                   {static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                    static_cast<unsigned char>(colour), static_cast<unsigned char>(colour >> 24)});
    return out;
}

// The file functions take the engine's own path form, so the native path is converted first.
bool WriteNative(const std::string& nativePath, const Bytes& bytes)
{
    return filesystem::WriteBufferToFile(bytes, platform::fs::FromNativePath(nativePath));
}

Bytes Png(int w, int h, unsigned colour)
{
    // Remembers whether the surface factory was absent, so that only a factory created here is
    // released at the end and one the caller already had stays in place.
    const bool made = GetSurfaceFactoryComponent() == nullptr;
    if (made)
        kSurfaceFactoryComponent.create(ComponentContext{});
    Bytes png;
    // If no surface can be made the result stays empty, which WriteFrame reports as a failure.
    if (ISurface* surface = GetSurfaceFactoryComponent()->CreateSurfaceWithAlpha(w, h, 32)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Surface pixels are stored blue, green, red, the reverse of the order Pam writes.
                // Alpha has an address of its own, and is skipped when there is none.
                unsigned char* p = surface->GetPixelAddress(x, y);
                p[0] = static_cast<unsigned char>(colour);
                p[1] = static_cast<unsigned char>(colour >> 8);
                p[2] = static_cast<unsigned char>(colour >> 16);
                if (unsigned char* a = surface->GetAlphaAddress(x, y))
                    *a = static_cast<unsigned char>(colour >> 24);
            }
        png = cgconv::EncodePNG(*surface);
        // The surface goes before the factory that made it, and only after the encoder has read
        // it.
        surface->Release();
    }
    if (made)
        kSurfaceFactoryComponent.release();
    return png;
}

} // namespace

bool WriteFrame(const std::string& nativePath, const std::string& extension, unsigned colour)
{
    constexpr int kSide = 4;
    if (extension == "png") {
        const Bytes png = Png(kSide, kSide, colour);
        return !png.empty() && WriteNative(nativePath, png);
    }
    // Other extensions are refused before anything is written to disk.
    if (extension != "bmp" && extension != "tga")
        return false;
    // The distribution's ImageMagick, not whatever else answers to "convert".
    const char* const convert = "/usr/bin/convert";
    // The intermediate picture lies beside the output, and the process id in its name keeps
    // parallel runs from overwriting each other's.
    const std::string source = nativePath + "." + std::to_string(getpid()) + ".pam";
    if (!WriteNative(source, Pam(kSide, kSide, colour)))
        return false;
    // The prefix before the output name fixes the format, so ImageMagick does not choose it from
    // the extension. BMP3 asks for the version 3 bitmap header. The converter's own messages are
    // dropped; only its exit status counts.
    const std::string command = std::string(convert) + " '" + source + "' " + (extension == "bmp" ? "BMP3:" : "TGA:") +
        "'" + nativePath + "' 2>/dev/null";
    const bool converted = std::system(command.c_str()) == 0;
    // The intermediate picture is removed whether or not the conversion worked, and after the
    // status has been taken.
    std::remove(source.c_str());
    return converted;
}

// Numbering starts at 1. The first failure ends the run and leaves the frames already written in
// place; a count below 1 writes nothing and succeeds.
bool WriteFrames(const std::string& nativeFolder, const std::string& base, int count, const std::string& extension)
{
    for (int n = 1; n <= count; ++n) {
        char name[16];
        // Two digits are the least width, so frame 7 is "_07." and frame 100 "_100."; the buffer
        // has room for the largest int.
        std::snprintf(name, sizeof name, "_%02d.", n);
        // The multiplication binds before the shift, so the frame number sets the red byte over
        // fixed green 0x80 and blue 0x40: frame 1 is 0xFF408040 and frame 2 is 0xFF808040.
        const unsigned colour = 0xFF000000u | (0x40u * unsigned(n) << 16) | 0x8040u;
        if (!WriteFrame(nativeFolder + "/" + base + name + extension, extension, colour))
            return false;
    }
    return true;
}

Bytes Sound()
{
    wavgen::Format format;
    format.channels = 1;
    format.samplesPerSec = 22050;
    // The same format goes to the tone and to the file around it, so the two agree. The rate
    // appears again in the length, 22050 / 4 = 5512 in whole numbers, and has to be changed along
    // with samplesPerSec.
    return wavgen::Wav(format, wavgen::Tone(format, 22050 / 4));
}

} // namespace fx3de
