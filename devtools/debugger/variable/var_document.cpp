// CVarDocument, the variable watch's model: the globals list with its groups
// and filter, the texts and rows the panes draw, the columns' widths, values
// written back and the page-reference check. Every text is read from the
// machine's debug views when asked.
//
// Sections, each opened by its marker line "// [name]":
//   [helpers]    text search, the formatting buffer's cut, groups of paths, the group file
//   [globals]    attaching to the machine, the group file, the visible globals and their filter
//   [texts]      words read, type names, values, page texts, function and call-stack names
//   [rows]       the pages, the rows of globals, locals, members, elements and the call stack
//   [widths]     the columns' widths of every list
//   [write-back] words and texts written into the heap
//   [check]      the page-reference check
#include "devtools/debugger/variable/var_document.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/bytes/byte_order.h"
#include "base/bytes/byte_reader.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/memory.h"
#include "base/interfaces/vm.h"
#include "base/interfaces/vm_debug.h"
#include "base/mainsystem/main_system_registry.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"
#include "devtools/debugger/kit/type_names.h"
#include "vm/heap/value_types.h"
#include "vm/jaffa_vm.h"

namespace dpvariable {

// [helpers] Text search, the formatting buffer's cut, groups of paths, the group file.
namespace {

using platform::text::CSjisCursor;
using platform::text::Sjis;

// Cuts its result at 63 bytes, so it suits numbers and short fixed text. Names of unknown length
// are joined outside it, as in GetDelegateEntryText.
std::string Format(const char* format, auto... values)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

// Widths are counted in bytes, so a double-byte character takes two units and a half-width one
// takes one.
int Width(const std::string& text) { return static_cast<int>(text.size()); }

// Types whose word holds no page for the check; 26, a code the machine
// declares no type for, passes as one of them.
bool HoldsNoPage(int t) { return valuetype::IsPlain(t) || t == 26; }

} // namespace

// Compares at character starts only, with letter case significant. In Shift-JIS the second byte of
// 表 is 0x5C, a backslash; stepping by bytes would find a backslash inside that character. An empty
// text matches at once.
bool ContainsText(const std::string& name, const std::string& text)
{
    for (CSjisCursor c(name); text.size() <= name.size() - c.Offset(); c.Next()) {
        if (name.compare(c.Offset(), text.size(), text) == 0)
            return true;
        if (c.AtEnd())
            break;
    }
    return false;
}

bool IsPlainType(int type)
{
    using namespace valuetype;
    // The same five types get a text of their own in FormatValue, where other types show as a
    // number in angle brackets.
    return type == kInt || type == kFloat || type == kString || type == kFuncType || type == kBool;
}

std::string FitFormatBuffer(const std::string& text)
{
    // 1024 bytes less the closing NUL.
    constexpr std::size_t kMax = 1023;
    if (text.size() <= kMax)
        return text;
    std::size_t end = 0;
    // Stops before the first character that would cross the limit. With 1022 single bytes followed
    // by a double-byte character, that character would end at 1024, so the result is 1022 bytes
    // and no half character remains.
    for (CSjisCursor c(text); !c.AtEnd() && c.Offset() + c.Length() <= kMax; c.Next())
        end = c.Offset() + c.Length();
    return text.substr(0, end);
}

std::string GroupOfPath(const std::string& path)
{
    std::size_t first = std::string::npos;
    for (CSjisCursor c(path); !c.AtEnd(); c.Next()) {
        // The second byte of a double-byte character may equal a backslash, so such characters are
        // passed over whole.
        if (c.IsDoubleByte() || c.Byte() != '\\')
            continue;
        if (first == std::string::npos)
            first = c.Offset();
        else
            return path.substr(first + 1, c.Offset() - first - 1);
    }
    return Sjis("ルート");
}

// The file starts with 12 bytes: the "JDG3" mark, a version that must be 1 and the record count. A
// failure midway leaves the records read so far in `records`; LoadGroupFile drops them.
bool ParseGroupFile(const std::vector<unsigned char>& file, std::vector<GroupRecord>& records)
{
    records.clear();
    bytes::CByteReader reader(file.data(), file.size());
    std::uint32_t version = 0;
    std::int32_t count = 0;
    // The size test comes first because memcmp reads four bytes whatever the file holds.
    if (file.size() < 12 || std::memcmp(file.data(), "JDG3", 4) != 0 || !reader.Skip(4) || !reader.ReadU32(version) ||
        version != 1 || !reader.ReadInt(count))
        return false;
    // A record takes at least two NULs and its 16 trailing bytes.
    if (count < 0 || static_cast<std::size_t>(count) > reader.GetRemaining() / 18)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        GroupRecord r;
        if (!reader.ReadString(r.name) || !reader.ReadString(r.path) || !reader.Skip(16))
            return false;
        records.push_back(std::move(r));
    }
    return true;
}

