// Screenshot files: the two settings files, the BMP and JPEG writers checked
// against ImageMagick, the proposed name and the save dialog.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/win32only/save_file_name_dlg.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "render/surface_factory.h"
#include "services/libraries/file_browser.h"
#include "startup/screenshot.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"
#include "tools/settings_files/settings_writer.h"

namespace {

using platform::text::Sjis;
namespace ui = platform::ui;

// The distribution's ImageMagick, not whatever else answers to "convert".
constexpr const char* kConvert = "/usr/bin/convert";

// A 24-bit picture whose rows are packed tight: a row-size read past the
// last pixel of the bottom row leaves the buffer.
class PackedSurface24 final : public ISurface {
public:
    PackedSurface24(int width, int height) : width_(width), height_(height), bytes_(std::size_t(width * height * 3)) {}
    int AddRef() override { return 1; } // lives on the test's stack
    int Release() override { return 1; }
    // Rows follow each other with no padding, so the pixel at (x, y) starts at byte (y * width +
    // x) * 3. At width 5 and height 3 the last pixel starts at byte 42 and the buffer ends at 45.
    unsigned char* GetPixelAddress(int x, int y) override { return bytes_.data() + (y * width_ + x) * 3; }
    unsigned char* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    int GetBitsPerPixel() override { return bits_; }
    int GetPitch() override { return width_ * 3; }
    int GetAlphaPitch() override { return 0; }
    bool HasPixel() override { return true; }
    bool HasAlpha() override { return false; }
    // Public so that a test can claim another depth. Changing it alters just the reported value,
    // as the storage stays at three bytes a pixel.
    int bits_ = 24;

private:
    int width_, height_;
    std::vector<unsigned char> bytes_;
};

// Channels are ints rather than bytes, so the JPEG test can subtract two colours and get a
// negative difference without wrapping.
struct Rgb {
    int r, g, b;
};

// The mask wraps the values into a byte, giving sharp steps between neighbours, so a shifted row
// or swapped channel shows up in an exact comparison. The pixel (4, 2) gives red 170, green 158
// and blue 15.
Rgb PatternAt(int x, int y) { return {(x * 37 + y * 11) & 255, (x * 5 + y * 29 + 80) & 255, (x * y + 7) & 255}; }

// A smooth picture for the lossy writer.
Rgb GradientAt(int x, int y) { return {x * 4, y * 5, 128 + (x - y)}; }

// Asks the surface for the address of each pixel instead of stepping a pointer, so the same code
// fills surfaces with and without row padding. Bytes go in as blue, green, red.
template <class Fill>
void Paint(ISurface& surface, Fill fill)
{
    // Bytes per pixel. The fourth byte may be written just when this is 4: on the packed surface
    // p[3] is the next pixel's blue, or past the buffer at the last pixel.
    const int step = surface.GetBitsPerPixel() / 8;
    for (int y = 0; y < surface.GetHeight(); ++y)
        for (int x = 0; x < surface.GetWidth(); ++x) {
            const Rgb c = fill(x, y);
            unsigned char* p = surface.GetPixelAddress(x, y);
            p[0] = static_cast<unsigned char>(c.b);
            p[1] = static_cast<unsigned char>(c.g);
            p[2] = static_cast<unsigned char>(c.r);
            if (step == 4)
                p[3] = 0x5A; // alpha is dropped
        }
}

// A decoded picture, top row first, with three bytes per pixel in red, green, blue order and no
// row padding. That is the reverse of the channel order Paint stores.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    Rgb At(int x, int y) const
    {
        // There is no range check, so the tests assert width and height before they walk the
        // pixels.
        const unsigned char* p = &rgb[std::size_t((y * width + x) * 3)];
        return {p[0], p[1], p[2]};
    }
};

