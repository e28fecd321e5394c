/*
 * Turns the tokens of a table into column formats and rows of cells. ParseTable reads the formats
 * first, because each cell is then read against the format of its column: the format fixes the
 * type, the default and the nested columns. Nested tables take the same path one level down, in
 * ParseFormatList for the columns and in ParseRowBody for the data. The key and nesting checks
 * take no tokens and work on formats and rows that are already built. The parse steps return false
 * on failure, while the key checks return true when they find a repeat.
 */
#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "data/ex_text/analyse_file.h"
#include "platform/text/sjis.h"

namespace exfile {

namespace {

using platform::text::Sjis;

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats in two passes: the first only measures, the second writes. For "%s" with "ab" the first
// pass gives 2, the buffer gets 3 bytes to hold the terminator, and the result is cut back to 2. A
// negative size, which means a format error, ends as an empty string.
std::string Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out(size > 0 ? static_cast<std::size_t>(size) + 1 : 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, again);
    va_end(again);
    out.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    return out;
}

std::int32_t TypeOfWord(const std::string& word)
{
    if (word == "int")
        return kEXInt;
    if (word == "float")
        return kEXFloat;
    if (word == "string")
        return kEXString;
    // No type: ConvertTo leaves a value as it is when given 0.
    return 0;
}

// A number converted to the type a column asks for; other types keep the value's.
void ConvertTo(std::int32_t type, CAnalyseFile::Value& value)
{
    // An int column turns 2.75 into 2, and a float column turns 3 into 3.0. A float outside the
    // int range becomes the smallest int, as TruncateToInt defines.
    if (type == kEXInt && value.type == kEXFloat)
        value = CAnalyseFile::Value{kEXInt, TruncateToInt(value.real), 0.0f};
    else if (type == kEXFloat && value.type == kEXInt)
        value = CAnalyseFile::Value{kEXFloat, 0, static_cast<float>(value.integer)};
}

} // namespace

bool CAnalyseFile::ParseTable(CTokenList& tokens, CDefineData& table, CDefineDataList& list)
{
    // The type is set before anything is read, but formats and rows are moved in only once both
    // have parsed. After a failure the definition is therefore marked as a table without having
    // received the new columns.
    table.type = kEXTable;
    std::vector<CFormatData> formats;
    if (!ParseFormat(tokens, formats))
        return false;
    std::vector<std::vector<CDefineData*>> rows;
    if (!ParseRows(tokens, formats, rows, list))
        return false;
    table.formats = std::move(formats);
    table.rows = std::move(rows);
    return true;
}

bool CAnalyseFile::ParseFormat(CTokenList& tokens, std::vector<CFormatData>& formats)
{
    return ParseFormatList(tokens, formats, 0);
}

