/*
 * Saves the current game view as a BMP or JPEG file that the user names in a dialog.
 * CMainWindow::SaveScreenshot leads the way: it loads the last folder and type, proposes a name,
 * shows the dialog, has the frame captured and written, and then stores the choices for the next
 * time. The two settings are separate files with a common header, and one that cannot be read
 * leaves the defaults in place. The capture goes into a 32-bit surface, which one of two encoders
 * turns into a complete file image in memory before anything is written to disk.
 */
#include "startup/screenshot.h"

#include <turbojpeg.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/common/path.h"
#include "base/component/ref_ptr.h"
#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/usernotice/message_box.h"
#include "base/win32only/save_file_name_dlg.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"
#include "render/graphics/surface_updater.h"
#include "render/surface_factory.h"
#include "services/libraries/file_browser.h"
#include "startup/main_system.h"
#include "startup/main_window.h"

namespace kelp0 {

namespace {

constexpr std::int32_t kSettingsVersion = 0;

bool ReadSettingsFile(const std::string& settingsFolder, const char* fileName, std::vector<unsigned char>& bytes)
{
    return filesystem::ReadFileToBuffer(common::AddBackslashIfMissing(settingsFolder) + fileName, bytes);
}

bool WriteSettingsFile(const std::string& settingsFolder, const char* fileName, const fileimage::CFileImageMaker& image)
{
    return filesystem::WriteBufferToFile(image.GetBuffer(), common::AddBackslashIfMissing(settingsFolder) + fileName);
}

// The tag with its NUL and the version that every screenshot settings file starts with.
bool ReadHeader(fileimage::CFileImageAnalyser& reader, const char* tag)
{
    std::string read;
    std::int32_t version = -1;
    return reader.ReadString(read) && read == tag && reader.ReadInt(version) && version == kSettingsVersion;
}

} // namespace

// The folder is replaced only after the header and the path have both been read, so a bad file
// leaves it as it was.
bool CScreenshotFolderPath::Load(const std::string& settingsFolder)
{
    std::vector<unsigned char> bytes;
    if (!ReadSettingsFile(settingsFolder, kFileName, bytes))
        return false;
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    std::string read;
    if (!ReadHeader(reader, "SSF") || !reader.ReadString(read))
        return false;
    folder = read;
    return true;
}

bool CScreenshotFolderPath::Save(const std::string& settingsFolder) const
{
    fileimage::CFileImageMaker image;
    image.WriteString("SSF");
    image.WriteInt(kSettingsVersion);
    image.WriteString(folder.c_str());
    return WriteSettingsFile(settingsFolder, kFileName, image);
}

// On failure the caller's type is not touched, so the default set before the call stands. A stored
// value other than the two known types counts as failure.
bool CScreenshotSaveType::Load(const std::string& settingsFolder, std::int32_t& type) const
{
    std::vector<unsigned char> bytes;
    if (!ReadSettingsFile(settingsFolder, kFileName, bytes))
        return false;
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    std::int32_t read = -1;
    if (!ReadHeader(reader, "SST") || !reader.ReadInt(read) || (read != kScreenshotBMP && read != kScreenshotJPEG))
        return false;
    type = read;
    return true;
}

bool CScreenshotSaveType::Save(const std::string& settingsFolder, std::int32_t type) const
{
    fileimage::CFileImageMaker image;
    image.WriteString("SST");
    image.WriteInt(kSettingsVersion);
    image.WriteInt(type);
    return WriteSettingsFile(settingsFolder, kFileName, image);
}

// Writes an uncompressed 24-bit BMP for either depth. The source rows must hold blue, green, red
// in that order, as they are copied without swapping.
bool SaveSurfaceAsBMP(ISurface* surface, const std::string& fileName)
{
    if (!surface)
        return false;
    const int bits = surface->GetBitsPerPixel();
    // Any other depth would leave a file with headers and no pixels.
    if (bits != 24 && bits != 32)
        return false;
    const std::int64_t width = surface->GetWidth();
    const std::int64_t height = surface->GetHeight();
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) with
    // the low two bits cleared gives 16.
    const std::int64_t rowSize = (width * 3 + 3) & ~std::int64_t(3);
    const std::int64_t imageSize = rowSize * height;
    constexpr std::int64_t kHeadersSize = 14 + 40;
    // The sizes are 64-bit up to this check, so the product cannot wrap for large surfaces before
    // it is compared. After it the casts to 32 bits lose nothing.
    if (width <= 0 || height <= 0 || kHeadersSize + imageSize > INT32_MAX)
        return false;

