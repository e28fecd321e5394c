/*
 * Turns the start-up settings file into the fields of CIniFile. load reads the bytes, parse turns
 * away circular or too deep includes, and parseTokens takes key names from a CTokenFile, looks
 * them up in s_keys and lets readValue consume and store what follows. An include in the LoadDLL
 * list calls load again on the same object, so all files share one set of fields and a later
 * assignment replaces an earlier one. Values stored before an error stay stored.
 */
#include "startup/ini_file.h"

#include <algorithm>

#include "base/filesystem/file_ops.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"
#include "startup/ini_token_file.h"

using platform::text::CSjisCursor;
using platform::text::Sjis;

namespace startup {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Up to and including the last separator; two-byte characters are never split.
std::string FolderPart(const std::string& path)
{
    // Stays 0 without a separator, so a bare file name has an empty folder part. With "data/a.ini"
    // the separator is at offset 4, end becomes 5 and the result is "data/".
    std::size_t end = 0;
    for (CSjisCursor c(path); !c.AtEnd(); c.Next()) {
        // The second byte of a Shift-JIS character can have the value of a backslash, so a bare
        // byte comparison would cut inside a character.
        if (!c.IsDoubleByte() && IsSeparator(c.Byte()))
            end = c.Offset() + 1;
    }
    return path.substr(0, end);
}

// The text after the last '.' when no separator follows it, in ASCII lower case.
std::string LowerExtension(const std::string& name)
{
    std::size_t dot = std::string::npos;
    for (CSjisCursor c(name); !c.AtEnd(); c.Next()) {
        if (c.IsDoubleByte())
            continue;
        if (c.Byte() == '.')
            dot = c.Offset();
        else if (IsSeparator(c.Byte()))
            dot = std::string::npos;
    }
    if (dot == std::string::npos)
        return {};
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// A spelling-independent form of a path for telling whether two name the same file:
// both separators, "." and ".." folded, ASCII letters (not second bytes) lower-cased.
std::string NormalisedPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    const bool rooted = !path.empty() && IsSeparator(path[0]);
    // Closes the part collected so far. Empty parts from doubled separators and "." vanish, and
    // ".." removes the part before it: "A/./b/../C.ini" becomes "a\c.ini". With nothing left to
    // remove, ".." is kept in a relative path but dropped in a rooted one.
    auto flush = [&] {
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!rooted)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    };
    for (CSjisCursor ch(path); !ch.AtEnd(); ch.Next()) {
        const char c = ch.Byte();
        if (ch.IsDoubleByte())
            part += ch.Char();
        else if (IsSeparator(c))
            flush();
        else
            part += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // The last part has no separator after it, so it is still pending here.
    flush();
    std::string out = rooted ? "\\" : "";
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? "\\" : "") + parts[i];
    return out;
}

} // namespace

// Names must match exactly, including case. Int, Token and Bool entries set the one member pointer
// that fits their form; the others leave all three null. The ignored forms must stay listed,
// because a listed key has its "=" and value consumed, while an unlisted name is reported as
// unknown.
const CIniFile::Key CIniFile::s_keys[] = {
    {"IniFileVersion", Form::Int, &CIniFile::version_, nullptr, nullptr},
    {"ViewWidth", Form::Int, &CIniFile::viewWidth_, nullptr, nullptr},
    {"ViewHeight", Form::Int, &CIniFile::viewHeight_, nullptr, nullptr},
    {"GameName", Form::Token, nullptr, &CIniFile::gameName_, nullptr},
    {"RegName", Form::Token, nullptr, &CIniFile::regName_, nullptr},
    {"CodeName", Form::Token, nullptr, &CIniFile::codeName_, nullptr},
    {"BootName", Form::Token, nullptr, &CIniFile::bootName_, nullptr},
    {"DLL", Form::Token, nullptr, &CIniFile::dllFolder_, nullptr},
    {"MainVM", Form::TokenIgnored, nullptr, nullptr, nullptr},
    {"LoadDLL", Form::LoadDLL, nullptr, nullptr, nullptr},
    {"UseCD", Form::TokenIgnored, nullptr, nullptr, nullptr},
    {"VolumeValancer", Form::Volume, nullptr, nullptr, nullptr},
    {"SaveFolder", Form::Token, nullptr, &CIniFile::saveFolder_, nullptr},
    {"MsgSkipName", Form::TokenIgnored, nullptr, nullptr, nullptr},
    {"UseJoypad", Form::Bool, nullptr, nullptr, &CIniFile::useJoypad_},
    {"ShowSoundSettingMenu", Form::TokenIgnored, nullptr, nullptr, nullptr},
    {"MainSurfaceBpp", Form::IntIgnored, nullptr, nullptr, nullptr},
    {"DefaultVolumeRate", Form::Int, &CIniFile::defaultVolumeRate_, nullptr, nullptr},
};

CIniFile::CIniFile() = default;

// Null marks an index outside the list. The pointer belongs to dllList_ and holds only until that
// list changes.
const char* CIniFile::GetLoadDLL(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= dllList_.size())
        return nullptr;
    return dllList_[static_cast<std::size_t>(index)].c_str();
}

bool CIniFile::load(const std::string& path)
{
    std::vector<unsigned char> buffer;
    if (!filesystem::ReadFileToBuffer(path, buffer))
        return ShowErrorMessage(Sjis("【 %s 】の読み込みに失敗しました"), path.c_str());
    return parse(buffer.data(), buffer.size(), path);
}

