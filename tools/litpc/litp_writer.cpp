/*
 * Serialises light-parameter values to a tagged binary block and converts them to and from a
 * line-based text form. A successful ParseText leaves a complete list that WriteBlock can take as
 * it is. Damage works on finished bytes, so its offsets depend on what WriteBlock lays down: tag
 * at 0, version at 4, floats from 8.
 */
#include "tools/litpc/litp_writer.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "base/bytes/byte_writer.h"
#include "tools/common/text_numbers.h"

namespace litpfile {

std::vector<unsigned char> WriteBlock(const std::vector<float>& values, std::int32_t version, std::string_view tag)
{
    bytes::CByteWriter writer;
    // Cut or zero-padded to four bytes, so the version starts at offset 4 whatever tag is given.
    std::string fourBytes(tag.substr(0, 4));
    fourBytes.resize(4, '\0');
    writer.WriteRawString(fourBytes);
    writer.WriteInt(version);
    for (const float value : values)
        writer.WriteFloat(value);
    return writer.GetBuffer();
}

bool ParseText(const std::string& text, std::vector<float>& values, std::string& error)
{
    values.assign(kValueCount, 0.0f);
    std::vector<bool> seen(kValueCount, false);
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        const auto fail = [&](const char* what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        const char* p = line.c_str();
        char* end = nullptr;
        // strtol reports an overflow through errno but does not clear an old value, so it is reset
        // for each line.
        errno = 0;
        const long position = std::strtol(p, &end, 10);
        if (end == p || errno != 0 || position < 0 || position >= kValueCount)
            return fail("a position from 0 to 40 is wanted");
        if (seen[position])
            return fail("the position comes twice");
        p = end;
        const float value = std::strtof(p, &end);
        if (end == p)
            return fail("a value is wanted after the position");
        // A '\r' may remain here, since getline strips only the '\n' of a CRLF line.
        if (std::string(end).find_first_not_of(" \t\r") != std::string::npos)
            return fail("text after the value");
        values[position] = value;
        seen[position] = true;
    }
    // Duplicates were refused above, so only gaps are left to find; the lowest one is reported.
    for (int i = 0; i < kValueCount; ++i)
        if (!seen[i]) {
            error = "position " + std::to_string(i) + " is missing";
            return false;
        }
    return true;
}

std::string FormatText(const std::vector<float>& values)
{
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i)
        text += std::to_string(i) + " " + textnumbers::FloatText(values[i]) + "\n";
    return text;
}

bool Damage(const std::string& kind, const std::vector<unsigned char>& block, std::vector<unsigned char>& out)
{
    if (block.size() < 8)
        return false;
    out = block;
    if (kind == "bad-tag") {
        // Flips one bit, so the 'L' of "LITP" (0x4C) becomes 'l' (0x6C).
        out[0] ^= 0x20;
        return true;
    }
    if (kind == "bad-version") {
        // Version 1 with the low byte first.
        out[4] = 1;
        out[5] = out[6] = out[7] = 0;
        return true;
    }
    if (kind == "short") {
        if (block.size() < 8 + 4 * 20)
            return false;
        // Keeps 88 bytes: the 8-byte header and 20 whole floats.
        out.resize(8 + 4 * 20);
        return true;
    }
    return false;
}

} // namespace litpfile
