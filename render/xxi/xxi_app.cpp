/*
 * Loads XXI tables from a text form or a binary form into one shared table of rows, each with
 * integer cells and strings, plus a keyed list of integers. The text loader decodes the file,
 * hands it to the tokenizer, and Parse passes each keyword to a reader that consumes the rest of
 * its statement. The binary loader reads a header with the counts, checks them against the file
 * size, then fills the rows in file order. The text statements act at once on the rows that exist,
 * so their order matters. The getters check each index and give 0 or null for what is absent.
 */
#include "render/xxi/xxi_app.h"

#include <algorithm>
#include <utility>

#include "base/debug/debug_print.h"
#include "base/fileimage/file_image_analyser.h"
#include "base/filesystem/file_ops.h"
#include "platform/text/sjis.h"
#include "render/xxi/xxi_text_transform.h"

using platform::text::Sjis;

namespace xxi {

// ---- shared table ----

const CTable::Row* CTable::FindRow(int row) const
{
    // Both limits are needed: a later NumofLink of 0 leaves the old rows in place, and a refused
    // binary header can leave a count with no rows behind it.
    if (row < 0 || row >= numofLink_ || row >= int(rows_.size()))
        return nullptr;
    return &rows_[std::size_t(row)];
}

// Gives 0 for a cell that does not exist, which a caller cannot tell from a stored 0.
std::int32_t CTable::GetDWORD(int row, int column)
{
    const Row* found = FindRow(row);
    // The row's own size is checked too, because rows made after NumofDWORD was read have no cells
    // although the count says otherwise.
    if (!found || column < 0 || column >= numofDWORD_ || column >= int(found->cells.size()))
        return 0;
    return found->cells[std::size_t(column)];
}

const char* CTable::GetString(int row, int column)
{
    const Row* found = FindRow(row);
    if (!found || column < 0 || column >= numofString_ || column >= int(found->strings.size()))
        return nullptr;
    // Points into the table's own string; it goes stale once the rows are replaced or resized.
    return found->strings[std::size_t(column)].c_str();
}

std::int32_t CTable::GetData(const char* key)
{
    if (!key)
        return 0;
    // find, unlike operator[], adds no entry for an unknown key.
    const auto it = data_.find(key);
    return it == data_.end() ? 0 : it->second;
}

bool CTable::FitsLimits(std::int64_t rows, std::int64_t perRow)
{
    // The product is taken in 64 bits and only after rows has passed its own limit, so counts read
    // as 32-bit integers cannot overflow it.
    return rows >= 0 && perRow >= 0 && rows <= kMaxRows && rows * perRow <= kMaxCells;
}

// ---- text form ----

void CApp::Reset()
{
    version_ = -1;
    numofLink_ = numofDWORD_ = numofString_ = 0;
    rows_.clear();
    data_.clear();
    tokens_.Clear();
}

bool CApp::Load(const char* path)
{
    // Done before the file is read, so a failed read leaves an empty table and not the previous
    // one.
    Reset();
    std::vector<unsigned char> bytes;
    if (!path || !filesystem::ReadFileToBuffer(path, bytes)) {
        DebugPrint(Sjis("XXIファイル【 %s 】読み込みに失敗しました\n"), path ? path : "");
        return false;
    }
    // Decodes the bytes in place before the tokenizer takes them over; LoadPlainText skips this
    // step for text that is already plain.
    DecodeText(bytes.data(), bytes.size());
    tokens_.Assign(std::move(bytes));
    return Parse(path);
}

bool CApp::LoadPlainText(std::vector<unsigned char> text, const char* path)
{
    Reset();
    tokens_.Assign(std::move(text));
    return Parse(path ? path : "");
}

// Reports the current line and returns false, so that a reader can end with "return Fail(...)".
// The format may contain one %d and no other placeholder. A tokenizer limit error replaces the
// given message, since the missing symbol or number is then only a consequence.
bool CApp::Fail(const char* utf8Format)
{
    if (tokens_.HasLimitError())
        DebugPrint(Sjis("XXI解析エラー(%d)\nトークンが長すぎるか、文字列が閉じていません"), tokens_.GetLine());
    else
        DebugPrint(Sjis(utf8Format), tokens_.GetLine());
    return false;
}

bool CApp::Parse(const char* path)
{
    for (;;) {
        std::string token;
        CTokenFile::Kind kind;
        // False means either the end of the text or a broken token; the error flags tell the two
        // apart.
        if (!tokens_.ReadToken(token, kind)) {
            if (tokens_.HasLimitError() || tokens_.HasTokenError())
                return Fail("XXI解析エラー(%d)\nトークン解析エラーです");
            tokens_.Clear();
            return true;
        }
        using KeywordReader = bool (CApp::*)();
        // A reader is entered just after its keyword and has to consume its whole statement,
        // because the next token is taken as a keyword again.
        static const std::pair<const char*, KeywordReader> kKeywords[] = {
            {"Version", &CApp::ReadVersion},
            {"NumofLink", &CApp::ReadNumofLink},
            {"NumofDWORD", &CApp::ReadNumofDWORD},
            {"NumofString", &CApp::ReadNumofString},
            {"DefaultDWORD", &CApp::ReadDefaultDWORD},
            {"DWORD", &CApp::ReadDWORDBlock},
            {"data", &CApp::ReadDataBlock},
        };
        KeywordReader reader = nullptr;
        // Only identifiers are looked up, so a token of another kind with the same spelling is
        // refused as unknown.
        if (kind == CTokenFile::Kind::Identifier)
            for (const auto& [name, keywordReader] : kKeywords)
                if (token == name)
                    reader = keywordReader;
        if (!reader) {
            DebugPrint(Sjis("%s (%d)\n【 %s 】解析不能なキーワードです"), path, tokens_.GetLine(), token.c_str());
            return false;
        }
        // Stops at the first error; what earlier statements stored stays in the table.
        if (!(this->*reader)())
            return false;
    }
}

bool CApp::ReadVersion()
{
    if (!tokens_.Match("="))
        return Fail("XXI解析エラー(%d)\n【 Version 】の後に【 = 】がありません");
    if (!tokens_.ReadInteger(version_))
        return Fail("XXI解析エラー(%d)\n【 Version = 】の後に数値がありません");
    return true;
}

bool CApp::ReadNumofLink()
{
    if (!tokens_.Match("="))
        return Fail("XXI解析エラー(%d)\n【 NumofLink 】の後に【 = 】がありません");
    std::int32_t count;
    if (!tokens_.ReadInteger(count))
        return Fail("XXI解析エラー(%d)\n【 NumofLink = 】の後に数値がありません");
    // New rows start without cells or strings, so only the row limit counts here.
    if (count > 0 && !FitsLimits(count, 0))
        return Fail("XXI解析エラー(%d)\n【 NumofLink 】が大きすぎます");
    numofLink_ = count;
    // Builds fresh, empty rows, so this statement has to come before NumofDWORD and NumofString;
    // repeating it drops all row contents. A count of 0 or less is stored but leaves the rows
    // alone.
    if (count > 0)
        rows_.assign(std::size_t(count), Row{});
    return true;
}

bool CApp::ReadNumofDWORD()
{
    if (!tokens_.Match("="))
        return Fail("XXI解析エラー(%d)\n【 NumofDWORD 】の後に【 = 】がありません");
    std::int32_t count;
    if (!tokens_.ReadInteger(count))
        return Fail("XXI解析エラー(%d)\n【 NumofDWORD = 】の後に数値がありません");
    // Cells and strings share one limit: 100 rows with 8 DWORDs and 2 strings count as 1000. A
    // negative string count is stored as read, so it is raised to 0 here to keep it from lowering
    // the sum.
    if (count > 0 && !FitsLimits(std::int64_t(rows_.size()), std::int64_t(count) + std::max(numofString_, 0)))
        return Fail("XXI解析エラー(%d)\n【 NumofDWORD 】が大きすぎます");
    numofDWORD_ = count;
    if (count > 0)
        for (Row& row : rows_)
            row.cells.assign(std::size_t(count), 0);
    return true;
}

bool CApp::ReadNumofString()
{
    if (!tokens_.Match("="))
        return Fail("XXI解析エラー(%d)\n【 NumofString 】の後に【 = 】がありません");
    std::int32_t count;
    if (!tokens_.ReadInteger(count))
        return Fail("XXI解析エラー(%d)\n【 NumofString = 】の後に数値がありません");
    if (count > 0 && !FitsLimits(std::int64_t(rows_.size()), std::int64_t(count) + std::max(numofDWORD_, 0)))
        return Fail("XXI解析エラー(%d)\n【 NumofString 】が大きすぎます");
    numofString_ = count;
    // Only makes room: no keyword of the text form fills strings, so GetString gives empty text
    // for these columns.
    if (count > 0)
        for (Row& row : rows_)
            row.strings.resize(std::size_t(count));
    return true;
}

// Writes the value into the column of every existing row straight away; it is not remembered as a
// default. Placed after a DWORD block it would overwrite that block's values.
bool CApp::ReadDefaultDWORD()
{
    if (!tokens_.Match("["))
        return Fail("XXI解析エラー(%d)\n【 DefaultDWORD 】の後に【 [ 】がありません");
    std::int32_t column;
    if (!tokens_.ReadInteger(column))
        return Fail("XXI解析エラー(%d)\n【 DefaultDWORD[ 】の後に数値がありません");
    if (!tokens_.Match("]"))
        return Fail("XXI解析エラー(%d)\n【 DefaultDWORD[nNum 】の後に【 ] 】がありません");
    if (!tokens_.Match("="))
        return Fail("XXI解析エラー(%d)\n【 DefaultDWORD[nNum] 】の後に【 = 】がありません");
    std::int32_t value;
    if (!tokens_.ReadInteger(value))
        return Fail("XXI解析エラー(%d)\n【 DefaultDWORD[nNum] = 】の後に数値がありません");
    if (column < 0 || column >= numofDWORD_)
        return Fail("XXI解析エラー(%d)\n【 DefaultDWORD 】のセル番号がNumofDWORDの範囲外です");
    // Rows made after the cells were sized have none; they stay without.
    for (Row& row : rows_)
        if (std::size_t(column) < row.cells.size())
            row.cells[std::size_t(column)] = value;
    return true;
}

// Reads ", value" pairs until no comma follows and stores each in the next column of rows first to
// last: after row 3, ", 10, 20" puts 10 in column 0 and 20 in column 1. Columns not reached keep
// what they had. The rows are not checked here, so the caller has to do it.
bool CApp::ReadValues(int first, int last)
{
    for (std::size_t index = 0; tokens_.Match(","); ++index) {
        std::int32_t value;
        if (!tokens_.ReadInteger(value))
            return Fail("XXI解析エラー(%d)\n【 unsigned int { ..., 】の後に数値がありません");
        for (int row = first; row <= last; ++row) {
            std::vector<std::int32_t>& cells = rows_[std::size_t(row)].cells;
            if (index >= cells.size())
                return Fail("XXI解析エラー(%d)\nデータの個数がNumofDWORDを超えました");
            cells[index] = value;
        }
    }
    return true;
}

bool CApp::ReadDWORDBlock()
{
    if (!tokens_.Match("{"))
        return Fail("XXI解析エラー(%d)\n【 unsigned int 】の後に【 { 】がありません");
    // A negative NumofLink makes this negative too, so every row number is then refused.
    const int rowCount = std::min(numofLink_, std::int32_t(rows_.size()));
    // Each entry is a row number or a range such as [0-3], followed by its values. If the closing
    // brace is missing, the text runs out and the number read below fails, which ends the loop.
    while (!tokens_.Match("}")) {
        if (tokens_.Match("[")) {
            std::int32_t first, last;
            if (!tokens_.ReadInteger(first))
                return Fail("XXI解析エラー(%d)\n【 unsigned int { ... [ 】の後に数値がありません");
            if (!tokens_.Match("-"))
                return Fail("XXI解析エラー(%d)\n【 unsigned int { ... [nNum1 】の後に【 - 】がありません");
            if (!tokens_.ReadInteger(last))
                return Fail("XXI解析エラー(%d)\n【 unsigned int { ... [nNum1- 】の後に数値がありません");
            if (!tokens_.Match("]"))
                return Fail("XXI解析エラー(%d)\n【 unsigned int { ... [nNum1-nNum2 】の後に【 ] 】がありません");
            if (first < 0 || first >= rowCount || last < 0 || last >= rowCount) {
                // Printed directly because Fail passes only the line number.
                DebugPrint(Sjis("XXI解析エラー(%d)\n[%d - %d]の範囲がNumofLinkを超えました"), tokens_.GetLine(), first,
                           last);
                return false;
            }
            if (!ReadValues(first, last))
                return false;
            continue;
        }
        std::int32_t row;
        if (!tokens_.ReadInteger(row))
            return Fail("XXI解析エラー(%d)\n【 unsigned int { ... 】の後に数値がありません");
        if (row < 0 || row >= rowCount)
            return Fail("XXI解析エラー(%d)\n行番号がNumofLinkの範囲外です");
        if (!ReadValues(row, row))
            return false;
    }
    return true;
}

bool CApp::ReadDataBlock()
{
    if (!tokens_.Match("DWORD"))
        return Fail("XXI解析エラー(%d)\n【 data 】の後に【 unsigned int 】がありません");
    if (!tokens_.Match("{"))
        return Fail("XXI解析エラー(%d)\n【 data unsigned int 】の後に【 { 】がありません");
    while (!tokens_.Match("}")) {
        std::string key;
        if (!tokens_.ReadQuotedString(key))
            return Fail("XXI解析エラー(%d)\n【 data unsigned int 】のキーが文字列ではありません");
        if (!tokens_.Match("="))
            return Fail("XXI解析エラー(%d)\n【 data unsigned int 】キーの後に【 = 】がありません");
        std::int32_t value;
        if (!tokens_.ReadInteger(value))
            return Fail("XXI解析エラー(%d)\n【 data unsigned int { ... キー = 】の後に数値がありません");
        // A repeated key overwrites the earlier value.
        data_[key] = value;
    }
    return true;
}

// ---- binary form ----

bool CApp2::Load(const char* path)
{
    std::vector<unsigned char> bytes;
    if (!path || !filesystem::ReadFileToBuffer(path, bytes)) {
        DebugPrint(Sjis("XXIファイル【 %s 】読み込みに失敗しました"), path ? path : "");
        return false;
    }
    return LoadBytes(bytes, path);
}

bool CApp2::LoadBytes(const std::vector<unsigned char>& bytes, const char* path)
{
    // An empty file counts as loaded and changes nothing in the table.
    if (bytes.empty())
        return true;
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    std::string tag;
    if (!reader.ReadString(tag) || tag != "XI2") {
        DebugPrint(Sjis("%s\nヘッダエラー"), path ? path : "");
        return false;
    }
    std::int32_t dataCount;
    if (!reader.ReadInt(version_) || !reader.ReadInt(numofLink_) || !reader.ReadInt(numofDWORD_) ||
        !reader.ReadInt(numofString_) || !reader.ReadInt(dataCount))
        return false;

    // A negative row count is treated as no rows; the cell and string counts are then not checked,
    // as nothing is sized by them.
    const std::int64_t rows = std::max(numofLink_, 0);
    if (rows > 0) {
        // Every cell takes 4 bytes and every string at least its NUL: a count
        // the file cannot hold is refused before the rows are made.
        const std::int64_t perRow = std::int64_t(numofDWORD_) + numofString_;
        if (numofDWORD_ < 0 || numofString_ < 0 || !FitsLimits(rows, perRow))
            return false;
        // For 10 rows of 3 DWORDs and 2 strings at least 10 × (12 + 2) = 140 bytes must remain.
        const std::int64_t least = rows * (4 * std::int64_t(numofDWORD_) + numofString_);
        if (least > std::int64_t(reader.GetRemaining()))
            return false;
        rows_.assign(std::size_t(rows),
                     Row{std::vector<std::int32_t>(std::size_t(numofDWORD_), 0),
                         std::vector<std::string>(std::size_t(numofString_))});
    }
    const std::size_t readable = std::min(std::size_t(rows), rows_.size());
    // The cells of all rows come first and the strings of all rows after them, so the two loops
    // cannot be merged.
    for (std::size_t row = 0; row < readable; ++row)
        for (std::int32_t& cell : rows_[row].cells)
            if (!reader.ReadInt(cell))
                return false;
    for (std::size_t row = 0; row < readable; ++row)
        for (std::string& text : rows_[row].strings)
            if (!reader.ReadString(text))
                return false;
    // dataCount has no limit of its own: the map grows only by pairs actually read, and the first
    // failed read ends the load. Zero or less reads none.
    for (std::int32_t i = 0; i < dataCount; ++i) {
        std::string key;
        std::int32_t value;
        if (!reader.ReadString(key) || !reader.ReadInt(value))
            return false;
        data_[key] = value;
    }
    return true;
}

} // namespace xxi

// Makes a new loader on each call and hands it to the caller; an unknown id gives null.
IXXILoader* CreateXXILoader(const GUID& id)
{
    if (id == guids::XXITextLoader)
        return new xxi::CApp;
    if (id == guids::XXIBinaryLoader)
        return new xxi::CApp2;
    return nullptr;
}
