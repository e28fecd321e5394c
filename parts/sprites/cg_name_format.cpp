/*
 * Builds numbered CG names from a script's format and checks that a whole run of them exists. Both
 * functions share one formatter, so a name checked is the name later formatted from the same
 * index.
 */
#include "parts/sprites/cg_name_format.h"

#include <cstdio>
#include <cstring>

#include "parts/sprites/engine_wrappers.h"

namespace partsengine {

std::string FormatCGName(const std::string& format, int index)
{
    std::string name;
    bool used = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            name += format[i];
            continue;
        }
        std::size_t j = i + 1;
        if (j < format.size() && format[j] == '%') {
            name += '%';
            i = j;
            continue;
        }
        std::string spec = "%";
        // The length limit bounds the flags and width copied into the conversion.
        while (j < format.size() && std::strchr("-+ #0123456789", format[j]) && spec.size() < 8)
            spec += format[j++];
        if (!used && j < format.size() && std::strchr("dixXuo", format[j])) {
            spec += format[j];
            char buffer[64];
            // With index 7, "%03d" gives "007"; a result longer than the buffer is cut.
            std::snprintf(buffer, sizeof buffer, spec.c_str(), index);
            name += buffer;
            used = true;
            i = j;
        } else {
            // Kept as text, as is a second number conversion; the loop goes on at the character
            // that ended the scan.
            name += format.substr(i, j - i);
            i = j - 1;
        }
    }
    return name;
}

bool AllCGsExist(const std::string& format, int first, int count)
{
    CSpriteEngineWrapper engine;
    std::string previous;
    for (int i = 0; i < count; ++i) {
        const std::string name = FormatCGName(format, int(std::int64_t(first) + i));
        // Two neighbouring indices with equal names mean the format holds no number.
        if (i > 0 && name == previous)
            return true;
        if (!engine.ExistsCG(name))
            return false;
        previous = name;
    }
    return true;
}

} // namespace partsengine
