/*
 * Turns a token list into definitions by recursive descent. Parse reads a name at the top level,
 * and the token after it selects the parser for a value, a table or a tree. All of them share the
 * cursor inside the token list, and a parser must leave it on the last token it used, because the
 * loop in Parse steps forward from there. The first error is reported and ends the whole parse
 * with false, while definitions created up to then stay in the list.
 */
#include "data/ex_text/analyse_file.h"

#include "base/debug/debug_print.h"
#include "data/ex_text/reverse_polish_notation.h"
#include "platform/text/sjis.h"

namespace exfile {

namespace {
using platform::text::Sjis;
}

// Messages go to the debug output in any case, and to the log only if log_ is set.
void CAnalyseFile::Report(const char* message) const
{
    DebugPrint("%s\n", message);
    if (log_) {
        *log_ += message;
        *log_ += '\n';
    }
}

void CAnalyseFile::ReportAt(const CToken* token, const char* message) const
{
    DebugPrint("%s", message);
    if (log_)
        *log_ += message;
    if (!token)
        return;
    const std::string line = std::string("\x81\x40") + DescribeToken(*token) + "\n";
    // The text is passed as an argument, not as the format, since a token may contain percent
    // signs.
    DebugPrint("%s", line.c_str());
    if (log_)
        *log_ += line;
}

bool CAnalyseFile::Parse(CTokenList& tokens, CDefineDataList& list)
{
    // Parsing starts at the first token wherever an earlier pass left the cursor.
    tokens.SetCursor(0);
    for (const CToken* token = tokens.Current(); token; token = tokens.Next()) {
        if (token->kind == TOKEN_SYSTEM) {
            // Directives are stepped over here, not carried out. With #define at position 10 the
            // cursor moves to 13 and the loop's Next goes on to 14, so three operands are skipped;
            // #include and #gamename skip one. Other system tokens are skipped alone.
            if (token->text == "#define")
                tokens.SetCursor(tokens.GetCursor() + 3);
            else if (token->text == "#include" || token->text == "#gamename")
                tokens.SetCursor(tokens.GetCursor() + 1);
            continue;
        }
        if (token->kind != TOKEN_STRING && token->kind != TOKEN_DATANAME) {
            ReportAt(token, Sjis("定義データは 必ず定義名から記述してください"));
            return false;
        }
        // name and after are used again once the cursor has moved on, so the token list must not
        // be altered while a definition is being parsed.
        const CToken& name = *token;
        if (name.text.find('.') != std::string::npos) {
            ReportAt(&name, Sjis("定義名にはドット【.】を含めないでください"));
            return false;
        }
        const CToken* after = tokens.Next();
        if (!after) {
            ReportAt(nullptr, Sjis("定義名の後は【=】【(】【*】のみ有効です"));
            return false;
        }
        if (after->kind == TOKEN_EQUAL) {
            CDefineData* definition = list.CreateDefinition();
            // Marks a definition that stands by itself in the source; ParseList creates its
            // elements without setting this.
            definition->topLevel = 1;
            if (!ParseValue(list, tokens, *definition)) {
                ReportAt(after, Sjis("定義の解析に失敗しました"));
                return false;
            }
            // The name is given only after the value has parsed, so a failed definition does not
            // receive one.
            definition->SetName(name.text);
        } else if (after->kind == TOKEN_BLOCK_DEFINE_S) {
            CDefineData* definition = list.CreateDefinition();
            definition->topLevel = 1;
            if (!ParseTable(tokens, *definition, list)) {
                ReportAt(after, Sjis("２次元配列定義の解析に失敗しました"));
                return false;
            }
            // The two checks report in opposite senses: this one returns true when keys are
            // duplicated, the next returns true when the tables are in order.
            if (CheckTableKeys(definition->formats, definition->rows)) {
                ReportAt(after, Sjis("２次元配列定義のキーに重複がありました"));
                return false;
            }
            if (!CheckNestedTables(definition->rows, definition->formats)) {
                ReportAt(after, Sjis("２次元配列定義のフォーマットに不正がありました"));
                return false;
            }
            definition->SetName(name.text);
        } else if (after->kind == TOKEN_ASTERISK) {
            CDefineData* definition = list.CreateDefinition();
            definition->topLevel = 1;
            // Unlike the other two forms, the name is set first, so ParseTree receives a
            // definition that already has it.
            definition->SetName(name.text);
            if (!ParseTree(*definition, list, tokens)) {
                ReportAt(after, Sjis("ツリー定義の解析に失敗しました"));
                return false;
            }
        } else {
            ReportAt(after, Sjis("定義名の後は【=】【(】【*】のみ有効です"));
            return false;
        }
    }
    return true;
}

// Reads an optional sign and then an optional type, in that order, and leaves token on what
// follows. A second sign, or a sign after the type, is not consumed and makes the caller report an
// error. token must not be null on entry; place only selects how a lone sign is reported.
bool CAnalyseFile::ReadPrefix(CTokenList& tokens, Place place, const CToken*& token, Prefix& prefix)
{
    if (token->kind == TOKEN_PLUS || token->kind == TOKEN_MINUS) {
        prefix.sign = true;
        prefix.negative = token->kind == TOKEN_MINUS;
        token = tokens.Next();
        if (!token) {
            if (place == Place::kRightSide)
                Report(Sjis("符号のみは定義できません"));
            else if (place == Place::kListElement)
                ReportAt(nullptr, Sjis("符号のみは定義できません"));
            else
                Report(Sjis("符号を代入することはできません"));
            return false;
        }
    }
    if (token->kind == TOKEN_DATATYPE) {
        if (token->text == "string" || token->text == "key") {
            ReportAt(token, Sjis("【string】【key】への明示的型変換は行えません"));
            return false;
        }
        // string and key were refused above, so whatever is not int is taken as float.
        prefix.cast = token->text == "int" ? kEXInt : kEXFloat;
        // Kept for the report, because token is null when nothing follows the type.
        const CToken* type = token;
        token = tokens.Next();
        if (!token) {
            ReportAt(type, Sjis("型のみは定義できません"));
            return false;
        }
    }
    return true;
}

void CAnalyseFile::ApplyPrefix(Value& value, const Prefix& prefix)
{
    // The sign is applied before the cast, so minus, int, 2.5 passes -2.5 to TruncateToInt.
    // Integers are negated in unsigned arithmetic because negating -2147483648 would overflow a
    // signed int; here it wraps back to the same value.
    if (prefix.negative) {
        if (value.type == kEXFloat)
            value.real *= -1.0f;
        else
            value.integer = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value.integer));
    }
    if (prefix.cast == kEXInt && value.type == kEXFloat)
        value = Value{kEXInt, TruncateToInt(value.real), 0.0f};
    else if (prefix.cast == kEXFloat && value.type == kEXInt)
        value = Value{kEXFloat, 0, static_cast<float>(value.integer)};
}

