#include "tools/settings_files/settings_writer.h"

namespace settingsfiles {

namespace {
void PutInt(std::vector<unsigned char>& out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}
} // namespace

std::vector<unsigned char> MakeVolumeSav(const std::vector<VolumeGroup>& groups, int declaredCount)
{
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
    std::vector<unsigned char> out{'Q', 'W', 'S', 0};
    PutInt(out, version);
    PutInt(out, f.keepDesktopResolution);
    PutInt(out, f.scalingFilter);
    if (version >= 1)
        PutInt(out, f.presenterAlways);
    if (version >= 2)
        PutInt(out, f.restorePlacement);
    if (version >= 3)
        PutInt(out, f.minimiseWhenInactive);
    if (version >= 4) {
        out.push_back(f.confirmReturnToTitle);
        out.push_back(f.confirmQuit);
    }
    for (std::int32_t value : {f.wasFullScreen, f.windowLeft, f.windowTop, f.lastClientWidth, f.lastClientHeight})
        PutInt(out, value);
    return out;
}

std::size_t WindowSettingSavSize(std::int32_t version)
{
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

} // namespace settingsfiles
