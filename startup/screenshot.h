#pragma once
#include <cstdint>
#include <string>

#include "base/interfaces/surface.h"
#include "platform/clock/clock.h"

namespace win32only {
class CSaveFileNameDlg;
} // namespace win32only

namespace kelp0 {

// The screenshot file types, as the save-type file stores them.
enum : std::int32_t { kScreenshotBMP = 0, kScreenshotJPEG = 1 };

// "ScreenshotFolderPath.sav": the folder the last screenshot went to.
class CScreenshotFolderPath {
public:
    static constexpr const char* kFileName = "ScreenshotFolderPath.sav";

    virtual ~CScreenshotFolderPath() = default;

    // False on a missing, short or foreign file; the folder then stays as it was.
    bool Load(const std::string& settingsFolder);
    bool Save(const std::string& settingsFolder) const;

    std::string folder; // without a trailing backslash; empty until read or chosen
};

// "ScreenshotSaveType.sav": the file type of the last screenshot.
class CScreenshotSaveType {
public:
    static constexpr const char* kFileName = "ScreenshotSaveType.sav";

    virtual ~CScreenshotSaveType() = default;

    // Gives the type out only when the whole file is sound and it is 0 or 1.
    bool Load(const std::string& settingsFolder, std::int32_t& type) const;
    bool Save(const std::string& settingsFolder, std::int32_t type) const;
};

// A 24-bit bottom-up BMP of a 24- or 32-bit surface (alpha dropped).
bool SaveSurfaceAsBMP(ISurface* surface, const std::string& fileName);

// A baseline JPEG of a 24- or 32-bit surface: YCbCr 4:1:1, quality 90.
class CJPEGSaver {
public:
    static constexpr int kQuality = 90;

    virtual ~CJPEGSaver() = default;
    bool Save(ISurface* surface, const std::string& fileName);
};

class CSurfaceUpdater;

// Saves the presenter's current frame as a BMP (type 0) or JPEG (type 1) file.
bool CaptureFrameToFile(CSurfaceUpdater& presenter, const std::string& fileName, int type);

// folder\<game>_YYYYMMDD_hhmmss.<extension>, cut on a character boundary to
// what the dialog's file-name buffer holds.
std::string ProposeScreenshotFileName(const std::string& folder, const std::string& gameName,
                                      const platform::clock::LocalTime& now, const char* extension);

// Shows the save dialog the record describes through the program's file
// browser; on OK the record's file name and filter index hold the choice.
bool ShowSaveFileNameDlg(win32only::CSaveFileNameDlg& dialog);

} // namespace kelp0
