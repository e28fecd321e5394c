// The string instructions: the handlers of the string opcodes and of the
// shortcut opcodes on string slots (string_instructions.h lists them).
//
// Sections, each opened by its marker line "// [name]":
//   [helpers]   page and slot access, comparisons and lengths the handlers share
//   [making]    S_PUSH, S_POP, S_ADD, S_ASSIGN, S_REF, S_PLUSA2 and appending
//   [comparing] equality, order, lengths, S_EMPTY and S_FIND
//   [cutting]   S_GETPART, S_ERASE2, S_PUSHBACK2 and S_POPBACK2
//   [numbers]   STOI, I_STRING, FTOS and S_MOD
//   [shortcuts] the SH_ forms on local, member and global string slots
#include <bit>
#include <climits>
#include <cstdint>
#include <string>

#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"
#include "vm/format/value_format.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/image/jab_file.h"
#include "vm/image/program_tables.h"
#include "vm/instructions/handlers.h"
#include "vm/instructions/slot_access.h"
#include "vm/instructions/string_instructions.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm::instructions {
// [helpers] Page and slot access, comparisons and lengths the handlers share.
namespace {

using platform::text::Sjis;

inline CPage* PageOf(CJaffaVM& vm, std::int32_t number)
{
    return number < 0 ? nullptr : vm.PageManager().GetPage(number);
}

// A page whose text is written: writing text into a page of slots would destroy them.
inline CPage* StringPageOf(CJaffaVM& vm, std::int32_t number)
{
    CPage* page = PageOf(vm, number);
    return page && page->GetKind() == kPageString ? page : nullptr;
}

inline std::string TextOf(const CPage* page)
{
    return std::string(page->GetText(), static_cast<std::size_t>(page->GetTextLength()));
}

inline bool IsLeadAt(const std::string& text, std::size_t pos)
{
    return platform::text::CSjisCursor::LengthAt(text, pos) == 2;
}

// A text of no bytes; a page without memory reads as "" everywhere else, so it is empty too.
inline bool IsEmptyText(const CPage* page) { return page->GetTextLength() == 0; }

// Constant k of the image's string table; false when there is none.
inline bool Constant(CJaffaVM& vm, std::int32_t k, std::string& text)
{
    return vm.Image().GetStringCount() > 0 && vm.Image().GetString(k, text);
}

// The string page whose number the slot holds; a report under `name` and null otherwise.
CPage* SlotString(CJaffaVM& vm, const char* name, const std::int32_t* slot)
{
    if (!slot)
        return nullptr;
    if (CPage* page = StringPageOf(vm, *slot))
        return page;
    vm.ReportInstructionError(name, Sjis("文字列ページ[%d]の取得に失敗しました"), *slot);
    return nullptr;
}

// The string page that a reference (page, index) popped from the stack names.
CPage* ReferencedString(CJaffaVM& vm, const char* name)
{
    std::int32_t words[2]; // index page
    if (!vm.PopWords(words, 2))
        return nullptr;
    CPage* page = PageOf(vm, words[1]);
    const std::int32_t* slot = SlotIn(page, words[0]);
    if (!slot) {
        ReportSlotError(vm, name, page, words[1], words[0]);
        return nullptr;
    }
    return SlotString(vm, name, slot);
}

// An error for a constant operand outside the table.
bool ReportConstant(CJaffaVM& vm, const char* name, std::int32_t k)
{
    return vm.ReportError(Sjis("存在しない文字列データ%d：命令コード【 %s 】"), k, name);
}

bool TextLess(const std::string& a, const std::string& b) { return a.compare(b) < 0; } // unsigned bytes, as strcmp

template <typename Compare>
void CompareOperands(CJaffaVM& vm, const char* name, Compare compare)
{
    std::string t, s;
    if (vm.PopStringOperand(name, t) && vm.PopStringOperand(name, s))
        vm.Push(compare(s, t) ? 1 : 0);
}

// s t → s = t or s ≠ t; missing operands are reported under "S_LT", as scripts have always seen them.
void Equality(CJaffaVM& vm, bool wantEqual)
{
    std::int32_t words[2]; // t s
    if (!vm.PopWords(words, 2))
        return;
    const CPage* t = PageOf(vm, words[0]);
    if (!t) {
        vm.ReportInstructionError("S_LT", Sjis("関数ページの取得に失敗%d"), words[0]);
        return;
    }
    const CPage* s = PageOf(vm, words[1]);
    if (!s) {
        vm.ReportInstructionError("S_LT", Sjis("関数ページの取得に失敗%d"), words[1]);
        return;
    }
    const bool equal = !s->DiffersFrom(t);
    vm.Push(equal == wantEqual ? 1 : 0);
    vm.PageManager().ReleasePage(words[1]);
    vm.PageManager().ReleasePage(words[0]);
}

// ref → length of the referenced string.
void ReferencedLength(CJaffaVM& vm, const char* name, bool bytes)
{
    std::int32_t words[2]; // index page
    if (!vm.PopWords(words, 2))
        return;
    const std::int32_t* slot = SlotIn(PageOf(vm, words[1]), words[0]);
    if (!slot) {
        vm.ReportInstructionError(name, Sjis("文字列ページ番号の取得に失敗しました\nPage = %d, Index = %d"), words[1],
                                  words[0]);
        return;
    }
    const CPage* page = PageOf(vm, *slot);
    if (!page) {
        vm.ReportInstructionError(name, Sjis("文字列ページ[%d]の取得に失敗しました"), *slot);
        return;
    }
    vm.Push(bytes ? page->GetTextLength() : page->CharLength());
}

// s → length of s; s released.
void TemporaryLength(CJaffaVM& vm, const char* name, bool bytes)
{
    std::int32_t number;
    if (!vm.Pop(number))
        return;
    const CPage* page = PageOf(vm, number);
    if (!page) {
        vm.ReportInstructionError(name, Sjis("文字列ページ[%d]の取得に失敗しました"), number);
        return;
    }
    if (!vm.Push(bytes ? page->GetTextLength() : page->CharLength()))
        return;
    if (!vm.PageManager().ReleasePage(number))
        vm.ReportError(Sjis("存在しない文字列ページを削除しようとしている：命令コード【 %s 】"), name);
}

// Pushes a new string page holding `text`; false (nothing pushed) when it cannot be made.
bool PushNewString(CJaffaVM& vm, const std::string& text)
{
    int number = -1;
    if (!vm.PageManager().NewStringPageFromText(text.c_str(), number))
        return false;
    if (!vm.Push(number)) {
        vm.PageManager().ReleasePage(number);
        return false;
    }
    return true;
}

// The bytes of a character code: low byte first for codes above 255; a zero byte ends them.
std::string CharacterBytes(std::int32_t code)
{
    char bytes[3] = {};
    bytes[0] = static_cast<char>(code & 0xFF);
    if (code >= 256)
        bytes[1] = static_cast<char>((code >> 8) & 0xFF);
    return std::string(bytes);
}

// An int read the way "%d" scans one: blanks, a sign, decimal digits; 0 when
// there is none. Values past the int range stop at its bounds.
std::int32_t ScanInt(const std::string& text)
{
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    std::int64_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10 + (text[pos] - '0');
        if (value > std::int64_t{INT_MAX} + 1)
            value = std::int64_t{INT_MAX} + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<std::int32_t>(value);
}

// Full-width digits become ASCII digits; every other character is kept.
std::string AsciiDigits(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsLeadAt(text, i)) {
            out += text[i];
            continue;
        }
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (static_cast<unsigned char>(text[i]) == 0x82 && second >= 0x4F && second <= 0x58) {
            out += static_cast<char>('0' + (second - 0x4F));
        } else {
            out += text[i];
            out += text[i + 1];
        }
        ++i;
    }
    return out;
}