// The file as ImageMagick reads it, through a binary PPM.
Picture ReadBack(const std::string& nativePath)
{
    // The PPM lands beside the source in the test's temporary folder. The "ppm:" prefix fixes the
    // output format whatever the name looks like, and the quotes keep the shell from splitting a
    // path with spaces.
    const std::string out = nativePath + ".ppm";
    const std::string command = std::string(kConvert) + " '" + nativePath + "' ppm:'" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string bytes = testsupport::ReadWholeFile(out);
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    Picture picture;
    in >> magic >> picture.width >> picture.height >> maxValue;
    // Exactly one whitespace byte separates the header from the pixels. It is taken with get()
    // because a formatted read would also swallow pixel bytes that happen to look like whitespace.
    in.get();
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxValue, 255);
    // The stream position is now the offset of the first pixel byte: for the header "P6\n5
    // 3\n255\n" it is 11, and 45 pixel bytes follow.
    const auto start = static_cast<std::size_t>(in.tellg());
    picture.rgb.assign(bytes.begin() + std::ptrdiff_t(start), bytes.end());
    EXPECT_EQ(picture.rgb.size(), std::size_t(picture.width * picture.height * 3));
    return picture;
}

// Reads a little-endian 32-bit value; the caller makes sure that four bytes exist from the offset
// on. Each byte is widened to unsigned before the shift, since a high byte of 128 or more would
// not fit a signed int.
std::uint32_t U32At(const std::vector<unsigned char>& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
        std::uint32_t(b[at + 3]) << 24;
}

// Gives each test its own temporary folder under two spellings: the code under test receives the
// game's path form from Game() or folder_, while the checks open the same files natively through
// temp_.Join(). folder_ is built from temp_, so it has to stay declared after it.
class ScreenshotTest : public ::testing::Test {
protected:
    std::string Game(const std::string& name) const { return platform::fs::FromNativePath(temp_.Join(name)); }
    // The caller owns the returned surface and ends its use with Release().
    static ISurface* NewSurface(int width, int height)
    {
        return surfacefactory::CSurface::Create(width, height, true, false);
    }

    testsupport::TempFolder temp_;
    std::string folder_ = platform::fs::FromNativePath(temp_.Path());
};

// Compares the saved bytes with those of the separate settings writer before loading them again,
// so a matching mistake in Save and Load cannot pass as a round trip.
TEST_F(ScreenshotTest, SettingsFilesRoundTripAsTheWriterLaysThemOut)
{
    kelp0::CScreenshotFolderPath saved;
    saved.folder = std::string("C:\\") + Sjis("写真") + "\\shots";
    ASSERT_TRUE(saved.Save(folder_));
    EXPECT_EQ(testsupport::ReadBytes(temp_.Join("ScreenshotFolderPath.sav")),
              settingsfiles::MakeScreenshotFolderSav(saved.folder));
    kelp0::CScreenshotFolderPath loaded;
    // Saved through the folder without a trailing backslash and loaded with one: both spellings
    // must lead to the same file.
    EXPECT_TRUE(loaded.Load(folder_ + "\\"));
    EXPECT_EQ(loaded.folder, saved.folder);

    kelp0::CScreenshotSaveType type;
    ASSERT_TRUE(type.Save(folder_, 1));
    EXPECT_EQ(testsupport::ReadBytes(temp_.Join("ScreenshotSaveType.sav")), settingsfiles::MakeScreenshotTypeSav(1));
    // Starts at a value that was not saved, so the 1 checked below can only have come from Load.
    std::int32_t read = 7;
    EXPECT_TRUE(type.Load(folder_, read));
    EXPECT_EQ(read, 1);
}

