/*
 * Turns a variable, constant or member described by an SVarSource into pop-up text, reading the
 * debugged machine's memory pages at the moment of the call. VarSourceValueText chooses a reader
 * by kind: locals and members first find a page through FramePage and then go to SlotValue,
 * globals go to GlobalValue, and constants need no machine at all. A slot may itself hold a page
 * number, which leads on to PageText, StructDump or ArrayDump. Page numbers come from the
 * machine's memory and may be meaningless, so Word, WordCount and PageText check them against the
 * page table before reading.
 */
#include "devtools/debugger/analysis/value_text.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "base/fileimage/text_utils.h"
#include "base/interfaces/memory.h"
#include "base/interfaces/string.h"
#include "base/interfaces/vm.h"
#include "base/interfaces/vm_debug.h"
#include "base/interfaces/vm_global.h"
#include "devtools/debugger/kit/type_names.h"
#include "platform/text/sjis.h"
#include "vm/heap/value_types.h"

namespace dpanalysis {

namespace {

using namespace kelp3vm::valuetype;

// The 32-bit word at a slot of a page, none when the page or slot is missing.
std::optional<std::int32_t> Word(CDebugVM& vm, int page, int slot)
{
    IVMDebugPage3* pages = vm.Pages();
    if (!pages || page < 0 || slot < 0 || page >= pages->GetPageTableSize())
        return std::nullopt;
    IMemory* memory = pages->GetPageMemory(page);
    // The size is divided rather than the slot multiplied, so a large slot cannot overflow the
    // comparison. A partial word at the end does not count: a page of 10 bytes has slots 0 and 1
    // but no slot 2.
    if (!memory || !memory->GetData() || memory->GetSize() < 0 ||
        std::size_t(slot) >= std::size_t(memory->GetSize()) / 4)
        return std::nullopt;
    std::int32_t word = 0;
    std::memcpy(&word, memory->GetData() + std::size_t(slot) * 4, 4);
    return word;
}

// Gives the number of whole 32-bit words in a page. The result -1 means the page cannot be read,
// which callers must keep apart from 0, a readable page with no elements.
int WordCount(CDebugVM& vm, int page)
{
    IVMDebugPage3* pages = vm.Pages();
    if (!pages || page < 0 || page >= pages->GetPageTableSize())
        return -1;
    IMemory* memory = pages->GetPageMemory(page);
    return memory && memory->GetData() && memory->GetSize() >= 0 ? memory->GetSize() / 4 : -1;
}

// A string page's text, cut at its first NUL or its end.
std::optional<std::string> PageText(CDebugVM& vm, int page)
{
    IVMDebugPage3* pages = vm.Pages();
    if (!pages || page < 0 || page >= pages->GetPageTableSize())
        return std::nullopt;
    IMemory* memory = pages->GetPageMemory(page);
    if (!memory || !memory->GetData() || memory->GetSize() < 0)
        return std::nullopt;
    const char* data = reinterpret_cast<const char*>(memory->GetData());
    const std::size_t size = std::size_t(memory->GetSize());
    // The length is bounded by the page size, because a page that is full to its last byte may
    // hold no NUL.
    return std::string(data, strnlen(data, size));
}

// Reinterprets the bits instead of converting the number: the word 0x3F800000 becomes 1.0, where a
// cast would give 1065353216.0.
float AsFloat(std::int32_t word)
{
    float value = 0;
    std::memcpy(&value, &word, 4);
    return value;
}

// An empty string shows as a pair of quotes and an unreadable one as a bare question mark, so the
// two stay distinct.
std::string Quoted(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "?"; }

// The pop-ups mark a code that names no type "(?)".
std::string PopUpTypeName(int type, std::string_view structName)
{
    return debuggerkit::TypeName(type, structName).value_or("(?)");
}

// Struct members name their struct types "struct".
std::string MemberTypeName(int type) { return PopUpTypeName(type, "struct"); }

// The frame page of the innermost call of a function whose memory holds the slot.
std::optional<int> FramePage(CDebugVM& vm, int function, int slot, bool object)
{
    IVMDebugPage3* pages = vm.Pages();
    if (!pages)
        return std::nullopt;
    // A recursive function has several entries on the stack. The walk starts at index 0 and
    // returns the first one that fits, so it depends on the innermost call being listed first.
    const int count = pages->GetLocalStackCount();
    for (int i = 0; i < count; ++i) {
        const int frame = pages->GetLocalStackEntry(i);
        if (pages->GetLayoutIndex(frame) != function)
            continue;
        // A member lives in the page of the object the call works on, a local in the frame page
        // itself. A frame with a negative object page is passed over and the search goes on
        // outwards.
        const int page = object ? pages->GetThisPage(frame) : frame;
        if (page < 0)
            continue;
        // Word serves only as a probe here. A page that is missing or too short for the slot does
        // not end the search.
        if (Word(vm, page, slot))
            return page;
    }
    return std::nullopt;
}

// The value of a slot read from a frame or object page.
std::string SlotValue(CDebugVM& vm, int page, int slot, int type, bool local)
{
    const std::optional<std::int32_t> word = Word(vm, page, slot);
    if (!word)
        return "?";
    switch (type) {
    case kInt: return FormatString("%d", *word);
    case kFloat: return FormatString("%f", double(AsFloat(*word)));
    case kBool: return *word ? "true" : "false";
    case kString: return Quoted(PageText(vm, *word));
    case kStruct: return StructDump(vm, *word);
    case kArrayInt:
    case kArrayFloat:
    case kArrayString:
    case kArrayStruct: return ArrayDump(vm, *word, type);
    // A reference to a number takes two slots: the target page, then the word index inside that
    // page. If slot 4 holds 7 and slot 5 holds 2, the text is "Pointer(7, 2) -> " followed by word
    // 2 of page 7.
    case kRefInt:
    case kRefFloat: {
        const std::optional<std::int32_t> index = Word(vm, page, slot + 1);
        const std::optional<std::int32_t> element = index ? Word(vm, *word, *index) : std::nullopt;
        if (!index)
            return "?";
        std::string text = FormatString("Pointer(%d, %d) -> ", *word, *index);
        if (!element)
            return text + "?";
        return text + (type == kRefInt ? FormatString("%d", *element) : FormatString("%f", double(AsFloat(*element))));
    }
    // References to strings and structs take one slot, because the target is a whole page and
    // needs no index.
    case kRefString: return FormatString("Pointer(%d) -> ", *word) + Quoted(PageText(vm, *word));
    case kRefStruct: return FormatString("Pointer(%d) -> ", *word) + StructDump(vm, *word);
    case kDelegate: {
        if (!local)
            return "?";
        // Each delegate entry takes 12 bytes, or three words, so a page of 6 words shows "[2]". An
        // unreadable page shows empty brackets.
        const int words = WordCount(vm, *word);
        return words < 0 ? "[]" : FormatString("[%d]", words * 4 / 12);
    }
    default: return "?";
    }
}

std::string GlobalValue(CDebugVM& vm, const SVarSource& source)
{
    IVM* machine = vm.VM();
    auto* globals = machine ? static_cast<IVMGlobal*>(machine->QueryInterface(&guids::IVMGlobal)) : nullptr;
    // An index outside the globals would make the machine report an error.
    if (!globals || source.index < 0 || source.index >= globals->GetNumof())
        return "?";
    switch (source.type) {
    case kInt: return FormatString("%d", std::int32_t(globals->Get(source.index)));
    case kFloat: return FormatString("%f", double(AsFloat(std::int32_t(globals->Get(source.index)))));
    case kBool: return globals->Get(source.index) ? "true" : "false";
    case kString: {
        // A global string's value is used as an IString pointer, unlike the page number that
        // SlotValue finds in a local or member slot.
        auto* text = reinterpret_cast<IString*>(globals->Get(source.index));
        const char* bytes = text ? text->Get() : nullptr;
        return bytes ? "\"" + std::string(bytes) + "\"" : "?";
    }
    case kStruct:
    case kArrayInt:
    case kArrayFloat:
    case kArrayString:
    case kArrayStruct:
    case kArrayBool: {
        // The dumps take page numbers, so the slot is read from the global page instead of through
        // IVMGlobal.
        IVMDebugPage3* pages = vm.Pages();
        const std::optional<std::int32_t> page =
            pages ? Word(vm, pages->GetGlobalPageNumber(), source.index) : std::nullopt;
        if (!page)
            return "?";
        return source.type == kStruct ? StructDump(vm, *page) : ArrayDump(vm, *page, source.type);
    }
    default: return "?";
    }
}

std::string ConstantValue(const SVarSource& source)
{
    switch (source.type) {
    case kInt: return FormatString("%d", source.intConstant);
    case kFloat: return FormatString("%f", double(source.floatConstant));
    case kString: return "\"" + source.stringConstant + "\"";
    default: return "?";
    }
}

} // namespace

std::string StructDump(CDebugVM& vm, int page)
{
    std::string text = "{\n";
    IVMDebugPage3* pages = vm.Pages();
    IVMDebugJabFile* image = vm.Image();
    if (!pages || !image || WordCount(vm, page) < 0)
        return text + "}";
    const int type = pages->GetStructNumber(page);
    const int members = image->GetMemberCount(type);
    // The first pass collects the "type name" heads and the widest of them, the second pads each
    // to that width so the colons line up. With heads of 5 and 11 bytes, the shorter gets 6
    // spaces. A negative member count gives an empty list.
    std::vector<std::string> names(std::size_t(std::max(members, 0)));
    std::size_t widest = 0;
    for (int i = 0; i < members; ++i) {
        const char* name = image->GetMemberName(type, i);
        names[std::size_t(i)] = MemberTypeName(image->GetMemberType(type, i)) + " " + (name ? name : "");
        widest = std::max(widest, names[std::size_t(i)].size());
    }
    for (int i = 0; i < members; ++i) {
        const std::string& head = names[std::size_t(i)];
        text += head + std::string(widest - head.size(), ' ') + " : ";
        // Member i is read from word i of the page. A word that cannot be read leaves the space
        // after the colon empty.
        const std::optional<std::int32_t> word = Word(vm, page, i);
        const int memberType = image->GetMemberType(type, i);
        if (word) {
            // Only floats and strings are spelled out; other members show their raw word as an
            // integer. Nested structs and arrays are therefore not followed, which keeps the dump
            // finite even when structs refer to each other.
            if (memberType == kFloat)
                text += FormatString("%f", double(AsFloat(*word)));
            else if (memberType == kString) {
                if (const std::optional<std::string> s = PageText(vm, *word))
                    text += "\"" + *s + "\"";
            } else
                text += FormatString("%d", *word);
        }
        text += "\n";
    }
    return text + "}";
}

std::string ArrayDump(CDebugVM& vm, int page, int arrayType)
{
    const int count = WordCount(vm, page);
    if (count < 0)
        return "{\n}";
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) {
        // WordCount and Word use the same size limit, so each index below count has a word and the
        // optional needs no check.
        const std::int32_t word = *Word(vm, page, i);
        switch (arrayType) {
        case kArrayInt: items.push_back(FormatString("%d", word)); break;
        case kArrayFloat: items.push_back(FormatString("%f", double(AsFloat(word)))); break;
        case kArrayString: items.push_back(Quoted(PageText(vm, word))); break;
        case kArrayStruct: items.push_back(StructDump(vm, word)); break;
        default: items.emplace_back(); break;
        }
    }
    std::size_t longest = 0;
    for (const std::string& item : items)
        longest = std::max(longest, item.size());
    std::string text = "{\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Each cell is as wide as the longest item plus one space: for "1", "20" and "300" that is
        // 4 characters. Lines break after indexes 9, 19 and so on.
        text += items[i] + std::string(longest - items[i].size() + 1, ' ');
        if (i % 10 == 9)
            text += "\n";
    }
    return text + "\n}";
}

