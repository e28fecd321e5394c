/*
 * Builds the raw bytes of small settings files in memory and hands them back as vectors, leaving
 * any saving to the caller. The functions share no state and can be called in any order. Apart
 * from the volume file, each layout starts with a NUL-ended tag and a version.
 * WindowSettingSavSize works out its sizes apart from MakeWindowSettingSav, so a field added to
 * one must be added to the other.
 */
#include "tools/settings_files/settings_writer.h"

#include "base/bytes/byte_writer.h"

namespace settingsfiles {

std::vector<unsigned char> MakeVolumeSav(const std::vector<VolumeGroup>& groups, int declaredCount)
{
    // Only the count byte follows declaredCount: two groups declared as 5 still give two records,
    // 2 + 2 * 3 = 8 bytes in all.
    const int count = declaredCount == -1 ? static_cast<int>(groups.size()) : declaredCount;
    std::vector<unsigned char> out{0, static_cast<unsigned char>(count)};
    for (const VolumeGroup& group : groups) {
        out.push_back(static_cast<unsigned char>(group.volume));
        out.push_back(group.muted ? 1 : 0);
        out.push_back(0);
    }
    return out;
}

std::vector<unsigned char> MakeWindowSettingSav(std::int32_t version, const WindowSettingFields& f)
{
    bytes::CByteWriter out;
    out.WriteString("QWS").WriteInt(version).WriteInt(f.keepDesktopResolution).WriteInt(f.scalingFilter);
    if (version >= 1)
        out.WriteInt(f.presenterAlways);
    if (version >= 2)
        out.WriteInt(f.restorePlacement);
    if (version >= 3)
        out.WriteInt(f.minimiseWhenInactive);
    if (version >= 4) {
        out.WriteU8(f.confirmReturnToTitle);
        out.WriteU8(f.confirmQuit);
    }
    // These five close the layout in every version, so their offset moves with it: 16 in version
    // 0, 30 in version 4.
    for (std::int32_t value : {f.wasFullScreen, f.windowLeft, f.windowTop, f.lastClientWidth, f.lastClientHeight})
        out.WriteInt(value);
    return out.GetBuffer();
}

std::size_t WindowSettingSavSize(std::int32_t version)
{
    // Tag with its NUL, version, the two fields every version has, then the five closing ones: 36
    // bytes, growing to 50 at version 4.
    std::size_t size = 4 + 4 + 8 + 20;
    if (version >= 1)
        size += 4;
    if (version >= 2)
        size += 4;
    if (version >= 3)
        size += 4;
    if (version >= 4)
        size += 2;
    return size;
}

std::vector<unsigned char> MakeScreenshotFolderSav(const std::string& folder, const std::string& tag,
                                                   std::int32_t version)
{
    bytes::CByteWriter out;
    out.WriteString(tag.c_str()).WriteInt(version).WriteString(folder.c_str());
    return out.GetBuffer();
}

std::vector<unsigned char> MakeScreenshotTypeSav(std::int32_t type, const std::string& tag, std::int32_t version)
{
    bytes::CByteWriter out;
    out.WriteString(tag.c_str()).WriteInt(version).WriteInt(type);
    return out.GetBuffer();
}

std::vector<unsigned char> MakeLogViewerWindowPosSav(const LogViewerPlacement& placement, const std::string& tag,
                                                     std::int32_t version, std::size_t cut)
{
    bytes::CByteWriter out;
    out.WriteString(tag.c_str())
        .WriteInt(version)
        .WriteInt(placement.left)
        .WriteInt(placement.top)
        .WriteInt(placement.width)
        .WriteInt(placement.height);
    std::vector<unsigned char> bytes = out.GetBuffer();
    // A cut at or beyond the full size changes nothing; the file is never padded.
    if (cut > 0 && cut < bytes.size())
        bytes.resize(cut);
    return bytes;
}

} // namespace settingsfiles