// Each pass of the loop reads one column together with the separator behind it: "," starts another
// pass and ")" ends the list. In "(key int id, float rate = 1.5, sub(int a))" the first two
// columns open with a type token, the third with a name and a list of its own. A column must
// follow every "(" and ",", so "()" and "(int a,)" are refused.
bool CAnalyseFile::ParseFormatList(CTokenList& tokens, std::vector<CFormatData>& formats, int depth)
{
    const char* const malformed = Sjis("フォーマットの宣言が不正です");
    // Rows, checks and readers all recurse along this depth.
    if (depth >= kMaxEXNesting) {
        // The outermost list has depth 0, so exactly kMaxEXNesting levels are accepted.
        ReportAt(tokens.Current(), malformed);
        return false;
    }
    for (;;) {
        const CToken* token = tokens.Next();
        if (!token) {
            Report(Sjis("フォーマットの構文が不正です"));
            return false;
        }
        CFormatData format;
        if (token->kind == TOKEN_DATATYPE) {
            // "key" is itself a type token and stands before the real type, so one more token is
            // read to make typeWord the type in both cases.
            if (token->text == "key") {
                format.key = 1;
                token = tokens.Next();
                if (!token) {
                    Report(Sjis("２次元配列のkeyに型を割り当ててください"));
                    return false;
                }
            }
            // Copied because token moves on to the separator before the type word is needed.
            const std::string typeWord = token->text;
            const CToken* name = tokens.Next();
            if (!name) {
                Report(Sjis("フォーマットに定義名がありませんでした"));
                return false;
            }
            if (name->kind != TOKEN_DATANAME) {
                ReportAt(name, Sjis("フォーマット名がありませんでした"));
                return false;
            }
            format.SetName(name->text);
            token = tokens.Next();
            if (!token) {
                Report(Sjis("フォーマット名の後は初期値か区切り【,】のみ有効です"));
                return false;
            }
            if (token->kind == TOKEN_EQUAL) {
                format.hasDefault = 1;
                // Rows that leave a cell empty take the default, so a default on a key column
                // would give them all the same key, which CheckKeys rejects.
                if (format.key) {
                    ReportAt(token, Sjis("キーに初期値を与えることはできません"));
                    return false;
                }
                // With a default, ParseDefault sets the column type as well; the branch for a bare
                // column below sets it from the word alone.
                if (!ParseDefault(tokens, typeWord, format))
                    return false;
                const char* const separator = Sjis("フォーマット定義の構文が正しくありません【,】【)】のみ有効です");
                token = tokens.Next();
                if (!token) {
                    Report(separator);
                    return false;
                }
                if (token->kind != TOKEN_COMMA && token->kind != TOKEN_BLOCK_DEFINE_E) {
                    ReportAt(token, separator);
                    return false;
                }
            } else if (token->kind == TOKEN_COMMA || token->kind == TOKEN_BLOCK_DEFINE_E) {
                format.type = TypeOfWord(typeWord);
            } else {
                ReportAt(token, malformed);
                return false;
            }
        } else if (token->kind == TOKEN_DATANAME) {
            format.SetName(token->text);
            format.type = kEXTable;
            token = tokens.Next();
            if (!token) {
                Report(Sjis("フォーマット名がありませんでした"));
                return false;
            }
            if (token->kind != TOKEN_BLOCK_DEFINE_S) {
                ReportAt(token, malformed);
                return false;
            }
            // The cursor is on the inner "(" here. The call consumes everything up to the matching
            // ")", so the next token has to separate this column from the one after it.
            if (!ParseFormatList(tokens, format.nested, depth + 1)) {
                Report(Sjis("フォーマット内のフォーマット定義に失敗しました"));
                return false;
            }
            token = tokens.Next();
            if (!token) {
                Report(malformed);
                return false;
            }
            if (token->kind != TOKEN_COMMA && token->kind != TOKEN_BLOCK_DEFINE_E) {
                ReportAt(token, malformed);
                return false;
            }
        } else {
            ReportAt(token, malformed);
            return false;
        }
        // Whichever branch ran, token is now the "," or ")" behind the column.
        formats.push_back(std::move(format));
        if (token->kind == TOKEN_BLOCK_DEFINE_E)
            return true;
    }
}