// Each case pairs a folder file with a type file. The type file is bad in all of them, but the two
// cases about the type's value carry an intact folder file, so there the folder must still load.
TEST_F(ScreenshotTest, DamagedSettingsFilesAreRefusedAndChangeNothing)
{
    const std::vector<unsigned char> folderFile = settingsfiles::MakeScreenshotFolderSav("D:\\x");
    const std::vector<unsigned char> typeFile = settingsfiles::MakeScreenshotTypeSav(0);
    const struct {
        const char* what;
        std::vector<unsigned char> folder, type;
    } cases[] = {
        {"foreign tag", settingsfiles::MakeScreenshotFolderSav("D:\\x", "SST"),
         settingsfiles::MakeScreenshotTypeSav(0, "SSF")},
        {"longer tag", settingsfiles::MakeScreenshotFolderSav("D:\\x", "SSFX"),
         settingsfiles::MakeScreenshotTypeSav(0, "SSTX")},
        {"later version", settingsfiles::MakeScreenshotFolderSav("D:\\x", "SSF", 1),
         settingsfiles::MakeScreenshotTypeSav(0, "SST", 1)},
        {"cut in the version", {folderFile.begin(), folderFile.begin() + 6}, {typeFile.begin(), typeFile.begin() + 6}},
        {"cut in the value", {folderFile.begin(), folderFile.end() - 1}, {typeFile.begin(), typeFile.end() - 1}},
        {"type out of range", folderFile, settingsfiles::MakeScreenshotTypeSav(2)},
        {"negative type", folderFile, settingsfiles::MakeScreenshotTypeSav(-1)},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        temp_.Write("ScreenshotFolderPath.sav", c.folder);
        temp_.Write("ScreenshotSaveType.sav", c.type);
        kelp0::CScreenshotFolderPath path;
        // "kept" here and 9 below are markers: a refused load has to leave both as they were.
        path.folder = "kept";
        std::int32_t type = 9;
        // The expected result follows from the bytes: Load succeeds exactly when the case holds
        // the intact folder file. For "negative type" the path becomes D:\x while the type stays
        // 9.
        EXPECT_EQ(path.Load(folder_), c.folder == folderFile) << c.what;
        EXPECT_EQ(path.folder, c.folder == folderFile ? "D:\\x" : "kept") << c.what;
        EXPECT_FALSE(kelp0::CScreenshotSaveType().Load(folder_, type)) << c.what;
        EXPECT_EQ(type, 9) << c.what;
    }
    // A folder that does not exist is refused like a damaged file, and the fresh object keeps its
    // empty path.
    kelp0::CScreenshotFolderPath missing;
    std::int32_t type = 9;
    EXPECT_FALSE(missing.Load(Game("nowhere")));
    EXPECT_FALSE(kelp0::CScreenshotSaveType().Load(Game("nowhere"), type));
    EXPECT_TRUE(missing.folder.empty());
}

TEST_F(ScreenshotTest, BmpRowsPadToFourBytesAndReadBackExactly)
{
    if (!std::ifstream(kConvert))
        GTEST_SKIP() << kConvert << " is missing (scripts/install-deps.sh installs ImageMagick)";
    // These widths give rows of 3, 6, 9, 12 and 15 bytes, which need 1, 2, 3, 0 and 1 bytes of
    // padding, so every possible amount occurs.
    for (const int width : {1, 2, 3, 4, 5}) {
        const int height = 3;
        ISurface* wide = NewSurface(width, height);
        ASSERT_NE(wide, nullptr);
        Paint(*wide, PatternAt);
        PackedSurface24 packed(width, height);
        Paint(packed, PatternAt);
        // The same picture goes through both memory layouts and must give the same result. The
        // depth in the file name keeps the two outputs apart.
        for (ISurface* surface : {wide, static_cast<ISurface*>(&packed)}) {
            const std::string name = "shot" + std::to_string(width) + "_" + std::to_string(surface->GetBitsPerPixel());
            ASSERT_TRUE(kelp0::SaveSurfaceAsBMP(surface, Game(name + ".bmp"))) << name;
            const std::vector<unsigned char> bytes = testsupport::ReadBytes(temp_.Join(name + ".bmp"));
            // Rounds the row up to a multiple of four: width 2 gives (6 + 3) / 4 * 4 = 8.
            const std::size_t rowSize = std::size_t(width * 3 + 3) / 4 * 4;
            // 54 is the 14-byte file header plus the 40-byte info header, so width 2 makes 54 + 8
            // * 3 = 78 bytes. This has to be an ASSERT, because the reads below index into the
            // buffer.
            ASSERT_EQ(bytes.size(), 54 + rowSize * height) << name;
            // The header fields checked from here on are the file size, the offset of the pixels,
            // the info header's size, the size of the pixel data and, at byte 28, the bits per
            // pixel.
            EXPECT_EQ(U32At(bytes, 2), bytes.size());
            EXPECT_EQ(U32At(bytes, 10), 54u);
            EXPECT_EQ(U32At(bytes, 14), 40u);
            EXPECT_EQ(U32At(bytes, 34), rowSize * height);
            EXPECT_EQ(bytes[28], 24);
            // Padding has to be zero, not leftover memory. For width 1 this checks byte 3 of each
            // row; for width 4 the inner loop has nothing to do.
            for (int row = 0; row < height; ++row)
                for (std::size_t pad = std::size_t(width * 3); pad < rowSize; ++pad)
                    EXPECT_EQ(bytes[54 + row * rowSize + pad], 0) << name;
            const Picture picture = ReadBack(temp_.Join(name + ".bmp"));
            ASSERT_EQ(picture.width, width);
            ASSERT_EQ(picture.height, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const Rgb want = PatternAt(x, y), got = picture.At(x, y);
                    EXPECT_TRUE(want.r == got.r && want.g == got.g && want.b == got.b) << name << " " << x << "," << y;
                }
        }
        // Released after both passes, since the list above holds the bare pointer.
        wide->Release();
    }
}