// Slot getters of the shortcut forms, by the variable's scope.
CPage* LocalString(CJaffaVM& vm, const char* name, std::int32_t index)
{
    return SlotString(vm, name, LocalSlot(vm, name, index));
}
CPage* StructString(CJaffaVM& vm, const char* name, std::int32_t index)
{
    return SlotString(vm, name, StructSlot(vm, name, index));
}
CPage* GlobalString(CJaffaVM& vm, const char* name, std::int32_t index)
{
    return SlotString(vm, name, GlobalSlot(vm, name, index));
}
using StringGetter = CPage* (*)(CJaffaVM& vm, const char* name, std::int32_t index);

// slot k → b := text(slot) = constant k (or ≠).
void SlotEqualsConstant(CJaffaVM& vm, const char* name, StringGetter get, bool wantEqual)
{
    std::int32_t index, k;
    if (!vm.ReadOperand(index) || !vm.ReadOperand(k))
        return;
    const CPage* page = get(vm, name, index);
    if (!page)
        return;
    std::string constant;
    if (!Constant(vm, k, constant)) {
        ReportConstant(vm, name, k);
        return;
    }
    vm.Push(page->EqualsText(constant.c_str()) == wantEqual ? 1 : 0);
}

// member m, local n → b := text(member m) = text(local n) (or ≠).
void MemberEqualsLocal(CJaffaVM& vm, const char* name, bool wantEqual)
{
    std::int32_t m, n;
    if (!vm.ReadOperand(m) || !vm.ReadOperand(n))
        return;
    const CPage* member = StructString(vm, name, m);
    const CPage* local = member ? LocalString(vm, name, n) : nullptr;
    if (local)
        vm.Push(member->DiffersFrom(local) != wantEqual ? 1 : 0);
}

