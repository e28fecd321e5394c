/*
 * Turns property text into definitions by descending from Parse through ReadValues to ReadValue,
 * all drawing on one token reader that moves forward as they go. ReadValue fails without a word
 * and its callers report, so one bad value is reported by ReadValues and again by Parse. Repeated
 * names are kept as separate definitions in text order.
 */
#include "engine3d/model/prp_data.h"

#include "base/fileimage/text_utils.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/token_file.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

bool CPRPData::Parse(const char* text, std::size_t length)
{
    definitions.clear();
    CTokenFile tokens(text, text ? length : 0);
    for (;;) {
        CPRPDefine define;
        int kind = CTokenFile::kError;
        if (!tokens.ReadToken(define.name, kind)) {
            // The end of the text is accepted only here, between definitions; text that stops
            // after "=" fails while its value is read.
            if (kind == CTokenFile::kEnd)
                return true;
            return ReportSealEngineError("%s", Sjis("PRP識別子の取得に失敗しました"));
        }
        if (kind != CTokenFile::kIdentifier)
            return ReportSealEngineError(Sjis("PRP識別子として取り扱えない文字列が現れました\n【 %s 】"),
                                         define.name.c_str());
        if (!tokens.MatchToken("="))
            return ReportSealEngineError("%s", Sjis("PRP識別子の後に【 = 】がありません"));
        if (!ReadValues(define, tokens))
            return ReportSealEngineError("%s", Sjis("PRP定義データ取得に失敗しました"));
        definitions.push_back(std::move(define));
    }
}

bool CPRPData::ReadValues(CPRPDefine& define, CTokenFile& tokens)
{
    if (!tokens.MatchToken("(")) {
        CPRPValue value;
        if (!ReadValue(tokens, value))
            return ReportSealEngineError("%s", Sjis("PRP値の取得に失敗しました"));
        define.values.push_back(std::move(value));
        return true;
    }
    // "(1, 2)" reads 1, finds no ")", passes the ",", reads 2 and stops at ")". A value is read
    // before ")" is looked for, so a successful list has at least one entry.
    for (;;) {
        CPRPValue value;
        if (!ReadValue(tokens, value))
            return ReportSealEngineError("%s", Sjis("値リスト内のPRP値の取得に失敗しました"));
        define.values.push_back(std::move(value));
        if (tokens.MatchToken(")"))
            return true;
        if (!tokens.MatchToken(","))
            return ReportSealEngineError("%s", Sjis("値リスト内のPRP値の後に【 , 】がありませんでした"));
    }
}

bool CPRPData::ReadValue(CTokenFile& tokens, CPRPValue& value)
{
    std::string text;
    int kind = CTokenFile::kError;
    if (!tokens.ReadToken(text, kind))
        return false;
    // The type is set before the number is converted, so a value may be half filled on failure;
    // ReadValues stores it only on success.
    switch (kind) {
    case CTokenFile::kInteger: value.type = CPRPValue::kInteger; return ParseInt(text.c_str(), value.integer);
    case CTokenFile::kReal: value.type = CPRPValue::kReal; return ParseFloat(text.c_str(), value.real);
    case CTokenFile::kIdentifier:
        value.type = CPRPValue::kIdentifier;
        value.identifier = std::move(text);
        return true;
    case CTokenFile::kString:
        value.type = CPRPValue::kString;
        value.string = std::move(text);
        return true;
    default: return false;
    }
}

} // namespace sealengine