TEST_F(ScreenshotTest, BmpSizesOfAViewAndRefusals)
{
    // 1024 pixels fill 3072 bytes exactly, and 1023 pixels take 3069 and are padded to 3072, so
    // both files have the same size.
    for (const int width : {1024, 1023}) {
        ISurface* surface = NewSurface(width, 768);
        ASSERT_TRUE(kelp0::SaveSurfaceAsBMP(surface, Game("view.bmp")));
        EXPECT_EQ(std::filesystem::file_size(temp_.Join("view.bmp")), 54u + 3072u * 768u) << width;
        surface->Release();
    }
    PackedSurface24 other(4, 4);
    // A depth other than 24 or 32 stands for an unsupported surface. Both writers must refuse it
    // before creating a file, which the exists() checks confirm.
    other.bits_ = 16;
    EXPECT_FALSE(kelp0::SaveSurfaceAsBMP(&other, Game("other.bmp")));
    EXPECT_FALSE(kelp0::CJPEGSaver().Save(&other, Game("other.jpg")));
    EXPECT_FALSE(std::filesystem::exists(temp_.Join("other.bmp")));
    EXPECT_FALSE(std::filesystem::exists(temp_.Join("other.jpg")));
    EXPECT_FALSE(kelp0::SaveSurfaceAsBMP(nullptr, Game("none.bmp")));
    ISurface* surface = NewSurface(2, 2);
    // The surface is valid here, so the refusal can only come from the folder that does not exist.
    EXPECT_FALSE(kelp0::SaveSurfaceAsBMP(surface, Game("missing\\folder\\x.bmp")));
    EXPECT_FALSE(kelp0::CJPEGSaver().Save(surface, Game("missing\\folder\\x.jpg")));
    surface->Release();
}