// slot → b := text(slot) is empty.
void SlotEmpty(CJaffaVM& vm, const char* name, StringGetter get)
{
    std::int32_t index;
    if (!vm.ReadOperand(index))
        return;
    if (const CPage* page = get(vm, name, index))
        vm.Push(IsEmptyText(page) ? 1 : 0);
}

// slot → s := a new page with a copy of text(slot), or -1.
void SlotCopy(CJaffaVM& vm, const char* name, SlotGetter get)
{
    std::int32_t index;
    if (!vm.ReadOperand(index))
        return;
    const std::int32_t* slot = get(vm, name, index);
    if (!slot)
        return;
    const std::int32_t number = StringPageOf(vm, *slot) ? vm.PageManager().NewStringPageCopy(*slot) : -1;
    if (!vm.Push(number) && number >= 0)
        vm.PageManager().ReleasePage(number);
}

// Copies `source` into the string page d; a failure is reported under `name`.
void AssignText(CJaffaVM& vm, const char* name, std::int32_t d, const CPage* source)
{
    CPage* target = StringPageOf(vm, d);
    if (!target || !source || !target->CopyString(source))
        vm.ReportInstructionError(name, "%s", Sjis("copyStringに失敗しました"));
}

// d slot → text(d) := text(slot).
void AssignFromSlot(CJaffaVM& vm, const char* name, StringGetter get)
{
    std::int32_t index, d;
    if (!vm.ReadOperand(index) || !vm.Pop(d))
        return;
    if (const CPage* source = get(vm, name, index))
        AssignText(vm, name, d, source);
}

} // namespace

// [making] Making, copying and joining.

void Exec_S_PUSH(CJaffaVM& vm)
{
    std::int32_t k;
    if (!vm.ReadOperand(k))
        return;
    std::string text;
    if (!Constant(vm, k, text)) {
        ReportConstant(vm, "S_PUSH", k);
        return;
    }
    if (!PushNewString(vm, text))
        vm.ReportError("%s", Sjis("文字列ページの生成に失敗：命令コード【 S_PUSH 】"));
}

