#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/ex/define_data_list.h"
#include "data/ex_text/numeral.h"
#include "data/ex_text/token_list.h"

// The parser of EX source text: reads a finished token list and creates its
// definitions (values, lists, tables, trees) in a definition list. The token
// list's cursor is the parse position; each step leaves it on the last token
// it consumed.
namespace exfile {

class CAnalyseFile {
public:
    explicit CAnalyseFile(std::string* log = nullptr) : log_(log) {}

    bool Parse(CTokenList& tokens, CDefineDataList& list);
    // A right-hand side, cursor on the "=".
    bool ParseValue(CDefineDataList& list, CTokenList& tokens, CDefineData& definition);

    // A table, cursor on the "(" of its column formats.
    bool ParseTable(CTokenList& tokens, CDefineData& table, CDefineDataList& list);
    bool ParseFormat(CTokenList& tokens, std::vector<CFormatData>& formats);
    // Cursor on the token before the "{".
    bool ParseRows(CTokenList& tokens, const std::vector<CFormatData>& formats,
                   std::vector<std::vector<CDefineData*>>& rows, CDefineDataList& list);
    // True when a key repeats or a table has two key columns.
    bool CheckTableKeys(const std::vector<CFormatData>& formats, const std::vector<std::vector<CDefineData*>>& rows);
    bool CheckIntKeys(std::size_t column, const std::vector<std::vector<CDefineData*>>& rows);
    bool CheckStringKeys(std::size_t column, const std::vector<std::vector<CDefineData*>>& rows);
    // A repeated key (true) among the cells of a key column of this type.
    bool CheckKeys(std::size_t column, const std::vector<std::vector<CDefineData*>>& rows, std::int32_t type);
    // Gives every nested cell its column formats; false when a nested column holds no table.
    bool CheckNestedTables(const std::vector<std::vector<CDefineData*>>& rows, const std::vector<CFormatData>& formats);

    // A tree, cursor on its first "*".
    bool ParseTree(CDefineData& tree, CDefineDataList& list, CTokenList& tokens);

    // The message and a line feed, to the debug output and the log.
    void Report(const char* message) const;
    // The message (the log gets no line feed after it) and, with a token, its
    // indented description line.
    void ReportAt(const CToken* token, const char* message) const;

    // A number read from source, before it lands in a definition or column.
    struct Value {
        std::int32_t type = 0; // 1 integer, 2 float
        std::int32_t integer = 0;
        float real = 0.0f;
    };

private:
    // The optional sign and cast in front of a value; the reports differ by place.
    enum class Place { kRightSide, kListElement, kTableData };
    struct Prefix {
        bool sign = false;
        bool negative = false;
        std::int32_t cast = 0; // 1 int, 2 float
    };
    bool ReadPrefix(CTokenList& tokens, Place place, const CToken*& token, Prefix& prefix);
    static void ApplyPrefix(Value& value, const Prefix& prefix);
    static void Store(const Value& value, CDefineData& definition);
    // Tokens from the "(" under the cursor to its match, evaluated.
    bool ReadExpression(CTokenList& tokens, const CToken* shortReportToken, Value& value);
    bool ParseList(CDefineDataList& list, CTokenList& tokens, CDefineData& definition);
    bool ParseListElement(CTokenList& tokens, CDefineData& element, const CToken& open, bool& endOfList);
    bool ParseFormatList(CTokenList& tokens, std::vector<CFormatData>& formats, int depth);
    bool ParseDefault(CTokenList& tokens, const std::string& typeWord, CFormatData& format);
    bool ParseRowBody(CTokenList& tokens, const std::vector<CFormatData>& formats,
                      std::vector<std::vector<CDefineData*>>& rows, CDefineDataList& list);
    bool ParseCell(CTokenList& tokens, const CFormatData& format, CDefineData& cell, CDefineDataList& list);

    std::string* log_;
    [[maybe_unused]] CDebugOutputWrapper debug_;
};

} // namespace exfile
