// Writes the run-time's settings files by hand:
//   tobin_settings_files volume OUT [VOLUME[:m] ...] [--count N]
//   tobin_settings_files window OUT [--version N] [FIELD=VALUE ...]
//   tobin_settings_files shotfolder OUT FOLDER
//   tobin_settings_files shottype OUT TYPE
//   tobin_settings_files logviewerpos OUT LEFT TOP WIDTH HEIGHT [--tag T] [--version N] [--cut BYTES]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/settings_files/settings_writer.h"

namespace {

// Returns 2 so that a caller can write `return Usage()` and end the program in one step; main
// keeps 1 for an output file that could not be written.
int Usage()
{
    std::fprintf(stderr,
                 "usage: tobin_settings_files volume OUT [VOLUME[:m] ...] [--count N]\n"
                 "       tobin_settings_files window OUT [--version N] [FIELD=VALUE ...]\n"
                 "       tobin_settings_files shotfolder OUT FOLDER\n"
                 "       tobin_settings_files shottype OUT TYPE\n"
                 "       tobin_settings_files logviewerpos OUT LEFT TOP WIDTH HEIGHT [--tag T] [--version N] "
                 "[--cut BYTES]\n"
                 "fields: keep, filter, presenter, restore, minimise, confirmtitle, confirmquit,\n"
                 "        fullscreen, left, top, width, height\n");
    return 2;
}

// Accepts text only when strtol reads at least one digit and stops at the terminating null, so
// "12" and "-8" pass while "" and "12x" fail. `value` is overwritten even when the result is
// false.
bool ParseInt(const char* text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0';
}

// Matches the name exactly, case included, and returns false for an unknown one, which main turns
// into the usage text. The two confirm fields are one byte wide, so they keep only the low eight
// bits: 256 is stored as 0.
bool SetField(settingsfiles::WindowSettingFields& f, const std::string& name, long v)
{
    const auto i = static_cast<std::int32_t>(v);
    if (name == "keep")
        f.keepDesktopResolution = i;
    else if (name == "filter")
        f.scalingFilter = i;
    else if (name == "presenter")
        f.presenterAlways = i;
    else if (name == "restore")
        f.restorePlacement = i;
    else if (name == "minimise")
        f.minimiseWhenInactive = i;
    else if (name == "confirmtitle")
        f.confirmReturnToTitle = static_cast<std::uint8_t>(v);
    else if (name == "confirmquit")
        f.confirmQuit = static_cast<std::uint8_t>(v);
    else if (name == "fullscreen")
        f.wasFullScreen = i;
    else if (name == "left")
        f.windowLeft = i;
    else if (name == "top")
        f.windowTop = i;
    else if (name == "width")
        f.lastClientWidth = i;
    else if (name == "height")
        f.lastClientHeight = i;
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Past this check argv[1] and argv[2] both exist. argv[2] is the output path, which is why
    // every argument loop below starts at 3.
    if (argc < 3)
        return Usage();
    const std::string kind = argv[1];
    // Each branch only fills this buffer. The output file is opened after the branches, so a bad
    // argument leaves an existing file as it was.
    std::vector<unsigned char> bytes;
    if (kind == "volume") {
        std::vector<settingsfiles::VolumeGroup> groups;
        long count = -1;
        for (int i = 3; i < argc; ++i) {
            // A trailing "--count" with no value falls through to the volume parser, which rejects
            // it as a number.
            if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
                if (!ParseInt(argv[++i], count))
                    return Usage();
                continue;
            }
            std::string item = argv[i];
            settingsfiles::VolumeGroup group;
            // The size test demands at least one character before the suffix: "80:m" becomes a
            // muted group with volume 80, while a bare ":m" is left whole and fails to parse.
            if (item.size() > 2 && item.compare(item.size() - 2, 2, ":m") == 0) {
                group.muted = true;
                item.resize(item.size() - 2);
            }
            long volume = 0;
            if (!ParseInt(item.c_str(), volume))
                return Usage();
            group.volume = static_cast<int>(volume);
            groups.push_back(group);
        }
        bytes = settingsfiles::MakeVolumeSav(groups, static_cast<int>(count));
    } else if (kind == "window") {
        settingsfiles::WindowSettingFields fields;
        long version = 4;
        for (int i = 3; i < argc; ++i) {
            if (std::strcmp(argv[i], "--version") == 0 && i + 1 < argc) {
                if (!ParseInt(argv[++i], version))
                    return Usage();
                continue;
            }
            const std::string item = argv[i];
            const auto eq = item.find('=');
            long value = 0;
            // The order of the tests matters: the '=' must be found before its position is used,
            // and ParseInt must fill `value` before SetField stores it. "left=-8" sets left to -8,
            // and a repeated field keeps its last value.
            if (eq == std::string::npos || !ParseInt(item.c_str() + eq + 1, value) ||
                !SetField(fields, item.substr(0, eq), value))
                return Usage();
        }
        bytes = settingsfiles::MakeWindowSettingSav(static_cast<std::int32_t>(version), fields);
    } else if (kind == "shotfolder" && argc == 4) {
        bytes = settingsfiles::MakeScreenshotFolderSav(argv[3]);
    } else if (kind == "shottype" && argc == 4) {
        long type = 0;
        if (!ParseInt(argv[3], type))
            return Usage();
        bytes = settingsfiles::MakeScreenshotTypeSav(static_cast<std::int32_t>(type));
    } else if (kind == "logviewerpos") {
        settingsfiles::LogViewerPlacement placement;
        // Plain numbers fill these in order, wherever the options stand: "10 20 --cut 4 640 480"
        // gives left 10, top 20, width 640, height 480 and a cut of 4.
        std::int32_t* const edges[] = {&placement.left, &placement.top, &placement.width, &placement.height};
        std::size_t edge = 0;
        std::string tag = "CFL";
        long version = 0, cut = 0;
        for (int i = 3; i < argc; ++i) {
            long value = 0;
            // An option with a missing or unparsable value, or a negative cut, drops to the number
            // test, fails there and ends in the usage text.
            if (std::strcmp(argv[i], "--tag") == 0 && i + 1 < argc)
                tag = argv[++i];
            else if (std::strcmp(argv[i], "--version") == 0 && i + 1 < argc && ParseInt(argv[i + 1], version))
                ++i;
            else if (std::strcmp(argv[i], "--cut") == 0 && i + 1 < argc && ParseInt(argv[i + 1], cut) && cut >= 0)
                ++i;
            else if (edge < 4 && ParseInt(argv[i], value))
                *edges[edge++] = static_cast<std::int32_t>(value);
            else
                return Usage();
        }
        // A fifth number is refused inside the loop, so this catches too few.
        if (edge != 4)
            return Usage();
        bytes = settingsfiles::MakeLogViewerWindowPosSav(placement, tag, static_cast<std::int32_t>(version),
                                                         static_cast<std::size_t>(cut));
    } else {
        return Usage();
    }

    // Binary mode keeps newline translation from altering the bytes.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state that write does not clear, so this one
    // test covers both.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