// [globals] Attaching to the machine, the group file, the visible globals and their filter.
bool CVarDocument::Attach()
{
    IMainSystem* system = GetMainSystemObject();
    return system && Attach(static_cast<IVM*>(system->QueryInterface(guids::IVM)));
}

// Takes the three debug views in turn and stops at the first one the machine does not offer.
// image_ comes last, so on a first attach a set image_ means pages_ is set as well, which
// GetGlobalRow counts on.
bool CVarDocument::Attach(IVM* vm)
{
    if (!vm)
        return false;
    debug_ = static_cast<IVMDebug*>(vm->QueryInterface(&guids::IVMDebug));
    if (!debug_)
        return false;
    pages_ = static_cast<IVMDebugPage3*>(vm->QueryInterface(&guids::IVMDebugPage3));
    if (!pages_)
        return false;
    image_ = static_cast<IVMDebugJabFile*>(vm->QueryInterface(&guids::IVMDebugJabFile));
    return image_ != nullptr;
}

bool CVarDocument::LoadGroupFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    std::vector<GroupRecord> records;
    // Reading and parsing go into local vectors, so a failure here leaves the group tables as they
    // were.
    if (!filesystem::ReadFileToBuffer(path, bytes) || !ParseGroupFile(bytes, records))
        return false;
    // Two names are present from the start, at indices 0 and 1. The second equals what GroupOfPath
    // returns for a shallow path, so those records find it; further groups are appended from index
    // 2 in file order.
    groupNames_ = {"System", Sjis("ルート")};
    groupOfName_.clear();
    for (const GroupRecord& r : records) {
        const std::string group = GroupOfPath(r.path);
        auto found = std::find(groupNames_.begin(), groupNames_.end(), group);
        if (found == groupNames_.end())
            found = groupNames_.insert(groupNames_.end(), group);
        // A name that occurs twice in the file ends up in the group of its last record. insert
        // returned an iterator into the grown vector, so the subtraction holds after a
        // reallocation as well.
        groupOfName_[r.name] = static_cast<int>(found - groupNames_.begin());
    }
    return true;
}

bool CVarDocument::Build(const std::string& groupFilePath)
{
    // The group file is read once. Later builds keep the groups and their check states and refresh
    // only what comes from the machine; after a failure the flag stays false, so the next build
    // tries again.
    if (!groupsLoaded_) {
        if (!LoadGroupFile(groupFilePath)) {
            groupNames_.clear();
            groupOfName_.clear();
            return false;
        }
        // Must precede the AddVisibleGlobal calls below: a group without an entry in groupShown_
        // counts as hidden.
        groupShown_.assign(groupNames_.size(), 1);
        groupsLoaded_ = true;
    }
    // Lists the globals in the machine's index order and does not look at filter_; applying the
    // filter text is SetFilter's work.
    visible_.clear();
    const int count = image_ ? image_->GetGlobalCount() : 0;
    for (int g = 0; g < count; ++g)
        AddVisibleGlobal(g);
    // Both widths run over all the machine's globals, hidden ones included, so switching groups
    // does not change the columns.
    globalTypeWidth_ = 0;
    globalNameWidth_ = 0;
    globalIndex_.clear();
    // With no pages_ the page is -1 and ReadWord gives nothing, which leaves the type width at 0.
    const int globalPage = pages_ ? pages_->GetGlobalPageNumber() : -1;
    for (int g = 0; g < count; ++g) {
        if (const auto word = ReadWord(globalPage, g))
            globalTypeWidth_ = std::max(globalTypeWidth_, Width(GetTypeName(image_->GetGlobalType(g), *word)));
    }
    for (int g = 0; g < count; ++g) {
        const char* name = image_->GetGlobalName(g);
        if (!name)
            continue;
        // Indexes hidden globals too, since AddVisibleGlobal checks the group each time the filter
        // runs. For a repeated name the last index stays.
        globalIndex_[name] = g;
        globalNameWidth_ = std::max(globalNameWidth_, Width(name));
    }
    return true;
}