// Starts with the cursor on "=" and ends on the last token of the value. A bare numeral must
// already be written in the column's type: "float x = 3" is refused because TextToFloat wants a
// dot, while an expression is converted afterwards, so an integer result of 3 becomes 3.0.
bool CAnalyseFile::ParseDefault(CTokenList& tokens, const std::string& typeWord, CFormatData& format)
{
    const CToken* token = tokens.Next();
    if (!token) {
        Report(Sjis("初期値がありません"));
        return false;
    }
    Prefix prefix;
    if (!ReadPrefix(tokens, Place::kTableData, token, prefix))
        return false;
    // A sign or cast makes sense only before a number. With one in front, a string skips its own
    // branch and ends in the report for unsupported values.
    const bool plain = !prefix.sign && !prefix.cast;
    Value value;
    if (token->kind == TOKEN_NUMERAL) {
        if (typeWord == "int" && TextToInt(token->text, value.integer)) {
            value.type = kEXInt;
        } else if (typeWord == "float" && TextToFloat(token->text, value.real)) {
            value.type = kEXFloat;
        } else {
            ReportAt(token, Sjis("【int】【float】への型変換が行えませんでした"));
            return false;
        }
    } else if (token->kind == TOKEN_STRING && plain) {
        if (typeWord != "string") {
            ReportAt(token, Sjis("stringにstring以外の型を代入しようとしています"));
            return false;
        }
        format.type = kEXString;
        format.SetDefaultString(token->text);
        return true;
    } else if (token->kind == TOKEN_BLOCK_DEFINE_S) {
        if (!ReadExpression(tokens, nullptr, value))
            return false;
    } else {
        ReportAt(token, Sjis("初期値は【数値】【文字列】【式】のみ有効です"));
        return false;
    }
    ApplyPrefix(value, prefix);
    // The column type comes after sign and cast and so has the last word on how the number is
    // stored.
    ConvertTo(TypeOfWord(typeWord), value);
    format.type = value.type;
    if (value.type == kEXFloat)
        format.SetDefaultFloat(value.real);
    else
        format.SetDefaultInt(value.integer);
    return true;
}

bool CAnalyseFile::ParseRows(CTokenList& tokens, const std::vector<CFormatData>& formats,
                             std::vector<std::vector<CDefineData*>>& rows, CDefineDataList& list)
{
    const CToken* token = tokens.Next();
    if (!token) {
        Report(Sjis("２次元配列のデータがありませんでした"));
        return false;
    }
    // A format list followed by anything but "{" declares a table without rows.
    if (token->kind != TOKEN_BLOCK_DATA_S)
        return true;
    // The cursor is on "{", the same starting point that ParseCell gives for a nested table.
    return ParseRowBody(tokens, formats, rows, list);
}

// Reads rows until "}". Cells are parted by "," and each row is closed by ";", so with an int and
// a float column "{ 1, 2.5; 3, 4.5; }" gives two rows. A "}" before the first complete row is an
// error, so "{}" fails; a table without rows has to leave out the braces.
bool CAnalyseFile::ParseRowBody(CTokenList& tokens, const std::vector<CFormatData>& formats,
                                std::vector<std::vector<CDefineData*>>& rows, CDefineDataList& list)
{
    const char* const noData = Sjis("２次元配列のデータがありませんでした");
    const char* const syntax = Sjis("２次元配列の構文が正しくありません");
    // With no columns the inner loop would take no token, and the outer loop would add empty rows
    // without end.
    if (formats.empty()) {
        ReportAt(tokens.Current(), noData);
        return false;
    }
    for (;;) {
        std::vector<CDefineData*> row;
        for (std::size_t column = 0; column < formats.size(); ++column) {
            const CToken* token = tokens.Next();
            if (!token) {
                ReportAt(nullptr, noData);
                return false;
            }
            if (token->kind == TOKEN_BLOCK_DATA_E) {
                if (rows.empty()) {
                    ReportAt(token, noData);
                    return false;
                }
                return true;
            }
            const CFormatData& format = formats[column];
            // With three columns this is "," after columns 0 and 1 and ";" after column 2, so a
            // row that is too short or too long fails at the first wrong separator.
            const std::int32_t separator = column + 1 == formats.size() ? TOKEN_SEMICOLON : TOKEN_COMMA;
            CDefineData* cell = list.CreateDefinition();
            // A separator where a value should start means the cell was left out. With a default
            // on the second column, "{ 1,; }" reads 1 for the first and meets ";" for the second,
            // which takes the default. That token is already the cell's separator, so no other is
            // read.
            if (token->kind == TOKEN_COMMA || token->kind == TOKEN_SEMICOLON) {
                if (token->kind != separator) {
                    ReportAt(token, syntax);
                    return false;
                }
                // Only a typed column can carry a default, so a nested table can't be left out
                // this way.
                if (!format.hasDefault) {
                    ReportAt(token, noData);
                    return false;
                }
                // All three defaults are copied whatever the type; the type says which one counts.
                cell->type = format.type;
                cell->SetInt(format.GetDefaultInt());
                cell->SetFloat(format.GetDefaultFloat());
                cell->SetString(format.GetDefaultString());
            } else {
                if (!ParseCell(tokens, format, *cell, list))
                    return false;
                // ParseCell stops on the last token of the value, so the separator comes next.
                token = tokens.Next();
                if (!token) {
                    ReportAt(nullptr, syntax);
                    return false;
                }
                if (token->kind != separator) {
                    ReportAt(token, syntax);
                    return false;
                }
            }
            row.push_back(cell);
        }
        rows.push_back(std::move(row));
    }
}

