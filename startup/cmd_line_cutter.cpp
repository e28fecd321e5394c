/*
 * Turns the program's arguments into one Shift-JIS line and cuts such a line into pairs.
 * JoinCommandLine puts quotes around values with blanks; Cut looks at the first character of each
 * argument and hands the text to ReadQuoted or ReadPlain. Both readers move the shared position
 * past what they consumed, and Cut goes on from there.
 */
#include "startup/cmd_line_cutter.h"

#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"

using platform::text::CSjisCursor;

namespace kelp0 {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Copies up to the closing quote; pos ends after it. False when the text ends first.
bool ReadQuoted(const std::string& text, std::size_t& pos, std::string& value)
{
    value.clear();
    while (pos < text.size()) {
        // A double-byte character is copied whole, so only a single-byte quote ends the value.
        const CSjisCursor c(text, pos);
        if (!c.IsDoubleByte() && c.Byte() == '"') {
            ++pos;
            return true;
        }
        value += c.Char();
        pos += c.Length();
    }
    return false;
}

// Copies up to the next blank or the end; pos ends after that blank.
void ReadPlain(const std::string& text, std::size_t& pos, std::string& value)
{
    value.clear();
    while (pos < text.size()) {
        const CSjisCursor c(text, pos);
        pos += c.Length();
        if (!c.IsDoubleByte() && IsBlank(c.Byte()))
            return;
        value += c.Char();
    }
}

bool HasBlank(const std::string& text)
{
    for (char c : text)
        if (IsBlank(c))
            return true;
    return false;
}

} // namespace

bool CCmdLineCutter::Cut(const std::string& commandLine)
{
    pairs_.clear();
    std::size_t pos = 0;
    std::string value;
    while (pos < commandLine.size()) {
        const char c = commandLine[pos];
        if (c == '"') {
            ++pos;
            if (!ReadQuoted(commandLine, pos, value)) {
                pairs_.clear();
                return false;
            }
            pairs_.emplace_back(std::string(), value);
        } else if (c == '-' || c == '/') {
            // A switch needs three bytes: the sign, a one-byte name and '='. "-a=" passes with an
            // empty value, while "-a" fails and drops the pairs already cut.
            if (commandLine.size() - pos < 3 || commandLine[pos + 2] != '=') {
                pairs_.clear();
                return false;
            }
            const std::string name(1, commandLine[pos + 1]);
            pos += 3;
            if (pos < commandLine.size() && commandLine[pos] == '"') {
                ++pos;
                if (!ReadQuoted(commandLine, pos, value)) {
                    pairs_.clear();
                    return false;
                }
            } else {
                // A blank right after '=' ends the value at once: "-a= b" gives ("a", "") and then
                // ("", "b").
                ReadPlain(commandLine, pos, value);
            }
            pairs_.emplace_back(name, value);
        } else if (IsBlank(c)) {
            ++pos;
        } else {
            ReadPlain(commandLine, pos, value);
            pairs_.emplace_back(std::string(), value);
        }
    }
    return true;
}

std::string JoinCommandLine(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        // A null or empty argument adds no text, only its separating blank, which Cut skips, so no
        // pair comes of it.
        const std::string arg = platform::text::UTF8ToCP932(argv[i] ? argv[i] : "");
        if (i > 1)
            line += ' ';
        if (!HasBlank(arg)) {
            line += arg;
        } else if (arg.size() >= 3 && (arg[0] == '-' || arg[0] == '/') && arg[2] == '=') {
            // Quote only the value, so that the switch is still seen as one.
            line += arg.substr(0, 3) + '"' + arg.substr(3) + '"';
        } else {
            line += '"' + arg + '"';
        }
    }
    return line;
}

} // namespace kelp0