// Appends the global if its group is shown. A global that the group file does not name has no
// group and never appears. Callers clear visible_ first and decide the order by the order of their
// calls.
void CVarDocument::AddVisibleGlobal(int global)
{
    const char* name = image_ ? image_->GetGlobalName(global) : nullptr;
    if (!name)
        return;
    const auto group = groupOfName_.find(name);
    if (group == groupOfName_.end())
        return;
    if (group->second >= 0 && group->second < static_cast<int>(groupShown_.size()) && groupShown_[group->second])
        visible_.push_back(global);
}

// Rebuilds visible_, so row numbers taken before the call may name other globals after it. Null
// keeps the stored text, as a group switch needs; an empty text removes the filter and brings back
// index order.
void CVarDocument::SetFilter(const char* text)
{
    if (text)
        filter_ = text;
    visible_.clear();
    if (filter_.empty()) {
        const int count = image_ ? image_->GetGlobalCount() : 0;
        for (int g = 0; g < count; ++g)
            AddVisibleGlobal(g);
        return;
    }
    // The map is in name order, so the list comes out ordered by name.
    for (const auto& [name, global] : globalIndex_)
        if (ContainsText(name, filter_))
            AddVisibleGlobal(global);
}

std::string CVarDocument::GetGroupName(int index) const
{
    // An index outside the list answers with the root group's name.
    return index >= 0 && index < GetGroupCount() ? groupNames_[static_cast<std::size_t>(index)] : Sjis("ルート");
}

bool CVarDocument::IsGroupShown(int index) const
{
    return index >= 0 && index < static_cast<int>(groupShown_.size()) && groupShown_[static_cast<std::size_t>(index)];
}

// Changes the flag alone; visible_ follows at the next SetFilter. An index out of range is
// ignored.
void CVarDocument::SetGroupShown(int index, bool shown)
{
    if (index >= 0 && index < static_cast<int>(groupShown_.size()))
        groupShown_[static_cast<std::size_t>(index)] = shown ? 1 : 0;
}

// [texts] Words read, type names, values, page texts, function and call-stack names.
std::optional<std::int32_t> CVarDocument::ReadWord(int page, int index)
{
    // The -1 that callers pass for "no page" goes on to GetPageMemory; a null answer from it means
    // no word.
    IMemory* memory = pages_ && index >= 0 ? pages_->GetPageMemory(page) : nullptr;
    if (!memory)
        return std::nullopt;
    const int size = memory->GetSize();
    const unsigned char* data = memory->GetData();
    // Counts whole words only: a page of 10 bytes has words 0 and 1, and its last two bytes cannot
    // be read. Comparing the index with size / 4 also avoids overflow from index * 4.
    if (!data || size < 0 || index >= size / 4)
        return std::nullopt;
    return bytes::LoadI32(data + static_cast<std::size_t>(index) * 4);
}

std::string CVarDocument::StructName(int structType)
{
    const char* name = image_ && structType >= 0 ? image_->GetStructName(structType) : nullptr;
    return name ? name : "struct";
}

std::string CVarDocument::RankSuffix(int page)
{
    // The level counts from 0: a level of 0 shows nothing, 1 shows "@2" and 2 shows "@3". A
    // negative level shows "@?".
    const int d = pages_ ? pages_->GetDimensionLevel(page) : -1;
    if (d < 0)
        return "@?";
    return d + 1 > 1 ? Format("@%d", d + 1) : "";
}

// For structs and arrays `word` is the number of the page that holds the value. The struct's name
// and the array's rank come from that page and not from the declared type, so the text can change
// as the variable is assigned.
std::string CVarDocument::GetTypeName(int type, std::int32_t word)
{
    using namespace valuetype;
    std::string structName;
    if (type == kStruct || type == kRefStruct)
        structName = StructName(pages_ ? pages_->GetStructNumber(word) : -1);
    else if (type == kArrayStruct || type == kRefArrayStruct)
        structName = StructName(pages_ ? pages_->GetElementStruct(word) : -1);
    std::string name = debuggerkit::TypeName(type, structName).value_or("???");
    // Arrays, and references to them, carry their rank.
    if (ElementType(type) >= 0)
        name += RankSuffix(word);
    return name;
}