    fileimage::CFileImageMaker out;
    out.GetBuffer().reserve(static_cast<std::size_t>(kHeadersSize + imageSize));
    out.WriteRawString("BM");
    // File header: the whole size, two reserved fields, then the offset of the pixels, 54.
    out.WriteU32(static_cast<std::uint32_t>(kHeadersSize + imageSize)).WriteU16(0).WriteU16(0);
    out.WriteU32(static_cast<std::uint32_t>(kHeadersSize));
    // A positive height means that the bottom row comes first, which the loop below follows.
    out.WriteU32(40).WriteInt(static_cast<std::int32_t>(width)).WriteInt(static_cast<std::int32_t>(height));
    // One plane, 24 bits, no compression.
    out.WriteU16(1).WriteU16(24).WriteU32(0).WriteU32(static_cast<std::uint32_t>(imageSize));
    out.WriteInt(0).WriteInt(0).WriteU32(0).WriteU32(0);

    // One buffer serves all rows. Its padding bytes start at zero and are never written, so they
    // go out as zero.
    std::vector<unsigned char> row(static_cast<std::size_t>(rowSize), 0);
    for (int y = static_cast<int>(height) - 1; y >= 0; --y) {
        const unsigned char* source = surface->GetPixelAddress(0, y);
        if (bits == 24) {
            // Only the pixels: the padding past them need not lie inside the surface.
            std::memcpy(row.data(), source, static_cast<std::size_t>(width * 3));
        } else {
            // Drops the fourth byte of each pixel: source bytes 4 to 6 of pixel 1 go to row bytes
            // 3 to 5.
            for (std::int64_t x = 0; x < width; ++x)
                std::memcpy(&row[static_cast<std::size_t>(x * 3)], source + x * 4, 3);
        }
        out.WriteBytes(row.data(), row.size());
    }
    return filesystem::WriteBufferToFile(out.GetBuffer(), fileName);
}

bool CJPEGSaver::Save(ISurface* surface, const std::string& fileName)
{
    if (!surface)
        return false;
    const int bits = surface->GetBitsPerPixel();
    if (bits != 24 && bits != 32)
        return false;
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    if (width <= 0 || height <= 0)
        return false;
    // The deleter ends the compressor on every return below.
    const std::unique_ptr<void, int (*)(tjhandle)> job(tjInitCompress(), tjDestroy);
    if (!job)
        return false;
    // With a null pointer and no TJFLAG_NOREALLOC, TurboJPEG allocates the output itself, so the
    // buffer has to go back through tjFree.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // The encoder skips the fourth byte of each 32-bit pixel itself.
    const int format = bits == 32 ? TJPF_BGRX : TJPF_BGR;
    const bool encoded = tjCompress2(job.get(), surface->GetPixelAddress(0, 0), width, surface->GetPitch(), height,
                                     format, &jpeg, &size, TJSAMP_411, kQuality, 0) == 0;
    // Takes the buffer before the result is checked, so that it is freed after a failed
    // compression too.
    const std::unique_ptr<unsigned char, void (*)(unsigned char*)> output(jpeg, tjFree);
    if (!encoded || !jpeg)
        return false;
    return filesystem::WriteBufferToFile(std::vector<unsigned char>(jpeg, jpeg + size), fileName);
}