TEST_F(ScreenshotTest, JpegIsBaselineFourOneOneAndDecodesNearTheSource)
{
    if (!std::ifstream(kConvert))
        GTEST_SKIP() << kConvert << " is missing (scripts/install-deps.sh installs ImageMagick)";
    // With luma sampled 4 x 1 a coded unit covers 32 x 8 pixels. 61 is 32 + 29 and 45 is 5 * 8 +
    // 5, so the right and bottom edges both need partly filled units.
    const int width = 61, height = 45; // not whole blocks
    ISurface* wide = NewSurface(width, height);
    ASSERT_NE(wide, nullptr);
    // At this size red reaches 240, green 220, and blue runs from 84 to 188. Nothing wraps at a
    // byte, so there are no hard edges to inflate the compression error.
    Paint(*wide, GradientAt);
    PackedSurface24 packed(width, height);
    Paint(packed, GradientAt);
    for (ISurface* surface : {wide, static_cast<ISurface*>(&packed)}) {
        const std::string name = "shot" + std::to_string(surface->GetBitsPerPixel()) + ".jpg";
        ASSERT_TRUE(kelp0::CJPEGSaver().Save(surface, Game(name)));
        const std::vector<unsigned char> bytes = testsupport::ReadBytes(temp_.Join(name));
        ASSERT_GT(bytes.size(), 4u);
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xD8);
        // The baseline frame header: three components, luma sampled 4 x 1 against each chroma.
        std::size_t sof = 0;
        // The search starts behind the two-byte start marker, so a hit is at least 2 and 0 can
        // stand for "not found".
        for (std::size_t i = 2; i + 1 < bytes.size() && !sof; ++i)
            if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0)
                sof = i;
        ASSERT_NE(sof, 0u) << name;
        // Covers the furthest read below, at sof + 17.
        ASSERT_LT(sof + 19, bytes.size());
        // The component count follows the marker, length, precision, height and width (2 + 2 + 1 +
        // 2 + 2 bytes). Three bytes per component come next, with the sampling factors in the
        // middle one: horizontal in the high four bits, vertical in the low four, so 0x41 means 4
        // x 1.
        EXPECT_EQ(bytes[sof + 9], 3);
        EXPECT_EQ(bytes[sof + 11], 0x41);
        EXPECT_EQ(bytes[sof + 14], 0x11);
        EXPECT_EQ(bytes[sof + 17], 0x11);

        const Picture picture = ReadBack(temp_.Join(name));
        ASSERT_EQ(picture.width, width);
        ASSERT_EQ(picture.height, height);
        long total = 0;
        int worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Rgb want = GradientAt(x, y), got = picture.At(x, y);
                for (const int d : {want.r - got.r, want.g - got.g, want.b - got.b}) {
                    total += std::abs(d);
                    worst = std::max(worst, std::abs(d));
                }
            }
        // Two limits work together: the mean over all 8235 samples catches a general colour shift,
        // and the worst single difference catches one bad block that the mean would hide.
        EXPECT_LT(double(total) / (width * height * 3), 2.0) << name;
        EXPECT_LT(worst, 16) << name;
    }
    wide->Release();
}

TEST(ScreenshotName, GameNameDateAndTime)
{
    platform::clock::LocalTime t;
    t.year = 2024, t.month = 3, t.day = 7, t.hour = 9, t.minute = 5, t.second = 2;
    EXPECT_EQ(kelp0::ProposeScreenshotFileName("C:\\Shots\\", "Game", t, "bmp"), "C:\\Shots\\Game_20240307_090502.bmp");
    EXPECT_EQ(kelp0::ProposeScreenshotFileName("C:\\Shots", "Game", t, "jpg"), "C:\\Shots\\Game_20240307_090502.jpg");
    // A three-digit year is padded with a space, not a zero, and an empty game name leaves just
    // the underscore. A folder that is a lone backslash gets no second one.
    t.year = 987, t.month = 12, t.day = 31, t.hour = 23, t.minute = 59, t.second = 59;
    EXPECT_EQ(kelp0::ProposeScreenshotFileName("\\", "", t, "bmp"), "\\_ 9871231_235959.bmp");

    // A name past the dialog's buffer is cut to 259 bytes, never inside a character.
    const std::string longFolder = "C:\\" + std::string(250, 'f');
    // The folder takes 253 bytes, and the separator, "G" and the 20 bytes of date, time and
    // extension would bring the name to 275.
    EXPECT_EQ(kelp0::ProposeScreenshotFileName(longFolder, "G", t, "bmp").size(), 259u);
    // Folder and separator fill 255 bytes, and each of these characters takes two, so the second
    // ends exactly at 259 and the third is dropped whole. Their second byte has the value of a
    // backslash, yet it must come through as part of the name.
    const std::string name = kelp0::ProposeScreenshotFileName("C:\\" + std::string(251, 'f'), Sjis("表表表"), t, "bmp");
    EXPECT_EQ(name, "C:\\" + std::string(251, 'f') + "\\" + Sjis("表表"));
}

