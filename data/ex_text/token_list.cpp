/*
 * Turns EX source bytes into a token list and prepares it for parsing. Clean strips comments and
 * spaces out the symbols, SplitWords cuts the result at blanks, and Tokenize gives each word its
 * kind and line. Include expansion has to precede the number check and the define pass if those
 * are to cover the included tokens. These passes move the shared cursor_ and leave it at the end,
 * so a reader must set it back before walking the list.
 */
#include "data/ex_text/token_list.h"

#include <algorithm>
#include <unordered_map>

#include "base/common/path.h"
#include "base/debug/debug_print.h"
#include "base/filesystem/file_ops.h"
#include "data/ex/ex_data.h"
#include "data/ex_text/numeral.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"

namespace exfile {

namespace {

using platform::text::CSjisCursor;
using platform::text::Sjis;

// The slash and the line feed are missing here because Clean handles them itself: a slash may open
// a comment.
bool IsSpacedSymbol(char c)
{
    static constexpr std::string_view symbols = "()[]{}<>,;*+-%&|~^=";
    return symbols.find(c) != std::string_view::npos;
}

// Copies the source with comments removed and every symbol and line feed set
// apart by spaces; string literals pass unchanged.
std::string Clean(std::string_view in)
{
    std::string out;
    // Only an estimate: a symbol grows to three bytes, so dense source can still make the string
    // grow.
    out.reserve(in.size() * 2);
    const std::size_t n = in.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = in[i];
        if (c == '"') {
            out += c;
            ++i;
            while (i < n) {
                const char b = in[i];
                // Double-byte characters are tested before the backslash, because the second byte
                // of a Shift-JIS character can be 0x5C, the code of a backslash, and would
                // otherwise look like an escape.
                if (const CSjisCursor ch(in, i); ch.IsDoubleByte()) {
                    out += ch.Char();
                    i += 2;
                    continue;
                }
                if (b == '\\') {
                    // The escaped character is taken whole, so its second byte escapes nothing.
                    const CSjisCursor escaped(in, i + 1);
                    // The escape is copied undecoded, since SplitWords interprets it later. Taking
                    // both characters together also keeps \" from ending the literal.
                    out += b;
                    out += escaped.Char();
                    i += 1 + escaped.Length();
                    continue;
                }
                out += b;
                ++i;
                if (b == '"')
                    break;
            }
        } else if (const CSjisCursor ch(in, i); ch.IsDoubleByte()) {
            // The full-width space separates like a blank.
            if (static_cast<unsigned char>(c) == 0x81 && ch.Second() == 0x40)
                out += ' ';
            else
                out.append(ch.Char());
            i += 2;
        } else if (c == '\r' || c == '\t') {
            // With the carriage return blanked, a CR LF pair still counts as one line.
            out += ' ';
            ++i;
        } else if (c == '/' && i + 1 < n && in[i + 1] == '/') {
            const std::size_t feed = in.find('\n', i + 2);
            if (feed == std::string_view::npos) {
                i = n;
            } else {
                // The line feed that ended the comment is put back, or the line numbers after it
                // would fall behind.
                out += " \n ";
                i = feed + 1;
            }
        } else if (c == '\n' || c == '/' || IsSpacedSymbol(c)) {
            // A slash that is the very last byte is dropped and yields no token.
            if (!(c == '/' && i + 1 == n)) {
                out += ' ';
                out += c;
                out += ' ';
            }
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Cuts the cleaned text into words; a lone line feed is a line marker.
std::vector<std::string> SplitWords(const std::string& buf)
{
    std::vector<std::string> words;
    const std::size_t n = buf.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = buf[i];
        if (c == ' ') {
            ++i;
        } else if (c == '\n') {
            words.emplace_back(1, '\n');
            ++i;
        } else if (c == '"') {
            // The quotes stay on the word because GetTokenKind recognises a literal by them;
            // Tokenize removes them afterwards.
            std::string word(1, '"');
            ++i;
            while (i < n) {
                const char b = buf[i];
                if (const CSjisCursor ch(buf, i); ch.IsDoubleByte()) {
                    word += ch.Char();
                    i += 2;
                    continue;
                }
                if (b == '\\') {
                    if (i + 1 >= n) {
                        word += b;
                        ++i;
                        break;
                    }
                    const CSjisCursor escaped(buf, i + 1);
                    // Only \n is decoded, into a real line feed. Other escapes keep their
                    // backslash, so \" remains two bytes in the token.
                    if (escaped.Byte() == 'n') {
                        word += '\n';
                    } else {
                        word += b;
                        word += escaped.Char();
                    }
                    i += 1 + escaped.Length();
                    continue;
                }
                word += b;
                ++i;
                // A raw line feed also ends the word. Such a word lacks its closing quote and is
                // therefore not classed as a string.
                if (b == '"' || b == '\n')
                    break;
            }
            words.push_back(std::move(word));
        } else {
            // Clean has set the symbols apart, so everything up to the next blank is one word:
            // "a=1" arrives here as "a", "=" and "1".
            const std::size_t space = buf.find(' ', i);
            const std::size_t end = space == std::string::npos ? n : space;
            words.push_back(buf.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

} // namespace

void CTokenList::Clear()
{
    sourceName_.clear();
    tokens_.clear();
    cursor_ = 0;
}

void CTokenList::LoadFile(const std::string& path)
{
    // Tokenize appends, so old tokens have to go first. An unreadable file leaves no token at all,
    // while an empty one still gets "#EOF".
    Clear();
    sourceName_ = path;
    std::vector<unsigned char> bytes;
    if (filesystem::ReadFileToBuffer(path, bytes))
        Tokenize(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void CTokenList::Tokenize(std::string_view bytes)
{
    std::vector<std::string> words = SplitWords(Clean(bytes));
    words.emplace_back("#EOF");
    // Lines count from 1 in each call, even when the tokens are appended to earlier ones.
    std::int32_t line = 1;
    for (std::string& word : words) {
        if (word == "\n") {
            ++line;
            continue;
        }
        if (word.empty())
            continue;
        const std::int32_t kind = GetTokenKind(word);
        // The quotes go only after the kind is known, so the literal "int" stays a string and does
        // not become a data type. An empty literal gives an empty text.
        if (kind == TOKEN_STRING)
            word = word.substr(1, word.size() - 2);
        tokens_.emplace_back(std::move(word), kind, line);
    }
}

const CToken* CTokenList::Next()
{
    // The cursor stops one past the last token, so further calls keep answering null.
    if (cursor_ < static_cast<std::int32_t>(tokens_.size()))
        ++cursor_;
    return Current();
}

const CToken* CTokenList::Current() const
{
    // SetCursor stores its value unchecked, so both bounds are tested here. The pointer refers
    // into tokens_ and does not outlive a change of the list.
    if (cursor_ < 0 || cursor_ >= static_cast<std::int32_t>(tokens_.size()))
        return nullptr;
    return &tokens_[static_cast<std::size_t>(cursor_)];
}

void CTokenList::ReportError(const CToken* token, const char* message) const
{
    DebugPrint("%s", message);
    if (!token)
        return;
    // The two leading bytes are the Shift-JIS full-width space and serve as the indent.
    const std::string line = std::string("\x81\x40") + DescribeToken(*token) + "\n";
    DebugPrint("%s", line.c_str());
    if (log_)
        *log_ += line;
}

bool CTokenList::ExpandIncludes(std::vector<std::string>& seen) { return ExpandIncludes(seen, 0); }

bool CTokenList::ExpandIncludes(std::vector<std::string>& seen, int depth)
{
    // An empty list, as an unreadable file leaves it, counts as success and is not entered in
    // "seen".
    if (tokens_.empty())
        return true;
    // Entered before the scan, so a file that includes itself is caught. Paths are not taken out
    // again, so a second include of the same file is refused even without a cycle.
    seen.push_back(sourceName_);
    cursor_ = 0;
    const char* const failed = Sjis("#includの反映に失敗しました");
    for (; cursor_ < static_cast<std::int32_t>(tokens_.size()); ++cursor_) {
        if (!tokens_[static_cast<std::size_t>(cursor_)].Is(TOKEN_SYSTEM, "#include"))
            continue;
        const char* const needsString = Sjis("#includの次は 必ず文字列を記述してください");
        const CToken* name = Next();
        if (!name) {
            ReportError(nullptr, needsString);
            return false;
        }
        if (name->kind != TOKEN_STRING) {
            ReportError(name, needsString);
            return false;
        }
        const CToken nameToken = *name;
        // The name is resolved against the folder of the including file, so nested includes follow
        // their own location.
        const std::string path = common::GetFolderPart(sourceName_) + nameToken.text;
        if (!filesystem::FileExists(path)) {
            ReportError(&nameToken, Sjis("#includに指定されたファイルが存在しません"));
            return false;
        }
        if (std::find(seen.begin(), seen.end(), path) != seen.end()) {
            ReportError(&nameToken, Sjis("#includの再帰宣言が検出されました"));
            return false;
        }
        // Every path enters "seen" once, so the chain ends; the cap keeps the stack safe.
        CTokenList included(log_);
        // The inner list expands its own includes before it is spliced in, and it shares the log.
        // When a deep include fails, each level adds a report of its own include on the way out.
        included.LoadFile(path);
        if (depth + 1 >= kMaxEXNesting || !included.ExpandIncludes(seen, depth + 1)) {
            ReportError(&nameToken, failed);
            return false;
        }
        // With "#include" at 4 and its string at 5, ten tokens land at 6 to 15 and the cursor
        // moves to 15; the loop then goes on at 16. The directive, its string and the included
        // "#EOF" stay in the list.
        const auto at = tokens_.begin() + cursor_ + 1;
        tokens_.insert(at, included.tokens_.begin(), included.tokens_.end());
        cursor_ += static_cast<std::int32_t>(included.tokens_.size());
    }
    return true;
}

bool CTokenList::CheckNumerals()
{
    // The scan goes on after a bad numeral, so one run reports all of them.
    bool ok = true;
    for (cursor_ = 0; cursor_ < static_cast<std::int32_t>(tokens_.size()); ++cursor_) {
        const CToken& token = tokens_[static_cast<std::size_t>(cursor_)];
        if (token.kind != TOKEN_NUMERAL)
            continue;
        std::int32_t i = 0;
        float f = 0.0f;
        if (!TextToInt(token.text, i) && !TextToFloat(token.text, f)) {
            ReportError(&token, Sjis("数字トークンを数値に変換できませんでした"));
            ok = false;
        }
    }
    return ok;
}

bool CTokenList::ApplyDefines()
{
    const auto count = static_cast<std::int32_t>(tokens_.size());
    auto at = [&](std::int32_t i) -> CToken& { return tokens_[static_cast<std::size_t>(i)]; };
    // Names are collected in a first pass and replaced in a second, so a name may be used above
    // its definition.
    std::unordered_map<std::string, std::string> names;
    bool ok = true;
    cursor_ = 0;
    while (cursor_ < count) {
        if (!at(cursor_).Is(TOKEN_SYSTEM, "#define")) {
            ++cursor_;
            continue;
        }
        const std::int32_t i = cursor_;
        // The value must be a single numeral token. A minus sign is a token of its own, so
        // "#define A = -5" is reported as malformed.
        if (i + 3 < count && at(i + 1).kind == TOKEN_DATANAME && at(i + 2).kind == TOKEN_EQUAL &&
            at(i + 3).kind == TOKEN_NUMERAL) {
            // emplace keeps an existing entry, so the first definition of a name wins.
            names.emplace(at(i + 1).text, at(i + 3).text);
            cursor_ = i + 4;
        } else {
            ReportError(&at(i), Sjis("#defineの記述が不正です 必ず 【#define 名前 = 数字】の形にしてください"));
            ok = false;
            // A malformed line is skipped as if it had the usual four tokens; close to the end
            // only one is skipped.
            cursor_ = i + 3 < count ? i + 4 : i + 1;
        }
    }
    for (cursor_ = 0; cursor_ < count; ++cursor_) {
        CToken& token = at(cursor_);
        // This step and the loop's own pass over the name being defined, which would otherwise be
        // replaced by its number as well.
        if (token.Is(TOKEN_SYSTEM, "#define")) {
            ++cursor_;
            continue;
        }
        if (token.kind != TOKEN_DATANAME)
            continue;
        const auto found = names.find(token.text);
        if (found != names.end()) {
            // Only text and kind change, so later messages still show the line where the name was
            // used.
            token.text = found->second;
            token.kind = TOKEN_NUMERAL;
        }
    }
    return ok;
}

} // namespace exfile