void Exec_S_POP(CJaffaVM& vm)
{
    std::int32_t s;
    if (vm.Pop(s) && !vm.PageManager().ReleasePage(s))
        vm.ReportError("%s", Sjis("存在しない文字列ページを削除しようとしている：命令コード【 S_POP 】"));
}

void Exec_S_ADD(CJaffaVM& vm)
{
    std::int32_t words[2]; // t s
    if (!vm.PopWords(words, 2))
        return;
    const CPage* s = StringPageOf(vm, words[1]);
    if (!s) {
        vm.ReportError("%s", Sjis("ページの取得に失敗１：命令コード【 S_ADD 】"));
        return;
    }
    const CPage* t = PageOf(vm, words[0]);
    if (!t) {
        vm.ReportError("%s", Sjis("ページの取得に失敗２：命令コード【 S_ADD 】"));
        return;
    }
    const std::string joined = TextOf(s) + TextOf(t);
    if (!vm.PageManager().ReleasePage(words[0])) {
        vm.ReportError("%s", Sjis("存在しない文字列ページを削除しようとしている：命令コード【 S_ADD 】"));
        return;
    }
    // Looked up again: when both words named one page, the release may have freed it.
    CPage* target = StringPageOf(vm, words[1]);
    if (!target || !target->SetText(joined.data(), static_cast<int>(joined.size()))) {
        vm.ReportError("%s", Sjis("代入エラー：命令コード【 S_ADD 】"));
        return;
    }
    vm.Push(words[1]);
}

void Exec_S_ASSIGN(CJaffaVM& vm)
{
    std::int32_t words[2]; // s d
    if (!vm.PopWords(words, 2))
        return;
    CPage* d = StringPageOf(vm, words[1]);
    if (!d) {
        vm.ReportError(Sjis("ページの取得に失敗１:%d：命令コード【  S_ASSIGN 】"), words[1]);
        return;
    }
    const CPage* s = PageOf(vm, words[0]);
    if (!s) {
        vm.ReportError("%s", Sjis("ページの取得に失敗２：命令コード【  S_ASSIGN 】"));
        return;
    }
    if (!d->CopyString(s)) {
        vm.ReportInstructionError("S_ASSIGN", "%s", Sjis("copyStringに失敗しました"));
        return;
    }
    vm.Push(words[0]);
}

void Exec_S_REF(CJaffaVM& vm)
{
    std::int32_t words[2]; // index page
    if (!vm.PopWords(words, 2))
        return;
    CPage* page = PageOf(vm, words[1]);
    if (!page) {
        vm.ReportError(Sjis("関数ページの取得に失敗１　%d：命令コード【 S_REF 】"), words[1]);
        return;
    }
    const std::int32_t* slot = SlotIn(page, words[0]);
    if (!slot) {
        vm.ReportInstructionError("S_REF", Sjis("string配列範囲外エラー\nPage = %d, Index = %d"), words[1], words[0]);
        return;
    }
    if (!PageOf(vm, *slot)) {
        vm.ReportError(Sjis("関数ページの取得に失敗２　%d：命令コード【 S_REF 】"), *slot);
        return;
    }
    const int copy = vm.PageManager().NewStringPageCopy(*slot);
    if (copy < 0) {
        vm.ReportError("%s", Sjis("文字列ページの生成に失敗：命令コード【 S_REF 】"));
        return;
    }
    if (!vm.Push(copy))
        vm.PageManager().ReleasePage(copy);
}

