#pragma once
#include <string>
#include <vector>

// Particle-effect fixtures: ".3de" files made from a readable text through
// the engine's own definition (read, then written back), raw texts for the
// files its reader must refuse, numbered texture frames and a sound.
// Descriptions are the file's own syntax written in UTF-8; files are
// Shift-JIS.
namespace fx3de {

using Bytes = std::vector<unsigned char>;

// The UTF-8 text as the file's Shift-JIS bytes, unchecked.
Bytes RawFile(const std::string& utf8);
// The description read by the engine's definition (textures looked up in
// the folder effectName) and written back as the engine writes it; false,
// with the reader's messages shown, when the definition refuses it.
bool Compile(const std::string& utf8, const std::string& effectName, Bytes& file);
// The same written to the file at path (a game path) by the definition's
// own Save.
bool CompileFile(const std::string& utf8, const std::string& effectName, const std::string& path);
// The file read by the engine's definition, written back as UTF-8 text;
// false when it refuses the file.
bool Dump(const Bytes& file, const std::string& effectName, std::string& utf8);

// A text the reader refuses or reports on, with the messages it shows (in
// UTF-8, in order; none for the failures without a message of their own)
// and whether the load still succeeds.
struct BrokenCase {
    std::string kind;
    std::string text;
    std::vector<std::string> messages;
    bool loads = false;
};
const std::vector<BrokenCase>& BrokenCases();
// The case of that kind, or null.
const BrokenCase* FindBrokenCase(const std::string& kind);

// Definitions the engine reads and must still play safely, by kind, as
// descriptions for Compile: one glow particle (for a failing device or a
// sound kept in step), and one definition before and after an edit that
// drops emitters under the same name.
struct EffectCase {
    std::string kind;
    std::string text;
};
const std::vector<EffectCase>& EffectCases();
// The case of that kind, or null.
const EffectCase* FindEffectCase(const std::string& kind);

// A sample effect using every kind of key: a Bezier path with texture
// frames of base "spark", fades, colour and size tracks, a camera emitter.
const char* SampleText();

// A 4 x 4 picture of one colour (0xAARRGGBB) as a file of the extension:
// "png" through the project's PNG writer, "bmp" and "tga" through the
// distribution's ImageMagick. False when it cannot be made.
bool WriteFrame(const std::string& nativePath, const std::string& extension, unsigned colour);
// base_01.ext … base_count.ext in the folder (a native path), one colour each.
bool WriteFrames(const std::string& nativeFolder, const std::string& base, int count, const std::string& extension);
// A short mono tone as a ".wav" file's bytes.
Bytes Sound();

} // namespace fx3de
