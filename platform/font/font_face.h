#pragma once
#include <memory>
#include <string>
#include <string_view>

// The platform's font calls: a face named as the game names it (a Shift-JIS
// face name), found through fontconfig and drawn by FreeType.
namespace platform::font {

// The font file (and face index inside it) that serves a face name. Names of
// the Japanese mincho faces map to the installed mincho face, every other
// name to the installed gothic face unless fontconfig knows the name itself.
// Empty when fontconfig finds nothing.
struct FaceFile {
    std::string path;
    int index = 0;
};
FaceFile FindFaceFile(std::string_view faceNameSjis);

// One face at one em height in pixels.
class CFontFace {
public:
    ~CFontFace();
    CFontFace(const CFontFace&) = delete;
    CFontFace& operator=(const CFontFace&) = delete;

    // Null when no face is found or the height is outside 1 to kMaxEmHeight.
    static std::unique_ptr<CFontFace> Open(std::string_view faceNameSjis, int emHeight);
    static constexpr int kMaxEmHeight = 8192;

    // Draws a Shift-JIS text with the top of its first cell at (x, y) into an
    // 8-bit picture (row 0 on top): every inked pixel becomes 255, the others
    // keep their value. Drawing is clipped to width x height; characters are
    // rendered without smoothing and advance by the face's own advances.
    void DrawText(unsigned char* bits, int width, int height, int pitch, int x, int y, std::string_view textSjis) const;

    // Pixels from the top of a cell to the baseline.
    int Ascent() const { return ascent_; }
    int EmHeight() const { return emHeight_; }
    const FaceFile& File() const { return file_; }

private:
    CFontFace() = default;
    struct Face;
    std::unique_ptr<Face> face_;
    FaceFile file_;
    int emHeight_ = 0;
    int ascent_ = 0;
};

} // namespace platform::font