void Exec_S_PLUSA2(CJaffaVM& vm)
{
    static constexpr const char* kName = "S_PLUSA2";
    std::int32_t sNumber, dNumber;
    if (!vm.Pop(sNumber))
        return;
    const CPage* s = PageOf(vm, sNumber);
    if (!s) {
        vm.ReportInstructionError(kName, Sjis("関数ページの取得に失敗%d"), sNumber);
        return;
    }
    if (!vm.Pop(dNumber))
        return;
    CPage* d = StringPageOf(vm, dNumber);
    if (!d) {
        vm.ReportInstructionError(kName, Sjis("ページ【 %d 】の取得に失敗しました"), dNumber);
        return;
    }
    if (!d->AppendString(s)) {
        vm.ReportInstructionError(kName, "%s", Sjis("copyStringに失敗しました"));
        return;
    }
    const int copy = vm.PageManager().NewStringPageCopy(dNumber);
    if (copy < 0) {
        vm.ReportInstructionError(kName, "%s", Sjis("一時文字列オブジェクトの生成に失敗しました"));
        return;
    }
    if (!vm.Push(copy)) {
        vm.PageManager().ReleasePage(copy);
        return;
    }
    if (!vm.PageManager().ReleasePage(sNumber))
        vm.ReportInstructionError(kName, "%s", Sjis("存在しない文字列ページを削除しようとしている"));
}

bool AppendAsStatement(CJaffaVM& vm, std::int32_t dNumber, std::int32_t sNumber)
{
    // Only a string tail: releasing a page of another kind may run script code.
    CPage* s = StringPageOf(vm, sNumber);
    CPage* d = StringPageOf(vm, dNumber);
    if (!s || !d)
        return false;
    const long long total = static_cast<long long>(d->GetTextLength()) + s->GetTextLength();
    if (total + 1 > CPage::kMaxBytes || !d->ReserveText(static_cast<int>(total + 1)))
        return false;
    // The result page is still made and released, so that pages are numbered
    // as after the two instructions; it just never receives the text.
    CPageManager& pages = vm.PageManager();
    const int result = pages.NewStringPage();
    if (result < 0)
        return false;
    d->AppendString(s); // room was reserved: it cannot fail
    pages.ReleasePage(sNumber);
    pages.ReleasePage(result);
    return true;
}

// [comparing] Comparing and measuring.

void Exec_S_EQ(CJaffaVM& vm) { Equality(vm, true); }
void Exec_S_NE(CJaffaVM& vm) { Equality(vm, false); }

void Exec_S_LT(CJaffaVM& vm)
{
    CompareOperands(vm, "S_LT", [](auto& s, auto& t) { return TextLess(s, t); });
}
void Exec_S_GT(CJaffaVM& vm)
{
    CompareOperands(vm, "S_GT", [](auto& s, auto& t) { return TextLess(t, s); });
}
void Exec_S_LTE(CJaffaVM& vm)
{
    CompareOperands(vm, "S_LTE", [](auto& s, auto& t) { return !TextLess(t, s); });
}
void Exec_S_GTE(CJaffaVM& vm)
{
    CompareOperands(vm, "S_GTE", [](auto& s, auto& t) { return !TextLess(s, t); });
}

void Exec_S_LENGTH(CJaffaVM& vm) { ReferencedLength(vm, "S_LENGTH", false); }
void Exec_S_LENGTHBYTE(CJaffaVM& vm) { ReferencedLength(vm, "S_LENGTHBYTE", true); }
void Exec_S_LENGTH2(CJaffaVM& vm) { TemporaryLength(vm, "S_LENGTH2", false); }
void Exec_S_LENGTHBYTE2(CJaffaVM& vm) { TemporaryLength(vm, "S_LENGTHBYTE2", true); }

void Exec_S_EMPTY(CJaffaVM& vm)
{
    std::int32_t number;
    if (!vm.Pop(number))
        return;
    const CPage* page = PageOf(vm, number);
    if (!page) {
        vm.ReportInstructionError("S_EMPTY", Sjis("関数ページの取得に失敗%d"), number);
        return;
    }
    if (!vm.Push(IsEmptyText(page) ? 1 : 0))
        return;
    if (!vm.PageManager().ReleasePage(number))
        vm.ReportInstructionError("S_EMPTY", "%s", Sjis("存在しない文字列ページを削除しようとしている"));
}

