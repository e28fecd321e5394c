/*
 * Turns the window options into a tagged, versioned byte image and back, and keeps that image in a
 * file in the settings folder. Save writes what BuildImage returns; Load reads the bytes and
 * passes them to ParseImage. Fields carry no names in the image, so both functions must keep the
 * same order and widths. A new field needs a higher FileVersion and a version test when read, or
 * older files would be misread.
 */
#include "startup/window_setting.h"

#include <system_error>

#include "base/common/path.h"
#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/filesystem/settings_file.h"
#include "platform/fs/entry_ops.h"

namespace kelp0 {

namespace {
// Any non-zero integer counts as true. On a failed read the target keeps its value.
bool ReadIntBool(fileimage::CFileImageAnalyser& reader, bool& value)
{
    std::int32_t v = 0;
    if (!reader.ReadInt(v))
        return false;
    value = v != 0;
    return true;
}
} // namespace

std::string CWindowSetting::GetFilePath(const std::string& folder) const
{
    // No folder must not turn into the file-system root.
    return folder.empty() ? std::string() : common::AddBackslashIfMissing(folder) + fileName;
}

std::vector<unsigned char> CWindowSetting::BuildImage() const
{
    fileimage::CFileImageMaker maker;
    maker.WriteString("QWS");
    // The current version is written whatever version was loaded, so saving brings an older file
    // up to date.
    maker.WriteInt(FileVersion);
    maker.WriteInt(keepDesktopResolution ? 1 : 0);
    maker.WriteInt(scalingFilter);
    maker.WriteInt(presenterAlways ? 1 : 0);
    maker.WriteInt(restorePlacement ? 1 : 0);
    maker.WriteInt(minimiseWhenInactive ? 1 : 0);
    // These two flags are single bytes, unlike the integer flags around them; ParseImage reads
    // them back with ReadBool.
    maker.GetBuffer().push_back(confirmReturnToTitle ? 1 : 0);
    maker.GetBuffer().push_back(confirmQuit ? 1 : 0);
    maker.WriteInt(wasFullScreen ? 1 : 0);
    maker.WriteInt(windowLeft);
    maker.WriteInt(windowTop);
    maker.WriteInt(lastClientWidth);
    maker.WriteInt(lastClientHeight);
    return maker.GetBuffer();
}

bool CWindowSetting::ParseImage(const std::vector<unsigned char>& bytes)
{
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    std::string tag;
    std::int32_t version = 0;
    if (!reader.ReadString(tag) || tag != "QWS" || !reader.ReadInt(version))
        return false;
    // A newer file is refused because its extra fields would shift the placement values at the
    // end.
    if (version < 0 || version > FileVersion)
        return false;

    if (!ReadIntBool(reader, keepDesktopResolution) || !reader.ReadInt(scalingFilter))
        return false;
    // Fields that came with later versions are first set to a default, so an older file does not
    // leave a value from earlier use of the object. A version 2 file supplies presenterAlways and
    // restorePlacement, while minimiseWhenInactive and both confirm flags become true.
    presenterAlways = false;
    if (version >= 1 && !ReadIntBool(reader, presenterAlways))
        return false;
    restorePlacement = false;
    if (version >= 2 && !ReadIntBool(reader, restorePlacement))
        return false;
    minimiseWhenInactive = true;
    if (version >= 3 && !ReadIntBool(reader, minimiseWhenInactive))
        return false;
    confirmReturnToTitle = true;
    confirmQuit = true;
    if (version >= 4 && (!reader.ReadBool(confirmReturnToTitle) || !reader.ReadBool(confirmQuit)))
        return false;
    // Placement follows the optional fields in every accepted version, so it can be read only
    // after exactly the fields of that version were consumed.
    return ReadIntBool(reader, wasFullScreen) && reader.ReadInt(windowLeft) && reader.ReadInt(windowTop) &&
        reader.ReadInt(lastClientWidth) && reader.ReadInt(lastClientHeight);
}

bool CWindowSetting::Load(const std::string& folder)
{
    const std::string path = GetFilePath(folder);
    // No folder counts as nothing to load, which is success; Save treats the same case as failure.
    if (path.empty())
        return true;
    std::vector<unsigned char> bytes;
    const filesystem::ReadResult read = filesystem::ReadSettingsFile(path, bytes);
    // Only an absent file passes as success here; other read failures give false before any field
    // is touched.
    if (read != filesystem::ReadResult::Read)
        return read == filesystem::ReadResult::Absent;
    return ParseImage(bytes);
}

bool CWindowSetting::Save(const std::string& folder) const
{
    const std::string path = GetFilePath(folder);
    if (path.empty())
        return false;
    // The settings folder may not exist yet on a first run. The file lives
    // only from a clean close to the next start and its loss means the
    // defaults, so it is not flushed: every close would otherwise wait for
    // the disk.
    return filesystem::WriteSettingsFile(path, BuildImage(), {.atomic = {.flush = false}, .makeFolder = true});
}

void CWindowSetting::DeleteFile(const std::string& folder) const
{
    // Removing refuses a missing file and a folder by itself.
    const std::string path = GetFilePath(folder);
    // An empty path means no folder was given, so there is nothing to remove.
    if (!path.empty())
        platform::fs::RemoveFile(path);
}

} // namespace kelp0