std::string VarSourceValueText(const SVarSource& source, CDebugVM& vm)
{
    using platform::text::Sjis;
    const char* prefix = nullptr;
    std::string value;
    switch (source.kind) {
    case SVarSource::kGlobal:
        prefix = Sjis("ｸﾞﾛｰﾊﾞﾙ ");
        value = GlobalValue(vm, source);
        break;
    case SVarSource::kLocal: {
        prefix = Sjis("ﾛｰｶﾙ ");
        const std::optional<int> page = FramePage(vm, source.function, source.index, false);
        // When no active call of the function holds the slot, only the value becomes "?"; prefix,
        // type and name still appear.
        value = page ? SlotValue(vm, *page, source.index, source.type, true) : "?";
        break;
    }
    case SVarSource::kConstant:
        prefix = "const ";
        value = ConstantValue(source);
        break;
    case SVarSource::kMember: {
        prefix = Sjis("ﾒﾝﾊﾞ ");
        const std::optional<int> page = FramePage(vm, source.function, source.index, true);
        value = page ? SlotValue(vm, *page, source.index, source.type, false) : "?";
        break;
    }
    default: return "?";
    }
    // The prefix cannot be null here, since each kind that reaches this line has set it and the
    // default case has already returned.
    return std::string(prefix) + PopUpTypeName(source.type, source.typeName) + " " + source.name + " = " + value;
}

int BalloonColourIndex(int kind)
{
    switch (kind) {
    case SVarSource::kGlobal: return 1;
    case SVarSource::kLocal: return 2;
    case SVarSource::kConstant: return 3;
    case SVarSource::kMember: return 4;
    default: return 0;
    }
}

} // namespace dpanalysis