bool CIniFile::parse(const unsigned char* data, std::size_t size, const std::string& path)
{
    // Files that include each other would otherwise recurse without end.
    const std::string self = NormalisedPath(path);
    if (std::find(parsing_.begin(), parsing_.end(), self) != parsing_.end())
        return ShowErrorMessage(Sjis("ＩＮＩファイル【 %s 】は循環してインクルードされています"), path.c_str());
    // The outermost file counts too: 32 files may be open inside each other, and the next include
    // is refused.
    if (parsing_.size() >= static_cast<std::size_t>(MaxIncludeDepth))
        return ShowErrorMessage(Sjis("ＩＮＩファイル【 %s 】のインクルードが深すぎます"), path.c_str());

    CTokenFile file;
    file.setData(std::vector<unsigned char>(data, data + size));
    // The entry is popped on success and failure alike, so parsing_ names only files still open.
    // The same file may therefore be included twice in a row, just not inside itself.
    parsing_.push_back(self);
    const bool ok = parseTokens(file, path);
    parsing_.pop_back();
    return ok;
}

bool CIniFile::parseTokens(CTokenFile& file, const std::string& path)
{
    std::string name;
    for (;;) {
        if (!file.scanToken(name)) {
            // State 0 is a clean end of data, so an empty file succeeds and leaves the defaults in
            // place.
            if (file.state() == 0)
                return true;
            return ShowErrorMessage(Sjis("【 %s 】の解析に失敗しました"), path.c_str());
        }
        const auto key =
            std::find_if(std::begin(s_keys), std::end(s_keys), [&](const Key& k) { return name == k.name; });
        if (key == std::end(s_keys)) {
            ShowErrorMessage(Sjis("ＩＮＩファイルに解析不能な記号【 %s 】が見つかりました"), name.c_str());
            continue;
        }
        switch (readValue(*key, file, path)) {
        case Result::Ok: break;
        case Result::SyntaxError: return ShowErrorMessage(Sjis("【 %s 】解析エラー"), path.c_str());
        case Result::Shown: return false;
        }
    }
}

CIniFile::Result CIniFile::readValue(const Key& key, CTokenFile& file, const std::string& path)
{
    // These two forms come before the common "=" check: LoadDLL needs the path to find its
    // includes, and a volume key has its index in brackets before the "=".
    if (key.form == Form::LoadDLL)
        return readLoadDLL(file, path);
    if (key.form == Form::Volume)
        return readVolume(file);

    if (!file.expect("="))
        return Result::SyntaxError;
    int number = 0;
    std::string text;
    switch (key.form) {
    case Form::Int:
    case Form::IntIgnored:
        if (!file.readInt(number))
            return Result::SyntaxError;
        // Null for the ignored forms, whose value is read only to move past it.
        if (key.intField)
            this->*key.intField = number;
        break;
    case Form::Token:
    case Form::TokenIgnored:
    case Form::Bool:
        if (!file.scanToken(text))
            return Result::SyntaxError;
        if (key.textField)
            this->*key.textField = text;
        if (key.boolField)
            this->*key.boolField = text == "true";
        break;
    default: break;
    }
    return Result::Ok;
}

CIniFile::Result CIniFile::readLoadDLL(CTokenFile& file, const std::string& path)
{
    if (!file.expect("=") || !file.expect("{"))
        return Result::SyntaxError;
    std::string item;
    std::string separator;
    for (;;) {
        // Also accepts an empty list and a comma before the closing brace. A bad token returns Ok
        // here as well, but the scanner stays on it, so the next scan in parseTokens meets it
        // again and reports the error.
        if (!file.scanToken(item) || item == "}")
            return Result::Ok;
        // File names with a dot have to be quoted in the list, since the scanner ends a bare word
        // before the dot.
        const std::string ext = LowerExtension(item);
        if (ext == "inc" || ext == "inn") {
            const std::string includePath = FolderPart(path) + item;
            // A missing "inc" file is an error raised by load, while a missing "inn" file is
            // passed over.
            if (ext == "inc" || filesystem::FileExists(includePath)) {
                if (!load(includePath))
                    return Result::Shown;
            }
        } else {
            // Names keep file order, duplicates included, and those from an include land at the
            // point where it stands.
            dllList_.push_back(item);
        }
        if (!file.scanToken(separator) || separator == "}")
            return Result::Ok;
        if (separator != ",") {
            ShowErrorMessage(Sjis("ＩＮＩファイル【 %s 】\n【 %s 】の後に【 , 】がありません"), path.c_str(),
                             separator.c_str());
            return Result::Shown;
        }
    }
}

CIniFile::Result CIniFile::readVolume(CTokenFile& file)
{
    int index = 0;
    std::string name;
    int value = -1;
    if (!file.expect("[") || !file.readInt(index) || !file.expect("]") || !file.expect("=") || !file.scanToken(name))
        return Result::SyntaxError;
    // Without a comma, expect puts the cursor back, so the next key is untouched and value stays
    // -1.
    if (file.expect(",") && !file.readInt(value))
        return Result::SyntaxError;
    // A negative index drops the entry, but only after its text has been consumed, so parsing goes
    // on at the next key.
    if (index < 0)
        return Result::Ok;
    if (index > MaxVolumeIndex)
        return Result::SyntaxError;
    // Index 2 on an empty list grows it to 3 entries; 0 and 1 keep an empty name and -1 until they
    // are declared.
    if (static_cast<std::size_t>(index) >= volumes_.size())
        volumes_.resize(static_cast<std::size_t>(index) + 1);
    volumes_[static_cast<std::size_t>(index)] = CVolumeInfo{name, value};
    return Result::Ok;
}

} // namespace startup