std::string CVarDocument::FormatValue(int type, std::int32_t word)
{
    switch (type) {
    case valuetype::kInt: return Format("%d", word);
    case valuetype::kFloat: {
        float f;
        // Copies the bits, since the word is a float's pattern: 0x3F800000 gives "1.00000".
        std::memcpy(&f, &word, 4);
        // "%.5f" of the largest float takes 46 bytes.
        return Format("%.5f", static_cast<double>(f));
    }
    case valuetype::kString: {
        // The word is the page of the text. The quotes are added even if the page cannot be read,
        // so the result has at least two bytes, which EditStartText depends on.
        std::string text = "\"";
        IMemory* memory = pages_ ? pages_->GetPageMemory(word) : nullptr;
        const unsigned char* data = memory ? memory->GetData() : nullptr;
        if (data && memory->GetSize() > 0) {
            // Up to the NUL, never past the page's bytes.
            const auto* end = data + memory->GetSize();
            text.append(data, std::find(data, end, 0));
        }
        return text + "\"";
    }
    case valuetype::kFuncType: {
        // Zero is tested before the lookup, so function 0 is never shown by name.
        if (word == 0)
            return "NULL";
        const char* name = image_ ? image_->GetFunctionName(word) : nullptr;
        return name ? std::string("&") + name : "???";
    }
    case valuetype::kBool: return word != 0 ? "true" : "false";
    // The other types show the bare word padded to seven places: 42 gives "<     42>".
    default: return Format("<%7d>", word);
    }
}

// An empty result stands for no name; GetPageText and GetStackFunctionName test for it and choose
// their own fallback.
std::string CVarDocument::GetFunctionName(int function)
{
    const char* name = image_ && function >= 0 ? image_->GetFunctionName(function) : nullptr;
    return name ? name : "";
}

int CVarDocument::GetFunctionOfPage(int page)
{
    // A local page's layout index is its function's number; other page kinds answer -1.
    return GetPageKind(page) == kLocalPage ? pages_->GetLayoutIndex(page) : -1;
}

std::string CVarDocument::GetPageText(int page)
{
    switch (GetPageKind(page)) {
    case kGlobalPage: return Sjis("ｸﾞﾛｰﾊﾞﾙﾍﾟｰｼﾞ");
    case kLocalPage: {
        const std::string name = GetFunctionName(pages_->GetLayoutIndex(page));
        return name.empty() ? std::string(Sjis("関数")) : name + "()";
    }
    // A page number is just what a string variable's word holds, so FormatValue can take it
    // directly.
    case kStringPage: return FormatValue(valuetype::kString, page);
    case kArrayPage: {
        // A delegate array's page shows no text.
        const int type = pages_->GetArrayType(page);
        return valuetype::IsArray(type) && type != valuetype::kArrayDelegate ? GetTypeName(type, page) : "";
    }
    case kStructPage: {
        const int structType = pages_->GetStructNumber(page);
        const char* name = image_ && structType >= 0 ? image_->GetStructName(structType) : nullptr;
        return name ? name : Sjis("構造体");
    }
    case kDelegatePage: return "delegate";
    case kFreePage: return "(empty)";
    default: return "???";
    }
}

std::optional<int> CVarDocument::GetElementType(int page)
{
    if (!pages_)
        return std::nullopt;
    const int type = pages_->GetArrayType(page);
    // At any level but 0 the elements carry the array's own type; GetTypeName then reads each
    // element's rank from the element's own page. At level 0 the type is reduced to that of a
    // single element.
    if (pages_->GetDimensionLevel(page) != 0)
        return type;
    // The machine's element types, less the delegate arrays the watch does not name.
    const int element = kelp3vm::valuetype::ElementType(type);
    if (element < 0 || element == valuetype::kDelegate)
        return std::nullopt;
    return element;
}