// Builds folder, game name, time stamp and extension into one path of at most kFileNameSize - 1
// bytes. SaveScreenshot copies it into the dialog's buffer without a check and relies on that
// limit.
std::string ProposeScreenshotFileName(const std::string& folder, const std::string& gameName,
                                      const platform::clock::LocalTime& now, const char* extension)
{
    char stamp[64];
    // Month to second are padded with zeros, so July gives 07 and names of one game sort by time.
    std::snprintf(stamp, sizeof stamp, "_%4d%02d%02d_%02d%02d%02d.", now.year, now.month, now.day, now.hour, now.minute,
                  now.second);
    const std::string name = common::AddBackslashIfMissing(folder) + gameName + stamp + extension;
    // Cut where a character ends: half a double-byte character would make a name that cannot be typed.
    constexpr std::size_t kLimit = win32only::CSaveFileNameDlg::kFileNameSize - 1;
    // Counts the bytes of whole characters that fit. With 1 byte left, a double-byte character is
    // dropped and the name ends before it.
    std::size_t end = 0;
    for (platform::text::CSjisCursor c(name); !c.AtEnd() && end + c.Length() <= kLimit; c.Next())
        end += c.Length();
    return name.substr(0, end);
}

// Carries the dialog record over to the file browser and the answer back. The record counts
// filters from 1 and the browser from 0, so the index is shifted in each direction.
bool ShowSaveFileNameDlg(win32only::CSaveFileNameDlg& dialog)
{
    const win32only::CSaveFileNameDlg::Record& record = dialog.record;
    filedialog::CFileBrowser::SOptions options;
    options.save = true;
    options.askBeforeOverwrite = (record.flags & 0x02) != 0; // overwrite prompt
    options.initialFolder = record.initialDir ? record.initialDir : "";
    options.fileName = record.file ? record.file : "";
    // maxFile includes the closing NUL, which the browser's path length does not.
    options.maxPathLength = record.maxFile > 0 ? record.maxFile - 1 : 0;
    options.filterIndex = record.filterIndex > 0 ? static_cast<std::size_t>(record.filterIndex - 1) : 0;
    options.defaultExtension = record.defaultExtension ? record.defaultExtension : "";
    options.filters = filedialog::CFileBrowser::ParseFilterList(record.filter);
    // Lets the proposed name follow the file type when the user picks another one.
    options.onFilterChange = [](const std::string& name, std::size_t index) {
        return win32only::CSaveFileNameDlg::OnTypeChange(name, static_cast<int>(index) + 1);
    };
    filedialog::CFileBrowser browser(std::move(options));
    // A path that leaves no room for its NUL is treated like a cancelled dialog, and the record
    // stays unchanged.
    if (!browser.Show(record.owner) || browser.Path().size() >= dialog.fileName.size())
        return false;
    std::memcpy(dialog.fileName.data(), browser.Path().c_str(), browser.Path().size() + 1);
    dialog.record.filterIndex = static_cast<int>(browser.FilterIndex()) + 1;
    return true;
}

// Returns false for an unknown type, a failed capture or a failed write alike; the caller shows
// one message for all of them.
bool CaptureFrameToFile(CSurfaceUpdater& presenter, const std::string& fileName, int type)
{
    auto factory = RefPtr<surfacefactory::CSurfaceFactory>::Adopt(GetSurfaceFactory());
    if (!factory)
        return false;
    // The surface has the size of the view, not of the window's client area, so a stretched window
    // does not change the size of the picture.
    const PixelSize view = presenter.GetViewSize();
    auto surface = RefPtr<ISurface>::Adopt(factory->CreateSurface(view.width, view.height, 32));
    factory.Reset();
    if (!surface || !presenter.CaptureView(surface.Get()))
        return false;
    if (type == kScreenshotBMP)
        return SaveSurfaceAsBMP(surface.Get(), fileName);
    if (type == kScreenshotJPEG)
        return CJPEGSaver().Save(surface.Get(), fileName);
    return false;
}