// The save dialog as the screenshot command fills it.
class SaveDialogTest : public ::testing::Test {
protected:
    // Fills the record before the dialog opens. initialDir points into shots_, so that string must
    // neither change nor go away while the dialog is in use.
    void SetUp() override
    {
        std::filesystem::create_directories(temp_.Join("shots"));
        dialog_.AddFilter("*.bmp", Sjis("ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.bmp)"));
        dialog_.AddFilter("*.jpg", Sjis("JPEGﾌｧｲﾙ (*.jpg)"));
        dialog_.record.defaultExtension = "bmp";
        dialog_.record.initialDir = shots_.c_str();
        const std::string proposed = shots_ + "\\G_20240101_000000.bmp";
        // The copy adds no terminator; reading fileName back as a C string relies on a zero byte
        // following in the buffer.
        std::copy(proposed.begin(), proposed.end(), dialog_.fileName.begin());
    }

    testsupport::TempFolder temp_;
    std::string shots_ = platform::fs::FromNativePath(temp_.Join("shots"));
    win32only::CSaveFileNameDlg dialog_;
    testsupport::ScriptedDialogs dialogs_;
    // Declared after dialogs_, which it refers to, so it is destroyed first.
    testsupport::ScopedDialogProvider scoped_{dialogs_};
};

TEST_F(SaveDialogTest, ProposesTheNameAndSwapsTheExtensionWithTheFilter)
{
    using filedialog::CFileBrowser;
    // The script plays the user while ShowSaveFileNameDlg runs. Its first checks show that the
    // proposed path was split into folder and name.
    dialogs_.script = [&](ui::CDialogWindow& w, const testsupport::ScriptedDialogs::Send& send) {
        EXPECT_EQ(w.GetItemText(CFileBrowser::kFolderText), shots_);
        EXPECT_EQ(w.GetItemText(CFileBrowser::kNameEdit), "G_20240101_000000.bmp");
        EXPECT_EQ(w.GetItemText(CFileBrowser::kFilterText), Sjis("ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.bmp)"));
        // One press moves from the first filter to the second, and the proposed name's extension
        // has to follow.
        send(CFileBrowser::kFilterButton);
        EXPECT_EQ(w.GetItemText(CFileBrowser::kNameEdit), "G_20240101_000000.jpg");
        w.SetItemText(CFileBrowser::kNameEdit, "typed"); // the chosen filter's extension is added
        send(ui::kOkCommand);
    };
    ASSERT_TRUE(kelp0::ShowSaveFileNameDlg(dialog_));
    EXPECT_EQ(std::string(dialog_.fileName.data()), shots_ + "\\typed.jpg");
    // The index counts from one, so the JPEG filter added second is 2.
    EXPECT_EQ(dialog_.record.filterIndex, 2);
}

TEST_F(SaveDialogTest, CancelLeavesTheRecordAlone)
{
    // Set before the dialog opens, so the check below shows that pressing the filter button and
    // then cancelling writes nothing back.
    dialog_.record.filterIndex = 2;
    dialogs_.script = [](ui::CDialogWindow&, const testsupport::ScriptedDialogs::Send& send) {
        send(filedialog::CFileBrowser::kFilterButton);
        send(ui::kCancelCommand);
    };
    EXPECT_FALSE(kelp0::ShowSaveFileNameDlg(dialog_));
    EXPECT_EQ(std::string(dialog_.fileName.data()), shots_ + "\\G_20240101_000000.bmp");
    EXPECT_EQ(dialog_.record.filterIndex, 2);
    // The dialog did open once, so the false result comes from Cancel and not from a dialog that
    // never appeared.
    EXPECT_EQ(dialogs_.runs, 1);
}

} // namespace