void Exec_S_FIND(CJaffaVM& vm)
{
    std::string pattern, text;
    if (!vm.PopStringOperand("S_FIND", pattern) || !vm.PopStringOperand("S_FIND", text))
        return;
    std::int32_t index = 0;
    for (std::size_t pos = 0; pos < text.size(); ++index) {
        if (text.compare(pos, pattern.size(), pattern) == 0 && pos + pattern.size() <= text.size()) {
            vm.Push(index);
            return;
        }
        pos += IsLeadAt(text, pos) ? 2 : 1;
    }
    vm.Push(-1);
}

// [cutting] Cutting and changing.

void Exec_S_GETPART(CJaffaVM& vm)
{
    static constexpr const char* kName = "S_GETPART";
    std::int32_t words[3]; // length start s
    if (!vm.PopWords(words, 3))
        return;
    const CPage* s = PageOf(vm, words[2]);
    if (!s) {
        vm.ReportInstructionError(kName, Sjis("関数ページの取得に失敗%d"), words[2]);
        return;
    }
    const std::string part = s->Substring(words[1] < 0 ? 0 : words[1], words[0]);
    if (!PushNewString(vm, part)) {
        vm.ReportInstructionError(kName, "%s", Sjis("文字列ページの生成に失敗"));
        return;
    }
    if (!vm.PageManager().ReleasePage(words[2]))
        vm.ReportInstructionError(kName, "%s", Sjis("存在しない文字列ページを削除しようとしている"));
}

void Exec_S_ERASE2(CJaffaVM& vm)
{
    std::int32_t words[3]; // discarded index d
    if (!vm.PopWords(words, 3))
        return;
    CPage* d = StringPageOf(vm, words[2]);
    if (!d) {
        vm.ReportInstructionError("S_ERASE2", Sjis("文字列ページの取得に失敗しました\nPage = %d"), words[2]);
        return;
    }
    d->EraseChar(words[1]);
}

void Exec_S_PUSHBACK2(CJaffaVM& vm)
{
    std::int32_t words[2]; // code d
    if (!vm.PopWords(words, 2))
        return;
    CPage* d = StringPageOf(vm, words[1]);
    if (!d) {
        vm.ReportInstructionError("S_PUSHBACK2", Sjis("文字列ページの取得に失敗しました\nPage = %d"), words[1]);
        return;
    }
    const std::string character = CharacterBytes(words[0]);
    if (!d->AppendText(character.data(), static_cast<int>(character.size())))
        vm.ReportInstructionError("S_PUSHBACK2", "%s", Sjis("文字列データ設定に失敗しました"));
}

void Exec_S_POPBACK2(CJaffaVM& vm)
{
    std::int32_t number;
    if (!vm.Pop(number))
        return;
    CPage* d = StringPageOf(vm, number);
    if (!d) {
        vm.ReportInstructionError("S_POPBACK2", Sjis("文字列ページの取得に失敗しました\nPage = %d"), number);
        return;
    }
    const std::string text = TextOf(d);
    if (text.empty())
        return;
    std::size_t last = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += IsLeadAt(text, pos) ? 2 : 1)
        last = pos;
    if (!d->SetText(text.data(), static_cast<int>(last)))
        vm.ReportInstructionError("S_POPBACK2", "%s", Sjis("文字列データ設定に失敗しました"));
}

// [numbers] Numbers and texts.

void Exec_STOI(CJaffaVM& vm)
{
    std::string text;
    if (vm.PopStringOperand("STOI", text))
        vm.Push(ScanInt(AsciiDigits(text)));
}

void Exec_I_STRING(CJaffaVM& vm)
{
    std::int32_t n;
    if (vm.Pop(n) && !PushNewString(vm, FormatDecimal(n)))
        vm.ReportError("%s", Sjis("文字列ページの作成に失敗：命令コード【 I_STRING 】"));
}