std::optional<std::string> CVarDocument::GetDelegateEntryText(int page, int entry)
{
    // Keeps entry * 3 + 2 within int: the largest entry, 715827881, reaches word 2147483645.
    if (entry < 0 || entry > (0x7fffffff - 2) / 3)
        return std::nullopt;
    // An entry is three words in a row, the 12 bytes GetDetailRowCount divides by. If one of them
    // cannot be read, the whole entry has no text.
    const auto object = ReadWord(page, entry * 3);
    const auto function = ReadWord(page, entry * 3 + 1);
    const auto third = ReadWord(page, entry * 3 + 2);
    if (!object || !function || !third)
        return std::nullopt;
    const char* name = image_ ? image_->GetFunctionName(*function) : nullptr;
    // The name goes through the pane's formatting buffer.
    const std::string shown = FitFormatBuffer(name ? name : "???");
    return Format("%6d <", *object) + shown + Format("> (%d)", *third);
}

std::optional<std::string> CVarDocument::GetStackFunctionName(int row)
{
    const int page = GetCallStackPage(row);
    if (page < 0)
        return std::nullopt;
    // An unnamed function gives no text, so the caller can tell it from a real name.
    const std::string name = GetFunctionName(pages_->GetLayoutIndex(page));
    if (name.empty())
        return std::nullopt;
    return kelp3vm::CJaffaVM::MakeDisplayFunctionName(name);
}

// [rows] The pages, the rows of globals, locals, members, elements and the call stack.
int CVarDocument::GetPageCount() { return pages_ ? std::max(0, pages_->GetPageTableSize()) : 0; }

// The -1 given without pages_ must match no page kind: methods that have tested for a kind go on
// to use pages_ with no test of their own.
int CVarDocument::GetPageKind(int page) { return pages_ ? pages_->GetPageKind(page) : -1; }

int CVarDocument::GetPageRefCount(int page) { return pages_ ? pages_->GetRefCount(page) : -1; }

// Without a name there is no row. With a name but an unreadable word the row still appears, with
// its type code set and its type and value texts empty.
std::optional<VarRow> CVarDocument::MakeRow(int type, const char* name, int page, int index)
{
    if (!name)
        return std::nullopt;
    VarRow row;
    row.type = type;
    row.name = FitFormatBuffer(name);
    row.word = ReadWord(page, index);
    if (row.word) {
        row.typeName = GetTypeName(type, *row.word);
        row.value = FormatValue(type, *row.word);
    }
    return row;
}

std::optional<VarRow> CVarDocument::GetGlobalRow(int row)
{
    if (row < 0 || row >= GetVisibleGlobalCount() || !image_)
        return std::nullopt;
    // `row` counts visible globals; the number found here is the machine's index, which also
    // serves as the word's index in the global page.
    const int g = visible_[static_cast<std::size_t>(row)];
    return MakeRow(image_->GetGlobalType(g), image_->GetGlobalName(g), pages_->GetGlobalPageNumber(), g);
}

int CVarDocument::GetCurrentLocalPage() { return pages_ ? pages_->GetLocalPageNumber() : -1; }

int CVarDocument::GetLocalCount(int page)
{
    if (GetPageKind(page) != kLocalPage)
        return 0;
    return std::max(0, image_->GetLocalCount(pages_->GetLayoutIndex(page)));
}

std::optional<VarRow> CVarDocument::GetLocalRow(int page, int index)
{
    if (GetPageKind(page) != kLocalPage)
        return std::nullopt;
    const int function = pages_->GetLayoutIndex(page);
    return MakeRow(image_->GetLocalType(function, index), image_->GetLocalName(function, index), page, index);
}

// One row fewer than the stack has entries, because the last entry gets no row. An empty stack
// would give -1 and is raised to 0.
int CVarDocument::GetCallStackRowCount() { return pages_ ? std::max(0, pages_->GetLocalStackCount() - 1) : 0; }

int CVarDocument::GetCallStackPage(int row)
{
    if (!pages_ || row < 0 || row >= GetCallStackRowCount())
        return -1;
    // Walks the stack from its end: with 4 entries, rows 0, 1 and 2 are entries 2, 1 and 0.
    return pages_->GetLocalStackEntry(pages_->GetLocalStackCount() - row - 2);
}