// Starts on the first token of the cell, which ParseRowBody has already fetched, and ends on its
// last. As with defaults, a bare numeral has to match the column type, so "3" fails in a float
// column; the result of an expression is converted instead.
bool CAnalyseFile::ParseCell(CTokenList& tokens, const CFormatData& format, CDefineData& cell, CDefineDataList& list)
{
    const CToken* token = tokens.Current();
    Prefix prefix;
    if (!ReadPrefix(tokens, Place::kTableData, token, prefix))
        return false;
    const bool plain = !prefix.sign && !prefix.cast;
    Value value;
    if (token->kind == TOKEN_NUMERAL) {
        if (format.type == kEXInt && TextToInt(token->text, value.integer)) {
            value.type = kEXInt;
        } else if (format.type == kEXFloat && TextToFloat(token->text, value.real)) {
            value.type = kEXFloat;
        } else {
            ReportAt(token, Sjis("【int】【float】への型変換が行えませんでした"));
            return false;
        }
    } else if (token->kind == TOKEN_STRING && plain) {
        if (format.type != kEXString) {
            ReportAt(token, Sjis("stringにstring以外の型を代入しようとしています"));
            return false;
        }
        cell.type = kEXString;
        cell.SetString(token->text);
        return true;
    } else if (token->kind == TOKEN_BLOCK_DATA_S && plain) {
        // Kept so that a failure deep inside the nested rows can still be reported at the brace
        // that opened them.
        const CToken brace = *token;
        if (format.type != kEXTable) {
            ReportAt(&brace, Sjis("フォーマットとデータの内容に矛盾があります"));
            return false;
        }
        std::vector<std::vector<CDefineData*>> rows;
        if (!ParseRowBody(tokens, format.nested, rows, list)) {
            ReportAt(&brace, Sjis("２次元配列内の２次元配列取得に失敗しました"));
            return false;
        }
        // Only the rows are stored. The cell gets its column formats later, from
        // CheckNestedTables.
        cell.type = kEXTable;
        cell.rows = std::move(rows);
        return true;
    } else if (token->kind == TOKEN_BLOCK_DEFINE_S) {
        if (!ReadExpression(tokens, nullptr, value))
            return false;
    } else {
        ReportAt(token, Sjis("２次元配列のデータとして扱えない型です"));
        return false;
    }
    ApplyPrefix(value, prefix);
    ConvertTo(format.type, value);
    Store(value, cell);
    return true;
}