// Whatever is not float is stored as an integer, so callers must have settled the value's type
// first.
void CAnalyseFile::Store(const Value& value, CDefineData& definition)
{
    definition.type = value.type;
    if (value.type == kEXFloat)
        definition.SetFloat(value.real);
    else
        definition.SetInt(value.integer);
}

// Expects the cursor on the opening bracket and leaves it on the matching closing one. The tokens,
// outer brackets included, are copied and then built into a notation that is evaluated to one
// number.
bool CAnalyseFile::ReadExpression(CTokenList& tokens, const CToken* shortReportToken, Value& value)
{
    std::vector<CToken> collected{*tokens.Current()};
    // The bracket under the cursor is already counted. For ( 1 + ( 2 ) ) opened reaches 2, the
    // first closing bracket makes closed 1, and the second ends the loop.
    int opened = 1;
    int closed = 0;
    while (opened != closed) {
        const CToken* token = tokens.Next();
        if (!token) {
            // List elements pass null here, so their report carries no token description.
            ReportAt(shortReportToken, Sjis("式の構文が正しくありません"));
            return false;
        }
        collected.push_back(*token);
        if (token->kind == TOKEN_BLOCK_DEFINE_S)
            ++opened;
        else if (token->kind == TOKEN_BLOCK_DEFINE_E)
            ++closed;
    }
    CReversePolishNotation notation;
    if (!notation.Build(collected)) {
        ReportAt(&collected.back(), Sjis("式の作成に失敗しました"));
        return false;
    }
    CNumeral result;
    if (!notation.Evaluate(result)) {
        ReportAt(&collected.back(), Sjis("式の計算に失敗しました"));
        return false;
    }
    // An expression keeps the kind of its result: a real becomes a float, anything else an
    // integer.
    value = result.kind == CNumeral::kReal ? Value{kEXFloat, result.integer, result.real}
                                           : Value{kEXInt, result.integer, result.real};
    return true;
}