// An array has one row per 4-byte word and a delegate page one per 12-byte entry, while locals and
// struct members are counted from the program's declarations. Other page kinds have no rows.
int CVarDocument::GetDetailRowCount(int page)
{
    IMemory* memory = nullptr;
    switch (GetPageKind(page)) {
    case kLocalPage: return GetLocalCount(page);
    case kArrayPage: memory = pages_->GetPageMemory(page); return memory ? std::max(0, memory->GetSize()) / 4 : 0;
    case kStructPage: return std::max(0, image_->GetMemberCount(pages_->GetStructNumber(page)));
    case kDelegatePage: memory = pages_->GetPageMemory(page); return memory ? std::max(0, memory->GetSize()) / 12 : 0;
    default: return 0;
    }
}

std::optional<VarRow> CVarDocument::GetElementRow(int page, int index)
{
    if (GetPageKind(page) != kArrayPage)
        return std::nullopt;
    const auto type = GetElementType(page);
    const auto word = ReadWord(page, index);
    // Stricter than MakeRow: an element has no name of its own to show, so a missing type or word
    // means no row.
    if (!type || !word)
        return std::nullopt;
    VarRow row;
    row.type = *type;
    row.name = Format("[%6d]", index);
    row.word = word;
    row.typeName = GetTypeName(*type, *word);
    row.value = FormatValue(*type, *word);
    return row;
}

std::optional<VarRow> CVarDocument::GetMemberRow(int page, int index)
{
    if (GetPageKind(page) != kStructPage)
        return std::nullopt;
    const int structType = pages_->GetStructNumber(page);
    // Member number and word index are the same, one word per member.
    return MakeRow(image_->GetMemberType(structType, index), image_->GetMemberName(structType, index), page, index);
}

int CVarDocument::GetThisPage(int page) { return pages_ ? pages_->GetThisPage(page) : -1; }

// [widths] The columns' widths of every list.
int CVarDocument::GetPageTextWidth()
{
    int width = 0;
    // Measures the texts after FitFormatBuffer has cut them, so one very long string cannot push
    // the width past 1023.
    for (int p = 0, n = GetPageCount(); p < n; ++p)
        width = std::max(width, Width(FitFormatBuffer(GetPageText(p))));
    return width;
}

int CVarDocument::GetGlobalValueWidth()
{
    int width = 0;
    const int count = image_ ? image_->GetGlobalCount() : 0;
    const int page = pages_ ? pages_->GetGlobalPageNumber() : -1;
    // Values change while the machine runs, so this width is worked out anew on each call, unlike
    // the name and type widths that Build stores.
    for (int g = 0; g < count; ++g)
        if (const auto word = ReadWord(page, g))
            width = std::max(width, Width(FormatValue(image_->GetGlobalType(g), *word)));
    return width;
}

CVarDocument::Widths CVarDocument::GetLocalWidths(int page)
{
    Widths w;
    for (int i = 0, n = GetLocalCount(page); i < n; ++i) {
        // Measures the texts of the finished rows, so they match what the same call returns for a
        // row. A row with an unreadable word still counts for the name.
        if (const auto row = GetLocalRow(page, i)) {
            w.type = std::max(w.type, Width(row->typeName));
            w.name = std::max(w.name, Width(row->name));
            w.value = std::max(w.value, Width(row->value));
        }
    }
    return w;
}

int CVarDocument::GetCallStackNameWidth()
{
    int width = 0;
    for (int r = 0, n = GetCallStackRowCount(); r < n; ++r)
        if (const auto name = GetStackFunctionName(r))
            width = std::max(width, Width(*name));
    return width;
}

int CVarDocument::GetElementValueWidth(int page)
{
    int width = 0;
    for (int i = 0, n = GetDetailRowCount(page); i < n; ++i)
        if (const auto row = GetElementRow(page, i))
            width = std::max(width, Width(row->value));
    return width;
}

CVarDocument::Widths CVarDocument::GetMemberWidths(int page)
{
    Widths w;
    for (int i = 0, n = GetDetailRowCount(page); i < n; ++i) {
        if (const auto row = GetMemberRow(page, i)) {
            w.type = std::max(w.type, Width(row->typeName));
            w.value = std::max(w.value, Width(row->value));
        }
    }
    // Names depend on the struct type alone, so their width comes from the cache while types and
    // values are measured from this page.
    if (GetPageKind(page) == kStructPage)
        w.name = GetMemberNameWidth(pages_->GetStructNumber(page));
    return w;
}