void Exec_FTOS(CJaffaVM& vm)
{
    std::int32_t words[2]; // precision x
    if (!vm.PopWords(words, 2))
        return;
    if (!PushNewString(vm, FormatFixed(std::bit_cast<float>(words[1]), words[0])))
        vm.ReportInstructionError("FTOS", "%s", Sjis("文字列ページの作成に失敗"));
}

void Exec_S_MOD(CJaffaVM& vm)
{
    static constexpr const char* kName = "S_MOD";
    std::int32_t type;
    if (!vm.Pop(type))
        return;
    const COutputConversion conversion;
    std::string format, result;
    switch (type) {
    case 2:
    case 48: {
        std::int32_t value;
        if (!vm.Pop(value) || !vm.PopStringOperand(kName, format))
            return;
        conversion.FormatInt(format.c_str(), value, result);
        break;
    }
    case 3: {
        std::int32_t bits;
        if (!vm.Pop(bits) || !vm.PopStringOperand(kName, format))
            return;
        conversion.FormatFloat(format.c_str(), std::bit_cast<float>(bits), result);
        break;
    }
    case 4: {
        std::string value;
        if (!vm.PopStringOperand(kName, value) || !vm.PopStringOperand(kName, format))
            return;
        conversion.FormatString(result, format.c_str(), value.c_str());
        break;
    }
    default: vm.ReportInstructionError(kName, "%s", Sjis("未対応の型が現れました")); return;
    }
    if (!PushNewString(vm, result))
        vm.ReportInstructionError(kName, "%s", Sjis("文字列ページの作成に失敗"));
}

// [shortcuts] Shortcuts.

void Exec_SH_IF_SREF_NE_STR0(CJaffaVM& vm)
{
    static constexpr const char* kName = "SH_IF_SREF_NE_STR0";
    std::int32_t k, offset;
    if (!vm.ReadOperand(k) || !vm.ReadOperand(offset))
        return;
    const CPage* page = ReferencedString(vm, kName);
    if (!page)
        return;
    std::string constant;
    if (!Constant(vm, k, constant)) {
        ReportConstant(vm, kName, k);
        return;
    }
    if (!page->EqualsText(constant.c_str()))
        vm.JumpTo(offset);
}

void Exec_SH_S_ASSIGN_REF(CJaffaVM& vm)
{
    std::int32_t words[3]; // index page d
    if (!vm.PopWords(words, 3))
        return;
    const std::int32_t* slot = SlotIn(PageOf(vm, words[1]), words[0]);
    if (!slot) {
        vm.ReportError(Sjis("文字列ページの取得に失敗しました\nページ = %d, インデックス = %d"), words[1], words[0]);
        return;
    }
    AssignText(vm, "SH_S_ASSIGN_REF", words[2], PageOf(vm, *slot));
}

void Exec_SH_SREF_EMPTY(CJaffaVM& vm)
{
    if (const CPage* page = ReferencedString(vm, "SH_SREF_EMPTY"))
        vm.Push(IsEmptyText(page) ? 1 : 0);
}

void Exec_SH_STRUCTSREF_EQ_LOCALSREF(CJaffaVM& vm) { MemberEqualsLocal(vm, "SH_STRUCTSREF_EQ_LOCALSREF", true); }
void Exec_SH_STRUCTSREF_NE_LOCALSREF(CJaffaVM& vm) { MemberEqualsLocal(vm, "SH_STRUCTSREF_NE_LOCALSREF", false); }

