/*
 * Converts store files to editable text and back, choosing the layout by a three-letter tag.
 * TextToFile takes the tag from the first line, gathers the other lines into the containers of
 * that kind and only then packs them; FileToText runs the other way and hands its text over only
 * when the whole file has parsed. Quote and Unquote must stay a matching pair, since names and
 * texts pass through both. Damaged works on finished file bytes and knows just enough of the
 * layout to find the size field it overwrites.
 */
#include "tools/storefile/store_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/bytes/byte_order.h"
#include "services/script/common_system_data.h"
#include "services/script/msg_skip.h"
#include "services/script/pass_register_manager.h"
#include "services/script/store_file.h"
#include "tools/common/text_numbers.h"

namespace storetext {

namespace {

// Bytes go through as unsigned char, so 0x80 and up are compared and printed as positive values. A
// quote inside the text becomes \x22, so a bare '"' can only be the closing one, which Unquote
// relies on. The three bytes a, newline, b come out as "a\x0ab".
std::string Quote(const std::string& bytes)
{
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c < 0x20 || c >= 0x7F || c == '\\' || c == '"') {
            // Room for the backslash, the x, two digits and the terminating zero.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Reads a quoted text at the stream's position.
bool Unquote(std::istream& in, std::string& bytes)
{
    char c = 0;
    // Blanks before the opening quote are skipped, so fields may be separated by more than one
    // space. Blanks after it belong to the text.
    if (!(in >> std::ws) || !in.get(c) || c != '"')
        return false;
    bytes.clear();
    while (in.get(c) && c != '"') {
        if (c != '\\') {
            bytes += c;
            continue;
        }
        // The third element stays zero and ends the string for strtol.
        char hex[3] = {};
        if (!in.get(c) || c != 'x' || !in.get(hex[0]) || !in.get(hex[1]))
            return false;
        char* end = nullptr;
        const long value = std::strtol(hex, &end, 16);
        // Both characters must be used up as hex digits: for \x4g strtol stops after one, and the
        // text is refused.
        if (end != hex + 2)
            return false;
        bytes += static_cast<char>(value);
    }
    return c == '"';
}

// Returning false lets a caller report and leave in one statement, and lets "Pack(...) ||
// Fail(...)" set the message only when Pack gave false.
bool Fail(std::string& error, const std::string& message)
{
    error = message;
    return false;
}

} // namespace

// The file is written only after each line has been accepted, so a bad line leaves the caller's
// vector as it was.
bool TextToFile(const std::string& text, std::vector<unsigned char>& file, std::string& error)
{
    std::istringstream lines(text);
    std::string tag, line;
    if (!std::getline(lines, tag))
        return Fail(error, "empty text");
    commonsystemdata::PropertyMap properties;
    passregister::IntegerSet integers;
    passregister::TextSet texts;
    msgskip::CFlagFile flags;
    for (int number = 2; std::getline(lines, line); ++number) {
        std::istringstream in(line);
        std::string kind, name;
        // A line with nothing but blanks has no kind and is skipped, though it still counts as a
        // line.
        if (!(in >> kind))
            continue;
        bool ok = true;
        if (tag == "CSD") {
            commonsystemdata::CProperty property;
            // The quoted name comes second on each CSD line whatever the kind, so it is read
            // first. The "ok &&" below then keeps a value from being read after a bad name.
            ok = Unquote(in, name);
            if (kind == "int") {
                property.type = commonsystemdata::CProperty::kInt;
                ok = ok && (in >> property.intValue);
            } else if (kind == "float") {
                property.type = commonsystemdata::CProperty::kFloat;
                ok = ok && (in >> property.floatValue);
            } else if (kind == "string") {
                property.type = commonsystemdata::CProperty::kText;
                ok = ok && Unquote(in, property.textValue);
            } else if (kind == "bool") {
                property.type = commonsystemdata::CProperty::kBool;
                // Without boolalpha the stream takes just 0 or 1 here; "true" or 2 makes the line
                // an error.
                ok = ok && (in >> property.boolValue);
            } else {
                ok = false;
            }
            // A name given twice keeps the value of its last line.
            if (ok)
                properties[name] = property;
        } else if (tag == "PSR") {
            std::int32_t value = 0;
            if (kind == "int" && (in >> value))
                integers.insert(value);
            else if (kind == "string" && Unquote(in, name))
                texts.insert(name);
            else
                ok = false;
        } else if (tag == "MSK") {
            // Read as a number, not as an unsigned char, because >> into a character type would
            // take a single character. "80 00 ff" adds the bytes 0x80, 0x00 and 0xFF, and a second
            // flags line adds to the first, while a second text or count line replaces the earlier
            // value.
            unsigned value = 0;
            if (kind == "text")
                ok = Unquote(in, flags.carriedText);
            else if (kind == "count")
                ok = static_cast<bool>(in >> flags.messageCount);
            else if (kind == "flags")
                while (in >> std::hex >> value)
                    flags.flags.push_back(static_cast<unsigned char>(value));
            else
                ok = false;
        } else {
            return Fail(error, "unknown store tag " + tag);
        }
        if (!ok)
            return Fail(error, "line " + std::to_string(number) + ": " + line);
    }
    if (tag == "CSD")
        return storefile::Pack("CSD", commonsystemdata::MakePayload(properties), file) || Fail(error, "packing");
    if (tag == "PSR")
        return storefile::Pack("PSR", passregister::MakePayload(integers, texts), file) || Fail(error, "packing");
    if (tag == "MSK") {
        file = msgskip::MakeFlagFile(flags);
        return true;
    }
    // Reached when an unknown tag has no line with content after it, as the check inside the loop
    // needs such a line to run.
    return Fail(error, "unknown store tag " + tag);
}

bool FileToText(const std::vector<unsigned char>& file, std::string& text, std::string& error)
{
    // A file under four bytes gets an empty tag and so ends at "not a store file" below.
    const std::string tag = file.size() >= 4 ? std::string(reinterpret_cast<const char*>(file.data()), 3) : "";
    std::ostringstream out;
    out << tag << '\n';
    std::vector<unsigned char> payload;
    // CSD and PSR share the packed container and are unpacked here into payload. MSK is not:
    // ParseFlagFile takes the whole file, tag included.
    if (tag == "CSD" || tag == "PSR") {
        const storefile::Unpacked unpacked = storefile::Unpack(tag.c_str(), file.data(), file.size(), payload);
        if (unpacked == storefile::Unpacked::Refused)
            return Fail(error, "the file is refused");
    }
    if (tag == "CSD") {
        commonsystemdata::PropertyMap properties;
        if (!commonsystemdata::ParsePayload(payload.data(), payload.size(), properties))
            return Fail(error, "the payload is damaged");
        for (const auto& [name, p] : properties) {
            switch (p.type) {
            case commonsystemdata::CProperty::kInt: out << "int " << Quote(name) << ' ' << p.intValue; break;
            case commonsystemdata::CProperty::kFloat:
                out << "float " << Quote(name) << ' ' << textnumbers::FloatText(p.floatValue);
                break;
            case commonsystemdata::CProperty::kText:
                out << "string " << Quote(name) << ' ' << Quote(p.textValue);
                break;
            // Written as 1 or 0, the only forms TextToFile reads back.
            case commonsystemdata::CProperty::kBool:
                out << "bool " << Quote(name) << ' ' << (p.boolValue ? 1 : 0);
                break;
            }
            out << '\n';
        }
    } else if (tag == "PSR") {
        passregister::IntegerSet integers;
        passregister::TextSet texts;
        if (!passregister::ParsePayload(payload.data(), payload.size(), integers, texts))
            return Fail(error, "the payload is damaged");
        for (std::int32_t value : integers)
            out << "int " << value << '\n';
        for (const std::string& t : texts)
            out << "string " << Quote(t) << '\n';
    } else if (tag == "MSK") {
        msgskip::CFlagFile flags;
        if (!msgskip::ParseFlagFile(file.data(), file.size(), flags))
            return Fail(error, "the file is refused");
        out << "text " << Quote(flags.carriedText) << "\ncount " << flags.messageCount << "\nflags";
        for (unsigned char b : flags.flags) {
            // A space, two hex digits and the terminating zero; the leading space separates each
            // byte from the word "flags" or from the byte before.
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", b);
            out << hex;
        }
        out << '\n';
    } else {
        return Fail(error, "not a store file");
    }
    text = out.str();
    return true;
}

// An unknown name gives false and leaves damage untouched.
bool ParseDamage(const std::string& name, Damage& damage)
{
    if (name == "none")
        damage = Damage::None;
    else if (name == "tag")
        damage = Damage::WrongTag;
    else if (name == "short")
        damage = Damage::Short;
    else if (name == "huge")
        damage = Damage::HugeSize;
    else
        return false;
    return true;
}

// Works on its own copy and returns it. A file too short for the chosen damage comes back
// unchanged.
std::vector<unsigned char> Damaged(std::vector<unsigned char> file, Damage damage)
{
    switch (damage) {
    case Damage::None: break;
    case Damage::WrongTag:
        if (file.size() >= 3)
            std::memcpy(file.data(), "XYZ", 3);
        break;
    // Halving rounds down: a file of 9 bytes keeps its first 4.
    case Damage::Short: file.resize(file.size() / 2); break;
    case Damage::HugeSize: {
        // The unpacked size follows the 8-byte header; the flag count follows the carried text and the count.
        std::size_t at = 8;
        if (file.size() >= 3 && std::memcmp(file.data(), "MSK", 3) == 0) {
            const void* nul = file.size() > 8 ? std::memchr(file.data() + 8, 0, file.size() - 8) : nullptr;
            // From the terminating zero, one byte steps past it and four more past the message
            // count. With the text "ab" at 8 and 9 the zero is at 10, the count fills 11 to 14 and
            // the flag count starts at 15, which is 10 + 5. With no zero found, at is the file's
            // size, so the room check below fails and nothing is written.
            at = nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - file.data()) + 5 : file.size();
        }
        if (file.size() >= at + 4)
            bytes::StoreI32(file.data() + at, 0x7FFFFFF0);
        break;
    }
    }
    return file;
}

} // namespace storetext