// Measured once per struct type and then remembered, because the same type can back many pages.
int CVarDocument::GetMemberNameWidth(int structType)
{
    if (const auto cached = memberNameWidths_.find(structType); cached != memberNameWidths_.end())
        return cached->second;
    int width = 0;
    const int count = image_ ? image_->GetMemberCount(structType) : 0;
    for (int i = 0; i < count; ++i)
        if (const char* name = image_->GetMemberName(structType, i))
            width = std::max(width, Width(FitFormatBuffer(name)));
    memberNameWidths_[structType] = width;
    return width;
}

// [write-back] Words and texts written into the heap.
bool CVarDocument::WritePageWord(int page, int index, std::int32_t word)
{
    IMemory* memory = pages_ && index >= 0 ? pages_->GetPageMemory(page) : nullptr;
    unsigned char* data = memory ? memory->GetData() : nullptr;
    // The same limit as in ReadWord: the index must lie within the page's whole words.
    if (!data || index >= memory->GetSize() / 4)
        return false;
    // Changes these four bytes and no reference count, so a word that names a page must not be
    // replaced through here.
    std::memcpy(data + static_cast<std::size_t>(index) * 4, &word, 4);
    return true;
}

bool CVarDocument::WriteGlobal(int global, std::int32_t word)
{
    return pages_ && WritePageWord(pages_->GetGlobalPageNumber(), global, word);
}

bool CVarDocument::WriteLocal(int local, std::int32_t word)
{
    return pages_ && WritePageWord(pages_->GetLocalPageNumber(), local, word);
}

bool CVarDocument::WriteString(int page, const std::string& text)
{
    // A text written over words would corrupt the page.
    if (GetPageKind(page) != kStringPage || text.size() >= 0x7fffffff)
        return false;
    IMemory* memory = pages_->GetPageMemory(page);
    if (!memory || !memory->Alloc(static_cast<int>(text.size()) + 1))
        return false;
    // Asked for after Alloc, because resizing may move the page's bytes. The size is checked again
    // before the copy.
    unsigned char* data = memory->GetData();
    if (!data || memory->GetSize() < static_cast<int>(text.size()) + 1)
        return false;
    // size() + 1 takes the closing NUL along, where FormatValue stops reading.
    std::memcpy(data, text.c_str(), text.size() + 1);
    return true;
}

long long CVarDocument::GetMemoryUse()
{
    // Each page's size is an int, but the sum may pass int's range, hence long long. Pages without
    // memory add nothing.
    long long total = 0;
    for (int p = 0, n = GetPageCount(); p < n; ++p)
        if (IMemory* memory = pages_->GetPageMemory(p))
            total += std::max(0, memory->GetSize());
    return total;
}