void Exec_SH_LOCALSREF_EQ_STR0(CJaffaVM& vm) { SlotEqualsConstant(vm, "SH_LOCALSREF_EQ_STR0", LocalString, true); }
void Exec_SH_LOCALSREF_NE_STR0(CJaffaVM& vm) { SlotEqualsConstant(vm, "SH_LOCALSREF_NE_STR0", LocalString, false); }
void Exec_SH_STRUCTSREF_NE_STR0(CJaffaVM& vm) { SlotEqualsConstant(vm, "SH_STRUCTSREF_NE_STR0", StructString, false); }
void Exec_SH_GLOBALSREF_NE_STR0(CJaffaVM& vm) { SlotEqualsConstant(vm, "SH_GLOBALSREF_NE_STR0", GlobalString, false); }

void Exec_SH_STRUCTREF_S_REF(CJaffaVM& vm) { SlotCopy(vm, "SH_STRUCTREF_S_REF", StructSlot); }
void Exec_SH_GLOBALREF_S_REF(CJaffaVM& vm) { SlotCopy(vm, "SH_GLOBALREF_S_REF", GlobalSlot); }
void Exec_SH_LOCALREF_S_REF(CJaffaVM& vm) { SlotCopy(vm, "SH_LOCALREF_S_REF", LocalSlot); }

// Storing failures are not reported here.
void Exec_SH_S_ASSIGN_STR0(CJaffaVM& vm)
{
    std::int32_t k, d;
    if (!vm.ReadOperand(k) || !vm.Pop(d))
        return;
    std::string text;
    if (!Constant(vm, k, text))
        text = "(null)";
    if (CPage* page = StringPageOf(vm, d))
        page->SetText(text.data(), static_cast<int>(text.size()));
}

void Exec_SH_SASSIGN_LOCALSREF(CJaffaVM& vm) { AssignFromSlot(vm, "SH_SASSIGN_LOCALSREF", LocalString); }
void Exec_SH_SASSIGN_STRUCTSREF(CJaffaVM& vm) { AssignFromSlot(vm, "SH_SASSIGN_STRUCTSREF", StructString); }
void Exec_SH_SASSIGN_GLOBALSREF(CJaffaVM& vm) { AssignFromSlot(vm, "SH_SASSIGN_GLOBALSREF", GlobalString); }

void Exec_SH_STRUCTREF_SASSIGN_LOCALSREF(CJaffaVM& vm)
{
    static constexpr const char* kName = "SH_STRUCTREF_SASSIGN_LOCALSREF";
    std::int32_t m, n;
    if (!vm.ReadOperand(m) || !vm.ReadOperand(n))
        return;
    const std::int32_t* member = StructSlot(vm, kName, m);
    const CPage* source = member ? LocalString(vm, kName, n) : nullptr;
    if (source)
        AssignText(vm, kName, *member, source);
}

// The function of the frame `depth` levels below the current one; storing failures are not reported.
void Exec_SH_S_ASSIGN_FUNCSTACKNAME(CJaffaVM& vm)
{
    std::int32_t words[2]; // depth d
    if (!vm.PopWords(words, 2))
        return;
    std::string name;
    std::int32_t frame = -1;
    if (words[0] >= 0 && vm.LocalPages().At(static_cast<std::size_t>(words[0]), frame)) {
        const CPage* page = PageOf(vm, frame);
        if (const CFunction* f = page ? vm.Image().GetFunction(page->GetLayoutIndex()) : nullptr)
            name = f->name;
    }
    if (CPage* d = StringPageOf(vm, words[1]))
        d->SetText(name.data(), static_cast<int>(name.size()));
}

void Exec_SH_LOCALSREF_EMPTY(CJaffaVM& vm) { SlotEmpty(vm, "SH_LOCALSREF_EMPTY", LocalString); }
void Exec_SH_STRUCTSREF_EMPTY(CJaffaVM& vm) { SlotEmpty(vm, "SH_STRUCTSREF_EMPTY", StructString); }
void Exec_SH_GLOBALSREF_EMPTY(CJaffaVM& vm) { SlotEmpty(vm, "SH_GLOBALSREF_EMPTY", GlobalString); }

} // namespace kelp3vm::instructions