void CMainWindow::SaveScreenshot(platform::window::Handle owner)
{
    using platform::text::Sjis;
    auto* paths = mainSystem_ ? static_cast<IKelpxPath*>(mainSystem_->QueryInterface(guids::IKelpxPath)) : nullptr;
    auto* ini = mainSystem_ ? static_cast<IKelp0Ini2*>(mainSystem_->QueryInterface(guids::IKelp0Ini2)) : nullptr;
    // Both interfaces are needed for the folders and the game name; without them nothing is shown.
    if (!paths || !ini)
        return;
    const std::string userData = common::AddBackslashIfMissing(paths->GetUserDataFolder());
    const std::string settingsFolder = common::AddBackslashIfMissing(userData + ini->GetSaveFolder());

    CScreenshotFolderPath folderPath;
    // The result is not needed: after a failure the folder is still empty and the default below
    // applies.
    folderPath.Load(settingsFolder);
    std::string folder = userData + "Screenshot\\";
    // A remembered folder that no longer exists is passed over for the one under the user data.
    if (!folderPath.folder.empty() && filesystem::FolderExists(common::RemoveTrailingBackslash(folderPath.folder)))
        folder = folderPath.folder;
    // The folder has to exist for the dialog to open in it.
    filesystem::CreateDirectoryTree(common::RemoveTrailingBackslash(folder));
    std::int32_t type = kScreenshotBMP;
    CScreenshotSaveType saveType;
    saveType.Load(settingsFolder, type);

    win32only::CSaveFileNameDlg dialog;
    dialog.AddFilter("*.bmp", Sjis("ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.bmp)"));
    dialog.AddFilter("*.jpg", Sjis("JPEGﾌｧｲﾙ (*.jpg)"));
    // A filter list ends with an empty string, so one more NUL follows the last entry.
    dialog.filter[dialog.filterUsed] = '\0';
    const char* extension = type == kScreenshotJPEG ? "jpg" : "bmp";
    // The numbers follow the order of the AddFilter calls above: 1 is BMP and 2 is JPEG. The check
    // after the dialog depends on the same order.
    dialog.record.filterIndex = type == kScreenshotJPEG ? 2 : 1;
    dialog.record.defaultExtension = extension;
    // The record holds a bare pointer into the string, so folder must not change or go away before
    // the dialog returns.
    dialog.record.initialDir = folder.c_str();
    dialog.record.owner = owner;
    platform::clock::LocalTime now;
    platform::clock::LocalTimeNow(now);
    const std::string proposed = ProposeScreenshotFileName(folder, ini->GetGameName(), now, extension);
    std::memcpy(dialog.fileName.data(), proposed.c_str(), proposed.size() + 1);
    if (!ShowSaveFileNameDlg(dialog))
        return;
    // The chosen filter decides the format, not the extension in the typed name.
    if (dialog.record.filterIndex == 1)
        type = kScreenshotBMP;
    else if (dialog.record.filterIndex == 2)
        type = kScreenshotJPEG;
    else
        return;

    const std::string fileName = dialog.fileName.data();
    // The frame is captured only now, after the dialog has closed.
    if (!CaptureFrameToFile(presenter_, fileName, type)) {
        ShowInfoMessage("%s", Sjis("スクリーンショットの保存に失敗しました"));
        return;
    }
    ShowInfoMessage(Sjis("スクリーンショットを保存しました\n【 %s 】"), fileName.c_str());
    // Reached only after a successful save, so a cancelled or failed one leaves the remembered
    // folder and type alone. The settings folder may not exist yet and is created first.
    filesystem::CreateDirectoryTree(common::RemoveTrailingBackslash(settingsFolder));
    saveType.Save(settingsFolder, type);
    // Stored without the trailing backslash; ProposeScreenshotFileName adds it again the next
    // time.
    folderPath.folder = common::GetFolderPartWithoutBackslash(fileName);
    folderPath.Save(settingsFolder);
}

} // namespace kelp0