// [check] The page-reference check.
bool CVarDocument::VisitReferences(int root, std::vector<int>& counters)
{
    // An explicit stack: a long chain of pages must not exhaust the call stack.
    std::vector<int> pending{root};
    const int tableSize = static_cast<int>(counters.size());
    while (!pending.empty()) {
        const int p = pending.back();
        pending.pop_back();
        // A number outside the page table cannot be a reference, so the whole check fails.
        if (p < 0 || p >= tableSize)
            return false;
        // Each arrival is counted, but a page's contents are followed only on the first. If two
        // words name page 7, its counter becomes 2 and its own words are pushed once; this also
        // ends the walk on pages that refer to each other in a ring.
        if (++counters[static_cast<std::size_t>(p)] > 1)
            continue;
        const int kind = pages_->GetPageKind(p);
        IMemory* memory = pages_->GetPageMemory(p);
        const int size = memory ? memory->GetSize() : 0;
        const unsigned char* data = memory ? memory->GetData() : nullptr;
        // Filled for global, local and struct pages, whose words each have a declared type; the
        // loop at the end follows them. Array pages push their words directly, and string and
        // delegate pages have been counted and go no further.
        std::vector<int> types;
        switch (kind) {
        case kGlobalPage:
            for (int g = 0, n = image_->GetGlobalCount(); g < n; ++g)
                types.push_back(image_->GetGlobalType(g));
            break;
        case kLocalPage: {
            const int function = pages_->GetLayoutIndex(p);
            for (int i = 0, n = image_->GetLocalCount(function); i < n; ++i)
                types.push_back(image_->GetLocalType(function, i));
            break;
        }
        case kStructPage: {
            const int structType = pages_->GetStructNumber(p);
            for (int i = 0, n = image_->GetMemberCount(structType); i < n; ++i)
                types.push_back(image_->GetMemberType(structType, i));
            break;
        }
        case kStringPage:
        case kDelegatePage: continue;
        case kArrayPage: {
            // An array without contents refers to nothing; one that has a size but no bytes fails
            // the check.
            if (!memory || size <= 0)
                continue;
            if (!data)
                return false;
            const int d = pages_->GetDimensionLevel(p);
            // From level 1 up the elements are arrays themselves, so each word is a page number
            // whatever the element type.
            bool followWords = d >= 1;
            if (d == 0 || d == -1) {
                // Arrays of words that hold no page end here; of strings and structs the words are followed.
                using namespace valuetype;
                const int type = pages_->GetArrayType(p);
                if (type == kArrayInt || type == kArrayFloat || type == kArrayFuncType || type == kArrayBool ||
                    type == kArrayDelegate)
                    continue;
                if (type != kArrayString && type != kArrayStruct)
                    return false;
                followWords = true;
            }
            if (followWords)
                for (int i = 0; i < size / 4; ++i)
                    pending.push_back(bytes::LoadI32(data + static_cast<std::size_t>(i) * 4));
            continue;
        }
        default: return false;
        }
        // A function without locals or a struct without members has nothing to follow, and its
        // size is not compared.
        if (types.empty())
            continue;
        // One 4-byte word per declared variable: three members need exactly 12 bytes. Any other
        // size means the types below would be matched to the wrong words. The product is taken in
        // 64 bits so that it cannot overflow.
        if (!data || static_cast<long long>(size) != 4LL * static_cast<long long>(types.size()))
            return false;
        for (std::size_t i = 0; i < types.size(); ++i) {
            const int t = types[i];
            if (valuetype::IsPageHolding(t)) {
                const std::int32_t w = bytes::LoadI32(data + i * 4);
                // Here -1 means the variable holds no page.
                if (w != -1)
                    pending.push_back(w);
            } else if (!HoldsNoPage(t)) {
                // A type that neither holds a page nor is known to hold none cannot be judged, so
                // the check fails.
                return false;
            }
        }
    }
    return true;
}

// Recounts the references from the roots and compares them with the machine's own counts. The
// roots are the global page, then the local stack, then the struct stack; all three must be walked
// before the comparison, or pages reached from a later one would seem to have too few references.
bool CVarDocument::CheckPageReferences(std::string& report)
{
    report.clear();
    if (!pages_ || !image_)
        return false;
    std::vector<int> counters(static_cast<std::size_t>(GetPageCount()), 0);
    if (!VisitReferences(pages_->GetGlobalPageNumber(), counters)) {
        report = Sjis("ページカウントに失敗しました");
        return false;
    }
    for (int i = 0, n = pages_->GetLocalStackCount(); i < n; ++i) {
        const int page = pages_->GetLocalStackEntry(i);
        // An entry of -1 holds no page and is passed over.
        if (page != -1 && !VisitReferences(page, counters)) {
            report = Sjis("関数スタックのカウントに失敗しました");
            return false;
        }
    }
    for (int i = 0, n = pages_->GetStructStackCount(); i < n; ++i) {
        const int page = pages_->GetStructStackEntry(i);
        if (page != -1 && !VisitReferences(page, counters)) {
            report = Sjis("構造体ページスタックのカウントに失敗しました");
            return false;
        }
    }
    for (int p = 0, n = static_cast<int>(counters.size()); p < n; ++p) {
        // A free page holds nothing in use, so its count is not compared.
        if (pages_->GetPageKind(p) == kFreePage)
            continue;
        const int refs = pages_->GetRefCount(p);
        // The first number is the machine's count and the second the one found here: a page stored
        // with 2 and reached once gives "Page 5 : Ref 2 != 1". A page in use that no root reaches
        // has a counter of 0, so pages that only keep each other alive show up too.
        if (refs != counters[static_cast<std::size_t>(p)])
            report += Format("Page %d : Ref %d != %d\r\n", p, refs, counters[static_cast<std::size_t>(p)]);
    }
    // Each mismatch has added a line, so an empty report means that all the compared counts agree.
    return report.empty();
}

} // namespace dpvariable