bool CAnalyseFile::CheckTableKeys(const std::vector<CFormatData>& formats,
                                  const std::vector<std::vector<CDefineData*>>& rows)
{
    // A single row has nothing to repeat, and formats that don't match the width of the rows can't
    // be used to pick columns.
    if (rows.size() < 2 || rows[0].size() != formats.size())
        return false;
    std::vector<std::size_t> keys;
    for (std::size_t column = 0; column < formats.size(); ++column) {
        if (formats[column].key)
            keys.push_back(column);
    }
    // Two key columns are an error in the declaration, so this is reported whatever the data
    // holds.
    if (keys.size() >= 2) {
        Report(Printf(Sjis("フォーマットに２つ以上のkey修飾子が存在します【%s】【%s】"),
                      formats[keys[0]].GetName().c_str(), formats[keys[1]].GetName().c_str())
                   .c_str());
        return true;
    }
    if (keys.size() == 1) {
        const std::int32_t type = formats[keys[0]].type;
        if (type == kEXInt && CheckIntKeys(keys[0], rows))
            return true;
        if (type == kEXString && CheckStringKeys(keys[0], rows))
            return true;
    }
    // Each nested table is checked by itself. Keys 1, 2 in one row's cell and 1, 3 in the next
    // row's are accepted, but 1, 1 within one cell is a repeat.
    for (std::size_t column = 0; column < formats.size(); ++column) {
        if (formats[column].type != kEXTable)
            continue;
        for (const auto& row : rows) {
            if (row.size() <= column) {
                Report(Sjis("２次元配列内の列数が足りません"));
                continue;
            }
            if (CheckTableKeys(formats[column].nested, row[column]->rows))
                return true;
        }
    }
    return false;
}

bool CAnalyseFile::CheckIntKeys(std::size_t column, const std::vector<std::vector<CDefineData*>>& rows)
{
    return CheckKeys(column, rows, kEXInt);
}

bool CAnalyseFile::CheckStringKeys(std::size_t column, const std::vector<std::vector<CDefineData*>>& rows)
{
    return CheckKeys(column, rows, kEXString);
}

// Only a repeat gives true. A missing cell or one of another type is reported and passed over, so
// the remaining rows are still compared.
bool CAnalyseFile::CheckKeys(std::size_t column, const std::vector<std::vector<CDefineData*>>& rows, std::int32_t type)
{
    // Keys compare as their text: an int's decimal text names it as uniquely as its value.
    std::unordered_set<std::string> seen;
    for (const auto& row : rows) {
        if (row.size() <= column) {
            Report(Sjis("２次元配列の列数が足りません"));
            continue;
        }
        const CDefineData& cell = *row[column];
        if (cell.type != type) {
            Report(
                Printf(Sjis("２次元配列のキーの型と要素の型が一致していません【%s】"), cell.GetName().c_str()).c_str());
            continue;
        }
        const std::string key = type == kEXInt ? std::to_string(cell.GetInt()) : cell.GetString();
        // The insert fails when the text is already in the set: for keys 7, 8, 7 the third row is
        // reported and ends the check.
        if (!seen.insert(key).second) {
            Report(Printf(Sjis("２次元配列のキーデータに重複がありました【%s】"), key.c_str()).c_str());
            return true;
        }
    }
    return false;
}

// Needs finished rows, since ParseCell leaves nested cells without formats. It walks down column
// by column and stops at the first mismatch; cells handled before that keep the formats they were
// given.
bool CAnalyseFile::CheckNestedTables(const std::vector<std::vector<CDefineData*>>& rows,
                                     const std::vector<CFormatData>& formats)
{
    for (std::size_t column = 0; column < formats.size(); ++column) {
        if (formats[column].type != kEXTable)
            continue;
        for (const auto& row : rows) {
            if (row.size() <= column) {
                Report(Sjis("多次元配列のフォーマットとデータのサイズが一致しません"));
                return false;
            }
            CDefineData& cell = *row[column];
            if (cell.type != kEXTable) {
                Report(Sjis("多次元配列のフォーマットに矛盾が発生しました"));
                return false;
            }
            // Must come before the recursion, which reads the formats from this cell to reach the
            // next level down.
            cell.formats = formats[column].nested;
            if (!CheckNestedTables(cell.rows, cell.formats))
                return false;
        }
    }
    return true;
}

} // namespace exfile