bool CAnalyseFile::ParseValue(CDefineDataList& list, CTokenList& tokens, CDefineData& definition)
{
    const CToken* token = tokens.Next();
    if (!token) {
        Report(Sjis("右辺が存在しません"));
        return false;
    }
    Prefix prefix;
    if (!ReadPrefix(tokens, Place::kRightSide, token, prefix))
        return false;
    // A sign or a type is allowed only before a number or a bracketed expression. Strings and
    // lists with a prefix leave the switch with value.type still 0 and end in the shared error
    // below.
    const bool plain = !prefix.sign && !prefix.cast;
    Value value;
    switch (token->kind) {
    case TOKEN_NUMERAL:
        // Integer is tried first, so text that reads as both becomes an int unless a float cast
        // follows in ApplyPrefix.
        if (TextToInt(token->text, value.integer)) {
            value.type = kEXInt;
        } else if (TextToFloat(token->text, value.real)) {
            value.type = kEXFloat;
        } else {
            ReportAt(token, Sjis("【int】【float】への型変換が行えませんでした"));
            return false;
        }
        break;
    case TOKEN_STRING:
        if (!plain)
            break;
        definition.type = kEXString;
        definition.SetString(token->text);
        return true;
    case TOKEN_BLOCK_ARRAY_S:
        if (!plain)
            break;
        return ParseList(list, tokens, definition);
    case TOKEN_BLOCK_DEFINE_S:
        if (!ReadExpression(tokens, token, value))
            return false;
        break;
    default: break;
    }
    if (value.type == 0) {
        ReportAt(token, Sjis("定義の右辺が不正です"));
        return false;
    }
    ApplyPrefix(value, prefix);
    Store(value, definition);
    return true;
}

bool CAnalyseFile::ParseListElement(CTokenList& tokens, CDefineData& element, const CToken& open, bool& endOfList)
{
    // The caller has already moved onto the element's first token, so this reads Current where
    // ParseValue reads Next.
    const CToken* token = tokens.Current();
    Prefix prefix;
    if (!ReadPrefix(tokens, Place::kListElement, token, prefix))
        return false;
    const bool plain = !prefix.sign && !prefix.cast;
    Value value;
    if (token->kind == TOKEN_NUMERAL) {
        if (TextToInt(token->text, value.integer)) {
            value.type = kEXInt;
        } else if (TextToFloat(token->text, value.real)) {
            value.type = kEXFloat;
        } else {
            ReportAt(token, Sjis("【int】【float】への型変換が行えませんでした"));
            return false;
        }
    } else if (token->kind == TOKEN_STRING && plain) {
        element.type = kEXString;
        element.SetString(token->text);
        return true;
    } else if (token->kind == TOKEN_BLOCK_DEFINE_S) {
        if (!ReadExpression(tokens, nullptr, value))
            return false;
    } else if (token->kind == TOKEN_BLOCK_ARRAY_E && plain) {
        // A closing bracket in place of an element is accepted, which allows a trailing comma: [1,
        // 2,] yields two elements. For [] the caller finds no elements and reports it.
        endOfList = true;
        return true;
    } else {
        // An opening list bracket also ends up here, so a list cannot directly contain another
        // list.
        ReportAt(&open, Sjis("配列にデータが記入されていません"));
        return false;
    }
    ApplyPrefix(value, prefix);
    Store(value, element);
    return true;
}

bool CAnalyseFile::ParseList(CDefineDataList& list, CTokenList& tokens, CDefineData& definition)
{
    definition.type = kEXList;
    // The opening token is copied so that later errors can point to the start of the list after
    // the cursor has moved.
    const CToken open = *tokens.Current();
    const char* const malformed = Sjis("配列定義が不正です");
    if (!tokens.Next()) {
        ReportAt(&open, malformed);
        return false;
    }
    std::vector<CDefineData*> elements;
    for (;;) {
        CDefineData* element = list.CreateDefinition();
        bool end = false;
        if (!ParseListElement(tokens, *element, open, end))
            return false;
        if (end)
            break;
        elements.push_back(element);
        const CToken* token = tokens.Next();
        if (!token) {
            ReportAt(&open, malformed);
            return false;
        }
        // After an element only a closing bracket or a comma may follow. The bracket stays under
        // the cursor for Parse to step past; after a comma the cursor moves on to the next
        // element.
        if (token->kind == TOKEN_BLOCK_ARRAY_E)
            break;
        if (token->kind != TOKEN_COMMA) {
            ReportAt(&open, Sjis("配列定義の最後は]で終わらせてください"));
            return false;
        }
        if (!tokens.Next()) {
            ReportAt(&open, malformed);
            return false;
        }
    }
    if (elements.empty()) {
        ReportAt(&open, Sjis("配列にデータが記入されていません"));
        return false;
    }
    // Assigned only once the whole list has parsed, so an error part way leaves
    // definition.elements as it was.
    definition.elements = std::move(elements);
    return true;
}

} // namespace exfile
